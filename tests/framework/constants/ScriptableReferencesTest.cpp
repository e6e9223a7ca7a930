/*
 * Builds an object whose ScriptableReferences component refers to the constants as "const:" and
 * checks that the field ends up holding the very asset Const::Instance() returns.
 */
#include "framework/constants/ScriptableReferences.h"

#include "platform/engine/Types.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::Constants::Const;

class ScriptableReferencesTest : public FrameworkTest {};

TEST_F(ScriptableReferencesTest, SceneThatHoldsItLoadsTheConstantsAsset) {
    GameObject* g = Build(
        {{"name", "References"}, {"components", {{{"type", "ScriptableReferences"}, {"_const", "const:"}}}}});
    auto* refs = g->GetComponent<Orvane::ScriptableReferences>();
    // Nothing before this calls Const::Instance(), so building the object has to load the asset.
    ASSERT_TRUE(refs->_const);
    EXPECT_EQ(refs->_const.Get(), Const::Instance().Get());
    // The asset lives among the templates, not in the scene.
    EXPECT_TRUE(refs->_const->gameObject()->scene()->isAssetScene());
}

} // namespace
} // namespace frameworktest
