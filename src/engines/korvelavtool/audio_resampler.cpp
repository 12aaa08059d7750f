/*
 * Runs slices of decoded frames through a libswresample context into one reusable output buffer.
 * The caller asks fits() about a frame; on a mismatch it calls drain() and then configure(),
 * because replacing the context discards the samples still delayed inside it. A later convert() or
 * drain() overwrites the previous output.
 */
#include "audio_resampler.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace quavix::korvel {

AudioResampler::AudioResampler(int outChannels, AVSampleFormat outFormat, int outRate) {
    m_outShape.layout = quavix::engines::ChannelLayout(outChannels);
    m_outShape.format = outFormat;
    m_outShape.sampleRate = outRate;
}

AudioResampler::~AudioResampler() {
    // av_samples_alloc() puts all planes in one block, so freeing the first pointer releases them
    // all.
    av_freep(&m_out[0]);
}

bool AudioResampler::fits(const AVFrame *frame) const {
    return m_swr && frame->format == m_inShape.format && frame->sample_rate == m_inShape.sampleRate &&
           quavix::engines::ChannelLayout::withSpeakers(frame->ch_layout) == m_inShape.layout;
}

int AudioResampler::configure(const AVFrame *frame) {
    m_inShape = quavix::engines::shapeOf(frame);
    int ret = 0;
    m_swr = quavix::engines::makeResampler(m_outShape, m_inShape, &ret);
    return m_swr ? 0 : ret;
}

int AudioResampler::reserve(int samples) {
    if (samples <= m_capacity)
        return 0;
    av_freep(&m_out[0]);
    m_capacity = 0;
    // Half as much again: a request for 1000 samples reserves 1500, so slightly longer frames need
    // no new buffer.
    const int wanted = samples + samples / 2;
    const int ret =
        av_samples_alloc(m_out, nullptr, m_outShape.layout.channels(), wanted, m_outShape.format, 0);
    if (ret < 0)
        return ret;
    m_capacity = wanted;
    return 0;
}

int AudioResampler::convert(const AVFrame *frame, int offset, int count) {
    // Pointers to the first wanted sample: one per channel for planar formats, one for packed ones.
    const ptrdiff_t bytes = av_get_bytes_per_sample(m_inShape.format);
    const int channels = m_inShape.layout.channels();
    const bool planar = av_sample_fmt_is_planar(m_inShape.format);
    m_inputs.resize(planar ? static_cast<size_t>(channels) : 1);
    // Sample 10 of packed 16-bit stereo lies 10 * 2 * 2 = 40 bytes in; in planar form it lies 20
    // bytes into each plane.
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
    // Null input makes swresample flush its filter's tail.
    return swr_convert(m_swr.get(), m_out, m_capacity, nullptr, 0);
}

} // namespace quavix::korvel
