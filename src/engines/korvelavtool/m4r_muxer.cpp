#include "m4r_muxer.h"

#include "KorvelAVTool.h"

namespace quavix::korvel {

int M4rMuxer::create(const std::string &path) {
    AVFormatContext *raw = nullptr;
    // The ipod muxer is named explicitly: it would not be chosen from the file name. The "file:" prefix
    // keeps a name with a colon from being taken for a protocol when the muxer reopens the file.
    m_url = "file:" + path;
    if (avformat_alloc_output_context2(&raw, nullptr, "ipod", m_url.c_str()) < 0 || !raw)
        return KORVEL_ERROR_ENCODE;
    m_output.reset(raw);
    return 0;
}

bool M4rMuxer::wantsGlobalHeader() const {
    return (m_output->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

int M4rMuxer::begin(const AVCodecContext *encoder) {
    AVFormatContext *out = m_output.get();
    m_stream = avformat_new_stream(out, nullptr);
    if (!m_stream)
        return KORVEL_ERROR_NO_MEMORY;
    if (avcodec_parameters_from_context(m_stream->codecpar, encoder) < 0)
        return KORVEL_ERROR_ENCODE;
    m_stream->time_base = encoder->time_base;
    m_encoderBase = encoder->time_base;

    if (avio_open2(&out->pb, m_url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr) < 0)
        return KORVEL_ERROR_OPEN_OUTPUT;

    AVDictionary *options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int ret = avformat_write_header(out, &options);
    av_dict_free(&options);
    if (ret < 0)
        return ret == AVERROR(ENOSPC) || ret == AVERROR(EIO) ? KORVEL_ERROR_WRITE : KORVEL_ERROR_ENCODE;
    return 0;
}

int M4rMuxer::write(AVPacket *packet) {
    av_packet_rescale_ts(packet, m_encoderBase, m_stream->time_base);
    packet->stream_index = m_stream->index;
    return av_write_frame(m_output.get(), packet) < 0 ? KORVEL_ERROR_WRITE : 0;
}

int M4rMuxer::finish() {
    if (av_write_trailer(m_output.get()) < 0)
        return KORVEL_ERROR_WRITE;
    if (m_output->pb->error < 0)
        return KORVEL_ERROR_WRITE;
    if (avio_closep(&m_output->pb) < 0)
        return KORVEL_ERROR_WRITE;
    return 0;
}

} // namespace quavix::korvel
