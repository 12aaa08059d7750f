// Runs one blocking job on a worker thread while the user-interface thread keeps handling events.
#pragma once

#include <functional>

namespace quavix {

// Starts job on a new thread and returns its result once it has ended. Meanwhile a nested event
// loop handles painting, timers and input, sleeping until there is something to do, so the window
// stays responsive without a core spinning. Returns the job's result.
int runOnWorker(const std::function<int()> &job);

} // namespace quavix
