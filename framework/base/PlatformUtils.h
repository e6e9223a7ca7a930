// Static tests of the platform the game runs on, read from the host's platform name.
#pragma once

#include "framework/base/AspectRatio.h"

namespace Orvane {

class PlatformUtils {
public:
    // The Windows player or the Windows editor.
    static bool isWindows();
    // The macOS player or the macOS editor.
    static bool isMac();
    // A desktop build: mouse input, and every rewarded offer pays without a video. Windows, macOS
    // and our Linux desktop player.
    static bool isDesktopPlatform();
    // The Windows editor or the macOS editor.
    static bool IsEditorPlatform();
    // The Android player.
    static bool isAndroid();
    // The iPhone player.
    static bool isApple();
    // The view's aspect class from the sizes ScreenUtils cached when it woke (defined with the
    // aspect classes in framework/utils).
    static AspectRatio GetAspectRatio();
};

} // namespace Orvane
