// What the player's tests may ask of it beyond the C interface. The shipped library answers every
// question with "no" (player_hooks_release.cpp); the testing build (player_testing.cpp) reads the
// tests' wishes.
#pragma once

namespace quavix::player {

// True when the silent clock is to be used in place of the sound server from the start, as the tests
// ask with QUAVIX_PLAYER_SILENT=1 so that they play without a sound device.
[[nodiscard]] bool silentClockForced();

} // namespace quavix::player
