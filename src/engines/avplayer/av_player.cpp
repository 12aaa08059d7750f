// The C interface of the preview player: thin calls into the one PlayerController.
#include "AVPlayer.h"
#include "player_controller.h"

using quavix::player::PlayerController;

namespace {
// No C++ exception crosses the C interface: a call that throws (out of memory, a fault in Qt or FFmpeg)
// does nothing more and returns 0.
template <typename Body> int32_t guarded(Body body) noexcept {
    try {
        // The instance is fetched inside the try, so a throw while the controller is first created
        // is caught too.
        return body(PlayerController::instance());
    } catch (...) {
        return 0;
    }
}
} // namespace

extern "C" {

int32_t VideoPlayer_Init(uintptr_t, PlayerRect) {
    return guarded([](PlayerController &player) { return player.init(); });
}

int32_t VideoPlayer_OpenFile(const char *path) {
    // A file that cannot be opened gives 0 and leaves the current one open, since that is closed
    // only after the new one has been read.
    return guarded([path](PlayerController &player) { return player.open(path); });
}

int32_t VideoPlayer_Play(int32_t handle, int64_t from, int64_t to, int64_t) {
    // Times are whole seconds, and the second `to` is included: from 10 to 12 asks for an end at
    // 13 s.
    return guarded([=](PlayerController &player) { return player.play(handle, from, to); });
}

int32_t VideoPlayer_Seek(int32_t handle, int64_t seconds, int32_t) {
    return guarded([=](PlayerController &player) { return player.seek(handle, seconds); });
}

int32_t VideoPlayer_Pause(int32_t handle) {
    // Gives 0 unless the state is playing, just as VideoPlayer_Continue needs a paused one.
    return guarded([=](PlayerController &player) { return player.pause(handle); });
}

int32_t VideoPlayer_Continue(int32_t handle) {
    return guarded([=](PlayerController &player) { return player.resume(handle); });
}

int32_t VideoPlayer_Stop(int32_t handle) {
    return guarded([=](PlayerController &player) { return player.stop(handle); });
}

int32_t VideoPlayer_QueryState(void) {
    // Needs no handle; 0 also stands for no open file.
    return guarded([](PlayerController &player) { return player.state(); });
}

int32_t VideoPlayer_GetCurrentTime(int32_t handle) {
    // Rounds down: 2999 ms gives 2.
    return guarded([=](PlayerController &player) { return player.currentSecond(handle); });
}

int32_t VideoPlayer_CloseFile(int32_t handle) {
    return guarded([=](PlayerController &player) { return player.close(handle); });
}

int32_t VideoPlayer_SetSegment(int32_t handle, int64_t firstSample, int64_t endSample) {
    // Positions count samples at VIDEOPLAYER_SEGMENT_RATE, whatever the file's own rate. An
    // endSample of 0 removes the segment.
    return guarded(
        [=](PlayerController &player) { return player.setSegment(handle, firstSample, endSample); });
}

int32_t VideoPlayer_GetSoundOutput(int32_t handle) {
    // Can wait for the player's thread, so it must not be called from there.
    return guarded([=](PlayerController &player) { return player.soundOutput(handle); });
}

int32_t VideoPlayer_SetFades(int32_t handle, int64_t fadeInSamples, int64_t fadeOutSamples) {
    return guarded(
        [=](PlayerController &player) { return player.setFades(handle, fadeInSamples, fadeOutSamples); });
}

int32_t VideoPlayer_SetLevel(int32_t handle, int32_t enabled, double gainDb) {
    // A gain outside -60 to 24 dB, or NaN, is refused even when enabled is 0.
    return guarded([=](PlayerController &player) { return player.setLevel(handle, enabled != 0, gainDb); });
}
}
