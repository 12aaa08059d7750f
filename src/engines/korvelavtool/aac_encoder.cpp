/*
 * Drives a single libavcodec AAC context, reusing one frame and one packet for the whole stream.
 * open() must succeed first; encode() then copies the caller's samples into a new buffer and hands
 * it to send(), and flush() sends the null frame that ends the stream, after which the encoder
 * takes no more input. send() drains the encoder after each submission, so a sink's non-zero code
 * goes straight back to the caller.
 */
#include "aac_encoder.h"

#include "KorvelAVTool.h"

#include <cstring>

namespace quavix::korvel {

int AacEncoder::open(int channels, int sampleRate, int bitRate, bool globalHeader) {
    const AVCodec *codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return KORVEL_ERROR_ENCODE;
    m_encoder.reset(avcodec_alloc_context3(codec));
    m_frame = libav::makeFrame();
    m_packet = libav::makePacket();
    if (!m_encoder || !m_frame || !m_packet)
        return KORVEL_ERROR_NO_MEMORY;
    AVCodecContext *enc = m_encoder.get();
    enc->sample_fmt = InputFormat;
    enc->sample_rate = sampleRate;
    av_channel_layout_default(&enc->ch_layout, channels);
    enc->bit_rate = bitRate;
    enc->profile = FF_PROFILE_AAC_LOW;
    enc->time_base = AVRational{1, sampleRate};
    if (globalHeader)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc, codec, nullptr) < 0)
        return KORVEL_ERROR_BAD_ARGUMENT; // a rate or layout the encoder does not take
    // Callers cut their input by FrameSamples, so an encoder with another frame size is refused
    // here.
    if (enc->frame_size != FrameSamples)
        return KORVEL_ERROR_ENCODE;
    return 0;
}

int AacEncoder::encode(uint8_t *const *planes, int64_t offset, int count, int64_t pts,
                       const PacketSink &sink) {
    AVFrame *frame = m_frame.get();
    // The encoder may still hold a reference to the last buffer, so it is released and a new one
    // allocated, not overwritten. This also resets the fields, which is why all are set again.
    av_frame_unref(frame);
    frame->nb_samples = count;
    frame->format = InputFormat;
    frame->sample_rate = m_encoder->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout) < 0 ||
        av_frame_get_buffer(frame, 0) < 0)
        return KORVEL_ERROR_NO_MEMORY;
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    // The offset counts samples but the planes are bytes: offset 1024 starts 4096 bytes in.
    for (int c = 0; c < m_encoder->ch_layout.nb_channels; ++c)
        std::memcpy(frame->extended_data[c], planes[c] + offset * static_cast<int64_t>(sizeof(float)), bytes);
    frame->pts = pts;
    return send(frame, sink);
}

int AacEncoder::flush(const PacketSink &sink) {
    return send(nullptr, sink);
}

int AacEncoder::send(AVFrame *frame, const PacketSink &sink) {
    int ret = avcodec_send_frame(m_encoder.get(), frame);
    if (ret < 0)
        return KORVEL_ERROR_ENCODE;
    for (;;) {
        ret = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        // Not failures: the encoder needs more input, or has been flushed empty.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0)
            return KORVEL_ERROR_ENCODE;
        ret = sink(m_packet.get());
        // Released before the result is checked, so a failing sink leaves nothing behind. A sink
        // that keeps the packet needs its own reference.
        av_packet_unref(m_packet.get());
        if (ret != 0)
            return ret;
    }
}

} // namespace quavix::korvel
