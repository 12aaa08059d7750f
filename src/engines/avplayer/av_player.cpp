// The C interface of the preview player: thin calls into the one PlayerController.
#include "AVPlayer.h"
#include "player_controller.h"

using quavix::player::PlayerController;

extern "C" {

int32_t VideoPlayer_Init(uintptr_t, PlayerRect) {
    return PlayerController::instance().init();
}

int32_t VideoPlayer_OpenFile(const char *path) {
    return PlayerController::instance().open(path);
}

int32_t VideoPlayer_Play(int32_t handle, int64_t from, int64_t to, int64_t) {
    return PlayerController::instance().play(handle, from, to);
}

int32_t VideoPlayer_Seek(int32_t handle, int64_t seconds, int32_t) {
    return PlayerController::instance().seek(handle, seconds);
}

int32_t VideoPlayer_Pause(int32_t handle) {
    return PlayerController::instance().pause(handle);
}

int32_t VideoPlayer_Continue(int32_t handle) {
    return PlayerController::instance().resume(handle);
}

int32_t VideoPlayer_Stop(int32_t handle) {
    return PlayerController::instance().stop(handle);
}

int32_t VideoPlayer_QueryState(void) {
    return PlayerController::instance().state();
}

int32_t VideoPlayer_GetCurrentTime(int32_t handle) {
    return PlayerController::instance().currentSecond(handle);
}

int32_t VideoPlayer_CloseFile(int32_t handle) {
    return PlayerController::instance().close(handle);
}
}
