/*
 * Keeps the registry of component and record types and uses their descriptions to load, dump and
 * call components by name. Registration files a description under its name and its C++ type;
 * member lookups then walk from a class through its bases. Fields and methods are reached through
 * type-erased functions on a void pointer, so a component is first cast by the type that declares
 * the member. Scene events build on this: their calls are checked against the method tables at
 * load and run by name when invoked. A type must be registered before data that uses it is loaded.
 */
#include "platform/engine/Types.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/FieldTraits.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
bool coreRegistered = false;
void RegisterCoreTypes() {
    if (coreRegistered) return;
    // Set before the registrations, because RegisterType comes back here through Find and Add and
    // would otherwise recurse without end. The order below matters as well: a base is looked up
    // when its derived type registers, and one not yet registered would leave the base pointer
    // null.
    coreRegistered = true;
    RegisterType<Component>("Component");
    RegisterType<Behaviour, Component>("Behaviour");
    RegisterType<Transform, Component>("Transform");
}
} // namespace

std::map<std::string, std::unique_ptr<TypeDesc>, std::less<>>& TypeRegistry::ByName() {
    // Built on first use, so types registered during static initialisation find the map ready
    // whatever order the source files initialise in.
    static std::map<std::string, std::unique_ptr<TypeDesc>, std::less<>> m;
    return m;
}
std::unordered_map<std::type_index, TypeDesc*>& TypeRegistry::ByType() {
    static std::unordered_map<std::type_index, TypeDesc*> m;
    return m;
}

TypeDesc& TypeRegistry::Add(std::string name, std::type_index type) {
    RegisterCoreTypes();
    // Two classes under one name would leave components pointing at a freed description.
    if (auto it = ByName().find(name); it != ByName().end() && it->second->type != type)
        throw std::logic_error("type name \"" + name + "\" is registered for two classes");
    static size_t nextId = 0;
    auto d = std::make_unique<TypeDesc>();
    d->id = nextId++;
    d->name = name;
    d->type = type;
    // Taken before the move below. The description lives on the heap, so this address, held by the
    // type index and by derived types as their base, stays valid as the map grows.
    TypeDesc* raw = d.get();
    ByName()[name] = std::move(d);
    ByType()[type] = raw;
    return *raw;
}

const TypeDesc* TypeRegistry::Find(std::string_view name) {
    RegisterCoreTypes();
    auto it = ByName().find(name);
    return it == ByName().end() ? nullptr : it->second.get();
}

const TypeDesc* TypeRegistry::Find(std::type_index type) {
    RegisterCoreTypes();
    auto it = ByType().find(type);
    return it == ByType().end() ? nullptr : it->second;
}

std::vector<const TypeDesc*> TypeRegistry::All() {
    RegisterCoreTypes();
    std::vector<const TypeDesc*> out;
    for (auto& [n, d] : ByName())
        out.push_back(d.get());
    return out;
}

const TypeDesc* FindTypeDesc(const std::type_info& type) {
    return TypeRegistry::Find(std::type_index(type));
}

// The most derived type is searched first, so its field hides a base field of the same name. The
// owner is written only on a match; callers need it because the field's functions expect a pointer
// to the declaring class, not to the component's own class.
const FieldDesc* TypeDesc::FindField(std::string_view fieldName, const TypeDesc** owner) const {
    for (auto* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == fieldName) {
                if (owner) *owner = t;
                return &f;
            }
    return nullptr;
}

const MethodDesc* TypeDesc::FindMethod(std::string_view methodName, const TypeDesc** owner) const {
    for (auto* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == methodName) {
                if (owner) *owner = t;
                return &m;
            }
    return nullptr;
}

// Collects the chain from derived to base, then walks it backwards, so base fields come first and
// each type's fields keep their registration order.
void ForEachField(const TypeDesc& type, const std::function<void(const TypeDesc&, const FieldDesc&)>& fn) {
    std::vector<const TypeDesc*> chain;
    for (auto* t = &type; t; t = t->base)
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields)
            fn(**it, f);
}

void LoadComponentFields(Component& c, const json& j, LoadContext& ctx) {
    const TypeDesc* type = c.Type();
    if (!j.is_object()) ctx.Fail("component fields must be an object");
    for (auto& [k, v] : j.items()) {
        // Set before any check on the key, so that a failure names the place, such as
        // "Pickable.weight".
        ctx.field = (type ? type->name + "." : std::string()) + k;
        if (k == "type") continue;
        // Behaviours have the engine's switch; other components (colliders) may register their own.
        if (auto* b = dynamic_cast<Behaviour*>(&c); k == "enabled" && b) {
            if (!v.is_boolean()) ctx.Fail("expected true or false");
            b->SetEnabled(v.get<bool>());
            continue;
        }
        const TypeDesc* owner = nullptr;
        // A component without a description has no fields to find, so a key that reaches this line
        // then fails as unknown.
        const FieldDesc* f = type ? type->FindField(k, &owner) : nullptr;
        if (!f) ctx.Fail("unknown field");
        f->load(owner->castFromComponent(&c), v, ctx);
    }
    ctx.field.clear();
}

json DumpComponentFields(const Component& c) {
    json out = json::object();
    const TypeDesc* type = c.Type();
    if (!type) return out;
    out["type"] = type->name;
    if (auto* b = dynamic_cast<const Behaviour*>(&c)) out["enabled"] = b->enabled();
    // The cast function takes a mutable pointer; the dump functions receive the result as const
    // and only read it.
    Component& mc = const_cast<Component&>(c);
    ForEachField(*type, [&](const TypeDesc& owner, const FieldDesc& f) {
        // With base fields visited first, a derived field of the same name overwrites the base's
        // entry, which agrees with the field that FindField picks when loading.
        out[f.name] = f.dump(owner.castFromComponent(&mc));
    });
    return out;
}

bool InvokeMethod(Component& target, std::string_view method, const json& args) {
    const TypeDesc* type = target.Type();
    const TypeDesc* owner = nullptr;
    const MethodDesc* m = type ? type->FindMethod(method, &owner) : nullptr;
    if (!m) return false;
    try {
        // Only JSON errors are caught here; other exceptions from the method pass on to the
        // caller. True therefore means that the method exists, not that it ran to its end.
        m->call(owner->castFromComponent(&target), args);
    } catch (const json::exception& e) {
        Debug::LogError("Event call " + std::string(method) +
                        " skipped: its arguments do not suit it: " + e.what());
    }
    return true;
}

// ---- field kinds defined out of line ----

void FieldTraits<Color>::Load(const json& j, Color& v, LoadContext& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        int n = 0;
        // sscanf alone is too lenient: it would read "#FF80001G" as four values, the last one 1.
        // Here the G fails the digit test, n stays 0 and the text is refused. The leading '#' is
        // left to the sscanf pattern.
        const bool hex = s.size() > 1 && std::all_of(s.begin() + 1, s.end(), [](char ch) {
                             return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
                         });
        if (hex && (s.size() == 7 || s.size() == 9))
            n = std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a);
        if (n < 3) c.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        c.Fail("expected a colour [r, g, b] or [r, g, b, a]");
    // Alpha starts at 1, so a list of three numbers gives an opaque colour. The numbers are taken
    // as they are, without clamping.
    float f[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) c.Fail("expected colour numbers");
        f[i] = j[i].get<float>();
    }
    v = {f[0], f[1], f[2], f[3]};
}

// Replaces the authored calls and leaves listeners added by code alone. Target, method and
// arguments are checked here so that a mistake stops the load instead of surfacing at a click.
void FieldTraits<SceneEvent>::Load(const json& j, SceneEvent& v, LoadContext& c) {
    if (!j.is_array()) c.Fail("expected a list of calls");
    v.calls.clear();
    std::string field = c.field;
    for (size_t i = 0; i < j.size(); ++i) {
        // Adds the index for messages about this call, as in "field[2]"; the plain name is put
        // back after the loop for the caller.
        c.field = field + "[" + std::to_string(i) + "]";
        const json& call = j[i];
        if (!call.is_object() || !call.contains("target") || !call.contains("method") ||
            !call["method"].is_string())
            c.Fail("a call needs \"target\" and \"method\"");
        SceneEvent::Call out;
        FieldTraits<Ref<Component>>::Load(call["target"], out.target, c);
        if (!out.target) c.Fail("a call needs a target");
        out.method = call["method"].get<std::string>();
        const TypeDesc* t = out.target->Type();
        const MethodDesc* m = t ? t->FindMethod(out.method) : nullptr;
        if (!m) c.Fail("no method \"" + out.method + "\" on the target");
        // Missing arguments become an empty list, which a one-argument method reads as its default
        // value: an int parameter gets 0, while [3] gives it 3.
        out.args = std::make_shared<const json>(call.contains("args") ? call["args"] : json::array());
        if (m->accepts && !m->accepts(*out.args))
            c.Fail("arguments " + out.args->dump() + " do not suit \"" + out.method + "\"");
        v.calls.push_back(std::move(out));
    }
    c.field = field;
}

json FieldTraits<SceneEvent>::Dump(const SceneEvent& v) {
    json a = json::array();
    for (auto& call : v.calls)
        a.push_back(
            {{"target", DumpReference(call.target.Get())}, {"method", call.method}, {"args", *call.args}});
    return a;
}

void SceneEvent::Invoke() {
    // Copy: a call may change the event (a listener that removes itself).
    auto callsNow = calls;
    for (auto& call : callsNow) {
        // Looked up just before each call, so a target destroyed by an earlier call in the same
        // round is skipped.
        Component* t = call.target.Get();
        if (!t) continue;
        if (!InvokeMethod(*t, call.method, *call.args))
            Debug::LogError("Event call to missing method " + call.method);
    }
    // Copied only after the calls have run, so a listener that one of them adds still runs this
    // time. One added by another listener waits for the next Invoke, and one removed meanwhile
    // still runs from the copy.
    auto listenersNow = listeners_;
    for (auto& l : listenersNow)
        l();
}

// Gives JSON null for no target, and the name or "#" with the instance id for an object that
// belongs to no game object. For a Pickable in scene Main whose Path() is "A/B" the text is
// "@Main/A/B:Pickable".
json DumpReference(const Object* target) {
    if (!target) return nullptr;
    const GameObject* g = dynamic_cast<const GameObject*>(target);
    const Component* c = dynamic_cast<const Component*>(target);
    if (c) g = c->gameObject();
    if (!g)
        return target->name.empty() ? json("#" + std::to_string(target->GetInstanceID()))
                                    : json(target->name);
    std::string text;
    Scene* s = g->scene();
    if (s && s->isAssetScene())
        text = "template:" + g->transform()->root()->gameObject()->name + "/" + g->Path();
    else
        text = "@" + (s ? s->name + "/" : std::string()) + g->Path();
    // A transform gets no type suffix, so its text is the same as that of its game object.
    if (c && c->Type() && !dynamic_cast<const Transform*>(c)) text += ":" + c->Type()->name;
    return text;
}

} // namespace engine
