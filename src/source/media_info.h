// The probe of a source file through the conversion library.
#pragma once

#include <QString>

#include <cstdint>

namespace quavix {

struct MediaInfoRecord {
    char CodecName[64] = {};
    int64_t DurationSec = 0;
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    int32_t BitRate = 0;
    // -1 when the source is a plain stereo WAV that the waveform view loads directly, else 0.
    int32_t IsPlainWav = 0;
};

// Fills Info for the file Path. A file that is missing or that the library refuses leaves Info
// zeroed; callers test DurationSec.
void GetMediaInfo(const QString &Path, MediaInfoRecord &Info);

} // namespace quavix
