// The two jobs of the library: probing a media file, and converting its audio (whole, or a cut of it)
// to a 16-bit PCM WAV or to an AAC ringtone.
#pragma once

#include "KorvelAVTool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quavix::korvel {

class AudioReader;

struct ProbeResult {
    int64_t durationUs = 0;
    std::string codecName;
    int channels = 0;
    int sampleRate = 0;
    int bitRate = 0;
};

// Opens the file and describes its best audio stream. Returns 0 or a KORVEL_ERROR_ code. When `keep` is
// given, the opened reader is handed over in it, so that a conversion need not open the file again.
int probe(const std::string &path, ProbeResult *result, std::unique_ptr<AudioReader> *keep = nullptr);

// Where a WAV conversion shows its output as it is decoded (AV_SetSampleTap).
struct SampleTap {
    KorvelSampleTap fn = nullptr;
    void *user = nullptr;
    void operator()(int64_t at, const void *samples, int64_t frames) const {
        if (fn && frames > 0)
            fn(user, at, static_cast<const int16_t *>(samples), static_cast<int32_t>(frames));
    }
};

struct ConvertSettings {
    std::string input;
    std::string output;
    int format = 0; // KORVEL_FORMAT_WAV or KORVEL_FORMAT_M4R
    // KORVEL_KIND_FORMAT: `format` says what is written; KORVEL_KIND_OGG_VORBIS: Vorbis in Ogg, with
    // `tags` as its comments.
    int kind = 0;
    using Tags = std::vector<std::pair<std::string, std::string>>;
    Tags tags;
    int channels = 0;
    int sampleRate = 0;
    int bitRate = 0; // for the AAC encoder
    // The cut, in samples at CutRate counted from the source's start: its first sample and one past
    // its last. An end of 0 converts to the end; an end past the source's end stops there.
    static constexpr int CutRate = 48000;
    int64_t cutFirst = 0;
    int64_t cutEnd = 0;
    // Fades at the cut's ends, in samples at CutRate too (fade_curve.h); only a cut with a length is
    // faded.
    int64_t fadeIn = 0;
    int64_t fadeOut = 0;
    SampleTap tap; // a WAV's output as it is decoded
    // A ringtone's level: when set, the cut (as faded) is brought to targetLufs by a gain and a
    // look-ahead limiter (level_limiter.h) before the fades; off, every sample is as decoded.
    bool levelled = false;
    double targetLufs = 0.0;
};

// What levelling did to a ringtone, and what its encoded file measures.
struct LevelReport {
    double measuredLufs = 0.0; // the cut as faded, before the gain
    double gainDb = 0.0;
    double limitedDb = 0.0;  // the most the limiter took, 0 or negative
    double ceilingDb = 0.0;  // the limiter's ceiling of the last encode
    int encodes = 0;         // 1, or more when the decoded ringtone came out above the true-peak limit
    double outputLufs = 0.0; // the decoded ringtone
    double outputTruePeakDb = 0.0;
};

// Converts as the settings say. `progress` rises from 0 and stays below 100 (the caller sets 100 on
// success); `cancel` makes the conversion stop and fail. Returns 0 or a KORVEL_ERROR_ code; on failure
// nothing is left at the output path. `opened` is a reader of settings.input from probe() that has not
// been read from yet, or null.
int convert(const ConvertSettings &settings, std::unique_ptr<AudioReader> opened, std::atomic<int> &progress,
            const std::atomic<bool> &cancel);
// The same, and what levelling did (only filled for a levelled ringtone).
int convert(const ConvertSettings &settings, std::unique_ptr<AudioReader> opened, std::atomic<int> &progress,
            const std::atomic<bool> &cancel, LevelReport *report);

// Measures the cut of settings.input, faded, as a ringtone of settings.channels at settings.sampleRate
// holds it before any level is applied: integrated loudness (LUFS) and true peak (dBTP), -infinity for
// silence; with no `truePeakDb` only the loudness (much less work). Returns 0 or a KORVEL_ERROR_ code.
int measureCut(const ConvertSettings &settings, std::unique_ptr<AudioReader> opened,
               const std::atomic<bool> &cancel, double *lufs, double *truePeakDb);

} // namespace quavix::korvel
