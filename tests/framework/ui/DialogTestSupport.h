// Shared set-up of the dialog tests: a scene with the dialog canvas, its dimmer and the dialog
// manager wired as the game scene wires them, probe dialogs of each motion, and helpers that
// run frames and read the dimmer.
#pragma once

#include <string>
#include <vector>

#include "../FrameworkTestSupport.h"
#include "framework/input/InputTypes.h"
#include "framework/ui/BaseDialog.h"
#include "framework/ui/DialogBackground.h"
#include "framework/ui/DialogMgr.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace dialogtest {

using namespace engine;
using Orvane::BaseDialog;
using Orvane::DialogAnimationType;
using Orvane::DialogMgr;

// What the probe dialogs did, in order ("Fade entry started", ...).
inline std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

// A dialog whose motion and times are authored, and which writes its steps down.
class ProbeDialog : public BaseDialog {
public:
    float inTime = 0.6f;
    float outTime = 0.6f;
    bool hidesOnBack = false;
    std::string label = "probe";

    bool HidesOnBackClicked() const override { return hidesOnBack; }
    static void Describe(TypeBuilder<ProbeDialog>& t) {
        t.Field("inTime", &ProbeDialog::inTime)
            .Field("outTime", &ProbeDialog::outTime)
            .Field("hidesOnBack", &ProbeDialog::hidesOnBack)
            .Field("label", &ProbeDialog::label);
    }

protected:
    float AnimationInTime() const override { return inTime; }
    float AnimationOutTime() const override { return outTime; }
    void InAnimationStarted() override {
        BaseDialog::InAnimationStarted();
        Steps().push_back(label + " entry started");
    }
    void InAnimationEnded() override {
        BaseDialog::InAnimationEnded();
        Steps().push_back(label + " entry ended");
    }
    void OutAnimationStarted() override {
        BaseDialog::OutAnimationStarted();
        Steps().push_back(label + " exit started");
    }
    void OutAnimationEnded() override {
        Steps().push_back(label + " exit ended");
        BaseDialog::OutAnimationEnded();
    }
};

template <DialogAnimationType A>
class Probe : public ProbeDialog {
public:
    DialogAnimationType GetAnimationType() const override { return A; }
    static void Describe(TypeBuilder<Probe>&) {}
};
using ProbeFade = Probe<DialogAnimationType::FADE>;
using ProbeMoveBot = Probe<DialogAnimationType::MOVE_BOT>;
using ProbeScale = Probe<DialogAnimationType::INSTANT_AND_SCALE>;
using ProbeLeft = Probe<DialogAnimationType::MOVE_FROM_LEFT>;
using ProbeTop = Probe<DialogAnimationType::MOVE_FROM_TOP>;

// The dialog canvas as the game scene has it: a screen canvas with its raycaster and the
// manager, and the full-screen dimmer whose trigger's click reaches the manager.
inline json DialogCanvas() {
    return json::parse(R"({
      "name": "Dialogs",
      "components": [
        {"type": "Canvas", "sortingOrder": 50}, {"type": "GraphicRaycaster"},
        {"type": "DialogMgr", "currentCanvas": "@:Canvas", "currentGraphicRaycaster": "@:GraphicRaycaster",
         "dialogBackground": "@Background:DialogBackground"}
      ],
      "children": [{
        "name": "Background",
        "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image", "color": [0, 0, 0, 0]},
          {"type": "ButtonBaseEventTrigger", "triggers": [{"eventID": "PointerUp",
            "callback": [{"target": "@Background:DialogBackground", "method": "OnBackgroundClicked"}]}]},
          {"type": "DialogBackground", "background": "@Background:Image",
           "buttonBaseEventTrigger": "@Background:ButtonBaseEventTrigger"}
        ]
      }]
    })");
}

// A probe template: a stretched root with its canvas group, and a panel.
inline std::string ProbeTemplate(const std::string& type, const std::string& fields = "") {
    return R"({"name": ")" + type + R"(", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "CanvasGroup"}, {"type": ")" +
           type + "\"" + (fields.empty() ? "" : ", " + fields) + R"(}],
      "children": [{"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [400, 300]},
        {"type": "Image"}]}]})";
}

class DialogTest : public frameworktest::FrameworkTest {
protected:
    void SetUp() override {
        RegisterTypes();
        WriteData();
        frameworktest::FrameworkTest::SetUp();
        RegisterTweenSystem();
        Orvane::RegisterInputTypes();
        storage::PreferenceStore::Instance().OpenInMemory();
        Steps().clear();
        Screen::SetSize(1280, 720);
        Build(json::parse(R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]})"));
        canvas_ = Build(DialogCanvas());
        mgr_ = DialogMgr::Instance().Get();
        background_ = canvas_->transform()->Find("Background")->gameObject()->GetComponent<Image>();
    }
    void TearDown() override {
        frameworktest::FrameworkTest::TearDown();
        Screen::SetSize(1280, 720);
    }
    std::filesystem::path DataRoot() const override { return dir_.path(); }

    static void RegisterTypes() {
        RegisterType<ProbeDialog, BaseDialog>("ProbeDialog");
        RegisterType<ProbeFade, ProbeDialog>("ProbeFade");
        RegisterType<ProbeMoveBot, ProbeDialog>("ProbeMoveBot");
        RegisterType<ProbeScale, ProbeDialog>("ProbeScale");
        RegisterType<ProbeLeft, ProbeDialog>("ProbeLeft");
        RegisterType<ProbeTop, ProbeDialog>("ProbeTop");
    }
    // The probes' templates, one per motion, and the constants that list them. A test may
    // write other files before SetUp by overriding this.
    virtual void WriteData() {
        std::string list;
        for (const char* type : {"ProbeFade", "ProbeMoveBot", "ProbeScale", "ProbeLeft", "ProbeTop"}) {
            dir_.Write(std::string("templates/") + type + ".json", ProbeTemplate(type));
            list += std::string(list.empty() ? "" : ", ") + "\"templates/" + type + "\"";
        }
        dir_.Write("const.json", R"({"dialogs": {"dialogs": [)" + list + "]}}");
    }

    // Runs frames of 1/60 s until `seconds` of game time have passed (rounded to whole frames).
    static void Run(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    frameworktest::TempDataDir dir_;
    GameObject* canvas_ = nullptr;
    DialogMgr* mgr_ = nullptr;
    Image* background_ = nullptr;
};

} // namespace dialogtest
