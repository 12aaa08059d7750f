/*
 * Turns blocks of planar float samples of varying length into encoder frames: write() queues them
 * in a FIFO, encodeQueued() takes them out a frame at a time, and the packets pass through a sink
 * into the muxer. The order is open(), write() as often as needed, then finish(), which also
 * encodes the remainder.
 */
#include "aac_writer.h"

#include "KorvelAVTool.h"

#include <algorithm>
#include <vector>

namespace quavix::korvel {

int AacWriter::open(const std::string &path, int channels, int sampleRate, int bitRate) {
    m_channels = channels;
    int ret = m_muxer.create(path);
    if (ret != 0)
        return ret;
    // The encoder must know whether the container wants a global header, so the muxer is created
    // first.
    if ((ret = m_encoder.open(channels, sampleRate, bitRate, m_muxer.wantsGlobalHeader())) != 0)
        return ret;
    if ((ret = m_muxer.begin(m_encoder.context())) != 0)
        return ret;
    // The sink captures this, so the writer must stay at its address from here on.
    m_sink = [this](AVPacket *packet) { return m_muxer.write(packet); };

    m_fifo.reset(av_audio_fifo_alloc(InputFormat, channels, AacEncoder::FrameSamples * 4));
    m_frame = libav::makeFrame();
    if (!m_fifo || !m_frame)
        return KORVEL_ERROR_NO_MEMORY;
    m_frame->format = InputFormat;
    m_frame->nb_samples = AacEncoder::FrameSamples;
    av_channel_layout_default(&m_frame->ch_layout, channels);
    if (av_frame_get_buffer(m_frame.get(), 0) < 0)
        return KORVEL_ERROR_NO_MEMORY;
    return 0;
}

int AacWriter::write(uint8_t *const *planes, int offset, int count) {
    std::vector<void *> at(static_cast<size_t>(m_channels));
    for (int c = 0; c < m_channels; ++c)
        at[static_cast<size_t>(c)] = planes[c] + static_cast<ptrdiff_t>(offset) * sizeof(float);
    if (av_audio_fifo_write(m_fifo.get(), at.data(), count) < count)
        return KORVEL_ERROR_NO_MEMORY;
    return encodeQueued(false);
}

// With two and a half frames queued, write() encodes two and leaves the half; finish() passes
// true, and the rest is encoded with its shorter count.
int AacWriter::encodeQueued(bool all) {
    while (av_audio_fifo_size(m_fifo.get()) >= AacEncoder::FrameSamples ||
           (all && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int n = std::min(AacEncoder::FrameSamples, av_audio_fifo_size(m_fifo.get()));
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(m_frame->data), n) < n)
            return KORVEL_ERROR_ENCODE;
        const int ret = m_encoder.encode(m_frame->data, 0, n, m_nextPts, m_sink);
        if (ret != 0)
            return ret;
        m_nextPts += n;
    }
    return 0;
}

int AacWriter::finish() {
    int ret = encodeQueued(true);
    if (ret != 0)
        return ret;
    if ((ret = m_encoder.flush(m_sink)) != 0)
        return ret;
    return m_muxer.finish();
}

} // namespace quavix::korvel
