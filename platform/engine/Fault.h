// Faults of game code: an exception thrown from a hook, a trigger, an event handler, a routine
// step or a tween callback is logged with where it happened and the frame goes on.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace engine {

class Component;

// The error line of a fault: the object's path from its root, the component's registered type
// and the hook (or callback) that threw, then the exception's text.
std::string FaultLine(const Component* where, std::string_view hook, std::string_view what);
// Logs that line.
void ReportFault(const Component* where, std::string_view hook, std::string_view what);
// True for a data error (engine::LoadError): bad data found while objects wake is not a fault to
// play on through but the load's own failure, naming the file, the object and the field.
bool IsLoadError(const std::exception& e);

// Runs fn(); an exception it throws is reported as a fault of `where` in `hook` and swallowed,
// except a data error, which goes on to fail the load that woke the object.
template <class F>
void Guarded(const Component* where, std::string_view hook, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        if (IsLoadError(e)) throw;
        ReportFault(where, hook, e.what());
    } catch (...) {
        ReportFault(where, hook, "unknown exception");
    }
}

} // namespace engine
