/*
 * Runs coroutines as timed tasks: Start runs one up to its first wait, and Resume continues those
 * that are due. A wait stores in the shared task which coroutine to resume and when; with nesting
 * that is the innermost one, which passes control back to its parent as it ends. Stopped or
 * finished tasks stay listed until the next Resume removes them.
 */
#include "engine/scene/Coroutine.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <string>

namespace engine {

coro::coroutine_handle<>
Coroutine::promise_type::FinalAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // A nested coroutine hands control straight to the parent awaiting it; only the root, which
    // has no parent, finishes the task.
    if (p.continuation) {
        return p.continuation;
    }
    if (p.task) {
        p.task->finished = true;
    }
    return coro::noop_coroutine();
}

coro::coroutine_handle<> Coroutine::await_suspend(Handle parent) noexcept {
    handle.promise().continuation = parent;
    // The child needs the task before it runs, because its own waits store their resume point
    // there. Returning its handle then starts it.
    handle.promise().task = parent.promise().task;
    return handle;
}

void Coroutine::await_resume() {
    // Rethrows the child's error inside the parent, so it climbs one level at a time.
    if (handle && handle.promise().error) {
        std::rethrow_exception(handle.promise().error);
    }
}

void WaitForSeconds::await_suspend(Coroutine::Handle h) const noexcept {
    CoroutineTask* task = h.promise().task;
    task->resumePoint = h;
    task->wakeTime = task->now + seconds;
    // At least one frame passes even for 0 seconds: a wait begun in frame 10 resumes in frame 11
    // at the earliest.
    task->wakeFrame = task->frame + 1;
}

void NextFrame::await_suspend(Coroutine::Handle h) const noexcept {
    CoroutineTask* task = h.promise().task;
    task->resumePoint = h;
    task->wakeTime = task->now;
    task->wakeFrame = task->frame + 1;
}

CoroutineHandle CoroutineScheduler::Start(Component* owner, Coroutine routine, double now,
                                          std::int64_t frame) {
    if (!routine.IsValid()) {
        return {};
    }
    auto task = std::make_shared<CoroutineTask>();
    task->owner = owner;
    task->root = std::move(routine);
    // Must be set before Run, since the first wait reads the task through the promise.
    task->root.handle.promise().task = task.get();
    task->resumePoint = task->root.handle;
    task->now = now;
    task->frame = frame;
    tasks.push_back(task);
    Run(*task);
    return CoroutineHandle(task);
}

void CoroutineScheduler::Run(CoroutineTask& task) {
    // Cleared before resuming so that the next wait can store its own point.
    auto point = std::exchange(task.resumePoint, {});
    task.running = true;
    point.resume();
    task.running = false;
    if (task.finished && !task.root.IsDone()) {
        // Stopped from inside its own code: the frame can only be freed now that it is suspended.
        task.root = Coroutine();
        return;
    }
    // An error inside a nested sequence surfaces at the root once it unwinds.
    if (task.root.IsDone()) {
        task.finished = true;
        if (auto error = task.root.handle.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(std::string("A timed sequence failed: ") + e.what());
            }
        }
    }
}

void CoroutineScheduler::Resume(double now, std::int64_t frame) {
    // Tasks started during this pass are left for the next one; Start has already run them to
    // their first wait.
    const std::size_t count = tasks.size();
    for (std::size_t i = 0; i < count && i < tasks.size(); ++i) {
        // The copied pointer keeps the task valid if the resumed code starts another and the list
        // reallocates.
        std::shared_ptr<CoroutineTask> task = tasks[i];
        if (task->finished || !task->resumePoint || frame < task->wakeFrame || now < task->wakeTime) {
            continue;
        }
        task->now = now;
        task->frame = frame;
        Run(*task);
    }
    // Removing only after the loop keeps its indexes steady.
    std::erase_if(tasks, [](const auto& t) { return t->finished; });
}

namespace {
void StopTask(CoroutineTask& task) {
    task.finished = true;
    // A running coroutine cannot free its own frame, so Run does that once it has suspended.
    if (!task.running) {
        task.root = Coroutine();
    }
}
} // namespace

void CoroutineScheduler::Stop(const CoroutineHandle& handle) {
    if (auto task = handle.task.lock()) {
        StopTask(*task);
    }
}

void CoroutineScheduler::StopAllOf(const Component* owner) {
    for (auto& task : tasks) {
        if (task->owner == owner) {
            StopTask(*task);
        }
    }
}

void CoroutineScheduler::StopAll() {
    for (auto& task : tasks) {
        StopTask(*task);
    }
}

std::size_t CoroutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return !t->finished; }));
}

// For a task waiting on NextFrame this is the time at which it suspended, so the result can
// already have passed.
std::optional<double> CoroutineScheduler::NextWakeTime() const {
    std::optional<double> first;
    for (const auto& task : tasks) {
        if (!task->finished && task->resumePoint && (!first || task->wakeTime < *first)) {
            first = task->wakeTime;
        }
    }
    return first;
}

} // namespace engine
