/* Preview player library: plays the audio of a media file for the preview.
 * It holds a single player; the state query takes no handle. Handle 0 means "no file".
 * State codes: 5 playing, 7 paused, 8 stopped (after Stop, or at the end of the file). */
#ifndef AV_PLAYER_H
#define AV_PLAYER_H

#include <stdint.h>

#if defined(__GNUC__)
#define AV_PLAYER_API __attribute__((visibility("default")))
#else
#define AV_PLAYER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlayerRect {
    int32_t Left, Top, Right, Bottom;
} PlayerRect;

enum {
    VIDEOPLAYER_PLAYING = 5,
    VIDEOPLAYER_PAUSED = 7,
    VIDEOPLAYER_STOPPED = 8
};

AV_PLAYER_API int32_t VideoPlayer_Init(uintptr_t window, PlayerRect rect);
AV_PLAYER_API int32_t VideoPlayer_OpenFile(const char *path);
AV_PLAYER_API int32_t VideoPlayer_Play(int32_t handle, int64_t from, int64_t to, int64_t reserved);
AV_PLAYER_API int32_t VideoPlayer_Seek(int32_t handle, int64_t seconds, int32_t flags);
AV_PLAYER_API int32_t VideoPlayer_Pause(int32_t handle);
AV_PLAYER_API int32_t VideoPlayer_Continue(int32_t handle);
AV_PLAYER_API int32_t VideoPlayer_Stop(int32_t handle);
AV_PLAYER_API int32_t VideoPlayer_QueryState(void);
AV_PLAYER_API int32_t VideoPlayer_GetCurrentTime(int32_t handle);
AV_PLAYER_API int32_t VideoPlayer_CloseFile(int32_t handle);

#ifdef __cplusplus
}
#endif

#endif
