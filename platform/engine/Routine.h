// Routines: step sequences written as C++20 coroutines and owned by a behaviour.
//
//   Routine LoadLevel(bool gameLaunch) {
//       co_await WaitForEndOfFrame();
//       co_await WaitForSeconds(0.1f);
//       ...
//   }
//   StartRoutine(LoadLevel(true));
//
// A routine runs until its first wait inside StartRoutine, then resumes in the frame phase of
// its wait. It dies when its behaviour's object is deactivated or destroyed, or when stopped.
// A step that throws (or a WaitUntil condition that throws) is logged as a fault of its
// behaviour and ends that routine alone, with any routine awaiting it; the others go on.
// After a co_await, re-resolve every Ref you use: the world may have changed.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Behaviour;
struct RoutineRecord;

class Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<> parent;
        bool failed = false; // the body threw: the whole routine dies, its awaiters with it
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Destroy(); }

    // Awaiting a routine runs it inside the awaiting one; the awaiter continues when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
    void await_resume() const noexcept {}

    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, Realtime, NextFrame, EndOfFrame, Until, Child };
    Kind kind = Kind::None;
    double until = 0;
    int frame = 0;
    std::function<bool()> predicate;
};

struct RoutineRecord {
    int id = 0;
    Ref<Behaviour> owner;
    const void* ownerObject = nullptr; // the owner's GameObject, for kills by object
    Routine root;
    std::coroutine_handle<> current; // innermost frame to resume
    RoutineWait wait;
    bool done = false;
    bool killed = false;
    bool running = false;
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
// Resumes in the next frame, after the Updates.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
// Resumes at the end of this frame, before destroyed objects go.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
// Resumes in the first frame (from the next one on) in which the predicate holds.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> p) : WaitUntil([p = std::move(p)] { return !p(); }) {}
};

// The scheduler of all routines; the engine drives it.
class Routines {
public:
    static int Start(Behaviour& owner, Routine routine);
    static void Stop(int id);
    static void StopAll(const Behaviour& owner);
    // Kills the routines of every behaviour on the object (deactivation, destruction).
    static void KillForObject(const void* gameObject);
    // After the frame's Updates: time, realtime, next-frame and until waits.
    static void ResumeFrameWaits();
    // At the end of the frame: end-of-frame waits.
    static void ResumeEndOfFrame();
    static size_t Count();
    static void Reset();

    static RoutineRecord* Current() { return current_; }

private:
    static void Resume(RoutineRecord& r);
    static void Collect();
    static inline std::vector<std::unique_ptr<RoutineRecord>> records_{};
    static inline RoutineRecord* current_ = nullptr;
    static inline int nextId_ = 1;
    static inline int iterating_ = 0;
};

} // namespace engine
