/*
 * Checks input scripts by two routes: text is parsed and its steps or its error message are
 * inspected, or a script is played and the engine is ticked in frames of 1/60 s while the input
 * state is polled as a game would poll it. Playback, input state and the platform name are static,
 * so the fixture resets the engine and the platform around each test. A script has to be started
 * before the first tick, and that tick runs at clock 0, which makes frame n the one at n/60 s.
 */
#include "platform/input/InputScript.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace {

using engine::Input;
using engine::InputScript;
using engine::KeyCode;

class InputScriptTest : public ::testing::Test {
protected:
    // The platform name decides whether a press shows up as a touch, and one test changes it, so
    // it is set here as well as put back afterwards.
    void SetUp() override {
        engine::RegisterInputSystem();
        engine::Engine::Reset();
        engine::Application::platform = "LinuxPlayer";
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Application::platform = "LinuxPlayer";
    }
    static void Frame() { engine::Engine::Tick(1.0 / 60.0); }
    // Frame index (0 = the first frame of playback) in which `pred` first holds.
    template <typename P>
    static int FirstFrame(P pred, int limit = 600) {
        // The count starts at this call, not at the start of playback: a second call goes on from
        // where the first stopped. Each frame is ticked before it is tested, so the frame returned
        // has already run, and -1 means the condition never held within the limit.
        for (int f = 0; f < limit; ++f) {
            Frame();
            if (pred()) return f;
        }
        return -1;
    }
};

TEST_F(InputScriptTest, ParsesEveryKindOfStep) {
    const InputScript s = InputScript::Parse(R"(# a comment, then a blank line

{"t": 0.5, "press": [360, 300]}
{"t": 1.0, "drag": [460, 400], "over": 0.5}
{"t": 1.6, "release": true}
{"t": 1.7, "release": [1, 2], "button": 1}
{"t": 1.8, "move": [5, 6]}
{"t": 2, "key": "T"}
{"t": 2.1, "keydown": "leftshift"}
{"t": 2.2, "keyup": "LeftShift"}
)");
    // Ten lines give eight steps, because the comment and the blank line produce none.
    ASSERT_EQ(s.steps().size(), 8u);
    EXPECT_EQ(s.steps()[0].action, InputScript::Action::Press);
    EXPECT_EQ(*s.steps()[0].position, engine::Vector2(360, 300));
    EXPECT_EQ(s.steps()[1].action, InputScript::Action::Drag);
    EXPECT_DOUBLE_EQ(s.steps()[1].over, 0.5);
    // A release given as true carries no point, while the one given as a pair does, so the
    // position is optional and must be checked before it is read.
    EXPECT_FALSE(s.steps()[2].position.has_value());
    EXPECT_EQ(s.steps()[3].button, 1);
    EXPECT_EQ(s.steps()[5].key, KeyCode::T);
    // Key names match whatever their case: "leftshift" and "LeftShift" are the same key.
    EXPECT_EQ(s.steps()[6].key, KeyCode::LeftShift);
    EXPECT_DOUBLE_EQ(s.Duration(), 2.2);
}

// Answers to the platform's alert reach the host, in order, in the frame their time comes.
TEST_F(InputScriptTest, AlertAnswersGoToTheHostAtTheirTime) {
    std::vector<std::pair<int, std::string>> answers;
    int frame = 0;
    // The hook captures the locals by reference, and the loop below counts in that same variable,
    // so each answer is stored with the frame being ticked.
    InputScript::onAlert = [&](const std::string& a) { answers.push_back({frame, a}); };
    InputScript::Play(InputScript::Parse(R"({"t": 0, "alert": "neutral"}
{"t": 0.5, "alert": "positive"}
{"t": 0.5, "alert": "cancel"}
)"));
    for (frame = 0; frame < 40; ++frame)
        Frame();
    // The hook is static and refers to locals of this test, so it has to be cleared before they go
    // out of scope.
    InputScript::onAlert = nullptr;
    // 0.5 s is frame 30. Both answers due then arrive in that one frame in script order, unlike a
    // press and a release of one time, which take two frames.
    EXPECT_EQ(answers,
              (std::vector<std::pair<int, std::string>>{{0, "neutral"}, {30, "positive"}, {30, "cancel"}}));
}

TEST_F(InputScriptTest, BadStepsNameTheirLine) {
    const char* bad[] = {
        R"({"press": [1, 2]})",                         // no time
        R"({"t": -1, "press": [1, 2]})",                // negative time
        R"({"t": 1, "press": [1, 2], "move": [1, 2]})", // two actions
        R"({"t": 1})",                                  // no action
        R"({"t": 1, "press": [1]})",                    // not a point
        R"({"t": 1, "key": "Enter"})",                  // unknown key
        R"({"t": 1, "release": false})",                // neither true nor a point
        R"({"t": 1, "drag": [1, 2], "over": -1})",      // negative duration
        R"({"t": 1, "press": [1, 2], "button": 5})",
        R"({"t": 1, "press": [1, 2]})", // broken JSON below
        R"([1, 2])",
        R"({"t": 1, "press": )",
        R"({"t": 1, "alert": "ok"})", // not a button of the alert
        R"({"t": 1, "alert": true})",
    };
    for (size_t i = 0; i < std::size(bad); ++i) {
        const std::string text = std::string("{\"t\": 0, \"move\": [0, 0]}\n") + bad[i];
        // The index is tied to the order of the table: a row added above the valid one shifts it,
        // and both this 9 and the one after the loop must follow.
        if (i == 9) continue; // a valid line kept in the table for contrast
        try {
            InputScript::Parse(text, "case.txt");
            ADD_FAILURE() << "accepted: " << bad[i];
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("case.txt:2"), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(InputScript::Parse(std::string("{\"t\": 0, \"move\": [0, 0]}\n") + bad[9]));
}

// Numbers the JSON reads but the script cannot use: a button that wraps into range as an int, times
// past what a double or a run holds, points a float cannot hold. Each names the file, the line and
// the field.
TEST_F(InputScriptTest, OutOfRangeNumbersNameTheirFileLineAndField) {
    struct Case {
        const char* name;
        const char* line;
        const char* fault; // part of the error text
    };
    // Some rows fail only when values are combined or narrowed: 4294967297 is 2^32 + 1, which is 1
    // in 32 bits, and 1e308 + 1e308 overflows although each half fits a double.
    const Case cases[] = {
        {"button past 2", R"({"t": 1, "press": [1, 2], "button": 3})", "\"button\""},
        {"button -1", R"({"t": 1, "release": true, "button": -1})", "\"button\""},
        {"button that wraps to 1 as an int", R"({"t": 1, "press": [1, 2], "button": 4294967297})",
         "\"button\""},
        {"button past 64 bits", R"({"t": 1, "press": [1, 2], "button": 18446744073709551617})", "\"button\""},
        {"button 1.0", R"({"t": 1, "press": [1, 2], "button": 1.0})", "\"button\""},
        {"time past a double", R"({"t": 1e400, "press": [1, 2]})", "too large"},
        {"time past a year", R"({"t": 4e7, "press": [1, 2]})", "\"t\""},
        {"time and drag past a double", R"({"t": 1e308, "drag": [1, 2], "over": 1e308})", "\"t\""},
        {"drag past a year", R"({"t": 1, "drag": [1, 2], "over": 1e300})", "\"over\""},
        {"point past a float", R"({"t": 1, "move": [1e39, 2]})", "[x, y]"},
        {"huge point in a release", R"({"t": 1, "release": [1, -1e300]})", "[x, y]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("{\"t\": 0, \"move\": [0, 0]}\n") + c.line;
        try {
            InputScript::Parse(text, "case.txt");
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // Searching backward from position 0 can only match at the very start, so the message
            // must begin with the file and line.
            EXPECT_EQ(what.rfind("case.txt:2: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.fault), std::string::npos) << what;
        }
    }
    // The edges themselves are fine.
    const InputScript s = InputScript::Parse(R"({"t": 31536000, "press": [3.4e38, -3.4e38], "button": 2})"
                                             "\n"
                                             R"({"t": 0, "drag": [0, 0], "over": 31536000})");
    // The limits are inclusive: 31536000 s is 365 days of 86400 s, and 3.4e38 lies just below the
    // largest float. The second line has an earlier time than the first, and that is accepted too.
    ASSERT_EQ(s.steps().size(), 2u);
    EXPECT_EQ(s.steps()[0].button, 2);
    EXPECT_DOUBLE_EQ(s.Duration(), 31536000);
}

TEST_F(InputScriptTest, StepsLandInTheFrameWhoseClockReachesThem) {
    InputScript s;
    s.Press(0.5, {100, 100}).Release(1.0);
    InputScript::Play(std::move(s));
    // Frame 0 has clock 0, so 0.5 s is reached in frame 0.5 * 60 = 30.
    EXPECT_EQ(FirstFrame([] { return Input::GetMouseButtonDown(0); }), 30) << "1/60 s frames: clock 0.5";
    EXPECT_EQ(Input::mousePosition(), engine::Vector3(100, 100, 0));
    // The first search used up frames 0 to 30, so index 0 is now frame 31 and the release in frame
    // 60 is index 29.
    EXPECT_EQ(FirstFrame([] { return Input::GetMouseButtonUp(0); }), 29) << "30 frames later, clock 1.0";
    Frame();
    EXPECT_FALSE(InputScript::IsPlaying());
}

TEST_F(InputScriptTest, ClockIsRealTimeWhateverTheTimeScale) {
    // Scaled time stands still at a scale of 0, so the key can only arrive in frame 15 (0.25 * 60)
    // if the script counts unscaled time.
    engine::Time::SetTimeScale(0);
    InputScript s;
    s.Key(0.25, KeyCode::T);
    InputScript::Play(std::move(s));
    EXPECT_EQ(FirstFrame([] { return Input::GetKeyDown(KeyCode::T); }), 15);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::T)) << "a tapped key lifts in the next frame";
}

// The release waits a frame although its time has come, so the game sees the button down in one
// frame and up in the next rather than both at once.
TEST_F(InputScriptTest, PressAndReleaseAtOneTimeSpanTwoFrames) {
    InputScript s;
    s.Press(0, {1, 1}).Release(0);
    InputScript::Play(std::move(s));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputScriptTest, DragMovesThePointerAlongItsLine) {
    InputScript s;
    s.Press(0, {100, 100}).Drag(0.5, {200, 300}, 0.5).Release(1.2);
    InputScript::Play(std::move(s));
    // These 31 frames are 0 to 30, so the last has clock 0.5 and the drag is at the very start of
    // its line.
    for (int f = 0; f <= 30; ++f)
        Frame();
    EXPECT_EQ(Input::mousePosition(), engine::Vector3(100, 100, 0)) << "the drag starts at 0.5 s";
    for (int f = 0; f < 15; ++f)
        Frame();
    const engine::Vector3 mid = Input::mousePosition(); // clock 0.75: halfway
    // A quarter second into a half-second drag gives (100 + 50, 100 + 100). The tolerance covers
    // the rounding of a clock built up from 1/60 s steps.
    EXPECT_NEAR(mid.x, 150, 0.01);
    EXPECT_NEAR(mid.y, 200, 0.01);
    EXPECT_TRUE(Input::GetMouseButton(0));
    // Twenty more frames bring the clock to about 1.08, past the end of the drag at 1.0 but before
    // the release at 1.2.
    for (int f = 0; f < 20; ++f)
        Frame();
    EXPECT_EQ(Input::mousePosition(), engine::Vector3(200, 300, 0));
}

TEST_F(InputScriptTest, PressIsTheFirstTouchOnPhones) {
    engine::Application::platform = "Android";
    InputScript s;
    // The press and the drag of no length both land in the first frame, so the touch begins at the
    // end of the drag, (30, 20), and not where it was pressed.
    s.Press(0, {10, 20}).Drag(0, {30, 20}, 0).Release(0.1);
    InputScript::Play(std::move(s));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, engine::Vector2(30, 20));
    EXPECT_GE(FirstFrame([] {
                  return Input::touchCount() == 1 && Input::GetTouch(0).phase == engine::TouchPhase::Ended;
              }),
              0);
}

TEST_F(InputScriptTest, PlaysFilesAndReportsThoseItCannot) {
    const auto path = std::filesystem::temp_directory_path() / "wc_input_script_test.jsonl";
    {
        // The inner block closes the stream, so the text is on disk before PlayFile reads it.
        std::ofstream f(path);
        f << "{\"t\": 0, \"key\": \"Escape\"}\n";
    }
    EXPECT_EQ(InputScript::PlayFile(path.string()), "");
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    std::filesystem::remove(path);
    // PlayFile returns its errors as text, with an empty string for success, where Parse throws
    // them.
    EXPECT_NE(InputScript::PlayFile(path.string()).find("cannot read"), std::string::npos);
    {
        std::ofstream f(path);
        f << "{\"t\": 0, \"key\": \"Nope\"}\n";
    }
    EXPECT_NE(InputScript::PlayFile(path.string()).find(":1: unknown key"), std::string::npos);
    std::filesystem::remove(path);
}

TEST_F(InputScriptTest, AFolderGivenAsTheScriptIsAnError) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("wc_input_script_folder_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // On Linux a folder can be opened like a file and fails only when it is read, so the message
    // has to say that it is a folder.
    const std::string error = InputScript::PlayFile(dir.string());
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_FALSE(InputScript::IsPlaying());
    std::filesystem::remove(dir);
}

} // namespace
