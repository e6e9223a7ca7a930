// Template and scene names are paths inside the data folder, and objects nest only so deep: a
// name that is absolute or climbs out is refused before any file is opened, and a tree or a chain
// of templates past the bound is a load error rather than a stack overflow.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TemplateRef.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// A data folder of its own, with a "secret" file beside it that no name may reach.
class DataNameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        base_ = fs::temp_directory_path() / ("wc_data_name_" + std::to_string(getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "data" / "templates");
        fs::create_directories(base_ / "data" / "scenes");
        Write(base_ / "Secret.json", R"({"name": "Secret"})");
        Write(base_ / "data" / "templates" / "Plain.json", R"({"name": "Plain"})");
        Write(base_ / "data" / "scenes" / "Plain.json", R"({"objects": [{"name": "Plain"}]})");
        Resources::SetDataRoot(base_ / "data");
    }
    void TearDown() override {
        EngineTest::TearDown();
        Resources::SetDataRoot(DataDir());
        fs::remove_all(base_);
    }
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    void WriteTemplate(const std::string& name, const std::string& text) const {
        Write(base_ / "data" / "templates" / (name + ".json"), text);
    }
    // An object with `levels` objects in all, each the only child of the one above it.
    static std::string Tower(int levels) {
        std::string text;
        for (int i = 1; i < levels; ++i)
            text += R"({"name": "L", "children": [)";
        text += R"({"name": "Top"})";
        for (int i = 1; i < levels; ++i)
            text += "]}";
        return text;
    }
    // Templates C0 ... C{n-1}, each the only child of a root that includes the next one; the last
    // is a single object.
    void WriteChain(int n) const {
        for (int i = 0; i < n; ++i)
            WriteTemplate("C" + std::to_string(i),
                          i + 1 < n ? R"({"name": "C", "children": [{"template": "templates/C)" +
                                          std::to_string(i + 1) + R"("}]})"
                                    : R"({"name": "End"})");
    }
    static std::string Failure(const std::function<void()>& load) {
        try {
            load();
        } catch (const LoadError& e) {
            return e.what();
        }
        return "";
    }
    fs::path base_;
};

TEST_F(DataNameTest, NamesOutsideTheDataFolderAreRefusedForTemplatesAndScenes) {
    struct Case {
        const char* name;
        std::string path; // a template path; scenes take it after "scenes/"
        const char* fault;
    };
    const Case cases[] = {
        {"absolute", (base_ / "Secret").string(), "absolute path"},
        {"climbing out", "templates/../../Secret", "climbs out"},
        {"climbing out and back in", "templates/../templates/Plain", "climbs out"},
        {"only dots", "..", "climbs out"},
        {"a NUL byte", std::string("templates/Plain\0/../../Secret", 29), "NUL"},
        {"empty", "", "empty name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t objects = Engine::ObjectCount();
        const std::string tmpl = Failure([&] { Resources::LoadTemplate(c.path); });
        EXPECT_NE(tmpl.find(c.fault), std::string::npos) << tmpl;
        const std::string scene = Failure([&] { Resources::BuildScene(*Engine::CreateScene("S"), c.path); });
        EXPECT_NE(scene.find(c.fault), std::string::npos) << scene;
        EXPECT_EQ(Engine::ObjectCount(), objects) << "nothing of the refused file was built";
    }
    // A template named in a file is refused where it is named, with the file and field.
    WriteTemplate("Nests", R"({"name": "N", "children": [{"template": "templates/../../Secret"}]})");
    const std::string nested = Failure([] { Resources::LoadTemplate("templates/Nests"); });
    EXPECT_NE(nested.find("Nests.json"), std::string::npos) << nested;
    EXPECT_NE(nested.find("\"template\""), std::string::npos) << nested;
    EXPECT_NE(nested.find("climbs out"), std::string::npos) << nested;
    // So is a template a component field names.
    LoadContext ctx;
    ctx.file = "inline";
    TemplateRef ref;
    const std::string field =
        Failure([&] { FieldTraits<TemplateRef>::Load(json("templates/../../Secret"), ref, ctx); });
    EXPECT_NE(field.find("climbs out"), std::string::npos) << field;
    // Names inside the folder still load.
    EXPECT_NE(Resources::LoadTemplate("templates/./Plain"), nullptr);
    EXPECT_NO_THROW(Resources::BuildScene(*Engine::CreateScene("S"), "Plain"));
}

TEST_F(DataNameTest, ObjectsNestingPastTheBoundAreALoadError) {
    struct Case {
        const char* name;
        int levels;
        bool loads;
    };
    const Case cases[] = {
        {"the bound", 256, true},
        {"one past the bound", 257, false},
        {"past the bound, within the JSON bound", 500, false},
        {"far past the bound", 100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Tower" + std::to_string(c.levels);
        WriteTemplate(name, Tower(c.levels));
        const size_t objects = Engine::ObjectCount();
        const std::string what = Failure([&] { Resources::LoadTemplate("templates/" + name); });
        if (c.loads) {
            EXPECT_EQ(what, "");
        } else {
            EXPECT_NE(what.find(name + ".json"), std::string::npos) << what.substr(0, 300);
            EXPECT_TRUE(what.find("nest deeper than 256 levels") != std::string::npos ||
                        what.find("nest deeper than 1024 levels") != std::string::npos)
                << what.substr(0, 300);
            EXPECT_EQ(Engine::ObjectCount(), objects) << "a half-built tree was left behind";
        }
    }
    // A scene's objects are held to the same bound (a scene has no level of its own).
    Write(base_ / "data" / "scenes" / "Deep.json", R"({"objects": [)" + Tower(257) + "]}");
    const std::string scene = Failure([] { Resources::BuildScene(*Engine::CreateScene("S"), "Deep"); });
    EXPECT_NE(scene.find("nest deeper than 256 levels"), std::string::npos) << scene.substr(0, 300);
}

TEST_F(DataNameTest, TemplatesIncludingTemplatesCountTowardTheBound) {
    // 129 templates, each a root and the next template below it: the last one's root counts as
    // level 257.
    WriteChain(129);
    const std::string what = Failure([] { Resources::LoadTemplate("templates/C0"); });
    EXPECT_NE(what.find("nest deeper than 256 levels"), std::string::npos) << what.substr(0, 300);
    EXPECT_LT(what.size(), 1000u) << "reported once, not wrapped by every level";
    // Loaded from its far end, the same chain fits as long as its first link fits.
    EXPECT_EQ(Failure([] { Resources::LoadTemplate("templates/C1"); }), "");
    // A copy of a template built earlier is held to the bound where it lands, as if built there.
    WriteTemplate("Holder", R"({"name": "H", "children": [{"template": "templates/C1"}]})");
    EXPECT_NE(Failure([] { Resources::LoadTemplate("templates/Holder"); }).find("nest deeper"),
              std::string::npos);
    WriteTemplate("Holder2", R"({"name": "H", "children": [{"template": "templates/C2"}]})");
    EXPECT_EQ(Failure([] { Resources::LoadTemplate("templates/Holder2"); }), "");
}

TEST_F(DataNameTest, ComponentFieldsNestingPastTheJsonBoundAreALoadError) {
    std::string text;
    text.reserve(400100);
    text += R"({"name": "Deep", "components": [{"type": "Probe", "label": )";
    text.append(200000, '[');
    text += "0";
    text.append(200000, ']');
    text += "}]}";
    WriteTemplate("DeepField", text);
    const std::string what = Failure([] { Resources::LoadTemplate("templates/DeepField"); });
    EXPECT_NE(what.find("DeepField.json"), std::string::npos) << what.substr(0, 300);
    EXPECT_NE(what.find("nest deeper than 1024 levels"), std::string::npos) << what.substr(0, 300);
}

} // namespace
} // namespace enginetest
