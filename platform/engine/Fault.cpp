#include "platform/engine/Fault.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <string>

namespace engine {

void ReportFault(const Component* where, std::string_view hook, std::string_view what) {
    std::string line = "Exception in ";
    if (where && where->gameObject()) {
        line += where->gameObject()->Path();
    } else {
        line += "(no object)";
    }
    line += " ";
    line += hook;
    line += ": ";
    line += what;
    Debug::LogError(line);
}

} // namespace engine
