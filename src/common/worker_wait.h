// Runs one blocking job on a worker thread while the user-interface thread keeps handling events.
#pragma once

#include <functional>

namespace quavix {

// Whether the user's input reaches the window while the job runs.
enum class UserInput {
    Passes, // clicks and keys are handled as usual; the caller guards against re-entry
    Waits,  // clicks and keys wait in the queue until the job has ended
};

// Starts job on a new thread and returns its result once it has ended. Meanwhile a nested event
// loop handles painting, timers and (unless input waits) the user's input, sleeping until there is
// something to do, so the window stays responsive without a core spinning.
int runOnWorker(const std::function<int()> &job, UserInput input = UserInput::Passes);

} // namespace quavix
