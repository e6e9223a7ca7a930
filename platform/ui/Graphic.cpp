/*
 * Registers the data fields of the drawable elements and turns a text into runs of one size each.
 * Text::Runs passes rich text to SplitRichText, which keeps a stack of sizes and asks
 * ParseSizeValue for the size of an opening tag.
 */
#include "platform/ui/Graphic.h"

#include <charconv>

#include "platform/engine/Types.h"

namespace engine {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise);
}

namespace {

// The size a `<size=...>` value asks for inside text of size `current`, or a negative number
// when the value is not a size.
float ParseSizeValue(std::string_view v, float current) {
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    // A percentage refers to the enclosing size: "50%" inside text of size 20 gives 10.
    bool percent = !v.empty() && v.back() == '%';
    if (percent) v.remove_suffix(1);
    if (v.empty()) return -1;
    float x = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    // The whole value must be a number, so "12px" is refused. Negative sizes are refused too,
    // which keeps -1 free as the failure mark.
    if (ec != std::errc() || end != v.data() + v.size() || x < 0) return -1;
    return percent ? current * x / 100.0f : x;
}

} // namespace

std::vector<TextRun> SplitRichText(std::string_view text, float baseSize) {
    std::vector<TextRun> runs;
    // The base size stays at the bottom and is never popped. With base 20, "a<size=50%>b</size>c"
    // gives a at 20, b at 10 and c at 20.
    std::vector<float> sizes{baseSize};
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        // Neighbours of equal size are joined, so a tag that does not change the size does not
        // split the text.
        if (!runs.empty() && runs.back().size == sizes.back())
            runs.back().text += current;
        else
            runs.push_back({current, sizes.back()});
        current.clear();
    };
    constexpr std::string_view kOpen = "<size=", kClose = "</size>";
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, kOpen.size(), kOpen) == 0) {
            size_t gt = text.find('>', i);
            if (gt != std::string_view::npos) {
                float size =
                    ParseSizeValue(text.substr(i + kOpen.size(), gt - i - kOpen.size()), sizes.back());
                if (size >= 0) {
                    flush();
                    sizes.push_back(size);
                    i = gt + 1;
                    continue;
                }
            }
        } else if (text.compare(i, kClose.size(), kClose) == 0 && sizes.size() > 1) {
            flush();
            sizes.pop_back();
            i += kClose.size();
            continue;
        }
        // A refused tag lands here and is copied character by character.
        current += text[i++];
    }
    flush();
    return runs;
}

std::vector<TextRun> Text::Runs() const {
    if (!richText) return text.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{{text, fontSize}};
    return SplitRichText(text, fontSize);
}

void Text::Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("richText", &Text::richText);
}

} // namespace engine
