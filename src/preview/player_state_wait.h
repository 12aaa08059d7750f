// Waiting for the preview player to reach a state, without freezing the window.
#pragma once

#include <functional>

namespace quavix {

// Returns true as soon as reached(state()) holds. Until then the window keeps repainting and running
// its timers (user input waits), the state is looked at every few milliseconds without spinning, and
// after timeoutMs the wait gives up and returns false, so a player that never gets there cannot hang
// the window.
bool waitForPlayerState(const std::function<int()> &state, const std::function<bool(int)> &reached,
                        int timeoutMs);

} // namespace quavix
