#include "tests/e2e/support/Autopilot.h"

#include <cmath>
#include <limits>

#include "framework/ui/ButtonBaseEventTrigger.h"
#include "framework/ui/DialogMgr.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace e2e {

using namespace engine;
using namespace Orvane;

namespace {

Character* Avatar() {
    auto pc = PlayerController::Instance();
    return pc ? pc->character.Get() : nullptr;
}

// What the site still needs, and whether the player's totals cover all of it.
bool CanPayAll(const Unlockable& site, const ResourceMgr& totals, int* missing = nullptr) {
    int short_ = 0;
    for (auto& line : site.requiredResources) {
        if (line.AllCollected) continue;
        int need = line.requiredAmount - line.collectedAmount;
        int have = totals.GetResourceCount(line.type);
        if (have < need) short_ += need - have;
    }
    if (missing) *missing = short_;
    return short_ == 0;
}

int Remaining(const Unlockable& site) {
    int r = 0;
    for (auto& line : site.requiredResources)
        if (!line.AllCollected) r += line.requiredAmount - line.collectedAmount;
    return r;
}

float Flat(const Vector3& a, const Vector3& b) {
    Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.z * d.z);
}

} // namespace

std::optional<Autopilot::Target> Autopilot::ChooseTarget() {
    Character* avatar = Avatar();
    auto gm = GMgr::Instance();
    auto totals = ResourceMgr::Instance();
    if (!avatar || !gm || !totals || !gm->GameRunning) return std::nullopt;
    const Vector3 me = avatar->transform()->position();

    if (--framesToRegather_ <= 0 || candidates_.empty()) {
        framesToRegather_ = kRegatherFrames;
        candidates_.clear();
        for (GameObject* g : Engine::LiveObjects())
            if (g->GetComponent<Unlockable>() || g->GetComponent<Tree>() || g->GetComponent<Stone>())
                candidates_.emplace_back(g);
    }

    // Pay the cheapest site (the boat last) whose whole price we hold.
    Unlockable* best = nullptr;
    int bestCost = std::numeric_limits<int>::max();
    Unlockable* boat = nullptr;
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        if (!g || !g->activeInHierarchy()) continue;
        auto* site = g->GetComponent<Unlockable>();
        if (!site || site->Unlocked() || site->AllCollected() || !site->exchangeTrigger) continue;
        if (!site->exchangeTrigger->gameObject()->activeInHierarchy()) continue;
        if (dynamic_cast<UnlockableBoat*>(site)) {
            boat = site;
            continue;
        }
        if (CanPayAll(*site, *totals) && Remaining(*site) < bestCost) {
            best = site;
            bestCost = Remaining(*site);
        }
    }
    if (!best && boat && CanPayAll(*boat, *totals)) best = boat;
    if (best)
        return Target{best->exchangeTrigger->transform()->position(), 0.6f, Aim::Pay,
                      best->gameObject()->name};

    // Otherwise the nearest standing tree or stone.
    Vector3 nearest{0};
    float bestDist = std::numeric_limits<float>::max();
    std::string name;
    for (const Ref<GameObject>& ref : candidates_) {
        GameObject* g = ref.Get();
        if (!g || !g->activeInHierarchy()) continue;
        bool standing = false;
        if (auto* t = g->GetComponent<Tree>())
            standing = !t->IsDead() && !t->lumberman;
        else if (auto* s = g->GetComponent<Stone>())
            standing = !s->IsDead();
        if (!standing) continue;
        float d = Flat(g->transform()->position(), me);
        if (d < bestDist) {
            bestDist = d;
            nearest = g->transform()->position();
            name = g->name;
        }
    }
    if (bestDist == std::numeric_limits<float>::max()) return std::nullopt;
    return Target{nearest, 1.2f, Aim::Harvest, name};
}

void Autopilot::ReleaseStick() {
    if (!pressed_) return;
    InputSource::PushMouseButton(0, false);
    pressed_ = false;
}

void Autopilot::SteerTowards(const Vector3& from, const Vector3& to) {
    Vector2 dir(to.x - from.x, to.z - from.z);
    float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (len < 1e-4f) return;
    dir /= len;
    if (detourFrames_ > 0) {
        // Walk round an obstacle: turn the wish by 70 degrees for a moment.
        float a = 1.22f * detourSign_;
        dir = Vector2(dir.x * std::cos(a) - dir.y * std::sin(a), dir.x * std::sin(a) + dir.y * std::cos(a));
        --detourFrames_;
    }
    if (!pressed_) {
        // A press sets the joystick's centre; steering starts on the next frames.
        InputSource::PushMouseMove(pressPoint_);
        InputSource::PushMouseButton(0, true);
        pressed_ = true;
        return;
    }
    InputSource::PushMouseMove(pressPoint_ + dir * 80.0f);
}

bool Autopilot::CloseDialog() {
    DialogMgr* mgr = DialogMgr::Instance().Get();
    if (!mgr || !mgr->AreThereActiveDialogs) return false;
    goal_ = "closing a dialog";
    if (tapping_) {
        InputSource::PushMouseButton(0, false);
        tapping_ = false;
        return true;
    }
    if (pressed_) {
        ReleaseStick();
        return true;
    }
    BaseDialog* dialog = mgr->currentDialog.Get();
    const CanvasGroup* group = dialog ? dialog->canvasGroup() : nullptr;
    if (!group || !group->interactable) return true; // still entering
    // A person reads the dialog and taps its way out: Continue, or the close button.
    std::vector<ButtonBaseEventTrigger*> buttons;
    for (ButtonBaseEventTrigger* b : dialog->GetComponentsInChildren<ButtonBaseEventTrigger>())
        if (b->gameObject()->name == "Continue" || b->gameObject()->name == "Close") buttons.push_back(b);
    if (buttons.empty()) return true;
    const Rect r = buttons.front()->GetComponent<RectTransform>()->GetRectInCanvas();
    InputSource::PushMouseMove(r.center());
    InputSource::PushMouseButton(0, true);
    tapping_ = true;
    return true;
}

void Autopilot::Step() {
    if (CloseDialog()) return;
    Character* avatar = Avatar();
    if (--framesToRethink_ <= 0 || !target_) {
        target_ = ChooseTarget();
        framesToRethink_ = kRethinkFrames;
    }
    const auto& target = target_;
    auto cam = CameraFollow::Instance();
    if (!avatar || !target || (cam && cam->MovingToUnlocked())) {
        ReleaseStick();
        goal_ = target ? "waiting for the camera" : "waiting";
        return;
    }
    goal_ = (target->aim == Aim::Pay ? "pay " : "harvest ") + target->name;
    const Vector3 me = avatar->transform()->position();
    if (Flat(me, target->position) <= target->arriveRadius) {
        ReleaseStick();
        framesToRethink_ = 0; // arrived: look for what comes next
        stuckFrames_ = 0;
        lastPosition_ = me;
        return;
    }
    if (pressed_ && Flat(me, lastPosition_) < 0.01f) {
        if (++stuckFrames_ > 30) {
            detourFrames_ = 45;
            detourSign_ = -detourSign_;
            stuckFrames_ = 0;
        }
    } else {
        stuckFrames_ = 0;
    }
    lastPosition_ = me;
    SteerTowards(me, target->position);
}

} // namespace e2e
