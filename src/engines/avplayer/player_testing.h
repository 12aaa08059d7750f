// Hooks for the player's own tests, beside the C interface: they run the player's clock by hand, so that a
// test plays seconds of audio in milliseconds and never waits on the wall clock. Only the testing build of
// the library (AVPlayer_testing) carries them; the shipped one exports its C interface alone.
#pragma once

#include "AVPlayer.h"

#include <cstdint>
#include <vector>

namespace quavix::player::testing {

// From now on the silent output's clock (and the wait before a run starts) stands still until advanceClock()
// moves it. Meant for the silent clock (QUAVIX_PLAYER_SILENT=1); call it before playing.
AV_PLAYER_API void useManualClock();

// Moves the clock on by ms, in steps short enough for the player to keep its output fed, and returns once the
// player has caught up with every step: states and positions then show the new time.
AV_PLAYER_API void advanceClock(int ms);

// Returns once the player's thread has carried out every call made before.
AV_PLAYER_API void waitForPlayer();

// The level the player was last told to play at (VideoPlayer_SetLevel): false when it plays every sample
// as decoded, else true with the gain in gainDb.
AV_PLAYER_API bool playingLevel(double *gainDb);

// The audio a preview from positionUs on hands to the sound output: up to `frames` frames of interleaved
// stereo float at the segment rate (48 kHz), decoded and converted as the player does. Empty when the file
// cannot be opened.
AV_PLAYER_API std::vector<float> previewAudio(const char *path, int64_t positionUs, int frames);

} // namespace quavix::player::testing
