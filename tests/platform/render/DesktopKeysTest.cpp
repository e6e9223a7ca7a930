// The window's keys as the game reads them: Escape is the phone's back key.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include "platform/host/DesktopHost.h"
#include "platform/input/Input.h"

namespace {

using engine::KeyCode;

// Two keys share one meaning in two places: Escape and the back key, Return and the keypad's
// Enter. Letters, digits and function keys are checked at both ends of their ranges, and Caps Lock
// stands for keys without a counterpart.
TEST(DesktopKeys, WindowKeysBecomeTheEnginesKeys) {
    struct Case {
        int sdl;
        KeyCode key;
    } cases[] = {
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_AC_BACK, KeyCode::Escape},
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F12, KeyCode::F12},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_RSHIFT, KeyCode::RightShift},
        {SDLK_CAPSLOCK, KeyCode::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::DesktopHost::KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST(DesktopKeys, EscapeReachesTheBackKeyState) {
    // Input state is static, so it is cleared before and after, or a held key could leak into
    // another test.
    engine::InputSource::Reset();
    engine::InputSource::PushKey(engine::DesktopHost::KeyFromSdl(SDLK_ESCAPE), true);
    // A pushed key shows only after Process. In the frame of the press both the down edge and the
    // held state are true.
    engine::InputSource::Process();
    EXPECT_TRUE(engine::Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(engine::Input::GetKey(KeyCode::Escape));
    engine::InputSource::PushKey(engine::DesktopHost::KeyFromSdl(SDLK_ESCAPE), false);
    engine::InputSource::Process();
    EXPECT_TRUE(engine::Input::GetKeyUp(KeyCode::Escape));
    engine::InputSource::Reset();
}

} // namespace
