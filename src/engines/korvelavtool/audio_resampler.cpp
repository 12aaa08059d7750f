#include "audio_resampler.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace korvel {

namespace {

// The frame's layout, or the usual layout for its channel count when the file gives only a count
// (a WAV without a channel mask): the rematrix needs to know which channel is which.
AVChannelLayout layoutOf(const AVFrame *frame) {
    AVChannelLayout layout{};
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && av_channel_layout_check(&frame->ch_layout))
        av_channel_layout_copy(&layout, &frame->ch_layout);
    else
        av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
    return layout;
}

} // namespace

AudioResampler::AudioResampler(int outChannels, AVSampleFormat outFormat, int outRate)
    : m_outFormat(outFormat), m_outRate(outRate) {
    av_channel_layout_default(&m_outLayout, outChannels);
}

AudioResampler::~AudioResampler() {
    av_freep(&m_out[0]);
    av_channel_layout_uninit(&m_outLayout);
    av_channel_layout_uninit(&m_inLayout);
}

bool AudioResampler::fits(const AVFrame *frame) const {
    if (!m_swr || frame->format != m_inFormat || frame->sample_rate != m_inRate)
        return false;
    AVChannelLayout layout = layoutOf(frame);
    const bool same = av_channel_layout_compare(&layout, &m_inLayout) == 0;
    av_channel_layout_uninit(&layout);
    return same;
}

int AudioResampler::configure(const AVFrame *frame) {
    m_swr.reset();
    av_channel_layout_uninit(&m_inLayout);
    m_inLayout = layoutOf(frame);
    m_inFormat = static_cast<AVSampleFormat>(frame->format);
    m_inRate = frame->sample_rate;

    SwrContext *swr = nullptr;
    int ret = swr_alloc_set_opts2(&swr, &m_outLayout, m_outFormat, m_outRate, &m_inLayout, m_inFormat,
                                  m_inRate, 0, nullptr);
    if (ret < 0)
        return ret;
    m_swr.reset(swr);
    ret = swr_init(swr);
    if (ret < 0)
        m_swr.reset();
    return ret;
}

int AudioResampler::reserve(int samples) {
    if (samples <= m_capacity)
        return 0;
    av_freep(&m_out[0]);
    m_capacity = 0;
    const int wanted = samples + samples / 2;
    const int ret = av_samples_alloc(m_out, nullptr, m_outLayout.nb_channels, wanted, m_outFormat, 0);
    if (ret < 0)
        return ret;
    m_capacity = wanted;
    return 0;
}

int AudioResampler::convert(const AVFrame *frame, int offset, int count) {
    // Pointers to the first wanted sample: one per channel for planar formats, one for packed ones.
    const ptrdiff_t bytes = av_get_bytes_per_sample(m_inFormat);
    const int channels = m_inLayout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(m_inFormat);
    m_inputs.resize(planar ? static_cast<size_t>(channels) : 1);
    for (size_t c = 0; c < m_inputs.size(); ++c)
        m_inputs[c] = frame->extended_data[c] + offset * bytes * (planar ? 1 : channels);

    int ret = reserve(swr_get_out_samples(m_swr.get(), count));
    if (ret < 0)
        return ret;
    return swr_convert(m_swr.get(), m_out, m_capacity, m_inputs.data(), count);
}

int AudioResampler::drain() {
    if (!m_swr)
        return 0;
    const int ret = reserve(swr_get_out_samples(m_swr.get(), 0) + 16);
    if (ret < 0)
        return ret;
    return swr_convert(m_swr.get(), m_out, m_capacity, nullptr, 0);
}

} // namespace korvel
