#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The standard library of the browser build (libc++ 14) has the coroutine types only under
// std::experimental; the engine names them through one namespace either way.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
} // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
} // namespace engine::coro
#endif

namespace engine {

class Component;
struct CoroutineTask;

// A timed sequence written as a C++20 coroutine:
//   Coroutine Sequence() { co_await WaitForSeconds{2}; ...; co_await Other(); }
// Start it with Component::StartCoroutine. It runs at once up to its first wait; the frame
// loop resumes it after Update on the first frame whose game time has reached the wait's end.
// Awaiting another Coroutine runs that one to its end first.
class [[nodiscard]] Coroutine {
public:
    struct promise_type {
        coro::coroutine_handle<> continuation;
        CoroutineTask* task = nullptr;
        std::exception_ptr error;

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Coroutine() = default;
    Coroutine(Coroutine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Coroutine() { Destroy(); }

    bool IsValid() const { return static_cast<bool>(handle); }
    bool IsDone() const { return !handle || handle.done(); }

    // Awaiting a sequence from inside another one.
    bool await_ready() const noexcept { return IsDone(); }
    coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

private:
    friend class CoroutineScheduler;
    explicit Coroutine(Handle h) : handle(h) {}
    void Destroy() {
        if (handle) {
            handle.destroy();
            handle = {};
        }
    }
    Handle handle;
};

// Suspends the sequence for a number of seconds of game time.
struct WaitForSeconds {
    double seconds = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Suspends the sequence until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// One running top-level sequence: what to resume and when.
struct CoroutineTask {
    Component* owner = nullptr;
    Coroutine root;
    coro::coroutine_handle<> resumePoint;
    double wakeTime = 0;
    std::int64_t wakeFrame = 0;
    bool finished = false;
    bool running = false;
    double now = 0;
    std::int64_t frame = 0;
};

// A handle to stop a started sequence; empty once the sequence ended.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::weak_ptr<CoroutineTask> task) : task(std::move(task)) {}
    bool IsRunning() const {
        auto t = task.lock();
        return t && !t->finished;
    }

private:
    friend class CoroutineScheduler;
    std::weak_ptr<CoroutineTask> task;
};

// Runs the sequences of one scene. Errors thrown inside a sequence end that sequence and are logged.
class CoroutineScheduler {
public:
    CoroutineHandle Start(Component* owner, Coroutine routine, double now, std::int64_t frame);
    // Resumes every sequence whose wait is over; sequences started meanwhile wait for their own time.
    void Resume(double now, std::int64_t frame);
    void Stop(const CoroutineHandle& handle);
    void StopAllOf(const Component* owner);
    void StopAll();
    std::size_t RunningCount() const;
    // The game time at which the first waiting sequence resumes (a frame wait: the time it waited
    // from), or nullopt when none waits.
    std::optional<double> NextWakeTime() const;

private:
    void Run(CoroutineTask& task);
    std::vector<std::shared_ptr<CoroutineTask>> tasks;
};

} // namespace engine
