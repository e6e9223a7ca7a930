// The toast: a short text that pops up at a point of the screen, rises 100 pixels and fades, on a
// screen-space canvas whose positions are pixels. A new toast replaces the one showing.
#pragma once

#include <string>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypesFwd.h"
#include "platform/tween/Tween.h"

namespace engine {
class Text;
}

namespace Orvane {

class ScreenTextAnimation : public SceneSingleton<ScreenTextAnimation> {
public:
    engine::Ref<engine::Text> messageText;
    // The running toast's sequence, or none.
    engine::Sequence sequence;

    // A toast at a point given in fractions of the screen ((0.5, 0.5) is the centre); nothing
    // without a live toast object.
    static void Animate(const std::string& message, engine::Vector2 percentScreenPosition);
    // A toast at a point in screen pixels.
    void Initialize(const std::string& message, engine::Vector2 startPosition);
    // Hides the toast's object.
    void Deactivate();

    static void Describe(engine::TypeBuilder<ScreenTextAnimation>& t);

protected:
    void Awake() override;
};

// Shared by the toast and the floating text: pop up at `position`, rise by `rise`, fade, hide.
// Kills `sequence` where it stands first.
void PlayPopUpText(engine::Component& owner, engine::Text& text, engine::Sequence& sequence,
                   const std::string& message, engine::Vector3 position, float rise);

// The same pop-up in the 3D world; the game never shows one.
class FloatingTextAnimation : public engine::Behaviour {
public:
    engine::Ref<engine::Text> messageText;
    engine::Sequence sequence;
    static inline engine::Ref<FloatingTextAnimation> Instance{};

    // A floating text at a world position (x, y, 0) that rises 0.5 units; nothing without one.
    static void Animate(const std::string& message, engine::Vector2 position);
    void Deactivate();

    static void Describe(engine::TypeBuilder<FloatingTextAnimation>& t);

protected:
    void Awake() override;
};

} // namespace Orvane
