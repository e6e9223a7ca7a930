/*
 * Turns JSON data files into trees of game objects, either as shared templates kept in an asset
 * scene or as objects of a given scene. A builder works through a file in two passes: the first
 * makes objects and components, the second loads component fields and overrides, so a reference
 * may name an object that comes later in the file. Templates are built once and cached by path; an
 * object that includes one receives a copy. Process-wide state holds the cache, the current
 * nesting depth, the templates being loaded, the reference resolvers and the layer names. Errors
 * are thrown as LoadError with file, object path and field.
 */
#include "platform/engine/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/engine/Clone.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/Types.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The environment variable wins over the folder compiled in, and a relative "data" is the last
// resort. Evaluated once, when the shared state is first used; later changes go through
// SetDataRoot.
fs::path DefaultDataRoot() {
    if (const char* env = std::getenv("WOODCUTTER_DATA")) return env;
#ifdef WC_DATA_DIR
    return WC_DATA_DIR;
#else
    return "data";
#endif
}

// How deep objects may sit inside one another, counting each template a file includes as one
// more level (its root counts one below the object that names it), and how deep arrays and objects
// may nest in one data file. Far beyond what the game's data needs; the bounds keep a broken or
// hostile file from exhausting the stack.
constexpr int kMaxNesting = 256;
constexpr int kMaxJsonDepth = 1024;

// Crossing the nesting bound: reported as it is by every template that includes the one that
// crossed it, rather than wrapped once per level.
class NestingError : public LoadError {
public:
    using LoadError::LoadError;
};

struct State {
    fs::path root = DefaultDataRoot();
    std::map<std::string, GameObject*> templates;
    // Levels a built template spans, so a copy of it can be checked where it lands.
    std::map<std::string, int> heights;
    // Levels of objects and templates being built right now.
    int depth = 0;
    // Paths of the templates under construction, outermost first; a path asked for while it is in
    // here is a cycle.
    std::vector<std::string> loading; // cycle detection
    // Tried in the order they were added, and the first matching prefix answers.
    std::vector<std::pair<std::string, Resources::Resolver>> resolvers;
    Scene* assets = nullptr;
    // The index is the layer number. Layers left empty, such as 3 and 6 to 31, have no name and
    // cannot be found by one.
    std::string layers[32] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
};
State& S() {
    static State s;
    return s;
}

} // namespace

class ReferenceResolver {
public:
    // A builder fills in one of these two: for a scene it is given the scene, otherwise the first
    // object built becomes fileRoot. The choice decides how "@" paths are read.
    GameObject* fileRoot = nullptr; // template files
    Scene* scene = nullptr;         // scene files: roots are the first path segment
    Object* Resolve(const std::string& text, const LoadContext& c) const;
};

static std::string Where(const LoadContext& c) {
    std::string msg = c.file;
    if (!c.objectPath.empty()) msg += ": object \"" + c.objectPath + "\"";
    if (!c.field.empty()) msg += ": field \"" + c.field + "\"";
    return msg;
}

void LoadContext::Fail(const std::string& what) const {
    throw LoadError(Where(*this) + ": " + what);
}

namespace {

[[noreturn]] void FailNesting(const LoadContext& c) {
    throw NestingError(Where(c) + ": objects and the templates they include nest deeper than " +
                       std::to_string(kMaxNesting) + " levels");
}

// One level of nesting while it is built; the deepest level a builder reached is kept in `deepest`.
class Level {
public:
    Level(const LoadContext& c, int& deepest) {
        // The test comes before the count goes up: at depth 255 one more level is allowed, at 256
        // it throws. A throwing constructor runs no destructor, so the depth stays balanced.
        if (S().depth >= kMaxNesting) FailNesting(c);
        deepest = std::max(deepest, ++S().depth);
    }
    ~Level() { --S().depth; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
};

// Whether `j` nests arrays and objects deeper than kMaxJsonDepth, walked without recursion.
bool NestsTooDeep(const json& j) {
    // The value itself is level 1 and only arrays and objects count: 1024 nested arrays pass, 1025
    // do not, and a number in the innermost one adds nothing.
    std::vector<std::pair<const json*, int>> open{{&j, 1}};
    while (!open.empty()) {
        // Copied out of the vector, because pop_back ends the element and the pushes below may
        // move the rest.
        auto [v, d] = open.back();
        open.pop_back();
        if (!v->is_structured()) continue;
        if (d > kMaxJsonDepth) return true;
        for (const json& child : *v)
            if (child.is_structured()) open.emplace_back(&child, d + 1);
    }
    return false;
}

} // namespace

// Gives the reason a name is refused, or an empty text when it is accepted. Only the text is
// examined, not the disk, so "a/../b" is refused although it would end up inside the folder, while
// a part such as "..a" passes.
std::string Resources::NameFault(const std::string& rel) {
    const std::string shown = "\"" + rel + "\"";
    if (rel.empty()) return "an empty name names no data file";
    if (rel.find('\0') != std::string::npos) return "a data name holds a NUL character";
    const fs::path p(rel);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return shown + " is an absolute path; data files are named by a path inside the data folder " +
               S().root.string();
    for (const fs::path& part : p)
        if (part == "..")
            return shown + " climbs out with \"..\"; data files are named by a path inside the data folder " +
                   S().root.string();
    return "";
}

Object* LoadContext::Resolve(const std::string& text) const {
    if (!resolver) Fail("references cannot be resolved here");
    return resolver->Resolve(text, *this);
}

// Returns the first match in component order, so with several components of a matching type the
// later ones cannot be reached by name.
static Component* FindComponentByType(GameObject* g, const std::string& typeName) {
    for (auto& c : g->components())
        if (c->Type() && c->Type()->IsA(typeName)) return c.get();
    return nullptr;
}

// Handles three forms: "@path" for an object of the same file, a template path, and a registered
// prefix. The first two may end in ":Type" to pick a component, so "@Body/Arm:Collider" splits
// into the target "@Body/Arm" and the type "Collider". Empty text means no reference and gives
// null; anything that cannot be found throws.
Object* ReferenceResolver::Resolve(const std::string& text, const LoadContext& c) const {
    if (text.empty()) return nullptr;
    std::string target = text, typeName;
    // The colon is split off only for these two forms; other references reach their resolver with
    // any colon intact.
    if (auto colon = text.find(':');
        colon != std::string::npos && (text[0] == '@' || text.rfind("templates/", 0) == 0)) {
        target = text.substr(0, colon);
        typeName = text.substr(colon + 1);
    }
    GameObject* obj = nullptr;
    if (target[0] == '@') {
        std::string path = target.substr(1);
        // Paths start below the file's root, whose own name is left out: "@" alone is the root and
        // "@Body" is looked up from it.
        if (fileRoot) {
            Transform* t = path.empty() ? fileRoot->transform() : fileRoot->transform()->Find(path);
            if (t) obj = t->gameObject();
        } else if (scene) {
            // A scene has many roots, so the first segment picks one: "@Camp/Tent/Flag" gives head
            // "Camp" and rest "Tent/Flag". Roots may share a name, so the search goes on until one
            // of them also has the rest of the path.
            std::string head = path.substr(0, path.find('/'));
            std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
            for (GameObject* r : scene->roots())
                if (r->name == head) {
                    Transform* t = rest.empty() ? r->transform() : r->transform()->Find(rest);
                    if (t) {
                        obj = t->gameObject();
                        break;
                    }
                }
        }
        if (!obj) c.Fail("no object at \"" + target + "\"");
    } else if (IsTemplatePath(target)) {
        // May build the template here, in the middle of another file's second pass. A template
        // naming its own path in a field fails as a cycle, since it is still being loaded.
        obj = Resources::LoadTemplate(target);
    } else {
        for (auto& [prefix, fn] : S().resolvers)
            if (target.rfind(prefix, 0) == 0) {
                Object* o = fn(target.substr(prefix.size()), c);
                if (!o) c.Fail("nothing answers \"" + text + "\"");
                return o;
            }
        c.Fail("cannot resolve reference \"" + text + "\"");
    }
    if (typeName.empty()) return obj;
    Component* comp = FindComponentByType(obj, typeName);
    if (!comp) c.Fail("object \"" + target + "\" has no component " + typeName);
    return comp;
}

namespace {

// Holds the work of one file between the two passes. The queued entries point into the caller's
// JSON, so that document must stay alive and unchanged until LoadFields has run.
struct Builder {
    std::string file;
    ReferenceResolver resolver;
    // The deepest nesting level this builder's objects reached.
    int deepest = 0;
    struct PendingFields {
        Component* component;
        const json* fields;
        std::string path;
    };
    struct PendingOverride {
        GameObject* root;
        const json* overrides;
        std::string path;
    };
    std::vector<PendingFields> fields;
    std::vector<PendingOverride> overrides;

    // The context points at this builder's resolver and must not outlive the builder.
    LoadContext Ctx(const std::string& path) {
        LoadContext c;
        c.file = file;
        c.objectPath = path;
        c.resolver = &resolver;
        return c;
    }

    void ApplyTransform(GameObject* g, const json& j, const std::string& path) {
        if (!j.contains("transform")) return;
        LoadContext c = Ctx(path);
        const json& t = j["transform"];
        if (!t.is_object()) c.Fail("\"transform\" must be an object");
        Transform* tr = g->transform();
        // Parts that are not mentioned keep their present value, which for a template copy is the
        // template's. An unknown key is an error, so a misspelt one does not pass unnoticed.
        for (auto& [k, v] : t.items()) {
            c.field = "transform." + k;
            if (k == "position") {
                Vector3 p;
                FieldTraits<Vector3>::Load(v, p, c);
                tr->SetLocalPosition(p);
            } else if (k == "rotation") {
                Quaternion q;
                FieldTraits<Quaternion>::Load(v, q, c);
                tr->SetLocalRotation(q);
            } else if (k == "scale") {
                Vector3 s;
                if (v.is_number())
                    s = Vector3(v.get<float>());
                else
                    FieldTraits<Vector3>::Load(v, s, c);
                tr->SetLocalScale(s);
            } else {
                c.Fail("unknown transform field");
            }
        }
    }

    // Absent keys change nothing, so a template copy keeps its own name, layer, tag and active
    // state unless the including object states them.
    void ApplyHeader(GameObject* g, const json& j, const std::string& path) {
        LoadContext c = Ctx(path);
        if (j.contains("name")) {
            c.field = "name";
            if (!j["name"].is_string()) c.Fail("expected a text");
            g->name = j["name"].get<std::string>();
        }
        if (j.contains("layer")) {
            c.field = "layer";
            g->layer = Resources::LayerFromJson(j["layer"], c);
        }
        if (j.contains("tag")) {
            c.field = "tag";
            if (!j["tag"].is_string()) c.Fail("expected a text");
            g->tag = j["tag"].get<std::string>();
        }
        if (j.contains("active")) {
            c.field = "active";
            if (!j["active"].is_boolean()) c.Fail("expected true or false");
            Engine::SetActiveSelfSilently(*g, j["active"].get<bool>());
        }
        ApplyTransform(g, j, path);
    }

    void AddComponents(GameObject* g, const json& j, const std::string& path) {
        if (!j.contains("components")) return;
        LoadContext c = Ctx(path);
        c.field = "components";
        if (!j["components"].is_array()) c.Fail("expected an array");
        for (const json& cj : j["components"]) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                c.Fail("each component needs a \"type\"");
            std::string typeName = cj["type"].get<std::string>();
            const TypeDesc* d = TypeRegistry::Find(typeName);
            if (!d) c.Fail("unknown component type \"" + typeName + "\"");
            if (!d->create) c.Fail("component type \"" + typeName + "\" cannot be created");
            Component* comp = g->AddComponent(*d);
            // Only queued: the fields may refer to objects that the first pass has not made yet.
            // On a template copy these components come on top of those it was cloned with.
            fields.push_back({comp, &cj, path});
        }
    }

    // Makes one object and then, by recursion, its children. The object is either new or a copy of
    // a template; header, components and children are then applied the same way to both, so an
    // including object can extend what it includes.
    GameObject* Build(const json& j, Scene* scene, Transform* parent, const std::string& parentPath) {
        LoadContext c = Ctx(parentPath);
        if (!j.is_object()) c.Fail("an object must be a JSON object");
        const bool named = j.contains("name") && j["name"].is_string();
        std::string name = named ? j["name"].get<std::string>() : "GameObject";
        auto pathOf = [&](const std::string& n) { return parentPath.empty() ? n : parentPath + "/" + n; };
        std::string path = pathOf(name);
        c.objectPath = path;
        // Takes this object's level until the function returns, children included. The full path
        // is set just for this call, so that a nesting error names the object that went too deep.
        const Level level(c, deepest);
        c.objectPath = parentPath;
        GameObject* g;
        if (j.contains("template")) {
            c.objectPath = path;
            c.field = "template";
            if (!j["template"].is_string()) c.Fail("expected a template path");
            const std::string tmplPath = j["template"].get<std::string>();
            GameObject* tmpl;
            try {
                tmpl = Resources::LoadTemplate(tmplPath);
            } catch (const NestingError&) {
                // Passed on unchanged; the handler below would otherwise add its prefix once for
                // each including template.
                throw;
            } catch (const LoadError& e) {
                c.Fail(std::string("nested template failed: ") + e.what());
            }
            // A template built before lands here as a copy: it must fit below this object as it
            // would have if it were built here.
            const int reach = S().depth + S().heights[tmplPath];
            // The current depth already counts this object, and the template's root sits one below
            // it: at depth 3, a template spanning 2 levels reaches level 5.
            if (reach > kMaxNesting) FailNesting(c);
            // A template is built by a builder of its own, or came from the cache, so its levels
            // must be added here for this file's height to come out right.
            deepest = std::max(deepest, reach);
            if (!named) path = pathOf(tmpl->name); // the copy keeps the template's name
            g = CloneTree(*tmpl, scene, parent);
            if (j.contains("overrides")) {
                c.field = "overrides";
                if (!j["overrides"].is_object()) c.Fail("expected an object");
                overrides.push_back({g, &j["overrides"], path});
            }
        } else {
            g = Engine::NewObject(name, scene, parent);
        }
        // Set before anything below can throw, because the callers' clean-up frees the tree
        // through this pointer. Children find it set already and leave it alone.
        if (!resolver.fileRoot && !resolver.scene) resolver.fileRoot = g;
        ApplyHeader(g, j, path);
        AddComponents(g, j, path);
        if (j.contains("children")) {
            c.objectPath = path;
            c.field = "children";
            if (!j["children"].is_array()) c.Fail("expected an array");
            for (const json& ch : j["children"])
                Build(ch, scene, g->transform(), path);
        }
        return g;
    }

    // Second pass: fields, now that every object of the file exists.
    void LoadFields() {
        for (auto& p : fields) {
            LoadContext c = Ctx(p.path);
            // Copied because "type" has to go: it chose the component in the first pass and is not
            // one of its fields.
            json body = *p.fields;
            body.erase("type");
            LoadComponentFields(*p.component, body, c);
        }
        for (auto& o : overrides) {
            // Keys are paths below the copy's root, the empty key meaning the root itself; each
            // maps component types to fields, as in {"Arm": {"Collider": {...}}}. Running after
            // the components' own fields, an override has the last word.
            for (auto& [rel, comps] : o.overrides->items()) {
                LoadContext c = Ctx(o.path + (rel.empty() ? "" : "/" + rel));
                Transform* t = rel.empty() ? o.root->transform() : o.root->transform()->Find(rel);
                if (!t) c.Fail("override names no object of the template");
                if (!comps.is_object()) c.Fail("override must map component types to fields");
                for (auto& [typeName, body] : comps.items()) {
                    Component* comp = FindComponentByType(t->gameObject(), typeName);
                    if (!comp) c.Fail("override names a missing component " + typeName);
                    LoadComponentFields(*comp, body, c);
                }
            }
        }
    }
};

} // namespace

void Resources::SetDataRoot(fs::path root) {
    // Affects later reads only; templates already cached stay as they were built.
    S().root = std::move(root);
}
const fs::path& Resources::DataRoot() {
    return S().root;
}

Scene* Resources::AssetScene() {
    // Created as an asset scene, so it never becomes the active scene and its objects are left out
    // of LiveObjects and refused by Destroy.
    if (!S().assets) S().assets = Engine::CreateScene("__templates", true);
    return S().assets;
}

// Takes a name without its extension: "scenes/camp" reads scenes/camp.json under the data root. A
// refused name, a missing file, bad JSON and too deep nesting all surface as LoadError.
json Resources::ReadJsonFile(const std::string& rel) {
    if (std::string fault = NameFault(rel); !fault.empty()) throw LoadError("data file refused: " + fault);
    fs::path p = S().root / (rel + ".json");
    std::ifstream in(p);
    if (!in) throw LoadError(p.string() + ": file not found");
    std::stringstream ss;
    ss << in.rdbuf();
    json j;
    try {
        j = json::parse(ss.str());
    } catch (const json::exception& e) {
        throw LoadError(p.string() + ": not valid JSON: " + e.what());
    }
    if (NestsTooDeep(j))
        throw LoadError(p.string() + ": arrays and objects nest deeper than " +
                        std::to_string(kMaxJsonDepth) + " levels");
    return j;
}

// Returns the shared template itself, not a copy; callers that want an object in a scene have to
// clone it.
GameObject* Resources::LoadTemplate(const std::string& path) {
    auto& st = S();
    if (auto it = st.templates.find(path); it != st.templates.end()) return it->second;
    if (std::find(st.loading.begin(), st.loading.end(), path) != st.loading.end())
        throw LoadError((st.root / (path + ".json")).string() + ": template includes itself");
    json j = ReadJsonFile(path);
    Builder b;
    b.file = (st.root / (path + ".json")).string();
    // The template's root is one level below the object that includes it.
    const int base = st.depth;
    // Pushed only once the file has been read, and popped by the destructor on return and on throw
    // alike, so a failed load does not later look like a cycle.
    st.loading.push_back(path);
    struct Pop {
        ~Pop() { S().loading.pop_back(); }
    } pop;
    Scene* assets = AssetScene();
    GameObject* root = nullptr;
    try {
        root = b.Build(j, assets, nullptr, "");
        b.LoadFields();
    } catch (...) {
        // The file's root exists as soon as the first object is made; free what was built.
        if (b.resolver.fileRoot) Engine::UnloadObjectNow(b.resolver.fileRoot);
        throw;
    }
    // Entered only after both passes succeeded, so a half-built template is never handed out and a
    // failed one is tried afresh next time.
    st.templates[path] = root;
    // With base 2 the root is at level 3; if the deepest object is at level 5, the height is 3.
    st.heights[path] = b.deepest - base;
    return root;
}

std::vector<GameObject*> Resources::LoadAllTemplates(const std::string& folder) {
    if (std::string fault = NameFault(folder); !fault.empty())
        throw LoadError("data folder refused: " + fault);
    std::vector<std::string> names;
    fs::path dir = S().root / folder;
    std::error_code ec;
    // Looks at this folder only, not at those inside it. A folder that cannot be opened yields no
    // entries, hence an empty result rather than an error.
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the load order and the result the same
    // everywhere.
    std::sort(names.begin(), names.end());
    std::vector<GameObject*> out;
    for (auto& n : names)
        out.push_back(LoadTemplate(folder + "/" + n));
    return out;
}

void Resources::BuildScene(Scene& scene, const std::string& name) {
    // Checked before "scenes/" is put in front, which would hide an empty name or a leading slash
    // from the check in ReadJsonFile.
    if (std::string fault = NameFault(name); !fault.empty()) throw LoadError("scene refused: " + fault);
    json j = ReadJsonFile("scenes/" + name);
    Builder b;
    b.file = (S().root / ("scenes/" + name + ".json")).string();
    // Set before the first Build, which would otherwise take the first object as the file's root
    // and read "@" paths from there.
    b.resolver.scene = &scene;
    LoadContext c = b.Ctx("");
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        c.Fail("a scene needs an \"objects\" array");
    for (const json& o : j["objects"])
        b.Build(o, &scene, nullptr, "");
    // Waits until every root exists, so objects can refer to one another across roots.
    b.LoadFields();
}

GameObject* Resources::BuildFromJson(const json& object, Scene& scene, const std::string& file,
                                     Transform* parent) {
    // Nothing is read from disk: `file` only labels errors. The built object counts as the file's
    // root, so "@" paths start from it even when it hangs under a parent.
    Builder b;
    b.file = file;
    try {
        GameObject* g = b.Build(object, &scene, parent, "");
        b.LoadFields();
        return g;
    } catch (...) {
        if (b.resolver.fileRoot) Engine::UnloadObjectNow(b.resolver.fileRoot);
        throw;
    }
}

// A known prefix has its resolver replaced in place and keeps its position. Since the first match
// wins, a prefix that begins another one hides it when added earlier.
void Resources::AddResolver(std::string prefix, Resolver fn) {
    auto& r = S().resolvers;
    for (auto& [p, f] : r)
        if (p == prefix) {
            f = std::move(fn);
            return;
        }
    r.emplace_back(std::move(prefix), std::move(fn));
}

int Resources::LayerFromJson(const json& j, const LoadContext& c) {
    // Only whole numbers take this branch; 3.0 is neither an integer nor a text in JSON terms and
    // is refused below.
    if (j.is_number_integer()) {
        int v = j.get<int>();
        if (v < 0 || v > 31) c.Fail("layer must be 0 to 31");
        return v;
    }
    if (!j.is_string()) c.Fail("expected a layer name or number");
    int l = LayerMask::NameToLayer(j.get<std::string>());
    if (l < 0) c.Fail("unknown layer \"" + j.get<std::string>() + "\"");
    return l;
}

// Forgets the templates and the asset scene without destroying them, and keeps the data root,
// resolvers and layer names. Must not run during a build: the level and loading guards still open
// would then count down from zero and pop an empty list.
void Resources::Reset() {
    S().templates.clear();
    S().heights.clear();
    S().depth = 0;
    S().loading.clear();
    S().assets = nullptr;
}

// Gives -1 for an unknown or empty name; where two layers share a name, the lower number wins.
int LayerMask::NameToLayer(const std::string& name) {
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && S().layers[i] == name) return i;
    return -1;
}
std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? S().layers[layer] : "";
}
// Sets one bit per layer and skips unknown names: with the default names, "Water" (4) and "UI" (5)
// give 16 + 32 = 48.
int LayerMask::GetMask(std::initializer_list<const char*> names) {
    int m = 0;
    for (const char* n : names)
        if (int l = NameToLayer(n); l >= 0) m |= 1 << l;
    return m;
}
void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) S().layers[layer] = std::move(name);
}

} // namespace engine
