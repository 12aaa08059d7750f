/* Conversion library: probes media files, extracts a WAV of their audio and encodes ringtones.
 * Each job works on a handle: open, set the input, set the output, convert, close.
 * Results are 0 on failure and non-zero on success. Paths are UTF-8. */
#ifndef KORVEL_AV_TOOL_H
#define KORVEL_AV_TOOL_H

#include <stdint.h>

#if defined(__GNUC__)
#define KORVEL_AV_API __attribute__((visibility("default")))
#else
#define KORVEL_AV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 140 bytes: codec name at 0, 64 unused bytes, channels at 128, sample rate at 132, bit rate at 136. */
typedef struct AudioAttr {
    char CodecName[64];
    char Reserved[64];
    int32_t Channels;
    int32_t SampleRate;
    int32_t BitRate;
} AudioAttr;

/* 2604 bytes: the duration in microseconds at offset 2592. */
typedef struct InputFileAttr {
    char Reserved[2592];
    int64_t Duration;
    char Reserved2[4];
} __attribute__((packed)) InputFileAttr;

enum {
    KORVEL_FORMAT_WAV = 40,
    KORVEL_FORMAT_M4R = 4105
};

KORVEL_AV_API int32_t AV_Open(void);
KORVEL_AV_API int32_t AV_SetInputpath(int32_t handle, const char *path);
KORVEL_AV_API int32_t AV_GetInputFileAttr(int32_t handle, InputFileAttr *file, AudioAttr *audio, void *reserved);
KORVEL_AV_API int32_t AV_GetLastError(int32_t handle);
KORVEL_AV_API int32_t AV_SetOutputFormatEx(int32_t handle, int32_t format);
KORVEL_AV_API int32_t AV_SetAudioAttr(int32_t handle, AudioAttr attr);
KORVEL_AV_API int32_t AV_SetCutTime(int32_t handle, int32_t startSec, int32_t lengthSec);
KORVEL_AV_API int32_t AV_SetOutputPath(int32_t handle, const char *path);
KORVEL_AV_API int32_t AV_Convert(int32_t handle);
KORVEL_AV_API int32_t AV_GetProgress(int32_t handle);
KORVEL_AV_API int32_t AV_Close(int32_t handle);

#ifdef __cplusplus
}

static_assert(sizeof(AudioAttr) == 140, "AudioAttr is 140 bytes");
static_assert(sizeof(InputFileAttr) == 2604, "InputFileAttr is 2604 bytes");
#endif

#endif
