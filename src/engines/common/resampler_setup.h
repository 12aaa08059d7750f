// Setting up libswresample for one input and one output format.
#pragma once

#include "channel_layout.h"
#include "libav_ptr.h"

namespace quavix::engines {

struct PcmShape {
    ChannelLayout layout;
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    int sampleRate = 0;
};

// The shape of a decoded frame, its layout with speakers named (see ChannelLayout::withSpeakers).
PcmShape shapeOf(const AVFrame *frame);

// A converter from `in` to `out`, initialised. Null when libswresample refuses the pair; `error` then
// holds the negative AVERROR when given.
libav::SwrPtr makeResampler(const PcmShape &out, const PcmShape &in, int *error = nullptr);

} // namespace quavix::engines
