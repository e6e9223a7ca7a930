// A test player: it steers the avatar through the on-screen joystick as a person would (press,
// drag towards where it wants to go, release), chops trees or breaks stones until it can pay
// something, stands on build-site pads to pay them, and pays the boat.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace e2e {

class Autopilot {
public:
    // Decides and pushes this frame's pointer input; call before each frame.
    void Step();
    // Lets go of the joystick (a person putting the phone down).
    void Release() { ReleaseStick(); }
    // What it is doing, for logs and failures.
    const std::string& Goal() const { return goal_; }

private:
    enum class Aim { Harvest, Pay };
    struct Target {
        engine::Vector3 position;
        float arriveRadius;
        Aim aim;
        std::string name;
    };
    std::optional<Target> ChooseTarget();
    // While a dialog is up: taps its Continue or close button once it takes taps. True while a
    // dialog holds the player.
    bool CloseDialog();
    void SteerTowards(const engine::Vector3& from, const engine::Vector3& to);
    void ReleaseStick();

    // A person looks again a few times a second, not every frame: the target is chosen anew
    // every kRethinkFrames frames and kept in between.
    static constexpr int kRethinkFrames = 6;
    std::optional<Target> target_;
    // The sites, trees and stones of the level, gathered again once a second (sites appear as
    // others are paid, trees come back on other slots).
    static constexpr int kRegatherFrames = 60;
    std::vector<engine::Ref<engine::GameObject>> candidates_;
    int framesToRegather_ = 0;
    int framesToRethink_ = 0;

    bool pressed_ = false;
    bool tapping_ = false; // a tap on a dialog's button is down
    engine::Vector2 pressPoint_{640, 260};
    std::string goal_ = "starting";
    engine::Vector3 lastPosition_{0};
    int stuckFrames_ = 0;
    int detourFrames_ = 0;
    float detourSign_ = 1;
};

} // namespace e2e
