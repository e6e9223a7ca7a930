// The drawable UI elements: images and texts. The renderer draws them; the event system hits
// those that are raycast targets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

class Canvas;

// Something the pointer can hit over its rect transform's rect.
class RaycastTarget {
public:
    virtual ~RaycastTarget() = default;
    // Takes part in raycasts now (enabled, active, switched on as a target).
    virtual bool IsRaycastTarget() const = 0;
};

class Graphic : public Behaviour, public RaycastTarget {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    bool IsRaycastTarget() const override { return raycastTarget && isActiveAndEnabled(); }
    static void Describe(TypeBuilder<Graphic>& t);
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple; // "imageType" in data, where "type" names the component
    FillMethod fillMethod = FillMethod::Radial360;
    // Share of the image shown when the type is Filled, 0 to 1.
    float fillAmount = 1;
    // Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360
    // 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;

    // fillAmount clamped to 0..1, as the renderer uses it.
    float EffectiveFill() const { return Mathf::Clamp01(fillAmount); }
    static void Describe(TypeBuilder<Image>& t);
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A run of text drawn at one size; line breaks stay inside the text.
struct TextRun {
    std::string text;
    float size = 0;
    bool operator==(const TextRun&) const = default;
};

// Splits rich text into runs: `<size=N>` ... `</size>` (nested) draw their text at N (a number,
// or a percentage of the enclosing size such as "50%"); everything else is text. Tags that do
// not parse, and closing tags without an opening one, stay as written.
std::vector<TextRun> SplitRichText(std::string_view text, float baseSize);

class Text : public Graphic {
public:
    // The text as written, rich-text tags included.
    std::string text;
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;

    // The runs the renderer draws: the rich-text split, or the whole text at fontSize.
    std::vector<TextRun> Runs() const;
    static void Describe(TypeBuilder<Text>& t);
};

} // namespace engine

WC_ENUM_NAMES(engine::ImageType, engine::ImageType::Simple, engine::ImageType::Sliced,
              engine::ImageType::Tiled, engine::ImageType::Filled)
WC_ENUM_NAMES(engine::FillMethod, engine::FillMethod::Horizontal, engine::FillMethod::Vertical,
              engine::FillMethod::Radial360)
WC_ENUM_NAMES(engine::TextAnchor, engine::TextAnchor::UpperLeft, engine::TextAnchor::UpperCenter,
              engine::TextAnchor::UpperRight, engine::TextAnchor::MiddleLeft,
              engine::TextAnchor::MiddleCenter, engine::TextAnchor::MiddleRight,
              engine::TextAnchor::LowerLeft, engine::TextAnchor::LowerCenter, engine::TextAnchor::LowerRight)
