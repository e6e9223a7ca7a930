/*
 * Shows short pop-up texts by running one tween sequence on a reused object. Both static Animate
 * calls look up the live instance, and their positions end up as a Vector3 in PlayPopUpText, which
 * resets the text's look and replaces the sequence stored in the component. The object is inactive
 * between pop-ups: Awake switches it off, PlayPopUpText switches it on and the end of the sequence
 * switches it off again.
 */
#include "framework/ui/ScreenTextAnimation.h"

#include "framework/base/Logs.h"
#include "framework/ui/HudSupport.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

using namespace engine;

void PlayPopUpText(Component& owner, Text& text, engine::Sequence& sequence, const std::string& message,
                   Vector3 position, float rise) {
    GameObject* g = owner.gameObject();
    Transform* t = owner.transform();
    g->SetActive(true);
    text.text = message;
    t->SetPosition(position);
    t->SetLocalScale(Vector3(0));
    Color c = text.color;
    // An earlier pop-up may have left the alpha at 0 or part way down, and the sequence only fades
    // out, so without this reset the new text could stay invisible.
    c.a = 1;
    text.color = c;
    // The earlier toast stops where it stands; its end step, which would hide this one, is dropped.
    sequence.Kill(false);
    // The callbacks run in later frames, so they hold Refs and test them before use instead of
    // keeping raw pointers.
    Ref<GameObject> self(g);
    Ref<Text> label(&text);
    sequence = DO::Sequence();
    // Insert takes absolute start times: the text grows until 0.2 s, rises until 1.7 s, holds,
    // fades from 2.4 s to 2.9 s and is then hidden.
    sequence.Insert(0.0f, DO::Scale(t, 1.0f, 0.2f))
        .Insert(0.2f, DO::MoveY(t, position.y + rise, 1.5f))
        .Insert(2.4f, DO::Fade(
                          &text, [label] { return label ? label->color : Color::White(); },
                          [label](const Color& v) {
                              if (Text* l = label.Get()) l->color = v;
                          },
                          0.0f, 0.5f))
        .OnComplete([self] {
            if (GameObject* o = self.Get()) o->SetActive(false);
        });
}

void ScreenTextAnimation::Awake() {
    SceneSingleton<ScreenTextAnimation>::Awake();
    Hud::Require(*this, messageText.Get(), "messageText");
    gameObject()->SetActive(false);
}

void ScreenTextAnimation::Animate(const std::string& message, Vector2 percentScreenPosition) {
    ScreenTextAnimation* toast = Instance().Get();
    if (!toast) return;
    // Fractions become pixels here: (0.5, 0.5) on a 1080 by 1920 screen gives (540, 960).
    toast->Initialize(message, Vector2(percentScreenPosition.x * static_cast<float>(Screen::width()),
                                       percentScreenPosition.y * static_cast<float>(Screen::height())));
}

void ScreenTextAnimation::Initialize(const std::string& message, Vector2 startPosition) {
    Text* text = messageText.Get();
    if (!text) return;
    PlayPopUpText(*this, *text, sequence, message, Vector3(startPosition.x, startPosition.y, 0), 100.0f);
    // Drawn above its siblings.
    transform()->SetAsLastSibling();
}

void ScreenTextAnimation::Deactivate() {
    gameObject()->SetActive(false);
}

void ScreenTextAnimation::Describe(TypeBuilder<ScreenTextAnimation>& t) {
    t.Field("messageText", &ScreenTextAnimation::messageText);
    t.Method("Deactivate", &ScreenTextAnimation::Deactivate);
}

void FloatingTextAnimation::Awake() {
    // The first live instance keeps the slot; a later one destroys its own object and leaves
    // Instance unchanged.
    if (FloatingTextAnimation* other = Instance.Get(); other && other != this) {
        if (Logs::DEBUG) Debug::Log("Instance of this class already exists! CRITICAL");
        Destroy(gameObject());
    } else {
        Instance = Ref<FloatingTextAnimation>(this);
    }
    gameObject()->SetActive(false);
}

void FloatingTextAnimation::Animate(const std::string& message, Vector2 position) {
    FloatingTextAnimation* f = Instance.Get();
    if (!f) return;
    // Awake does not check this reference, so an unset one ends the call here with nothing shown.
    Text* text = f->messageText.Get();
    if (!text) return;
    PlayPopUpText(*f, *text, f->sequence, message, Vector3(position.x, position.y, 0), 0.5f);
}

void FloatingTextAnimation::Deactivate() {
    gameObject()->SetActive(false);
}

void FloatingTextAnimation::Describe(TypeBuilder<FloatingTextAnimation>& t) {
    t.Field("messageText", &FloatingTextAnimation::messageText);
    t.Method("Deactivate", &FloatingTextAnimation::Deactivate);
}

} // namespace Orvane
