/*
 * Keeps a list of enabled cameras, picks the main one from it, and converts points between world,
 * viewport and screen pixels. Every conversion goes through the view and projection matrices,
 * which are rebuilt on each call from the transform, the lens fields and the current screen size,
 * so a resize or a move takes effect at once. The file also holds the global switches for
 * resolution, quitting and reachability.
 */
#include "platform/engine/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Types.h"

namespace engine {

namespace {
// Never freed: cameras owned by the engine's static object list may go after this list would.
std::vector<Camera*>& Cameras() {
    static auto* c = new std::vector<Camera*>();
    return *c;
}
} // namespace

void Screen::SetResolution(int w, int h, bool fs) {
    width_ = w;
    height_ = h;
    fullScreen = fs;
}

void Application::OpenURL(const std::string& url) {
    openedUrls.push_back(url);
}
// Only raises a flag; the frame in progress carries on, and Engine::Reset lowers it again.
void Application::Quit() {
    Engine::quitRequested = true;
}

namespace {
std::function<bool()>& ReachabilityProvider() {
    static std::function<bool()> provider;
    return provider;
}
int reachabilityOverride = -1; // -1: none, else 0 or 1
} // namespace

bool Application::InternetReachable() {
    // The override wins over the provider, which is then not called at all.
    if (reachabilityOverride >= 0) return reachabilityOverride == 1;
    const std::function<bool()>& provider = ReachabilityProvider();
    return provider ? provider() : true;
}
void Application::SetReachabilityProvider(std::function<bool()> provider) {
    ReachabilityProvider() = std::move(provider);
}
void Application::SetReachabilityOverride(int reachable) {
    // Folds the input to the three values the override may hold: -5 becomes -1, 0 stays 0, and 7
    // becomes 1.
    reachabilityOverride = reachable < 0 ? -1 : reachable ? 1 : 0;
}

// Cameras are listed in the order they were enabled, so disabling one and enabling it again moves
// it to the back. The active check also guarantees a game object before its tag is read. Null when
// no camera qualifies.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject()->tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::OnEnable() {
    Cameras().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Cameras(), this);
}
// Engine::Reset frees objects without their hooks; a freed camera must not stay listed.
Camera::~Camera() {
    std::erase(Cameras(), this);
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    // The size is half the view's height: size 5 on a 1280 by 720 screen spans 10 units vertically
    // and about 17.8 across.
    if (orthographic)
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                          nearClipPlane, farClipPlane);
    return glm::perspective(fieldOfView * Mathf::Deg2Rad, a, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Cameras look down their +Z; view space looks down -Z, so flip Z.
    Matrix4x4 m = glm::inverse(transform()->localToWorldMatrix());
    Matrix4x4 flip = glm::scale(Matrix4x4(1), Vector3(1, 1, -1));
    return flip * m;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
    Vector4 clip = projectionMatrix() * view;
    // In perspective, w is the depth in front of the camera, so a point level with the camera
    // would divide by zero.
    if (clip.w == 0) clip.w = 1e-6f;
    Vector3 ndc = Vector3(clip) / clip.w;
    // Maps -1..1 to 0..1, so the view's centre lands on 0.5. View space looks down -Z; the sign
    // change makes depth positive in front.
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, -view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * Screen::width(), v.y * Screen::height(), v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    // Turns pixels into -1..1: on a 1280 wide screen, pixel 640 gives 0. The max keeps a
    // zero-sized screen from dividing by zero.
    float nx = screen.x / std::max(1, Screen::width()) * 2 - 1;
    float ny = screen.y / std::max(1, Screen::height()) * 2 - 1;
    Matrix4x4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // Find the point at view depth screen.z along the pixel's ray.
    Vector4 nearP = inv * Vector4(nx, ny, -1, 1);
    Vector4 farP = inv * Vector4(nx, ny, 1, 1);
    Vector3 a = Vector3(nearP) / nearP.w, b = Vector3(farP) / farP.w;
    Vector3 fwd = transform()->forward();
    float da = glm::dot(a - transform()->position(), fwd), db = glm::dot(b - transform()->position(), fwd);
    // Both distances are measured along the camera's forward axis, not along the ray, which
    // matches the z of WorldToScreenPoint. With planes at 0.3 and 1000, a z of 0.3 gives t = 0 and
    // 1000 gives t = 1. t is not clamped, so depths outside the planes extend the same line.
    float t = db != da ? (screen.z - da) / (db - da) : 0;
    return a + (b - a) * t;
}

// The ray starts on the near plane, not at the camera's position; the second point, one unit
// deeper, only supplies the direction.
Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    Vector3 a = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    Vector3 b = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1});
    return {a, Normalized(b - a)};
}

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor);
}

} // namespace engine
