#pragma once
// Stepwise routines as C++20 coroutines. A component starts one with startRoutine(); inside,
//   co_await waitSeconds(1.5);   // game time; frozen while the time scale is 0
//   co_await nextFrame();
//   co_await waitUntil([&] { return ready; });
//   co_await loadOperation;      // an AsyncOperationPtr, until it is done
// A routine never resumes in the frame it suspended in.
#include "engine/core/AsyncOperation.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace pb {

class Engine;

struct WaitSeconds {
    double seconds;
};
struct WaitFrame {};
struct WaitCondition {
    std::function<bool()> condition;
};

inline WaitSeconds waitSeconds(double s) { return {s}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitCondition waitUntil(std::function<bool()> c) { return {std::move(c)}; }
inline WaitCondition waitWhile(std::function<bool()> c) {
    return {[c = std::move(c)] { return !c(); }};
}

// What a suspended routine waits for; the engine tests it once per frame.
struct RoutineWait {
    enum class Kind { None, Seconds, Frame, Condition, Operation } kind = Kind::None;
    double untilTime = 0;
    uint64_t frame = 0;  // the frame it suspended in
    std::function<bool()> condition;
    AsyncOperationPtr operation;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Engine* engine = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitFrame);
        std::suspend_always await_transform(WaitCondition w);
        std::suspend_always await_transform(AsyncOperationPtr op);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace pb
