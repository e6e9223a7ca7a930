/*
 * Builds an object with a trail component from JSON, moves it by hand between frames and reads
 * back the points the trail holds. Points are taken while a frame runs, from where the object
 * stands then, so the tests set a position first, run a frame next and count last.
 */
#include "platform/anim/TrailRenderer.h"

#include "tests/platform/anim/AnimTestSupport.h"

namespace {

using animtest::json;
using engine::TrailRenderer;

class TrailRendererTest : public animtest::AnimTest {
protected:
    TrailRenderer* Make(json fields) {
        fields["type"] = "TrailRenderer";
        return Build({{"name", "Axe"}, {"components", json::array({fields})}})->GetComponent<TrailRenderer>();
    }
};

TEST_F(TrailRendererTest, RecordsPointsAsTheObjectMoves) {
    TrailRenderer* trail = Make({{"minVertexDistance", 0.1}, {"time", 5}});
    Frame();
    EXPECT_EQ(trail->positionCount(), 1);
    trail->transform()->SetPosition({0.05f, 0, 0});
    Frame();
    EXPECT_EQ(trail->positionCount(), 1) << "closer than minVertexDistance";
    trail->transform()->SetPosition({0.2f, 0, 0});
    Frame();
    ASSERT_EQ(trail->positionCount(), 2);
    EXPECT_EQ(trail->GetPosition(1), engine::Vector3(0.2f, 0, 0));
}

TEST_F(TrailRendererTest, PointsLiveTheirTimeAndClearEmpties) {
    TrailRenderer* trail = Make({{"minVertexDistance", 0.01}, {"time", 0.5}});
    for (int i = 0; i < 60; ++i) {
        trail->transform()->SetPosition({0.1f * static_cast<float>(i), 0, 0});
        Frame();
    }
    // A point whose age equals the time is still kept, so ages of 0 to 30 frames make 31 points;
    // the tolerance of one allows for rounding at that edge.
    EXPECT_NEAR(trail->positionCount(), 31, 1) << "half a second of frames";
    for (const auto& p : trail->points())
        EXPECT_LE(engine::Time::time() - p.birthTime, 0.5f + 1e-5f);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = false;
    trail->transform()->SetPosition({50, 0, 0});
    Frame();
    EXPECT_EQ(trail->positionCount(), 0);
}

} // namespace
