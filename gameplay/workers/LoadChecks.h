// Load-time checks of authored references that a component cannot work without. An empty one is
// a data error like a reference that names nothing: the load fails with the file, the object
// path and the field.
#pragma once

#include <string>

#include "platform/engine/GameObject.h"

namespace Orvane::LoadChecks {

// The data file an object was built from: the template named like its root when there is one
// (a level, a factory piece), else the scene's file, else the root's name.
std::string SourceFileOf(const engine::GameObject& g);
// Throws engine::LoadError: "<file>: object \"<path>\": field \"<Type.field>\": <why>".
[[noreturn]] void Fail(const engine::Component& c, const std::string& typeName, const std::string& field,
                       const std::string& why);
// Fails the load when `ref` is empty.
template <typename R>
void Require(const engine::Component& c, const char* typeName, const char* field, const R& ref) {
    if (!ref) Fail(c, typeName, field, "is not set");
}

} // namespace Orvane::LoadChecks
