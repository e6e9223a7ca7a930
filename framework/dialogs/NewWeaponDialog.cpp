/*
 * Fills and animates the weapon announcement when its show animation starts: the stored level
 * total picks axe or pick, the stored weapon level picks the variant, and together they choose
 * title, text and sprite. The same step starts a one-off sequence of pop-ins and several tweens,
 * some of which loop without end, while Update adds a turn of its own to one glow. Storage must
 * already hold the new weapon level by then, since nothing here reads it again.
 */
#include "framework/dialogs/NewWeaponDialog.h"

#include "framework/constants/Const.h"
#include "framework/dialogs/DialogCalls.h"
#include "framework/dialogs/DialogPops.h"
#include "framework/persistence/Storage.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

using PersistenceStorage::Storage;

const std::array<std::string, 2> NewWeaponDialog::TITLES = {"新斧子解锁", "新拾取已解锁"};
const std::array<std::string, 2> NewWeaponDialog::DESCRIPTIONS_AXE = {"- 增加 200% 木头\n- 攻击速度 +100%",
                                                                      "- 增加 300% 木头\n- 攻击速度 +250%"};
const std::array<std::string, 2> NewWeaponDialog::DESCRIPTIONS_PICK = {"- 增加 200% 石头\n- 攻击速度 +100%",
                                                                       "- 增加 300% 石头\n- 攻击速度 +250%"};

namespace {
// The pop-in of each animated part: it rises 100 units back to its place.
constexpr DialogPop kPop{0.3f, 100, 0.5f, 0.3f};
// The turning glow's own extra turn, degrees per second about z.
constexpr float kGlowTurn = -45;
} // namespace

std::string NewWeaponDialog::MissingField() const {
    if (std::string base = BaseDialog::MissingField(); !base.empty()) return base;
    // An empty element is named by its index, so an unset second part gives
    // "animatedElements1[1]"; an empty list passes.
    for (size_t i = 0; i < animatedElements1.size(); ++i)
        if (!animatedElements1[i]) return "animatedElements1[" + std::to_string(i) + "]";
    if (!weaponIcon) return "weaponIcon";
    if (!glow1) return "glow1";
    if (!glow2) return "glow2";
    if (!title) return "title";
    if (!description) return "description";
    if (!buttonScaleWrapper) return "buttonScaleWrapper";
    return {};
}

void NewWeaponDialog::InAnimationStarted() {
    BaseDialog::InAnimationStarted();
    DialogCalls::PlaySound(FxType::WEAPON_UNLOCKED, 1, 1);

    // Level totals below 8 show the axe, 8 and above the pick. Weapon level 2 gives index 1 and
    // any other value index 0, so level total 9 with weapon level 2 shows TITLES[1],
    // DESCRIPTIONS_PICK[1] and picks[1].
    const bool axe = Storage::LevelTotal.Value() < 8;
    const size_t index = Storage::PlayerWeaponLevel.Value() == 2 ? 1 : 0;
    if (engine::Text* t = title.Get()) t->text = TITLES[axe ? 0 : 1];
    if (engine::Text* d = description.Get())
        d->text = axe ? DESCRIPTIONS_AXE[index] : DESCRIPTIONS_PICK[index];
    if (engine::Image* icon = weaponIcon.Get()) {
        const Constants::Generated::Sprites* sprites = Constants::Const::Sprites();
        const auto* list = sprites ? (axe ? &sprites->axes : &sprites->picks) : nullptr;
        // With no sprite constants, or a list too short for the index, the picture stays as it was
        // and the error names the field; the animations below still start.
        if (list && index < list->size())
            icon->sprite = (*list)[index];
        else
            engine::Debug::LogError((engine::Resources::DataRoot() / "const.json").string() +
                                    ": object \"Const/sprites\": field \"" + (axe ? "axes" : "picks") +
                                    "\": needs two sprites");
    }

    // InsertPopIns grows the parts to scale 1 but sets no starting scale, so they must be at 0
    // before the sequence runs.
    for (auto& ref : animatedElements1)
        if (engine::GameObject* g = ref.Get()) g->transform()->SetLocalScale(engine::Vector3(0));
    engine::Sequence pops = engine::DO::Sequence().SetTarget(this);
    // Part i starts at 0.3 * i seconds: the third starts at 0.6 s and ends its move at 1.1 s. An
    // empty reference is skipped but keeps its time slot.
    InsertPopIns(pops, animatedElements1, kPop, [] { DialogCalls::VibrateTransient(0.3f, 0.3f); });

    if (engine::Image* icon = weaponIcon.Get())
        engine::DO::LocalRotate(icon->transform(), engine::Vector3(0, 0, -360), 3,
                                engine::RotateMode::Beyond360)
            .SetEase(engine::Ease::OutElastic);
    // A full turn ends where it began and linear easing keeps the speed even, so the restart every
    // 5 seconds shows no jump.
    if (engine::Image* glow = glow2.Get())
        engine::DO::LocalRotate(glow->transform(), engine::Vector3(0, 0, -360), 5,
                                engine::RotateMode::Beyond360)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Restart);
    if (engine::Image* glow = glow1.Get()) {
        engine::Transform* t = glow->transform();
        // The target is relative to the scale at this moment: a glow at scale 1 swings between 1
        // and 0.7, taking 2 seconds each way.
        engine::DO::Scale(t, t->localScale() * 0.7f, 2).SetLoops(-1, engine::LoopType::Yoyo);
    }
    if (engine::GameObject* wrapper = buttonScaleWrapper.Get()) {
        engine::Transform* t = wrapper->transform();
        engine::DO::Scale(t, t->localScale() * 1.1f, 0.6f).SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void NewWeaponDialog::Update() {
    BaseDialog::Update();
    // Multiplying by the frame time keeps the speed independent of the frame rate; a frame of 0.02
    // s turns the glow by -0.9 degrees.
    if (engine::Image* glow = glow2.Get())
        glow->transform()->Rotate(engine::Vector3(0, 0, kGlowTurn * engine::Time::deltaTime()));
}

void NewWeaponDialog::Describe(engine::TypeBuilder<NewWeaponDialog>& t) {
    t.Field("animatedElements1", &NewWeaponDialog::animatedElements1)
        .Field("weaponIcon", &NewWeaponDialog::weaponIcon)
        .Field("glow1", &NewWeaponDialog::glow1)
        .Field("glow2", &NewWeaponDialog::glow2)
        .Field("title", &NewWeaponDialog::title)
        .Field("description", &NewWeaponDialog::description)
        .Field("buttonScaleWrapper", &NewWeaponDialog::buttonScaleWrapper);
    t.Method("OnContinueClicked", &NewWeaponDialog::OnContinueClicked);
}

} // namespace Orvane
