// Limits both media engines hold a source to.
#pragma once

#include "common/quavix_limits.h"

namespace quavix::engines {

using quavix::MaxChannels;
using quavix::MinSampleRate;

// True when a stream or frame of this rate and channel count can be decoded and resampled.
[[nodiscard]] constexpr bool usableAudio(int sampleRate, int channels) {
    return sampleRate >= MinSampleRate && channels >= 1 && channels <= MaxChannels;
}

} // namespace quavix::engines
