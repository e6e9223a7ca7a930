/*
 * Alerts are shown and then answered from code in place of a user's tap, which runs the chosen
 * button's handler. NativeAlert keeps the current alert and a history of shown ones in static
 * state, so the engine is reset before and after each test.
 */
#include "platform/ui/NativeAlert.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

namespace {

using engine::AlertButton;
using engine::NativeAlert;
using engine::NativeAlertOptions;

class NativeAlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterUiTypes();
        engine::Engine::Reset();
    }
    void TearDown() override { engine::Engine::Reset(); }
};

// The terms alert: OK accepts; the neutral button opens a page and shows the alert again.
NativeAlertOptions Terms(int& accepted, int& opened) {
    // The handlers capture the counters by reference, so both must outlive any alert made from
    // these options.
    NativeAlertOptions o;
    o.title = "Notice";
    o.message = "Tap OK to accept our Terms of Service and Privacy Policy";
    o.positive = {"OK", [&accepted] { ++accepted; }};
    // The handler builds fresh options only when tapped, so the recursion takes one step per tap.
    // It calls Show from inside Answer, so the old alert must not be cleared after the handler
    // returns, or the new one would vanish with it.
    o.neutral = {"ToS & Privacy Policy  ", [&accepted, &opened] {
                     ++opened;
                     NativeAlert::Show(Terms(accepted, opened));
                 }};
    return o;
}

TEST_F(NativeAlertTest, RecordsWhatItShowsAndAnswersTaps) {
    int accepted = 0, opened = 0;
    NativeAlert::Show(Terms(accepted, opened));
    ASSERT_TRUE(NativeAlert::IsShowing());
    EXPECT_EQ(NativeAlert::Current()->title, "Notice");
    // Terms leaves cancelable unset, so this relies on its default being false.
    EXPECT_FALSE(NativeAlert::Cancel()) << "not cancelable: the back key leaves it up";
    EXPECT_TRUE(NativeAlert::Answer(AlertButton::Neutral));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(NativeAlert::IsShowing()) << "the neutral button showed it again";
    EXPECT_TRUE(NativeAlert::Answer(AlertButton::Positive));
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(NativeAlert::IsShowing());
    EXPECT_FALSE(NativeAlert::Answer(AlertButton::Positive)) << "nothing is up";
    // Two entries, the first alert and the repeated one: answering closes an alert but keeps its
    // record.
    ASSERT_EQ(NativeAlert::Shown().size(), 2u);
    // The label's two trailing spaces are kept as given.
    EXPECT_EQ(NativeAlert::Shown()[1].neutralLabel, "ToS & Privacy Policy  ");
    EXPECT_FALSE(NativeAlert::Shown()[1].cancelable);
    EXPECT_EQ(NativeAlert::Shown()[1].preferred, AlertButton::Positive);
}

TEST_F(NativeAlertTest, MissingButtonCannotBeTappedAndCancelableAlertCloses) {
    NativeAlertOptions o;
    o.title = "Only OK";
    // The empty handler still makes a real button, because it has a label.
    o.positive = {"OK", {}};
    o.cancelable = true;
    NativeAlert::Show(o);
    // No neutral button was given, so the answer is refused and the alert stays up.
    EXPECT_FALSE(NativeAlert::Answer(AlertButton::Neutral));
    EXPECT_TRUE(NativeAlert::IsShowing());
    EXPECT_TRUE(NativeAlert::Cancel());
    EXPECT_FALSE(NativeAlert::IsShowing());
    // Reset also empties the history, which keeps one test's records out of the next.
    engine::Engine::Reset();
    EXPECT_TRUE(NativeAlert::Shown().empty());
}

} // namespace
