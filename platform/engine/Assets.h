// Shared assets the game references from data: materials (colour properties the game recolours)
// and sprites; and the mesh renderer that draws a primitive with materials.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

// A shared material: every renderer that uses it changes with it.
class Material : public Object {
public:
    Color color = Color::White();
    std::map<std::string, Color> colors; // further named colour properties
    Color GetColor(const std::string& prop) const;
    void SetColor(const std::string& prop, const Color& c);
    bool HasProperty(const std::string& prop) const {
        return prop == "_Color" || prop == "_BaseColor" || colors.count(prop);
    }
};

class Sprite : public Object {
public:
    std::string texture; // image file below the data root
    Vector2 size{64, 64};
};

enum class PrimitiveMesh { None, Box, Cylinder, Cone, Sphere, Capsule, Plane, Quad };

// Draws a primitive mesh with its materials (the renderer reads it; headless it is state only).
class MeshRenderer : public Behaviour {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    std::vector<Ref<Material>> sharedMaterials;
    Ref<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void SetSharedMaterial(Ref<Material> m) {
        if (sharedMaterials.empty())
            sharedMaterials.push_back(m);
        else
            sharedMaterials[0] = m;
    }
    bool castShadows = true;
    static void Describe(TypeBuilder<MeshRenderer>& t);
};

// Materials and sprites by name, from data/materials.json and data/sprites.json
// ({"name": {"color": [r,g,b,a], "colors": {"_EmissionColor": [...]}}} and
//  {"name": {"texture": "sprites/x.png", "size": [w, h]}}). References: "material:name", "sprite:name".
class Assets {
public:
    static Material* GetMaterial(const std::string& name);
    static Sprite* GetSprite(const std::string& name);
    // The image files of every sprite (each once, in name order), for a renderer that loads
    // them ahead of their first drawing.
    static std::vector<std::string> SpriteTextures();
    // Registers the engine's asset resolvers and component types; called once at start-up.
    static void RegisterEngineTypes();
    static void Reset();
};

} // namespace engine

WC_ENUM_NAMES(engine::PrimitiveMesh, engine::PrimitiveMesh::None, engine::PrimitiveMesh::Box,
              engine::PrimitiveMesh::Cylinder, engine::PrimitiveMesh::Cone, engine::PrimitiveMesh::Sphere,
              engine::PrimitiveMesh::Capsule, engine::PrimitiveMesh::Plane, engine::PrimitiveMesh::Quad)
