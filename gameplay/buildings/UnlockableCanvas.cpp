/*
 * Builds a build site's row of prices and keeps the numbers on it current. The canvas makes one
 * row per price line and links the two both ways: the site's line refers to its row, while the row
 * holds a copy of the line. Because of that copy, a changed amount shows only after the line is
 * passed to the row again.
 */
#include "gameplay/buildings/UnlockableCanvas.h"

#include <string>

#include "framework/constants/Const.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Types.h"
#include "platform/ui/RectTransform.h"

namespace Orvane {

// ---- UnlockableCanvasEntry ----

void UnlockableCanvasEntry::Initialize(const Unlockable::Resource& line) {
    resource = line;
    if (engine::Image* image = icon.Get())
        if (const auto* sprites = Constants::Const::Sprites())
            image->sprite = sprites->GetPickableSprite(line.type);
    Refresh();
}

// Takes a fresh copy first, since the overload without arguments prints only what the row already
// holds; the icon stays as Initialize set it.
void UnlockableCanvasEntry::Refresh(const Unlockable::Resource& line) {
    resource = line;
    Refresh();
}

void UnlockableCanvasEntry::Refresh() {
    if (engine::Text* label = amountText.Get())
        label->text =
            std::to_string(resource.collectedAmount) + "/" + std::to_string(resource.requiredAmount);
}

void UnlockableCanvasEntry::Describe(engine::TypeBuilder<UnlockableCanvasEntry>& t) {
    t.Field("resource", &UnlockableCanvasEntry::resource)
        .Field("amountText", &UnlockableCanvasEntry::amountText)
        .Field("icon", &UnlockableCanvasEntry::icon)
        .Field("arrow", &UnlockableCanvasEntry::arrow);
    // The cast picks the overload without arguments, as the bare name would be ambiguous.
    t.Method("Refresh", static_cast<void (UnlockableCanvasEntry::*)()>(&UnlockableCanvasEntry::Refresh));
}

// ---- UnlockableCanvas ----

void UnlockableCanvas::Initialize(Unlockable* site) {
    // The rows of an earlier price go.
    unlockable = site;
    engine::Transform* parent = entriesParent.Get();
    if (parent)
        for (engine::Transform* child : parent->children())
            engine::Destroy(child->gameObject());

    // One row per price line, from the row template of the constants.
    entries.assign(site ? site->requiredResources.size() : 0, nullptr);
    const auto* prefabs = Constants::Const::Prefabs();
    const engine::GameObject* rowTemplate = prefabs ? prefabs->unlockableCanvasEntryPrefab.Get() : nullptr;
    // The entries already match the price in number but are all null, so callers must expect null
    // rows after this return.
    if (!site || !parent || !rowTemplate) return;
    const size_t count = site->requiredResources.size();
    for (size_t i = 0; i < count; ++i) {
        // Must be a reference, so that uiEntry is set on the site's own line.
        Unlockable::Resource& line = site->requiredResources[i];
        engine::GameObject* copy = engine::Engine::Instantiate(*rowTemplate, parent);
        UnlockableCanvasEntry* row = copy ? copy->GetComponent<UnlockableCanvasEntry>() : nullptr;
        // Slot i stays null, which keeps later rows at their line's index.
        if (!row) continue;
        entries[i] = row;
        line.uiEntry = row;
        row->Initialize(line);
        if (engine::Image* arrow = row->arrow.Get()) arrow->gameObject()->SetActive(i + 1 == count);
        // Our UI has no layout groups: the rows stand side by side, centred under the parent,
        // one row's width apart.
        if (auto* rect = copy->GetComponent<engine::RectTransform>()) {
            // With three rows the offsets are -1, 0 and 1 widths; with two, -0.5 and 0.5.
            const float offset = static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f;
            rect->SetAnchoredPosition({offset * rect->sizeDelta.x, 0});
        }
    }
}

void UnlockableCanvas::Describe(engine::TypeBuilder<UnlockableCanvas>& t) {
    t.Field("entriesParent", &UnlockableCanvas::entriesParent)
        .Field("entries", &UnlockableCanvas::entries)
        .Field("unlockable", &UnlockableCanvas::unlockable);
}

} // namespace Orvane
