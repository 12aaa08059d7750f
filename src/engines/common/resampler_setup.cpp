#include "resampler_setup.h"

#include <vector>

namespace quavix::engines {

PcmShape shapeOf(const AVFrame *frame) {
    PcmShape shape;
    shape.layout = ChannelLayout::withSpeakers(frame->ch_layout);
    shape.format = static_cast<AVSampleFormat>(frame->format);
    shape.sampleRate = frame->sample_rate;
    return shape;
}

namespace {

// Which side a speaker is on: -1 left, 1 right, 0 the middle (or not known).
int sideOf(AVChannel channel) {
    switch (channel) {
    case AV_CHAN_FRONT_LEFT:
    case AV_CHAN_BACK_LEFT:
    case AV_CHAN_FRONT_LEFT_OF_CENTER:
    case AV_CHAN_SIDE_LEFT:
    case AV_CHAN_TOP_FRONT_LEFT:
    case AV_CHAN_TOP_BACK_LEFT:
    case AV_CHAN_STEREO_LEFT:
    case AV_CHAN_WIDE_LEFT:
    case AV_CHAN_SURROUND_DIRECT_LEFT:
    case AV_CHAN_TOP_SIDE_LEFT:
    case AV_CHAN_BOTTOM_FRONT_LEFT:
        return -1;
    case AV_CHAN_FRONT_RIGHT:
    case AV_CHAN_BACK_RIGHT:
    case AV_CHAN_FRONT_RIGHT_OF_CENTER:
    case AV_CHAN_SIDE_RIGHT:
    case AV_CHAN_TOP_FRONT_RIGHT:
    case AV_CHAN_TOP_BACK_RIGHT:
    case AV_CHAN_STEREO_RIGHT:
    case AV_CHAN_WIDE_RIGHT:
    case AV_CHAN_SURROUND_DIRECT_RIGHT:
    case AV_CHAN_TOP_SIDE_RIGHT:
    case AV_CHAN_BOTTOM_FRONT_RIGHT:
        return 1;
    default:
        return 0;
    }
}

// A mix for layouts libswresample cannot mix by itself (many channels without named speakers, or
// speakers it has no rule for). Into stereo: left speakers to the left, right ones to the right, the
// rest to both; channels without names go left and right by turns, as WAV files pair them. Into other
// counts: input channel i to output channel i modulo the count. Each output is the mean of its inputs,
// so it cannot clip where the inputs do not. Row-major, one row per output channel.
std::vector<double> fallbackMix(const AVChannelLayout &in, int outChannels) {
    const int n = in.nb_channels;
    std::vector<double> mix(static_cast<size_t>(outChannels) * static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        if (outChannels == 2) {
            const AVChannel channel = av_channel_layout_channel_from_index(&in, static_cast<unsigned>(i));
            const bool named = in.order != AV_CHANNEL_ORDER_UNSPEC && channel != AV_CHAN_NONE &&
                               channel != AV_CHAN_UNKNOWN && channel != AV_CHAN_UNUSED;
            const int side = named ? sideOf(channel) : (i % 2 == 0 ? -1 : 1);
            if (side <= 0)
                mix[static_cast<size_t>(i)] = 1.0;
            if (side >= 0)
                mix[static_cast<size_t>(n + i)] = 1.0;
        } else {
            mix[static_cast<size_t>(i % outChannels) * static_cast<size_t>(n) + static_cast<size_t>(i)] = 1.0;
        }
    }
    for (int o = 0; o < outChannels; ++o) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += mix[static_cast<size_t>(o * n + i)];
        for (int i = 0; sum > 0 && i < n; ++i)
            mix[static_cast<size_t>(o * n + i)] /= sum;
    }
    return mix;
}

int setUp(libav::SwrPtr *swr, const PcmShape &out, const PcmShape &in, bool ownMix) {
    SwrContext *raw = nullptr;
    // FFmpeg 5.1 takes the layouts by non-const pointer but only reads them.
    auto *outLayout = const_cast<AVChannelLayout *>(out.layout.get());
    auto *inLayout = const_cast<AVChannelLayout *>(in.layout.get());
    int ret = swr_alloc_set_opts2(&raw, outLayout, out.format, out.sampleRate, inLayout, in.format,
                                  in.sampleRate, 0, nullptr);
    swr->reset(raw);
    if (ret >= 0 && ownMix) {
        const std::vector<double> mix = fallbackMix(*in.layout.get(), out.layout.channels());
        ret = swr_set_matrix(raw, mix.data(), in.layout.channels());
    }
    if (ret >= 0)
        ret = swr_init(raw);
    return ret;
}

} // namespace

libav::SwrPtr makeResampler(const PcmShape &out, const PcmShape &in, int *error) {
    libav::SwrPtr swr;
    int ret = setUp(&swr, out, in, false);
    // libswresample has no mix for some layouts (more than eight channels without a standard layout,
    // speakers it knows no rule for): then our own.
    if (ret < 0 && !(out.layout == in.layout))
        ret = setUp(&swr, out, in, true);
    if (ret < 0) {
        if (error)
            *error = ret;
        return nullptr;
    }
    return swr;
}

} // namespace quavix::engines
