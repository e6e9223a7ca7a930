/*
 * Checks the triangles that draw a rectangle filled in part, with no graphics driver needed. A
 * table of cases goes through FillTriangles; the result must have the expected area, contain one
 * probe point, miss another, and keep each vertex's uv in step with its position. The last test
 * goes through ImageTriangles and checks that the fill amount counts only for the filled image
 * type.
 */
#include "platform/render/ImageGeometry.h"

#include <gtest/gtest.h>
#include <ostream>

using engine::FillMethod;
using engine::Rect;
using engine::Vector2;
using engine::render::FillTriangles;
using engine::render::TriangleArea;
using engine::render::UiPoint;

namespace {

// Whether a point lies inside one of the triangles.
bool Covers(const std::vector<UiPoint>& t, Vector2 p) {
    // Twice the signed area of a, b, c, so the sign tells on which side of the edge a to b the
    // third point lies: (0,0), (1,0), (0,1) gives 1, and swapping a and b gives -1.
    auto side = [](Vector2 a, Vector2 b, Vector2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    // Adding to i, rather than subtracting from the unsigned size, keeps an empty list from
    // wrapping round to a huge bound.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const float d1 = side(t[i].position, t[i + 1].position, p),
                    d2 = side(t[i + 1].position, t[i + 2].position, p),
                    d3 = side(t[i + 2].position, t[i].position, p);
        const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        // Only mixed signs put the point outside, so either winding is accepted and a point on an
        // edge counts as covered.
        if (!(neg && pos)) return true;
    }
    return false;
}

struct FillCase {
    const char* name;
    FillMethod method;
    float amount;
    int origin;
    bool clockwise;
    float share;             // of the rect's area
    Vector2 inside, outside; // in uv of the rect
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FillCase; without it a failure would print the raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFill, CoversItsShareFromItsOrigin) {
    const FillCase& c = GetParam();
    // Unequal sides and a corner away from zero make swapped axes or a forgotten offset show. The
    // area is 4000, so a share of 0.3 must give 1200.
    const Rect r{-50, -20, 100, 40};
    const auto tris = FillTriangles(r, c.method, c.amount, c.origin, c.clockwise);
    EXPECT_NEAR(TriangleArea(tris), c.share * r.width * r.height, 0.5f);
    auto at = [&](Vector2 uv) { return Vector2(r.x + uv.x * r.width, r.y + uv.y * r.height); };
    // An empty fill has no inside and a full one no outside, so those cases carry a probe that is
    // not used.
    if (c.share > 0) {
        EXPECT_TRUE(Covers(tris, at(c.inside)));
    }
    if (c.share < 1) {
        EXPECT_FALSE(Covers(tris, at(c.outside)));
    }
    for (const UiPoint& p : tris) {
        EXPECT_NEAR(p.position.x, r.x + p.uv.x * r.width, 1e-3f);
        EXPECT_NEAR(p.position.y, r.y + p.uv.y * r.height, 1e-3f);
    }
}

// The radial eighth ends exactly in the corner: half of 50 * 20 is 500, an eighth of 4000, so the
// sweep follows the rect's proportions and not true angles. Names must be unique and made of
// letters and digits, as they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Fills, ImageFill,
    ::testing::Values(
        FillCase{
            "HorizontalFromLeft", FillMethod::Horizontal, 0.3f, 0, true, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
        FillCase{
            "HorizontalFromRight", FillMethod::Horizontal, 0.3f, 1, true, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
        FillCase{
            "VerticalFromBottom", FillMethod::Vertical, 0.25f, 0, true, 0.25f, {0.5f, 0.1f}, {0.5f, 0.5f}},
        FillCase{"VerticalFromTop", FillMethod::Vertical, 0.25f, 1, true, 0.25f, {0.5f, 0.9f}, {0.5f, 0.5f}},
        // From the bottom, turning clockwise on the screen: the left half first.
        FillCase{
            "RadialHalfClockwise", FillMethod::Radial360, 0.5f, 0, true, 0.5f, {0.2f, 0.5f}, {0.8f, 0.5f}},
        FillCase{"RadialHalfAnticlockwise",
                 FillMethod::Radial360,
                 0.5f,
                 0,
                 false,
                 0.5f,
                 {0.8f, 0.5f},
                 {0.2f, 0.5f}},
        FillCase{
            "RadialQuarterFromTop", FillMethod::Radial360, 0.25f, 2, true, 0.25f, {0.8f, 0.8f}, {0.2f, 0.8f}},
        FillCase{"RadialEighthToACorner",
                 FillMethod::Radial360,
                 0.125f,
                 1,
                 false,
                 0.125f,
                 {0.9f, 0.6f},
                 {0.6f, 0.9f}},
        FillCase{"RadialThreeQuartersFromLeft",
                 FillMethod::Radial360,
                 0.75f,
                 3,
                 true,
                 0.75f,
                 {0.2f, 0.8f},
                 {0.2f, 0.2f}},
        FillCase{"Empty", FillMethod::Radial360, 0, 0, true, 0, {0, 0}, {0.5f, 0.5f}},
        FillCase{"Full", FillMethod::Radial360, 1, 0, true, 1, {0.2f, 0.05f}, {0, 0}},
        FillCase{"OverFullClamps", FillMethod::Horizontal, 1.7f, 0, true, 1, {0.99f, 0.5f}, {0, 0}},
        FillCase{"NegativeIsEmpty", FillMethod::Vertical, -0.5f, 0, true, 0, {0, 0}, {0.5f, 0.01f}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(ImageTriangles, OnlyFilledImagesUseTheirFillAmount) {
    engine::Image image;
    image.fillAmount = 0.25f;
    const Rect r{0, 0, 10, 10};
    EXPECT_NEAR(TriangleArea(engine::render::ImageTriangles(image, r)), 100, 1e-3f);
    image.type = engine::ImageType::Filled;
    EXPECT_NEAR(TriangleArea(engine::render::ImageTriangles(image, r)), 25, 1e-3f);
}

} // namespace
