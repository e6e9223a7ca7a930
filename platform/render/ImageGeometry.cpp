#include "platform/render/ImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

UiPoint At(const Rect& r, Vector2 uv) {
    return {{r.x + uv.x * r.width, r.y + uv.y * r.height}, uv};
}

void AddQuad(std::vector<UiPoint>& out, const Rect& r, Vector2 lo, Vector2 hi) {
    const UiPoint a = At(r, lo), b = At(r, {hi.x, lo.y}), c = At(r, hi), d = At(r, {lo.x, hi.y});
    out.insert(out.end(), {a, b, c, a, c, d});
}

// Where the ray from the centre of the unit square at angle `a` (radians, counter-clockwise
// from +x) leaves the square, in uv.
Vector2 EdgePoint(float a) {
    const float dx = std::cos(a), dy = std::sin(a);
    const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return {std::clamp(0.5f + dx * t, 0.0f, 1.0f), std::clamp(0.5f + dy * t, 0.0f, 1.0f)};
}

} // namespace

std::vector<UiPoint> FillTriangles(const Rect& rect, FillMethod method, float amount, int origin,
                                   bool clockwise) {
    std::vector<UiPoint> out;
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return out;
    switch (method) {
    case FillMethod::Horizontal:
        if (origin == 1)
            AddQuad(out, rect, {1 - amount, 0}, {1, 1});
        else
            AddQuad(out, rect, {0, 0}, {amount, 1});
        return out;
    case FillMethod::Vertical:
        if (origin == 1)
            AddQuad(out, rect, {0, 1 - amount}, {1, 1});
        else
            AddQuad(out, rect, {0, 0}, {1, amount});
        return out;
    case FillMethod::Radial360:
        break;
    }
    if (amount >= 1) {
        AddQuad(out, rect, {0, 0}, {1, 1});
        return out;
    }
    // Origins: 0 bottom, 1 right, 2 top, 3 left; the sweep turns clockwise or against it.
    static constexpr float kStart[] = {-kPi / 2, 0, kPi / 2, kPi};
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 2 * kPi;
    // Split the sweep at the square's corners so each triangle lies against one edge.
    std::vector<float> steps{0};
    for (int k = 0; k < 8; ++k) {
        // Corners sit at odd multiples of 45°: find those within the sweep.
        const float corner = kPi / 4 + float(k) * kPi / 2;
        float d = (corner - start) * dir;
        d = std::fmod(d, 2 * kPi);
        if (d < 0) d += 2 * kPi;
        if (d > 1e-5f && d < sweep - 1e-5f) steps.push_back(d);
    }
    steps.push_back(sweep);
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    const UiPoint centre = At(rect, {0.5f, 0.5f});
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const Vector2 a = EdgePoint(start + dir * steps[i]), b = EdgePoint(start + dir * steps[i + 1]);
        // Counter-clockwise on screen whichever way the fill turns.
        if (clockwise)
            out.insert(out.end(), {centre, At(rect, b), At(rect, a)});
        else
            out.insert(out.end(), {centre, At(rect, a), At(rect, b)});
    }
    return out;
}

std::vector<UiPoint> ImageTriangles(const Image& image, const Rect& rect) {
    if (image.type == ImageType::Filled)
        return FillTriangles(rect, image.fillMethod, image.EffectiveFill(), image.fillOrigin,
                             image.fillClockwise);
    std::vector<UiPoint> out;
    AddQuad(out, rect, {0, 0}, {1, 1});
    return out;
}

float TriangleArea(const std::vector<UiPoint>& t) {
    float area = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vector2 a = t[i].position, b = t[i + 1].position, c = t[i + 2].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

} // namespace engine::render
