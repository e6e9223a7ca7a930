// The type registry: each component type (and each plain record type used in data) registers
// its name, a factory, its authored fields and its data-callable methods in one Describe
// function beside the class:
//
//   static void Describe(engine::TypeBuilder<Pickable>& t) {
//       t.Field("type", &Pickable::type).Field("weight", &Pickable::weight);
//       t.Method("Collect", &Pickable::Collect);
//   }
//   engine::RegisterType<Pickable, PoolableObject>("Pickable");
//
// Fields load from JSON, dump to JSON, copy from a template to its clone and have their
// references remapped into the clone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

// A data file that does not load: the message names the file, the object path and the field.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReferenceResolver;

struct LoadContext {
    std::string file;
    std::string objectPath;
    std::string field;
    ReferenceResolver* resolver = nullptr;
    [[noreturn]] void Fail(const std::string& what) const;
    // Resolves a reference text ("@Path/To:Type", "templates/Name", "material:ground", ...).
    Object* Resolve(const std::string& text) const;
};

// Source object (by slot index) to its clone, for remapping references inside a copied tree.
struct RemapTable {
    std::unordered_map<uint32_t, Object*> map;
    Object* Find(uint32_t slot) const {
        auto it = map.find(slot);
        return it == map.end() ? nullptr : it->second;
    }
};

// FieldTraits<T>: Load(json, T&, LoadContext&), Dump(const T&) -> json, Remap(T&, RemapTable);
// declared in TypesFwd.h.

struct FieldDesc {
    std::string name;
    std::function<void(void*, const json&, LoadContext&)> load;
    std::function<json(const void*)> dump;
    std::function<void(void*, const void*)> copy;
    std::function<void(void*, const RemapTable&)> remap;
};

struct MethodDesc {
    std::string name;
    std::function<void(void*, const json& args)> call;
    // Whether authored arguments suit the method (checked at load); null: any arguments do.
    std::function<bool(const json& args)> accepts{};
};

namespace detail {
// The one argument of a data call: args[0] of a list, or the value itself; absent: the default.
template <typename Arg>
Arg ReadCallArgument(const json& args) {
    Arg a{};
    if (args.is_array() && !args.empty())
        a = args[0].get<Arg>();
    else if (!args.is_array() && !args.is_null())
        a = args.get<Arg>();
    return a;
}
} // namespace detail

struct TypeDesc {
    std::string name;
    size_t id = 0; // dense, in registration order (for per-type lookup tables)
    std::type_index type = typeid(void);
    const TypeDesc* base = nullptr;
    std::function<std::unique_ptr<Component>()> create; // null for records and abstract types
    std::function<void*(Component*)> castFromComponent; // null for records
    std::vector<FieldDesc> fields;                      // this type's own fields
    std::vector<MethodDesc> methods;
    // A behaviour class whose trigger hooks may do something (see TriggerHooks).
    bool triggerHooks = false;
    // The per-frame hooks a behaviour class overrides (FrameHook bits, see FrameHooks).
    unsigned char frameHooks = 0;

    bool IsA(const TypeDesc* other) const {
        for (auto* t = this; t; t = t->base)
            if (t == other) return true;
        return false;
    }
    bool IsA(std::string_view typeName) const {
        for (auto* t = this; t; t = t->base)
            if (t->name == typeName) return true;
        return false;
    }
    // Field by name, searching the base types too; sets `owner` to the type that declares it.
    const FieldDesc* FindField(std::string_view fieldName, const TypeDesc** owner = nullptr) const;
    const MethodDesc* FindMethod(std::string_view methodName, const TypeDesc** owner = nullptr) const;
};

class TypeRegistry {
public:
    static TypeDesc& Add(std::string name, std::type_index type);
    static const TypeDesc* Find(std::string_view name);
    static const TypeDesc* Find(std::type_index type);
    static std::vector<const TypeDesc*> All();

private:
    static std::map<std::string, std::unique_ptr<TypeDesc>, std::less<>>& ByName();
    static std::unordered_map<std::type_index, TypeDesc*>& ByType();
};

template <typename C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeDesc& d) : desc_(d) {}

    template <typename F>
    TypeBuilder& Field(const char* name, F C::*member) {
        desc_.fields.push_back(FieldDesc{
            name,
            [member](void* o, const json& j, LoadContext& ctx) {
                FieldTraits<F>::Load(j, static_cast<C*>(o)->*member, ctx);
            },
            [member](const void* o) { return FieldTraits<F>::Dump(static_cast<const C*>(o)->*member); },
            [member](void* d, const void* s) {
                static_cast<C*>(d)->*member = static_cast<const C*>(s)->*member;
            },
            [member](void* o, const RemapTable& t) {
                FieldTraits<F>::Remap(static_cast<C*>(o)->*member, t);
            }});
        return *this;
    }
    TypeBuilder& Method(const char* name, void (C::*fn)()) {
        desc_.methods.push_back({name, [fn](void* o, const json&) { (static_cast<C*>(o)->*fn)(); }});
        return *this;
    }
    template <typename A>
    TypeBuilder& Method(const char* name, void (C::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        desc_.methods.push_back({name,
                                 [fn](void* o, const json& args) {
                                     (static_cast<C*>(o)->*fn)(detail::ReadCallArgument<Arg>(args));
                                 },
                                 [](const json& args) {
                                     try {
                                         (void)detail::ReadCallArgument<Arg>(args);
                                         return true;
                                     } catch (const json::exception&) {
                                         return false;
                                     }
                                 }});
        return *this;
    }

private:
    TypeDesc& desc_;
};

template <typename T>
concept Describable = requires(TypeBuilder<T>& b) {
    T::Describe(b);
};

// Registers a component type (Base: its registered base, or Component/Behaviour).
template <typename T, typename Base = void>
const TypeDesc& RegisterType(std::string name) {
    if (auto* existing = TypeRegistry::Find(std::type_index(typeid(T)))) return *existing;
    TypeDesc& d = TypeRegistry::Add(std::move(name), typeid(T));
    if constexpr (!std::is_void_v<Base>) d.base = TypeRegistry::Find(std::type_index(typeid(Base)));
    if constexpr (std::is_base_of_v<Component, T>) {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            d.create = [] { return std::unique_ptr<Component>(new T()); };
        d.castFromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    }
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        d.triggerHooks = TriggerHooks<T>::value;
        d.frameHooks = FrameHooks<T>::value;
    }
    if constexpr (Describable<T>) {
        TypeBuilder<T> b(d);
        T::Describe(b);
    }
    return d;
}

// Registers a plain record type used as a field (a price line, a table row).
template <typename T>
const TypeDesc& RegisterRecord(std::string name) {
    return RegisterType<T>(std::move(name));
}

// Fields of a component, walking from its most basic type to its own.
void ForEachField(const TypeDesc& type, const std::function<void(const TypeDesc&, const FieldDesc&)>& fn);
// Loads the authored fields of one component from a JSON object (keys other than "type").
void LoadComponentFields(Component& c, const json& j, LoadContext& ctx);
json DumpComponentFields(const Component& c);
// Calls a data-callable method by name; false when the type has no such method. Arguments that
// do not suit the method are logged and the call is skipped.
bool InvokeMethod(Component& target, std::string_view method, const json& args);

} // namespace engine

// Every field kind, so that Describe functions see them all.
#include "platform/engine/FieldTraits.h"
