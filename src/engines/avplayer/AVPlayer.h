/* Preview player library: plays the audio of a media file for the preview.
 * It holds a single player; the state query takes no handle. Handle 0 means "no file".
 * State codes: 5 playing, 7 paused, 8 stopped (after Stop, at the end of the file, and for a file that
 * is open but not yet played); 0 when no file is open.
 *
 * Needs a QCoreApplication (or QApplication) in the process: the player runs on a thread of its own with
 * a Qt event loop. Without one, VideoPlayer_Init and VideoPlayer_OpenFile return 0. The player's thread
 * is stopped when the QCoreApplication is destroyed (or at exit()), also with a file still open.
 *
 * Every call returns at once (VideoPlayer_OpenFile reads the file's header first), and the state and
 * position reflect it as soon as it returns. Audio goes to the default output device; without one (or
 * with QUAVIX_PLAYER_SILENT=1 in the environment) playback runs silently on a clock, with the same
 * positions, states and end. From VideoPlayer_Init on, the library keeps a paused stream open on the audio
 * output: it plays nothing and lets the device suspend, but keeps the sound server's buffer short, so that a
 * preview is heard at once even when the output was idle.
 *
 * VideoPlayer_OpenFile: a handle (> 0), or 0 when the file cannot be played (missing, not media, no
 *   audio). Opening a file closes the one open before. The path is in the local 8-bit encoding (UTF-8).
 * VideoPlayer_Play: plays from second `from`; `to` > 0 ends playback after second `to` (0: to the end
 *   of the file); `reserved` is ignored. A Seek right after Play starts from the Seek's second: nothing
 *   before it is heard.
 * VideoPlayer_Seek: moves to a whole second (the flags are ignored); a paused or stopped player stays so.
 * VideoPlayer_Pause (from 5), VideoPlayer_Continue (from 7), VideoPlayer_Stop (from 5 or 7).
 * VideoPlayer_GetCurrentTime: the second being heard, the output's latency allowed for.
 * VideoPlayer_SetSegment: confines playback to a segment of the open file, given in samples at
 *   VIDEOPLAYER_SEGMENT_RATE (48000 Hz, the ringtone's rate) counted from the start of the file: from
 *   `firstSample` (played) to `endSample` (not played; 0 lifts the confinement). Play and Seek then land
 *   inside it (a position before it is its first sample; one at or after its end ends playback), and
 *   playback ends, state 8 as at the end of the file, after its last sample: the sample at `endSample`
 *   is never heard. Set while playing or paused, it takes effect at once: a position already at or past
 *   the new end ends playback. The audio is converted to 48000 Hz stereo as the ringtone's is, so the
 *   samples heard are those the ringtone holds. Returns 1, or 0 for a closed handle or a segment whose
 *   end is not after its start.
 * VideoPlayer_GetSoundOutput: where the open file is heard: VIDEOPLAYER_OUTPUT_DEVICE on an audio device,
 *   VIDEOPLAYER_OUTPUT_NONE on the silent clock because there is no sound server or device,
 *   VIDEOPLAYER_OUTPUT_SILENT on the silent clock because silence was asked for; 0 for a closed handle.
 * VideoPlayer_SetFades: fades the segment in from silence over its first `fadeInSamples` and out to
 *   silence at its last sample over its last `fadeOutSamples` (samples at VIDEOPLAYER_SEGMENT_RATE), with
 *   the curve the conversion library writes into a ringtone (KorvelAVTool.h, AV_SetFades): what is heard
 *   is what the ringtone holds, sample for sample. Fades longer together than the segment are shortened,
 *   the fade-out first; without a segment there is nothing to fade. Set while playing, the new fades are
 *   heard from the next moment on: playback goes on without a gap, and the level glides over 10 ms from
 *   the old curve to the new so that no click is heard. Opening a file sets both to 0. Returns 1, or 0
 *   for a closed handle or a negative length.
 * Calls with handle 0 or a closed handle do nothing and return 0; a call that did something returns 1. */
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

enum { VIDEOPLAYER_PLAYING = 5, VIDEOPLAYER_PAUSED = 7, VIDEOPLAYER_STOPPED = 8 };
enum { VIDEOPLAYER_SEGMENT_RATE = 48000 };
enum { VIDEOPLAYER_OUTPUT_DEVICE = 1, VIDEOPLAYER_OUTPUT_NONE = 2, VIDEOPLAYER_OUTPUT_SILENT = 3 };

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
AV_PLAYER_API int32_t VideoPlayer_SetSegment(int32_t handle, int64_t firstSample, int64_t endSample);
AV_PLAYER_API int32_t VideoPlayer_GetSoundOutput(int32_t handle);
AV_PLAYER_API int32_t VideoPlayer_SetFades(int32_t handle, int64_t fadeInSamples, int64_t fadeOutSamples);
/* Plays at the ringtone's level (KorvelAVTool.h, AV_SetTargetLoudness): `gainDb` (-60 .. 24), then the
 * same look-ahead limiter, then the fades; 0 plays every sample as decoded. A preview from the segment's
 * start at VIDEOPLAYER_SEGMENT_RATE hands the output what the ringtone holds before encoding, when the
 * gain is the one the conversion library found. Set while playing, it is heard from the next moment on,
 * the gain gliding over 10 ms (no click). Returns 1, or 0 for a closed handle or a gain out of range. */
AV_PLAYER_API int32_t VideoPlayer_SetLevel(int32_t handle, int32_t enabled, double gainDb);

#ifdef __cplusplus
}
#endif

#endif
