// The clock that paces the player without an audio device: the steady clock, or one that the player's tests
// move by hand (player_testing.h).
#pragma once

#include <chrono>

namespace quavix::player {

using PlayerClock = std::chrono::steady_clock;

// Now on the player's clock. It paces the silent output and the wait before a run starts.
PlayerClock::time_point playerNow();

// Switches to the hand-moved clock, standing at the present moment; advanceManualClock moves it.
void useManualClock();
void advanceManualClock(std::chrono::nanoseconds step);

} // namespace quavix::player
