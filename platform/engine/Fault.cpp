#include "platform/engine/Fault.h"

#include <string>
#include <typeinfo>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"

namespace engine {

std::string FaultLine(const Component* where, std::string_view hook, std::string_view what) {
    // "Exception in Level/Site/Pad (UnlockableExchangeTrigger.OnTriggerStay): what happened"
    std::string line = "Exception in ";
    const GameObject* g = where ? where->gameObject() : nullptr;
    line += g ? g->Path() : std::string("(no object)");
    line += " (";
    if (where) {
        const TypeDesc* type = where->Type();
        line += type ? type->name : std::string(typeid(*where).name());
        line += ".";
    }
    line += hook;
    line += "): ";
    line += what;
    return line;
}

void ReportFault(const Component* where, std::string_view hook, std::string_view what) {
    Debug::LogError(FaultLine(where, hook, what));
}

} // namespace engine
