// Cameras and the screen: projection of world points to pixels and back, the display's size.
#pragma once

#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ray.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

// The display: its pixel size and the switches the start-up scene sets.
class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static float dpi() { return dpi_; }
    // Asks for a resolution change; the host applies it at once (a phone may take a moment).
    static void SetResolution(int w, int h, bool fullScreen);
    static void SetSize(int w, int h) { width_ = w, height_ = h; }
    static inline int sleepTimeout = -2; // -2: the system's own sleep setting
    static inline bool fullScreen = true;

private:
    static inline int width_ = 1280, height_ = 720;
    static inline float dpi_ = 160;
};

// Global render and input switches that the start-up scene applies.
struct Application {
    static inline int targetFrameRate = -1;
    static inline bool runInBackground = false;
    static inline std::string platform = "LinuxPlayer"; // set by the host (--platform)
    static inline std::string version = "1.0.0";
    static inline std::string identifier = "com.orvane.woodcutter";
    static inline bool isEditor = false;
    static void OpenURL(const std::string& url);
    static inline std::vector<std::string> openedUrls{}; // what OpenURL asked for (the host may open it)
    static void Quit();
    // Whether the internet can be reached, as the host finds it (true where no host says).
    static bool InternetReachable();
    // The host's answer to InternetReachable (null: none, reachable).
    static void SetReachabilityProvider(std::function<bool()> provider);
    // Tests: a fixed answer, whatever the host finds; reset by SetReachabilityOverride(-1).
    static void SetReachabilityOverride(int reachable);
};
struct QualitySettings {
    static inline int vSyncCount = 1;
    static inline int qualityLevel = 0;
    static void SetQualityLevel(int level) { qualityLevel = level; }
};

class Camera : public Behaviour {
public:
    bool orthographic = false;
    float orthographicSize = 5;
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f, farClipPlane = 1000;
    Color backgroundColor{0.5f, 0.75f, 0.95f, 1};
    // The first enabled camera tagged "MainCamera", or the first enabled camera.
    static Camera* main();
    float aspect() const {
        return Screen::height() > 0 ? float(Screen::width()) / float(Screen::height()) : 1.0f;
    }
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    // Pixels from the bottom-left corner; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    static void Describe(TypeBuilder<Camera>& t);
    ~Camera() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
