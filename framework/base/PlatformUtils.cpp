#include "framework/base/PlatformUtils.h"

#include "platform/engine/Camera.h"

namespace Orvane {

namespace {
// The names the host gives its platforms (engine::Application::platform).
bool Is(const char* name) {
    return engine::Application::platform == name;
}
} // namespace

bool PlatformUtils::isWindows() {
    return Is("WindowsPlayer") || Is("WindowsEditor");
}

bool PlatformUtils::isMac() {
    return Is("OSXPlayer") || Is("OSXEditor");
}

bool PlatformUtils::isDesktopPlatform() {
    // The Linux desktop build is a desktop player too: it reads the mouse and pays offers without
    // a video. It is not Windows or macOS, so it is added here rather than to isWindows/isMac;
    // the input state's mouse branch should ask this test.
    return isWindows() || isMac() || Is("LinuxPlayer");
}

bool PlatformUtils::IsEditorPlatform() {
    return Is("WindowsEditor") || Is("OSXEditor");
}

bool PlatformUtils::isAndroid() {
    return Is("Android");
}

bool PlatformUtils::isApple() {
    return Is("IPhonePlayer");
}

} // namespace Orvane
