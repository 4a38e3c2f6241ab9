#pragma once

#include "engine/base/Event.h"

namespace zoo {

struct SaveOutcome;

// Knows when the state in memory is ahead of the save file: from a failed save until a save lands. It
// says when to try again: a second after the first failure, then twice as long after each failure in a
// row, never more than half a minute apart, so a disk that comes back is written within that time. A
// held save is not retried: nothing may be written over it in this run.
class SaveRetry {
public:
    static constexpr double FirstDelaySeconds = 1.0;
    static constexpr double LongestDelaySeconds = 30.0;

    // Listens to every save's outcome from now on; times are the scene's game seconds.
    SaveRetry();
    // It listens through `this`.
    SaveRetry(const SaveRetry&) = delete;
    SaveRetry& operator=(const SaveRetry&) = delete;

    // Some change made in memory is in no save on disk.
    bool Behind() const { return behind; }
    // Behind, and the wait after the last failure is over.
    bool Due() const;

private:
    void Hear(const SaveOutcome& outcome);

    engine::ScopedConnection listening;
    bool behind = false;
    double delay = FirstDelaySeconds;
    double nextTry = 0;
};

} // namespace zoo
