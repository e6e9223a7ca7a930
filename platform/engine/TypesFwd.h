// The type registry's names without its body: enough for a header that declares
//
//   static void Describe(engine::TypeBuilder<Pickable>& t);
//
// and defines it in its source file (which includes platform/engine/Types.h), so that the
// header's readers need not pull in the JSON library. Enum names are in EnumNames.h. The JSON
// value is named too (from the library's own forward header), for declarations that take or
// return one.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {

using json = nlohmann::json;

struct TypeDesc;
struct FieldDesc;
struct MethodDesc;
struct LoadContext;
struct RemapTable;
class LoadError;
class TypeRegistry;
template <typename C>
class TypeBuilder;
template <typename T, typename Enable = void>
struct FieldTraits;
template <typename E>
struct EnumNames;

} // namespace engine
