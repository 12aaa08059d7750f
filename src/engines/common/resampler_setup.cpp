#include "resampler_setup.h"

namespace quavix::engines {

PcmShape shapeOf(const AVFrame *frame) {
    PcmShape shape;
    shape.layout = ChannelLayout::withSpeakers(frame->ch_layout);
    shape.format = static_cast<AVSampleFormat>(frame->format);
    shape.sampleRate = frame->sample_rate;
    return shape;
}

libav::SwrPtr makeResampler(const PcmShape &out, const PcmShape &in, int *error) {
    SwrContext *raw = nullptr;
    // FFmpeg 5.1 takes the layouts by non-const pointer but only reads them.
    auto *outLayout = const_cast<AVChannelLayout *>(out.layout.get());
    auto *inLayout = const_cast<AVChannelLayout *>(in.layout.get());
    int ret = swr_alloc_set_opts2(&raw, outLayout, out.format, out.sampleRate, inLayout, in.format,
                                  in.sampleRate, 0, nullptr);
    libav::SwrPtr swr(raw);
    if (ret >= 0)
        ret = swr_init(swr.get());
    if (ret < 0) {
        if (error)
            *error = ret;
        return nullptr;
    }
    return swr;
}

} // namespace quavix::engines
