// The desktop host: the game in an SDL2 window with an OpenGL 3.3 core context, real frame
// times, mouse and keyboard, pause on focus loss; or, for --screenshot, the same frames drawn
// offscreen (no display needed) at a fixed 1/60 s step, with the last one written as a PNG.
#pragma once

#include <string>

#include "platform/host/CommandLine.h"
#include "platform/input/Input.h"

namespace engine {

// An SDL window with a current OpenGL 3.3 core context. Offscreen windows use SDL's offscreen
// video driver (EGL without a display), so they work on a server without X or Wayland.
class DesktopWindow {
public:
    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Opens the window (hidden when offscreen); empty on success, else what failed. With
    // `fitDisplay` a window taller or wider than the display is scaled down to fit it.
    std::string Open(int width, int height, bool offscreen, bool resizable = true, bool fitDisplay = false);
    void Close();
    bool isOpen() const { return window_ != nullptr; }
    // The framebuffer's size in pixels (larger than the window's on high-density displays).
    void DrawableSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    void SetSize(int width, int height);
    // Shows the drawn frame (waits for the display's refresh when v-sync is on).
    void Swap();
    // Sets v-sync: 0 off, 1 every refresh, 2 every second one...; false when the driver refuses.
    bool SetSwapInterval(int interval);
    // The display's refresh rate in hertz (60 when unknown).
    int RefreshRate() const;

private:
    void* window_ = nullptr;  // SDL_Window
    void* context_ = nullptr; // SDL_GLContext
    bool ownsVideo_ = false;
};

class DesktopHost {
public:
    static constexpr double kScreenshotFrameSeconds = 1.0 / 60.0;
    // Runs the game in a window until it is closed, Application::Quit, --frames or --seconds;
    // with --screenshot, offscreen at a fixed step, writing the PNG at the end. Returns the exit
    // code: 0, or 1 when no window (or no offscreen context) opens or the session fails.
    static int Run(const HostOptions& options);
    // Whether a display server is named in the environment (DISPLAY or WAYLAND_DISPLAY).
    static bool DisplayAvailable();
    // The message printed when the window cannot open.
    static std::string NoDisplayMessage(const std::string& reason);
    // The engine's key for an SDL key code (KeyCode::None for keys the game has no name for).
    // Escape is the phone's back key, which the game's dialogs read as KeyCode::Escape.
    static KeyCode KeyFromSdl(int sdlKey);
};

} // namespace engine
