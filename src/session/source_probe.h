// What the probe of a source file found (SourceLoader::GetMediaInfo).
#pragma once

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

} // namespace quavix
