// Placeholder until the player engine lands: every call does nothing.
#include "AVPlayer.h"

extern "C" {
int32_t VideoPlayer_Init(uintptr_t, PlayerRect) { return 0; }
int32_t VideoPlayer_OpenFile(const char *) { return 0; }
int32_t VideoPlayer_Play(int32_t, int64_t, int64_t, int64_t) { return 0; }
int32_t VideoPlayer_Seek(int32_t, int64_t, int32_t) { return 0; }
int32_t VideoPlayer_Pause(int32_t) { return 0; }
int32_t VideoPlayer_Continue(int32_t) { return 0; }
int32_t VideoPlayer_Stop(int32_t) { return 0; }
int32_t VideoPlayer_QueryState(void) { return 0; }
int32_t VideoPlayer_GetCurrentTime(int32_t) { return 0; }
int32_t VideoPlayer_CloseFile(int32_t) { return 0; }
}
