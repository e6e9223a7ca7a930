#include "platform/host/DesktopHost.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#ifdef WC_SDL_AUDIO
#include "platform/audio/Audio.h"
#include "platform/audio/Haptics.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/audio/SoundRequests.h"
#endif
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/host/AlertView.h"
#include "platform/host/HeadlessHost.h"
#include "platform/input/Input.h"
#include "platform/render/ImageFile.h"
#include "platform/render/ProgramCache.h"
#include "platform/render/Renderer.h"
#include "platform/storage/DataFolder.h"

namespace engine {

namespace {

// How long the renderer's set-up took (its programs above all), for the start-up report.
double rendererSetupMs = 0;

void ReportStartup(const render::Renderer& renderer) {
    const char* v = std::getenv("WC_STARTUP_TIMING");
    if (!v || std::string(v) != "1") return;
    const render::ProgramCache* cache = renderer.programCache();
    std::fprintf(
        stderr,
        "startup: first frame drawn %.0f ms after process start (renderer set-up %.1f ms; programs: %d "
        "from the cache, %d compiled)\n",
        HostSession::MillisecondsSinceProcessStart(), rendererSetupMs, cache ? cache->loaded() : 0,
        cache ? cache->compiled() : 0);
}

} // namespace

KeyCode DesktopHost::KeyFromSdl(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // a phone's back key, where SDL reports one
        return KeyCode::Escape;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    default:
        return KeyCode::None;
    }
}

namespace {

int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

} // namespace

// ---------------------------------------------------------------- DesktopWindow

DesktopWindow::~DesktopWindow() {
    Close();
}

std::string DesktopWindow::Open(int width, int height, bool offscreen, bool resizable, bool fitDisplay) {
    Close();
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("SDL video: ") + SDL_GetError();
    ownsVideo_ = true;
    SDL_Rect usable{};
    if (fitDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // Leave room for the window's frame and the desktop's panels.
        const double scale = std::min(1.0, std::min(usable.w * 0.95 / width, usable.h * 0.92 / height));
        width = std::max(1, int(width * scale));
        height = std::max(1, int(height * scale));
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws into its own target with depth; the window only shows the result.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (resizable && !offscreen) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* w =
        SDL_CreateWindow("Woodcutter", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w) {
        std::string err = std::string("window: ") + SDL_GetError();
        Close();
        return err;
    }
    window_ = w;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) {
        std::string err = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        Close();
        return err;
    }
    context_ = c;
    return "";
}

void DesktopWindow::Close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    context_ = window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

void DesktopWindow::DrawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
}

void DesktopWindow::WindowSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
}

void DesktopWindow::SetSize(int w, int h) {
    if (window_) SDL_SetWindowSize(static_cast<SDL_Window*>(window_), w, h);
}

void DesktopWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

bool DesktopWindow::SetSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

int DesktopWindow::RefreshRate() const {
    SDL_DisplayMode mode{};
    if (window_ && SDL_GetWindowDisplayMode(static_cast<SDL_Window*>(window_), &mode) == 0 &&
        mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

// ---------------------------------------------------------------- DesktopHost

bool DesktopHost::DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

std::string DesktopHost::NoDisplayMessage(const std::string& reason) {
    return "woodcutter: cannot open the game window: " + reason +
           ".\n"
           "To take a screenshot without a display: woodcutter --screenshot shot.png --frames 120\n"
           "To run without a window: woodcutter --headless\n";
}

namespace {

// The window's sound: SDL audio (or its silent fallbacks) from once SDL runs until just before
// the window, and SDL with it, goes; screenshots keep the null device, so they need no sound
// card and repeat exactly. A window's haptics go to the log at the debug level, and it keeps no
// record of the sound requests; screenshots keep both records, as the headless host does.
struct SoundOutput {
#ifdef WC_SDL_AUDIO
    explicit SoundOutput(bool open) : opened(open) {
        if (!opened) return;
        UseSdlAudio();
        Haptics::SetDevice(std::make_unique<LoggingHaptics>());
        SoundRequests::SetLog(nullptr);
    }
    ~SoundOutput() {
        if (!opened) return;
        Audio::SetDevice(nullptr);
        Haptics::SetDevice(nullptr);
        SoundRequests::SetLog(std::make_unique<RecordingSoundRequests>());
    }
#else
    explicit SoundOutput(bool) : opened(false) {}
#endif
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    bool opened;
};

struct Session {
    const HostOptions& o;
    DesktopWindow window;
    render::Renderer renderer;
    int frame = 0;

    bool Done() const {
        if (Engine::quitRequested) return true;
        if (o.frames >= 0 && frame >= o.frames) return true;
        if (o.seconds >= 0 && Time::realtimeSinceStartupAsDouble() >= o.seconds - 1e-9) return true;
        return false;
    }
};

// The renderer's compiled programs live in the player's data folder, beside the save.
std::string ProgramCacheFile(const HostOptions& o) {
    const std::filesystem::path folder =
        o.dataDir.empty() ? storage::DefaultDataDir() : std::filesystem::path(o.dataDir);
    return (folder / "shader-cache.bin").string();
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "woodcutter: %s\n", message.c_str());
    return 1;
}

// After each frame: the scripted answers to the platform's alert, the alert's box, and the links
// the game asked to open. A desktop build only says which link it would open: it never starts a
// program with a text that came from the game's data.
void AfterFrame() {
    HostSession::AfterFrame();
    AlertView::Sync();
    static size_t urlsSeen = 0;
    if (Application::openedUrls.size() < urlsSeen) urlsSeen = 0;
    for (; urlsSeen < Application::openedUrls.size(); ++urlsSeen)
        std::fprintf(stderr, "woodcutter: open link %s\n", Application::openedUrls[urlsSeen].c_str());
}

// Offscreen: fixed steps like the headless host, so a screenshot repeats from run to run.
int RunScreenshot(Session& s, int width, int height) {
    const HostOptions& o = s.o;
    while (!s.Done()) {
        if (o.frames < 0 && o.seconds < 0 && s.frame >= 600) break; // as the headless host
        Engine::Tick(DesktopHost::kScreenshotFrameSeconds);
        AfterFrame();
        if (s.frame == 0) {
            s.renderer.Finish();
            ReportStartup(s.renderer);
            s.renderer.SaveProgramCache();
        }
        ++s.frame;
    }
    if (s.frame == 0) s.renderer.RenderFrame(width, height); // --frames 0: the scene as loaded
    const std::vector<unsigned char> px = s.renderer.ReadPixels();
    if (!render::WritePngBottomUp(o.screenshotFile, s.renderer.width(), s.renderer.height(), px))
        return Fail("cannot write " + o.screenshotFile);
    std::printf("screenshot: %s (%d x %d, %d frames)\n", o.screenshotFile.c_str(), s.renderer.width(),
                s.renderer.height(), s.frame);
    return 0;
}

int RunWindow(Session& s, bool portrait, int renderW, int renderH) {
    DesktopWindow& win = s.window;
    int appliedInterval = -1;
    int lastScreenW = Screen::width(), lastScreenH = Screen::height();
    bool running = true;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto nextFrame = last;
    while (running && !s.Done()) {
        int dw = 0, dh = 0, ww = 0, wh = 0;
        win.DrawableSize(dw, dh);
        win.WindowSize(ww, wh);
        const render::FitRect fit = render::FitInto(renderW, renderH, dw, dh);
        // Window coordinates (from the top-left) to screen pixels from the bottom-left.
        auto toScreen = [&](int x, int y) {
            const float px = float(x) * float(dw) / float(std::max(ww, 1));
            const float py = float(dh) - float(y) * float(dh) / float(std::max(wh, 1));
            return Vector2((px - float(fit.x)) * float(renderW) / float(std::max(fit.width, 1)),
                           (py - float(fit.y)) * float(renderH) / float(std::max(fit.height, 1)));
        };
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // The platform's alert is modal: a click on its buttons or Enter answers it, and the
            // game below gets no pointer or key input meanwhile.
            if (AlertView::IsUp() && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT) {
                if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT)
                    AlertView::Click(toScreen(e.button.x, e.button.y));
                else if (e.type == SDL_KEYDOWN && !e.key.repeat)
                    AlertView::Key(DesktopHost::KeyFromSdl(e.key.keysym.sym));
                continue;
            }
            switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                // Only changes of state reach the game: a window that gains focus at start-up was
                // never paused.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !Engine::applicationPaused())
                    Engine::SetApplicationPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && Engine::applicationPaused())
                    Engine::SetApplicationPaused(false);
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !portrait) {
                    // The desktop game lays itself out for the window's new size.
                    win.DrawableSize(renderW, renderH);
                    Screen::SetSize(renderW, renderH);
                    lastScreenW = renderW, lastScreenH = renderH;
                }
                break;
            case SDL_MOUSEMOTION:
                InputSource::PushMouseMove(toScreen(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (int b = MouseButton(e.button.button); b >= 0) {
                    InputSource::PushMouseMove(toScreen(e.button.x, e.button.y));
                    InputSource::PushMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat) break;
                if (KeyCode k = DesktopHost::KeyFromSdl(e.key.keysym.sym); k != KeyCode::None)
                    InputSource::PushKey(k, e.type == SDL_KEYDOWN);
                break;
            default:
                break;
            }
        }
        if (!running) break;
        if (Engine::applicationPaused() && !Application::runInBackground) {
            // Out of focus: no frames until it comes back, and that gap is no frame time.
            SDL_WaitEventTimeout(nullptr, 100);
            last = Clock::now();
            continue;
        }

        const int interval = std::max(0, QualitySettings::vSyncCount);
        if (interval != appliedInterval) {
            win.SetSwapInterval(interval);
            appliedInterval = interval;
        }
        const auto frameStart = Clock::now();
        Engine::Tick(std::chrono::duration<double>(frameStart - last).count());
        AfterFrame();
        last = frameStart;

        // The game asked for another resolution: a desktop window takes that size, a phone
        // keeps its window and draws at the new size inside it.
        if (Screen::width() != lastScreenW || Screen::height() != lastScreenH) {
            lastScreenW = Screen::width(), lastScreenH = Screen::height();
            renderW = lastScreenW, renderH = lastScreenH;
            if (!portrait) win.SetSize(renderW, renderH);
        }
        win.DrawableSize(dw, dh);
        s.renderer.Present(dw, dh);
        win.Swap();
        if (s.frame == 0) {
            ReportStartup(s.renderer);
            s.renderer.SaveProgramCache();
        }
        ++s.frame;

        // Pace the loop at the refresh rate (or the game's target rate without v-sync), also
        // where the swap does not wait (virtual displays): frames are due one period apart, and
        // a late frame restarts the schedule rather than rushing to catch up.
        const double hz =
            interval > 0 ? double(win.RefreshRate()) / interval : double(Application::targetFrameRate);
        if (hz > 0) {
            const auto period =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
            nextFrame = std::max(nextFrame + period, Clock::now() - period);
            std::this_thread::sleep_until(nextFrame);
        }
    }
    return 0;
}

} // namespace

int DesktopHost::Run(const HostOptions& o) {
    const bool offscreen = !o.screenshotFile.empty();
    // Phones (and --phone) hold the screen upright.
    const bool portrait = o.phone || o.platform == "android" || o.platform == "iphone";
    const int renderW = portrait ? 720 : 1280, renderH = portrait ? 1560 : 720; // 9:19.5 upright
    if (!offscreen && !DisplayAvailable()) {
        std::fprintf(
            stderr, "%s",
            NoDisplayMessage("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)").c_str());
        return 1;
    }

    Session s{o};
    // A phone-sized window is scaled down to fit a smaller display; it still draws 720 x 1560.
    if (std::string err = s.window.Open(renderW, renderH, offscreen, true, portrait); !err.empty()) {
        if (offscreen) return Fail("cannot open an offscreen OpenGL context for the screenshot: " + err);
        std::fprintf(stderr, "%s", NoDisplayMessage(err).c_str());
        return 1;
    }
    const auto setupStart = std::chrono::steady_clock::now();
    if (std::string err = s.renderer.Init(ProgramCacheFile(o)); !err.empty()) return Fail("renderer: " + err);
    rendererSetupMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - setupStart).count();
    // Declared after the window, so the sound device is released before SDL shuts down.
    const SoundOutput sound(!offscreen);
    render::Renderer::SetCurrent(&s.renderer);
    render::Renderer::InstallFrameSystem();

    int w = renderW, h = renderH;
    if (!offscreen && !portrait) s.window.DrawableSize(w, h); // the desktop game fills its window
    Screen::SetSize(w, h);
    if (std::string err = HostSession::Begin(o); !err.empty()) {
        render::Renderer::SetCurrent(nullptr);
        return Fail(err);
    }
    const int code = offscreen ? RunScreenshot(s, w, h) : RunWindow(s, portrait, w, h);
    render::Renderer::SetCurrent(nullptr);
    if (std::string err = HostSession::End(o); !err.empty()) return Fail(err);
    return code;
}

} // namespace engine
