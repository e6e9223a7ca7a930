/*
 * Exercises the constants asset that Const::Instance() loads from const.json on demand, caches,
 * and exposes through static holder accessors such as Const::Materials(). ConstTest reads the
 * game's own data, while ConstFileTest redirects the data root to a scratch folder, where
 * const.json has to be written before the first successful Instance() call because later calls
 * return the cached asset. Faults in the file surface as a LoadError from that call. A template
 * that exists but cannot be built is different: it shows up only when its Get() is called, as null
 * plus one logged error.
 */
#include "framework/constants/Const.h"

#include <ostream>

#include "platform/engine/Log.h"

#include "platform/engine/Types.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::PickableType;
using Orvane::Constants::Const;

// The game's own constants asset.
class ConstTest : public FrameworkTest {};

TEST_F(ConstTest, GameConstantsLoadWithEveryHolder) {
    // ASSERT ends the test here if there is no asset, since each accessor below reads its holder
    // from it.
    ASSERT_TRUE(Const::Instance());
    EXPECT_NE(Const::Materials(), nullptr);
    EXPECT_NE(Const::FixedValues(), nullptr);
    EXPECT_NE(Const::Colors(), nullptr);
    EXPECT_NE(Const::Prefabs(), nullptr);
    EXPECT_NE(Const::Meshes(), nullptr);
    EXPECT_NE(Const::Fonts(), nullptr);
    EXPECT_NE(Const::Sprites(), nullptr);
    EXPECT_NE(Const::Curves(), nullptr);
    EXPECT_NE(Const::Dialogs(), nullptr);
}

TEST_F(ConstTest, GameConstantsHoldWhatTheirReadersIndex) {
    auto* colors = Const::Colors();
    // One entry per tree level (0 to 2).
    EXPECT_EQ(colors->ground.size(), 3u);
    // Index 2 is the highest level read, so a list of any length other than 3 means the asset and
    // the levels have drifted apart.
    EXPECT_EQ(colors->lockedBG.size(), 3u);
    EXPECT_EQ(colors->water.size(), 3u);
    EXPECT_EQ(Const::Materials()->trees.size(), 3u);
    EXPECT_FALSE(Const::Materials()->cube.empty());
    // The list holds addresses, so each reference is tested in place and not through a copy.
    for (auto* m : {&Const::Materials()->ground, &Const::Materials()->lockedBG, &Const::Materials()->water})
        EXPECT_TRUE(*m);
    // One icon per resource kind; the new-weapon dialog reads tiers 0 and 1.
    auto* sprites = Const::Sprites();
    // Nine icons cover the indexes 0 (NONE) to 8 (IRIDIUM).
    ASSERT_EQ(sprites->pickableIcons.size(), 9u);
    for (auto& icon : sprites->pickableIcons)
        EXPECT_TRUE(icon);
    // Only a lower bound: index 1 has to exist, and further tiers may be added without touching
    // this test.
    EXPECT_GE(sprites->axes.size(), 2u);
    EXPECT_GE(sprites->picks.size(), 2u);
    // The items' flight ease starts at their place and ends on their slot: an ease that ended
    // anywhere but 1 would leave them short of the backpack when they vanish.
    EXPECT_FLOAT_EQ(Const::Curves()->woodFlyToBackpack.Evaluate(0), 0.0f);
    EXPECT_FLOAT_EQ(Const::Curves()->woodFlyToBackpack.Evaluate(1), 1.0f);
}

TEST_F(ConstTest, PickableSpriteIsTheIconAtTheKindsValue) {
    auto* sprites = Const::Sprites();
    // The kind's numeric value is the index itself, with no offset: NONE takes entry 0 and IRIDIUM
    // entry 8.
    EXPECT_EQ(sprites->GetPickableSprite(PickableType::NONE), sprites->pickableIcons[0]);
    EXPECT_EQ(sprites->GetPickableSprite(PickableType::WOOD)->name, "icon_wood");
    EXPECT_EQ(sprites->GetPickableSprite(PickableType::IRIDIUM), sprites->pickableIcons[8]);
    // An icon list shorter than the kinds gives no sprite rather than reading past its end.
    sprites->pickableIcons.resize(3);
    // Three icons leave 0 to 2 as valid indexes, so IRIDIUM's 8 is out of range and the result is
    // an empty reference.
    EXPECT_FALSE(sprites->GetPickableSprite(PickableType::IRIDIUM));
}

TEST_F(ConstTest, AssetIsCachedAndLookedUpAgainAfterTheEngineLetItGo) {
    // A Ref does not keep its target alive: it tests false once the engine has destroyed the
    // object, which is how the stale cache is noticed below.
    Ref<Const> first = Const::Instance();
    EXPECT_EQ(Const::Instance(), first);
    Engine::Reset();
    // The types are registered again before the next Instance() call, which has to build the asset
    // anew.
    Assets::RegisterEngineTypes();
    EXPECT_FALSE(first);
    Ref<Const> second = Const::Instance();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The accessor must follow the new asset; a holder pointer kept from before the reset would
    // differ here.
    EXPECT_EQ(Const::Materials(), second->materials.Get());
}

TEST_F(ConstTest, WaitObjectsLastTheirNamedTime) {
    // The durations are compared as floats with a tolerance of a few units in the last place,
    // because 0.1 and 0.9 have no exact binary form.
    EXPECT_FLOAT_EQ(Const::WFS::POINT_ONE_SECOND.seconds, 0.1f);
    EXPECT_FLOAT_EQ(Const::WFS::POINT_NINE_SECOND.seconds, 0.9f);
    EXPECT_FLOAT_EQ(Const::WFS::SECOND.seconds, 1.0f);
}

// Constants written by each test into a scratch data folder.
class ConstFileTest : public FrameworkTest {
protected:
    // Depends on dir_, which is a member of this class and so exists only after the base
    // constructor has finished. By the time SetUp() runs, the override can be called.
    std::filesystem::path DataRoot() const override { return dir_.path(); }
    void SetUp() override {
        FrameworkTest::SetUp();
        // These are the only names that constants in the scratch folder can refer to:
        // "material:red" resolves, "material:nope" does not.
        dir_.Write("materials.json", R"({"red": {"color": [1, 0, 0]}, "blue": {"color": [0, 0, 1]}})");
        dir_.Write("sprites.json", R"({"wood": {"size": [32, 32]}})");
    }
    // Writes const.json, tries to load it and returns the error text, or an empty string when the
    // load succeeds. An exception other than LoadError passes through and fails the test. Useful
    // only while no asset is cached, because a cached one would be returned without reading the
    // new file.
    std::string LoadErrorOf(const std::string& constJson) {
        dir_.Write("const.json", constJson);
        try {
            Const::Instance();
        } catch (const LoadError& e) {
            return e.what();
        }
        return "";
    }
    TempDataDir dir_;
};

// One faulty const.json and the places its error message has to name. The pointers refer to string
// literals, so the cases can be copied freely.
struct MalformedCase {
    const char* name;
    const char* constJson;
    const char* objectPath; // the holder
    const char* field;      // empty when the fault is the holder itself
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in place
// of the struct's raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class MalformedConstTest : public ConstFileTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedConstTest, FailsAtLoadNamingTheFileTheHolderAndTheField) {
    const MalformedCase& c = GetParam();
    const std::string error = LoadErrorOf(c.constJson);
    ASSERT_FALSE(error.empty()) << "loaded without an error";
    EXPECT_NE(error.find((dir_.path() / "const.json").string()), std::string::npos) << error;
    // The closing quote is part of the search, so "material" is not satisfied by a message about
    // "materials".
    EXPECT_NE(error.find(std::string("object \"") + c.objectPath + "\""), std::string::npos) << error;
    // An empty field string starts with its terminator, so the check is skipped for faults of the
    // holder itself.
    if (*c.field) {
        // No closing quote here: the message may carry more text after the expected field path.
        EXPECT_NE(error.find(std::string("field \"") + c.field), std::string::npos) << error;
    }
}

// Array positions in the paths count from zero: in ["#FF0000", "red", "#00FF00"] the bad colour is
// ground[1], and in [[0, 0], [1]] the incomplete key is warpX[1]. The lambda at the end turns each
// case's name into the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedConstTest,
    ::testing::Values(MalformedCase{"UnknownMaterial", R"({"materials": {"ground": "material:nope"}})",
                                    "materials", "Constants.Materials.ground"},
                      MalformedCase{"ColourOfTwoNumbers", R"({"colors": {"energyLow": [1, 0]}})", "colors",
                                    "Constants.Colors.energyLow"},
                      MalformedCase{"ArrayEntry", R"({"colors": {"ground": ["#FF0000", "red", "#00FF00"]}})",
                                    "colors", "Constants.Colors.ground[1]"},
                      MalformedCase{"UnknownField", R"({"sprites": {"pickableIcon": []}})", "sprites",
                                    "Constants.Sprites.pickableIcon"},
                      MalformedCase{"MissingTemplate", R"({"prefabs": {"level1": "templates/NoSuchLevel"}})",
                                    "prefabs", "Constants.Prefabs.level1"},
                      MalformedCase{"CurveKey", R"({"curves": {"warpX": [[0, 0], [1]]}})", "curves",
                                    "Constants.Curves.warpX[1]"},
                      MalformedCase{"UnknownHolder", R"({"material": {}})", "material", ""},
                      MalformedCase{"HolderNotAnObject", R"({"colors": [1, 2, 3]})", "colors", ""},
                      MalformedCase{"TypeKeyInAHolder", R"({"colors": {"type": "Camera"}})", "colors",
                                    "type"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(ConstFileTest, MissingOrUnparsableFileFailsNamingIt) {
    std::string error;
    try {
        // No const.json has been written yet, so this is the missing-file case.
        Const::Instance();
    } catch (const LoadError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("const.json"), std::string::npos) << error;
    // The text stops after the colon, which is not valid JSON. The second attempt reads the file
    // because the first one failed and cached nothing.
    EXPECT_NE(LoadErrorOf("{\"colors\": ").find("const.json"), std::string::npos);
}

TEST_F(ConstFileTest, FailedLoadLeavesNoHalfBuiltAssetBehind) {
    // The first reference resolves and the second does not, so the load fails with some of its
    // work already done.
    EXPECT_FALSE(
        LoadErrorOf(R"({"materials": {"ground": "material:red", "water": "material:nope"}})").empty());
    // Nothing of the failed load is found; once the file is fixed the next call loads it.
    dir_.Write("const.json", R"({"materials": {"ground": "material:red"}})");
    ASSERT_TRUE(Const::Instance());
    EXPECT_EQ(Const::Materials()->ground->name, "red");
    // Counts the asset's roots directly, as Instance() alone would not reveal a leftover: an
    // object kept from the failed load would make the count 2.
    size_t constRoots = 0;
    for (GameObject* root : Resources::AssetScene()->roots())
        if (root->GetComponent<Const>()) ++constRoots;
    EXPECT_EQ(constRoots, 1u);
}

TEST_F(ConstFileTest, TemplatesReferToConstantsThroughTheConstPrefix) {
    dir_.Write("const.json",
               R"({"materials": {"ground": "material:red", "cube": ["material:red", "material:blue"]},
                                 "colors": {"white": [1, 1, 1]}})");
    // The extra braces around the component make "components" an array with one object in it.
    json object = {{"name", "Probe"},
                   {"components",
                    {{{"type", "MeshRenderer"},
                      {"sharedMaterials", {"const:materials.ground", "const:materials.cube[1]"}}}}}};
    GameObject* g = Build(object);
    auto* renderer = g->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->sharedMaterials.size(), 2u);
    // The path is holder, dot, field, with an optional index: materials.cube[1] is the second
    // entry, blue.
    EXPECT_EQ(renderer->sharedMaterials[0]->name, "red");
    EXPECT_EQ(renderer->sharedMaterials[1]->name, "blue");
}

TEST_F(ConstFileTest, ConstReferencesThatHoldNoObjectFailTheReferringFile) {
    dir_.Write("const.json", R"({"materials": {"cube": ["material:red"]}, "colors": {"white": [1, 1, 1]}})");
    // In order: a field left unset, an index past the only entry, an index that is no number, a
    // colour where an object is needed, an unknown holder, and a holder without a field.
    for (const char* text : {"const:materials.water", "const:materials.cube[1]", "const:materials.cube[x]",
                             "const:colors.white", "const:nothing.ground", "const:materials"}) {
        json object = {{"name", "Probe"},
                       {"components", {{{"type", "MeshRenderer"}, {"sharedMaterials", {text}}}}}};
        EXPECT_THROW(Build(object), LoadError) << text;
    }
}

TEST_F(ConstFileTest, TemplateNamedByTheConstantsMayReferToOtherConstants) {
    // The tree template asks for the golden material while the constants are still loading.
    dir_.Write("templates/GoldenTree.json", R"({"name": "GoldenTree", "components": [
        {"type": "MeshRenderer", "sharedMaterials": ["const:materials.treeGolden"]}]})");
    dir_.Write("const.json", R"({"prefabs": {"treePrefab": "templates/GoldenTree"},
                                 "materials": {"treeGolden": "material:blue"}})");
    // The reference runs from the constants to the template and back into the constants; the name
    // "blue" shows that it ended at treeGolden.
    GameObject* tree = Const::Prefabs()->treePrefab.Get();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetComponent<MeshRenderer>()->sharedMaterial()->name, "blue");
}

TEST_F(ConstFileTest, NamedTemplatesAreBuiltOnFirstUseAndABrokenOneReadsAsNull) {
    // The level needs a component type this program does not know: the constants still load, and
    // only the code that asks for the level gets nothing, with an error that names the file.
    dir_.Write("templates/Level.json", R"({"name": "Level", "components": [{"type": "NoSuchLevelType"}]})");
    dir_.Write("templates/GoldenTree.json", R"({"name": "GoldenTree"})");
    dir_.Write("const.json",
               R"({"prefabs": {"level1": "templates/Level", "treePrefab": "templates/GoldenTree"}})");
    std::vector<std::string> errors;
    // Collects error lines only, so ordinary log output during the load does not disturb the
    // counts.
    engine::Debug::SetSink([&](engine::Debug::Level level, std::string_view line) {
        if (level == engine::Debug::Level::Error) errors.emplace_back(line);
    });
    ASSERT_TRUE(Const::Instance());
    // Loading has kept the template's path without building it, so its unknown component type has
    // caused no error so far.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Const::Prefabs()->level1.Path(), "templates/Level");

    EXPECT_EQ(Const::Prefabs()->level1.Get(), nullptr);
    // The repeated call must give null again without a second report; the size check below relies
    // on both calls.
    EXPECT_EQ(Const::Prefabs()->level1.Get(), nullptr);
    // Ends the collecting, as the sink holds a reference to the local vector.
    engine::Debug::SetSink(nullptr);
    ASSERT_EQ(errors.size(), 1u) << "a broken template is reported once";
    EXPECT_NE(errors[0].find("templates/Level"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("NoSuchLevelType"), std::string::npos) << errors[0];

    GameObject* tree = Const::Prefabs()->treePrefab.Get();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree, Const::Prefabs()->treePrefab.Get()) << "built once";
    // The lookup behind "const:" texts must reach the same built object as Get(), not a second
    // copy. The nullopt stands for a reference without an index.
    EXPECT_EQ(Const::Prefabs()->Reference("treePrefab", std::nullopt), tree)
        << "\"const:prefabs.treePrefab\"";
}

} // namespace
} // namespace frameworktest
