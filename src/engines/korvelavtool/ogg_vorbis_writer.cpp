/*
 * Turns blocks of planar float samples of any length into an Ogg Vorbis file. Samples pass through
 * a FIFO that evens them out into frames of the encoder's size; each frame goes to the encoder,
 * and the packets that come out go straight to the muxer. The calls must come in order: a
 * successful open, any number of writes, then one finish, which encodes the remainder and closes
 * the file. After a flush the encoder takes no more samples, so nothing can be written after
 * finish.
 */
#include "ogg_vorbis_writer.h"

#include "KorvelAVTool.h"

#include <algorithm>
#include <vector>

namespace quavix::korvel {

namespace {

// Separates a full disk or a failing device from other muxer errors, which are reported as
// encoding failures.
int writeError(int ret) {
    return ret == AVERROR(ENOSPC) || ret == AVERROR(EIO) ? KORVEL_ERROR_WRITE : KORVEL_ERROR_ENCODE;
}

} // namespace

int OggVorbisWriter::open(const std::string &path, int channels, int sampleRate, int bitRate,
                          const Tags &tags) {
    m_channels = channels;
    const AVCodec *codec = avcodec_find_encoder_by_name("libvorbis");
    if (!codec)
        return KORVEL_ERROR_ENCODE;
    // As for the ringtone's muxer, "file:" keeps a name with a colon from being taken for a protocol.
    m_url = "file:" + path;
    AVFormatContext *raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "ogg", m_url.c_str()) < 0 || !raw)
        return KORVEL_ERROR_ENCODE;
    m_output.reset(raw);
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
    // One tick per sample, so timestamps are plain sample counts.
    enc->time_base = AVRational{1, sampleRate};
    // Has to be set before the encoder is opened, as that is when it decides where its headers go.
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc, codec, nullptr) < 0)
        return KORVEL_ERROR_BAD_ARGUMENT; // a rate, layout or bit rate the encoder does not take
    // A frame size of 0 means the encoder sets no fixed size; 1024 is used then.
    m_frameSamples = enc->frame_size > 0 ? enc->frame_size : 1024;

    m_stream = avformat_new_stream(m_output.get(), nullptr);
    if (!m_stream)
        return KORVEL_ERROR_NO_MEMORY;
    // Needs the opened encoder, whose headers are copied to the stream along with the format.
    if (avcodec_parameters_from_context(m_stream->codecpar, enc) < 0)
        return KORVEL_ERROR_ENCODE;
    m_stream->time_base = enc->time_base;
    // The muxer writes the stream's metadata as the Vorbis comments; the tags alone, so that the file's
    // bytes depend only on the sound and the tags.
    m_output->flags |= AVFMT_FLAG_BITEXACT;
    for (const auto &[key, value] : tags) {
        if (av_dict_set(&m_stream->metadata, key.c_str(), value.c_str(), 0) < 0)
            return KORVEL_ERROR_NO_MEMORY;
    }

    if (avio_open2(&m_output->pb, m_url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr) < 0)
        return KORVEL_ERROR_OPEN_OUTPUT;
    const int ret = avformat_write_header(m_output.get(), nullptr);
    if (ret < 0)
        return writeError(ret);

    // Room for four frames to begin with; the FIFO grows by itself when a write needs more.
    m_fifo.reset(av_audio_fifo_alloc(InputFormat, channels, m_frameSamples * 4));
    if (!m_fifo)
        return KORVEL_ERROR_NO_MEMORY;
    return 0;
}

int OggVorbisWriter::write(uint8_t *const *planes, int offset, int count) {
    std::vector<void *> at(static_cast<size_t>(m_channels));
    // Moves each channel's pointer on by the offset in bytes: an offset of 100 samples is 400
    // bytes.
    for (int c = 0; c < m_channels; ++c)
        at[static_cast<size_t>(c)] = planes[c] + static_cast<ptrdiff_t>(offset) * sizeof(float);
    if (av_audio_fifo_write(m_fifo.get(), at.data(), count) < count)
        return KORVEL_ERROR_NO_MEMORY;
    return encodeQueued(false);
}

// Encodes the full frames in the FIFO and, with `all`, the short rest too. With frames of 1024 and
// 2500 samples queued, two frames are encoded and 452 samples stay; with `all` they make a third
// frame.
int OggVorbisWriter::encodeQueued(bool all) {
    while (av_audio_fifo_size(m_fifo.get()) >= m_frameSamples ||
           (all && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int n = std::min(m_frameSamples, av_audio_fifo_size(m_fifo.get()));
        AVFrame *frame = m_frame.get();
        // The encoder may still hold a reference to the last buffer, so each frame gets a new one.
        // The unref also clears the fields, which is why they are all set again.
        av_frame_unref(frame);
        frame->nb_samples = n;
        frame->format = InputFormat;
        frame->sample_rate = m_encoder->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout) < 0 ||
            av_frame_get_buffer(frame, 0) < 0)
            return KORVEL_ERROR_NO_MEMORY;
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(frame->data), n) < n)
            return KORVEL_ERROR_ENCODE;
        frame->pts = m_nextPts;
        m_nextPts += n;
        const int ret = send(frame);
        if (ret != 0)
            return ret;
    }
    return 0;
}

// Sends one frame, or null to start the flush, and then takes every packet that is ready: EAGAIN
// means the encoder wants more input, EOF that the flush is complete.
int OggVorbisWriter::send(AVFrame *frame) {
    int ret = avcodec_send_frame(m_encoder.get(), frame);
    if (ret < 0)
        return KORVEL_ERROR_ENCODE;
    for (;;) {
        ret = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0)
            return KORVEL_ERROR_ENCODE;
        // Writing the header may have changed the stream's time base from the encoder's.
        av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        ret = av_write_frame(m_output.get(), m_packet.get());
        // Released before the result is checked, since av_write_frame leaves the packet with its
        // caller even on failure.
        av_packet_unref(m_packet.get());
        if (ret < 0)
            return writeError(ret);
    }
}

// The order matters: queued samples first, then the encoder's flush, then the trailer.
int OggVorbisWriter::finish() {
    int ret = encodeQueued(true);
    if (ret != 0)
        return ret;
    if ((ret = send(nullptr)) != 0)
        return ret;
    if (av_write_trailer(m_output.get()) < 0)
        return KORVEL_ERROR_WRITE;
    // Output is buffered, so a failed write may show up only in the context's error field.
    if (m_output->pb->error < 0)
        return KORVEL_ERROR_WRITE;
    if (avio_closep(&m_output->pb) < 0)
        return KORVEL_ERROR_WRITE;
    return 0;
}

} // namespace quavix::korvel
