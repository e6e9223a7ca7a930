/*
 * Turns a fault caught by Guarded into one log line: FaultLine builds the text from the component,
 * its object's path and the hook, and ReportFault sends it to the error log. IsLoadError picks out
 * the data errors that Guarded rethrows instead of logging.
 */
#include "platform/engine/Fault.h"

#include <cstdlib>
#include <string>
#include <typeinfo>

#include <cxxabi.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"

namespace engine {

// A class that was never registered is named by its C++ name.
static std::string ClassName(const Component& c) {
    // The demangled name is a malloc'd buffer, so it is copied into a std::string before being
    // freed. When demangling fails, the raw name is used.
    const char* raw = typeid(c).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : raw;
    std::free(readable);
    return name;
}

std::string FaultLine(const Component* where, std::string_view hook, std::string_view what) {
    // "Exception in Level/Site/Pad (UnlockableExchangeTrigger.OnTriggerStay): what happened"
    std::string line = "Exception in ";
    // Without a component the line still names the hook: "Exception in (no object) (event
    // handler): ...".
    const GameObject* g = where ? where->gameObject() : nullptr;
    line += g ? g->Path() : std::string("(no object)");
    line += " (";
    if (where) {
        const TypeDesc* type = where->Type();
        line += type ? type->name : ClassName(*where);
        line += ".";
    }
    line += hook;
    line += "): ";
    line += what;
    return line;
}

bool IsLoadError(const std::exception& e) {
    return dynamic_cast<const LoadError*>(&e) != nullptr;
}

void ReportFault(const Component* where, std::string_view hook, std::string_view what) {
    Debug::LogError(FaultLine(where, hook, what));
}

} // namespace engine
