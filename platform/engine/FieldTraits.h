// How each kind of authored field loads from JSON, dumps to JSON and remaps its references.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Curve.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/Types.h"

namespace engine {

// Text of a reference for dumps: "@Scene/Path[:Type]", "templates/Name", an asset name, or null.
json DumpReference(const Object* target);

// Base for kinds that hold no references. Inheriting this empty Remap lets the vector and record
// traits call Remap on whatever they contain without asking what kind it is.
template <typename T>
struct NoRemap {
    static void Remap(T&, const RemapTable&) {}
};

template <>
struct FieldTraits<bool> : NoRemap<bool> {
    static void Load(const json& j, bool& v, LoadContext& c) {
        // No conversion is tried: 1 and "true" both go to Fail. As in the other loaders here, the
        // code after the check has no fallback, so it counts on Fail not returning.
        if (!j.is_boolean()) c.Fail("expected true or false");
        v = j.get<bool>();
    }
    static json Dump(const bool& v) { return v; }
};

// bool counts as arithmetic in C++, so it is excluded here and keeps its own stricter traits.
template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> : NoRemap<T> {
    static void Load(const json& j, T& v, LoadContext& c) {
        if (!j.is_number()) c.Fail("expected a number");
        if constexpr (std::is_integral_v<T>) {
            // A number written with a fraction part is refused for integer fields, even 3.0; a
            // floating-point field accepts both 3 and 3.0.
            if (!j.is_number_integer()) c.Fail("expected a whole number");
        }
        v = j.get<T>();
    }
    static json Dump(const T& v) { return v; }
};

template <>
struct FieldTraits<std::string> : NoRemap<std::string> {
    static void Load(const json& j, std::string& v, LoadContext& c) {
        if (!j.is_string()) c.Fail("expected a text");
        v = j.get<std::string>();
    }
    static json Dump(const std::string& v) { return v; }
};

namespace detail {
// Fills N consecutive floats starting at out. The vector traits pass &v.x, so x, y, z and w must
// stay adjacent floats in that order. Elements are checked as they are copied, so [1, "a", 3] has
// already written out[0] when it fails.
template <int N>
void LoadFloats(const json& j, float* out, LoadContext& c) {
    if (!j.is_array() || j.size() != N) c.Fail("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) c.Fail("expected an array of numbers");
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
}
} // namespace detail

template <>
struct FieldTraits<Vector2> : NoRemap<Vector2> {
    static void Load(const json& j, Vector2& v, LoadContext& c) { detail::LoadFloats<2>(j, &v.x, c); }
    static json Dump(const Vector2& v) { return json::array({v.x, v.y}); }
};
template <>
struct FieldTraits<Vector3> : NoRemap<Vector3> {
    static void Load(const json& j, Vector3& v, LoadContext& c) { detail::LoadFloats<3>(j, &v.x, c); }
    static json Dump(const Vector3& v) { return json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldTraits<Vector4> : NoRemap<Vector4> {
    static void Load(const json& j, Vector4& v, LoadContext& c) { detail::LoadFloats<4>(j, &v.x, c); }
    static json Dump(const Vector4& v) { return json::array({v.x, v.y, v.z, v.w}); }
};
// Quaternions are authored as Euler angles in degrees.
template <>
struct FieldTraits<Quaternion> : NoRemap<Quaternion> {
    static void Load(const json& j, Quaternion& v, LoadContext& c) {
        Vector3 e;
        detail::LoadFloats<3>(j, &e.x, c);
        v = Quat::Euler(e);
    }
    // The quaternion goes back through Euler angles so that Load accepts the dumped text. The
    // angles can differ from the authored ones while describing the same rotation.
    static json Dump(const Quaternion& v) { return FieldTraits<Vector3>::Dump(Quat::ToEuler(v)); }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> : NoRemap<Color> {
    static void Load(const json& j, Color& v, LoadContext& c);
    // Writes four numbers whichever form was loaded, so a "#RRGGBB" text does not come back as
    // hex.
    static json Dump(const Color& v) { return json::array({v.r, v.g, v.b, v.a}); }
};

template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : NoRemap<E> {
    static void Load(const json& j, E& v, LoadContext& c) {
        // An integer is taken as the raw enum value without a lookup in Members(). A text has to
        // match a member name exactly, including case.
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return;
        }
        if (!j.is_string()) c.Fail("expected an enum member name");
        for (auto& [n, val] : EnumNames<E>::Members())
            if (n == j.get<std::string>()) {
                v = static_cast<E>(val);
                return;
            }
        c.Fail("unknown enum member \"" + j.get<std::string>() + "\"");
    }
    static json Dump(const E& v) { return EnumToString(v); }
};

template <typename T>
struct FieldTraits<Ref<T>> {
    static void Load(const json& j, Ref<T>& v, LoadContext& c) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) c.Fail("expected a reference text");
        Object* o = c.Resolve(j.get<std::string>());
        v = Convert(o);
        // Convert gives null both for a null object and for one of the wrong kind, so either ends
        // here. An intentionally empty reference is written as JSON null and has returned earlier.
        if (!v) c.Fail("reference \"" + j.get<std::string>() + "\" is not a " + TypeName());
    }
    // Used for the error text only; a type without a description falls back to the compiler's own
    // type name.
    static std::string TypeName() {
        if constexpr (std::is_same_v<T, GameObject>) return "game object";
        if (const TypeDesc* d = FindTypeDesc(typeid(T))) return d->name;
        return typeid(T).name();
    }
    // Tries the object itself first, then crosses between a game object and its components. For
    // example, a Ref<Transform> given a game object takes that object's Transform, and a
    // Ref<GameObject> given a component takes its owner. Null means neither worked.
    static Ref<T> Convert(Object* o) {
        if (!o) return nullptr;
        if (auto* t = dynamic_cast<T*>(o)) return Ref<T>(t);
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* g = dynamic_cast<GameObject*>(o)) return Ref<T>(g->GetComponent<T>());
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            if (auto* comp = dynamic_cast<Component*>(o)) return Ref<T>(comp->gameObject());
        }
        return nullptr;
    }
    static json Dump(const Ref<T>& v) { return DumpReference(v.Get()); }
    static void Remap(Ref<T>& v, const RemapTable& t) {
        // A dead handle stays dead, even when its slot now holds an object of the copied tree.
        if (!v.Get()) return;
        // The table is looked up by slot index. When it has no entry, v keeps its target, so a
        // reference to something outside the copied tree still points at the original.
        if (Object* o = t.Find(v.RawIndex())) v = Convert(o);
    }
};

template <typename T>
struct FieldTraits<std::vector<T>> {
    static void Load(const json& j, std::vector<T>& v, LoadContext& c) {
        if (!j.is_array()) c.Fail("expected an array");
        // Clearing before resizing makes every element start fresh. Records write only the keys
        // present in the JSON, so a reused element would otherwise keep old values for the missing
        // ones.
        v.clear();
        v.resize(j.size());
        std::string field = c.field;
        for (size_t i = 0; i < j.size(); ++i) {
            // Extends the path that errors report, giving "waves[2]" for the third element of a
            // field "waves". Nested loaders append to it in turn, and the saved text is put back
            // after the loop for the next field.
            c.field = field + "[" + std::to_string(i) + "]";
            FieldTraits<T>::Load(j[i], v[i], c);
        }
        c.field = field;
    }
    static json Dump(const std::vector<T>& v) {
        json a = json::array();
        for (auto& e : v)
            a.push_back(FieldTraits<T>::Dump(e));
        return a;
    }
    static void Remap(std::vector<T>& v, const RemapTable& t) {
        for (auto& e : v)
            FieldTraits<T>::Remap(e, t);
    }
};

template <>
struct FieldTraits<Keyframe> : NoRemap<Keyframe> {
    static void Load(const json& j, Keyframe& k, LoadContext& c) {
        float f[4] = {0, 0, 0, 0};
        // The short form leaves both tangents at 0, so [0.5, 2] becomes {0.5, 2, 0, 0}. Other
        // shapes, including three numbers, go to the four-number loader and fail there if they
        // don't fit.
        if (j.is_array() && j.size() == 2)
            detail::LoadFloats<2>(j, f, c);
        else
            detail::LoadFloats<4>(j, f, c);
        k = {f[0], f[1], f[2], f[3]};
    }
    static json Dump(const Keyframe& k) { return json::array({k.time, k.value, k.inTangent, k.outTangent}); }
};

// Curves: an array of keys [time, value, inTangent, outTangent] (or [time, value]).
template <>
struct FieldTraits<AnimationCurve> : NoRemap<AnimationCurve> {
    static void Load(const json& j, AnimationCurve& v, LoadContext& c) {
        // Accepts a bare array or an object holding it under "keys". Error paths leave out "keys",
        // and the keys stay in the order written, since nothing sorts them here.
        FieldTraits<std::vector<Keyframe>>::Load(j.is_object() && j.contains("keys") ? j["keys"] : j, v.keys,
                                                 c);
    }
    static json Dump(const AnimationCurve& v) { return FieldTraits<std::vector<Keyframe>>::Dump(v.keys); }
};

// Events: [{"target": "@Path:Type", "method": "Name", "args": [...]}].
template <>
struct FieldTraits<SceneEvent> {
    static void Load(const json& j, SceneEvent& v, LoadContext& c);
    static json Dump(const SceneEvent& v);
    // Only the call targets are remapped, so a copied event calls the components of its own copy
    // where the table has them.
    static void Remap(SceneEvent& v, const RemapTable& t) {
        for (auto& call : v.calls)
            FieldTraits<Ref<Component>>::Remap(call.target, t);
    }
};

// Raw JSON kept as written.
template <>
struct FieldTraits<json> : NoRemap<json> {
    // Takes any JSON without checks. Reference texts inside it stay plain text, so Remap does not
    // reach them.
    static void Load(const json& j, json& v, LoadContext&) { v = j; }
    static json Dump(const json& v) { return v; }
};

// Plain records with a Describe function: a JSON object of their fields.
template <typename T>
struct FieldTraits<T, std::enable_if_t<Describable<T> && !std::is_base_of_v<Component, T>>> {
    static const TypeDesc& Desc() {
        // Registration runs once per record type, on first use, and later calls reuse the same
        // description.
        static const TypeDesc& d = RegisterRecord<T>(typeid(T).name());
        return d;
    }
    static void Load(const json& j, T& v, LoadContext& c) {
        if (!j.is_object()) c.Fail("expected an object");
        std::string field = c.field;
        for (auto& [k, val] : j.items()) {
            const FieldDesc* f = Desc().FindField(k);
            // Set before the lookup so that an unknown key is named in full, such as
            // "waves[2].count". Keys missing from the JSON leave their members as they were.
            c.field = field + "." + k;
            if (!f) c.Fail("unknown field");
            f->load(&v, val, c);
        }
        c.field = field;
    }
    static json Dump(const T& v) {
        json o = json::object();
        // Writes all described fields, including those the loaded JSON left out.
        for (auto& f : Desc().fields)
            o[f.name] = f.dump(&v);
        return o;
    }
    static void Remap(T& v, const RemapTable& t) {
        // Goes through each field's own remap, so references nested in records and arrays are
        // reached too.
        for (auto& f : Desc().fields)
            f.remap(&v, t);
    }
};

} // namespace engine
