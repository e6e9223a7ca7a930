/*
 * Forwards messages to the engine log, testing the DEBUG switch on each D call.
 */
#include "framework/base/Logs.h"

#include "platform/engine/Log.h"

namespace Orvane {

void Logs::D(std::string_view message) {
    if (DEBUG) engine::Debug::Log(message);
}

void Logs::I(std::string_view message) {
    engine::Debug::Log(message);
}

} // namespace Orvane
