/* Conversion library: probes media files, extracts a WAV of their audio and encodes ringtones.
 * Each job works on a handle: open, set the input, set the output, convert, close.
 * Results are 0 on failure and non-zero on success. Paths are UTF-8. */
#ifndef KORVEL_AV_TOOL_H
#define KORVEL_AV_TOOL_H

#include <stddef.h>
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

enum { KORVEL_FORMAT_WAV = 40, KORVEL_FORMAT_M4R = 4105 };

/* A conversion writes a hidden part-file in the output's folder, named KORVEL_PART_PREFIX and eight
 * hexadecimal digits, and renames it to the output only when it is complete. The job holds an exclusive
 * flock() on the part-file while it runs: one that can be locked was left by a run that was killed and
 * may be removed. */
#define KORVEL_PART_PREFIX ".korvel-part-"

/* Codes of AV_GetLastError: why the last failed call on a handle failed. */
enum {
    KORVEL_ERROR_NONE = 0,
    KORVEL_ERROR_BAD_ARGUMENT = 1, /* null path, unknown format or codec, channels/rate/cut out of range */
    KORVEL_ERROR_NO_INPUT = 2,     /* no usable input has been set on the handle */
    KORVEL_ERROR_OPEN_INPUT = 3,   /* not a regular media file (a FIFO, folder or playlist is refused) */
    KORVEL_ERROR_NO_AUDIO = 4,     /* no audio stream, no decoder, or under 1000 Hz or over 64 channels */
    KORVEL_ERROR_DECODE = 5,       /* damaged: reading or decoding failed, or it claims far more sound */
    KORVEL_ERROR_ENCODE = 6,       /* the encoder or the muxer refused the settings or failed */
    KORVEL_ERROR_OPEN_OUTPUT = 7,  /* cannot create the output: no folder, read-only, a folder, too long */
    KORVEL_ERROR_WRITE = 8,        /* writing the output failed, for example because the disk is full */
    KORVEL_ERROR_SAME_FILE = 9,    /* the output path names the input file, which is never overwritten */
    KORVEL_ERROR_BUSY = 10,        /* a conversion already runs on this handle */
    KORVEL_ERROR_CANCELLED = 11,   /* the handle was closed while its conversion ran */
    KORVEL_ERROR_EMPTY = 12,       /* nothing to convert: no audio decoded, or the cut starts after the end */
    KORVEL_ERROR_NO_MEMORY = 13,
    KORVEL_ERROR_TOO_QUIET = 14 /* levelling would raise the cut by more than 24 dB: it is (nearly) silent */
};

KORVEL_AV_API int32_t AV_Open(void);
KORVEL_AV_API int32_t AV_SetInputpath(int32_t handle, const char *path);
KORVEL_AV_API int32_t AV_GetInputFileAttr(int32_t handle, InputFileAttr *file, AudioAttr *audio,
                                          void *reserved);
KORVEL_AV_API int32_t AV_GetLastError(int32_t handle);
KORVEL_AV_API int32_t AV_SetOutputFormatEx(int32_t handle, int32_t format);
KORVEL_AV_API int32_t AV_SetAudioAttr(int32_t handle, AudioAttr attr);
KORVEL_AV_API int32_t AV_SetCutTime(int32_t handle, int32_t startSec, int32_t lengthSec);
KORVEL_AV_API int32_t AV_SetOutputPath(int32_t handle, const char *path);
KORVEL_AV_API int32_t AV_Convert(int32_t handle);
KORVEL_AV_API int32_t AV_GetProgress(int32_t handle);
KORVEL_AV_API int32_t AV_Close(int32_t handle);
/* The cut in samples at 48000 Hz counted from the source's start: its first sample and one past its
 * last (an end past the source's end stops there). It takes the place of AV_SetCutTime's cut, and a
 * later AV_SetCutTime takes its place. 0 and KORVEL_ERROR_BAD_ARGUMENT when first < 0 or end <= first. */
KORVEL_AV_API int32_t AV_SetCutSamples(int32_t handle, int64_t firstSample, int64_t endSample);
/* Fades a ringtone's cut in from silence over its first `fadeInSamples` and out to silence at its last
 * sample over its last `fadeOutSamples`, counted at 48000 Hz (at another output rate the same length of
 * time). The curve is linear in decibels over 48 dB and pulled to exact silence at its quiet end, the one
 * the preview player uses (AVPlayer.h, VideoPlayer_SetFades). Fades longer together than the cut are
 * shortened, the fade-out first; a conversion without a cut length (a whole source) is not faded. Both 0
 * (as on a new handle) leave every sample as it is. Returns 0 with KORVEL_ERROR_BAD_ARGUMENT for a
 * negative length. */
KORVEL_AV_API int32_t AV_SetFades(int32_t handle, int64_t fadeInSamples, int64_t fadeOutSamples);
/* Shows a WAV conversion's output as it is decoded: `tap` receives `frames` interleaved 16-bit output
 * samples and `at`, where they lie in the output, counted in samples from its start. A long source decoded
 * in parts on several cores reports each part from where that part's decode began (the source's own
 * position, which may differ from the finished file's by the decoder's delay of a few hundred samples),
 * so the parts arrive at once and out of order; a stretch may come twice. `tap` runs on the conversion's
 * threads, several at once: it must be quick and thread-safe, and must not call the library. A null
 * `tap` (as on a new handle) reports nothing. */
typedef void (*KorvelSampleTap)(void *user, int64_t at, const int16_t *samples, int32_t frames);
KORVEL_AV_API int32_t AV_SetSampleTap(int32_t handle, KorvelSampleTap tap, void *user);

/* What a conversion writes, for formats beyond AV_SetOutputFormatEx's. KORVEL_KIND_FORMAT (as on a new
 * handle) writes what AV_SetOutputFormatEx chose, byte for byte as without this call. KORVEL_KIND_OGG_VORBIS
 * writes the cut as Vorbis in an Ogg file: AV_SetAudioAttr's codec name is then "vorbis" or empty and its
 * bit rate the average one (160000 when none is set); channels and rate default to 2 and 48000 Hz. The
 * cut, its first sample and the fades are those of every other kind. 0 and KORVEL_ERROR_BAD_ARGUMENT for
 * an unknown kind. */
enum { KORVEL_KIND_FORMAT = 0, KORVEL_KIND_OGG_VORBIS = 1 };
KORVEL_AV_API int32_t AV_SetOutputKind(int32_t handle, int32_t kind);
/* A tag of the output, written as the Vorbis comment KEY=value by the Ogg kinds; the other kinds carry no
 * tags and are written as without it. A key set again takes the new value; a null or empty value removes
 * the key. The key is ASCII from 0x20 to 0x7D without '=' (what a Vorbis comment allows), 1 to 64
 * characters; the value is UTF-8 of at most 4096 bytes. 0 and KORVEL_ERROR_BAD_ARGUMENT otherwise. */
KORVEL_AV_API int32_t AV_SetOutputTag(int32_t handle, const char *key, const char *value);

/* The ringtone's level. With `enabled` non-zero a ringtone's cut (as faded) is measured (integrated
 * loudness, ITU-R BS.1770) and raised or lowered by the gain that brings it to `targetLufs`, then held
 * by a look-ahead peak limiter (attack KORVEL_LIMITER_ATTACK_MS, release KORVEL_LIMITER_RELEASE_MS), and
 * faded after that. The encoded file is decoded and measured: while its true peak is above
 * KORVEL_TRUE_PEAK_LIMIT_DB it is encoded again (at most twice) with the limiter's ceiling lowered by
 * the excess. A gain above KORVEL_MAX_GAIN_DB (silence, near-silence) fails AV_Convert with
 * KORVEL_ERROR_TOO_QUIET. Only a ringtone with a cut is levelled: AV_Convert fails with
 * KORVEL_ERROR_BAD_ARGUMENT without one. 0 (as on a new handle) leaves every sample as decoded, and the
 * file is the same as without this call. Returns 0 with KORVEL_ERROR_BAD_ARGUMENT for a target outside
 * -70 .. 0 LUFS. */
#define KORVEL_LIMITER_ATTACK_MS 5.0
#define KORVEL_LIMITER_RELEASE_MS 80.0
#define KORVEL_TRUE_PEAK_LIMIT_DB (-1.0)
#define KORVEL_MAX_GAIN_DB 24.0
KORVEL_AV_API int32_t AV_SetTargetLoudness(int32_t handle, int32_t enabled, double targetLufs);
/* Measures the cut set on the handle, faded as set, as the ringtone holds it before its level is
 * applied (2 channels at 48000 Hz): integrated loudness in LUFS and true peak in dBTP, each -INFINITY for
 * silence. `truePeakDb` may be NULL: the loudness alone is several times less work. Blocks while it
 * decodes; the handle's input stays usable. 0 and KORVEL_ERROR_BAD_ARGUMENT without a cut. */
KORVEL_AV_API int32_t AV_MeasureLoudness(int32_t handle, double *lufs, double *truePeakDb);

/* What levelling did in the last successful levelled AV_Convert on the handle. */
typedef struct KorvelLevelReport {
    double MeasuredLufs; /* the cut as faded, before the gain */
    double GainDb;       /* the gain applied */
    double LimitedDb;    /* the most the limiter took away: 0 or negative */
    double CeilingDb;    /* the limiter's ceiling in the last encode */
    int32_t Encodes;     /* 1, 2 or 3 */
    int32_t Reserved;
    double OutputLufs;       /* the decoded ringtone */
    double OutputTruePeakDb; /* the decoded ringtone */
} KorvelLevelReport;
/* 0 with KORVEL_ERROR_NO_INPUT when the last conversion was not levelled. */
KORVEL_AV_API int32_t AV_GetLevelReport(int32_t handle, KorvelLevelReport *report);

#ifdef __cplusplus
}

static_assert(sizeof(AudioAttr) == 140, "AudioAttr is 140 bytes");
static_assert(sizeof(InputFileAttr) == 2604, "InputFileAttr is 2604 bytes");
static_assert(offsetof(AudioAttr, CodecName) == 0, "codec name at 0");
static_assert(offsetof(AudioAttr, Channels) == 128, "channels at 128");
static_assert(offsetof(AudioAttr, SampleRate) == 132, "sample rate at 132");
static_assert(offsetof(AudioAttr, BitRate) == 136, "bit rate at 136");
static_assert(offsetof(InputFileAttr, Duration) == 2592, "duration at 2592");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(AudioAttr) == 140, "AudioAttr is 140 bytes");
_Static_assert(sizeof(InputFileAttr) == 2604, "InputFileAttr is 2604 bytes");
_Static_assert(offsetof(AudioAttr, Channels) == 128, "channels at 128");
_Static_assert(offsetof(AudioAttr, SampleRate) == 132, "sample rate at 132");
_Static_assert(offsetof(AudioAttr, BitRate) == 136, "bit rate at 136");
_Static_assert(offsetof(InputFileAttr, Duration) == 2592, "duration at 2592");
#endif

#endif
