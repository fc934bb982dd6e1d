#pragma once
// Stepwise routines as C++20 coroutines. A component starts one with startRoutine(); inside,
//   co_await waitSeconds(1.5);          // game time; frozen while the time scale is 0
//   co_await waitSecondsUnscaled(1.5);  // wall-clock frame time, whatever the time scale
//   co_await nextFrame();
//   auto ready = [load] { return load->isDone; };
//   co_await waitUntil(ready);          // ready is a named local: see below
//   co_await loadOperation;             // a named AsyncOperationPtr, until it is done
//   co_await otherRoutine;              // a RoutineHandle, until that routine ends or is stopped
// A routine never resumes in the frame it suspended in.
//
// What a wait refers to lives in the routine's frame as a named local; a wait itself is a small
// trivially copyable value that owns nothing. The reason is GCC 12's handling of class temporaries
// in a co_await's full-expression: it materialises some of them twice (a bitwise copy without a
// constructor call) and destroys both, so a temporary that owns something (a lambda capturing a
// shared_ptr by value, a std::function, a shared_ptr returned by a call) is released twice once
// the routine resumes or is destroyed while suspended. Hence waitUntil and the load and routine
// waits take lvalues only, and a temporary there is a compile error rather than a double free.
#include "engine/core/AsyncOperation.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace pb {

class Engine;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

struct WaitSeconds {
    double seconds;
    bool unscaled;
};
struct WaitFrame {};
// A condition the routine's frame holds; tested once per frame.
struct WaitCondition {
    const void* target;
    bool (*test)(const void* target);
    bool negate;
    bool holds() const { return test(target) != negate; }
};

inline WaitSeconds waitSeconds(double s) { return {s, false}; }
inline WaitSeconds waitSecondsUnscaled(double s) { return {s, true}; }
inline WaitFrame nextFrame() { return {}; }

template <typename F>
requires std::is_invocable_r_v<bool, F&> WaitCondition waitUntil(F& condition) {
    return {&condition, [](const void* t) { return static_cast<bool>((*static_cast<F*>(const_cast<void*>(t)))()); },
            false};
}
template <typename F>
requires std::is_invocable_r_v<bool, F&> WaitCondition waitWhile(F& condition) {
    WaitCondition w = waitUntil(condition);
    w.negate = true;
    return w;
}
// A temporary condition would be one of the temporaries above: name it first.
template <typename F>
requires(!std::is_lvalue_reference_v<F>) void waitUntil(F&&) = delete;
template <typename F>
requires(!std::is_lvalue_reference_v<F>) void waitWhile(F&&) = delete;

static_assert(std::is_trivially_copyable_v<WaitSeconds> && std::is_trivially_copyable_v<WaitFrame> &&
              std::is_trivially_copyable_v<WaitCondition> && std::is_trivially_copyable_v<RoutineHandle>);

// What a suspended routine waits for; the engine tests it once per frame.
struct RoutineWait {
    enum class Kind { None, Seconds, UnscaledSeconds, Frame, Condition, Operation, Routine } kind = Kind::None;
    double untilTime = 0;  // game or unscaled time, by kind
    uint64_t frame = 0;    // the frame it suspended in
    WaitCondition condition{};
    const AsyncOperation* operation = nullptr;
    RoutineHandle routine;
};
static_assert(std::is_trivially_copyable_v<RoutineWait>);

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
        std::suspend_always await_transform(const AsyncOperationPtr& op);
        std::suspend_always await_transform(RoutineHandle other);
        // A load returned by a call is a temporary: keep it in a named local and await that.
        void await_transform(AsyncOperationPtr&&) = delete;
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

}  // namespace pb
