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
    // The Linux desktop build is a desktop player too, and its editor platform a desktop editor:
    // both read the mouse and pay offers without a video. They are not Windows or macOS, so they
    // are added here rather than to isWindows/isMac; the input state's mouse branch asks this test.
    return isWindows() || isMac() || Is("LinuxPlayer") || Is("LinuxEditor");
}

bool PlatformUtils::IsEditorPlatform() {
    return Is("WindowsEditor") || Is("OSXEditor") || Is("LinuxEditor");
}

bool PlatformUtils::isAndroid() {
    return Is("Android");
}

bool PlatformUtils::isApple() {
    return Is("IPhonePlayer");
}

} // namespace Orvane
