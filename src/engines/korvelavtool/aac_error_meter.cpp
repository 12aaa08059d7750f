/*
 * Runs an encoder's packets back through an AAC decoder and stores one summed squared error for
 * each block of 1024 samples. open() copies the encoder's settings into the decoder, so the
 * encoder must already be open; add() then takes the packets in encoding order, since each decoded
 * block overlaps the one before. The packet's timestamp chooses both the slot in m_error and the
 * place in the source to compare with.
 */
#include "aac_error_meter.h"

#include "KorvelAVTool.h"

namespace quavix::korvel {

int AacErrorMeter::open(const AVCodecContext *encoder, const std::vector<std::vector<float>> &source,
                        int64_t blocks, int64_t firstBlock) {
    // Only the address is kept: the source must stay alive and in place until the last add().
    m_source = &source;
    m_firstBlock = firstBlock;
    // A sum of squares is never negative, so -1 can mark a block as not measured.
    m_error.assign(static_cast<size_t>(std::max<int64_t>(blocks, 0)), -1.0);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!codec)
        return KORVEL_ERROR_DECODE;
    m_decoder.reset(avcodec_alloc_context3(codec));
    m_frame = libav::makeFrame();
    if (!m_decoder || !m_frame)
        return KORVEL_ERROR_NO_MEMORY;
    AVCodecContext *dec = m_decoder.get();
    dec->sample_rate = encoder->sample_rate;
    dec->request_sample_fmt = AV_SAMPLE_FMT_FLTP;
    if (av_channel_layout_copy(&dec->ch_layout, &encoder->ch_layout) < 0)
        return KORVEL_ERROR_NO_MEMORY;
    // The decoder reads its configuration from here. The context frees the buffer itself, so it
    // must come from FFmpeg's allocator, and the zeroed padding is there because its bit readers
    // may run past the end.
    if (encoder->extradata_size > 0) {
        dec->extradata = static_cast<uint8_t *>(
            av_mallocz(static_cast<size_t>(encoder->extradata_size) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!dec->extradata)
            return KORVEL_ERROR_NO_MEMORY;
        std::copy(encoder->extradata, encoder->extradata + encoder->extradata_size, dec->extradata);
        dec->extradata_size = encoder->extradata_size;
    }
    dec->flags |= AV_CODEC_FLAG_BITEXACT;
    return avcodec_open2(dec, codec, nullptr) < 0 ? KORVEL_ERROR_DECODE : 0;
}

int AacErrorMeter::add(const AVPacket *packet) {
    // The packet stamped t decodes to the samples from t on (its first half overlapped with the packet
    // before): the first output of a decoder lacks that overlap and is not measured.
    const int64_t block = packet->pts >= 0 ? packet->pts / 1024 : -1;
    if (avcodec_send_packet(m_decoder.get(), packet) < 0)
        return KORVEL_ERROR_DECODE;
    for (;;) {
        const int ret = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0)
            return KORVEL_ERROR_DECODE;
        const AVFrame *f = m_frame.get();
        const bool whole = m_started;
        m_started = true;
        // The planar float format was only requested, so it is checked before the planes are read
        // as floats. A negative timestamp gives block -1, which a first block of 0 already
        // excludes.
        if (!whole || block < m_firstBlock || block >= static_cast<int64_t>(m_error.size()) ||
            f->format != AV_SAMPLE_FMT_FLTP ||
            f->ch_layout.nb_channels != static_cast<int>(m_source->size())) {
            av_frame_unref(m_frame.get());
            continue;
        }
        double error = 0;
        const int64_t at = block * 1024;
        for (size_t c = 0; c < m_source->size(); ++c) {
            const std::vector<float> &in = (*m_source)[c];
            const auto *out = reinterpret_cast<const float *>(f->extended_data[c]);
            // Stops at the source's end: with 2500 samples, block 2 starts at 2048 and compares
            // 452. A plane that ends before the block gives a negative count and adds nothing.
            const int64_t n = std::min<int64_t>(f->nb_samples, static_cast<int64_t>(in.size()) - at);
            for (int64_t i = 0; i < n; ++i) {
                const double d =
                    static_cast<double>(out[i]) - static_cast<double>(in[static_cast<size_t>(at + i)]);
                error += d * d;
            }
        }
        m_error[static_cast<size_t>(block)] = error;
        av_frame_unref(m_frame.get());
    }
}

} // namespace quavix::korvel
