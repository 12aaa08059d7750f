#include "audio_reader.h"

#include "KorvelAVTool.h"

#include <algorithm>

namespace korvel {

namespace {

// Damaged packets in a row that still count as a glitch to step over (a player skips them too);
// beyond this the input is taken to be broken.
constexpr int MaxBadPacketsInRow = 32;

// How far before the wanted sample a seek lands at first: decoders need some earlier data
// (the MP3 bit reservoir, the MDCT overlap) before their output is exact.
constexpr int64_t SeekMarginSeconds = 1;

} // namespace

int AudioReader::open(const std::string &path) {
    m_path = path;
    return openInput();
}

int AudioReader::openInput() {
    m_decoder.reset();
    m_format.reset();
    m_stream = nullptr;
    m_streamIndex = -1;
    m_hasPending = false;
    m_inputEnded = false;
    m_badPacketsInRow = 0;
    m_nextPosition = 0;

    AVFormatContext *raw = nullptr;
    // The "file:" prefix keeps a path with a colon from being taken for a protocol.
    if (avformat_open_input(&raw, ("file:" + m_path).c_str(), nullptr, nullptr) < 0)
        return KORVEL_ERROR_OPEN_INPUT;
    m_format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return KORVEL_ERROR_OPEN_INPUT;

    const AVCodec *codec = nullptr;
    m_streamIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_streamIndex < 0 || !codec)
        return KORVEL_ERROR_NO_AUDIO;
    m_stream = raw->streams[m_streamIndex];
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (static_cast<int>(i) != m_streamIndex)
            raw->streams[i]->discard = AVDISCARD_ALL;
    }

    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder)
        return KORVEL_ERROR_NO_MEMORY;
    if (avcodec_parameters_to_context(m_decoder.get(), m_stream->codecpar) < 0)
        return KORVEL_ERROR_NO_AUDIO;
    m_decoder->pkt_timebase = m_stream->time_base;
    if (avcodec_open2(m_decoder.get(), codec, nullptr) < 0)
        return KORVEL_ERROR_NO_AUDIO;

    m_rate = m_stream->codecpar->sample_rate > 0 ? m_stream->codecpar->sample_rate : m_decoder->sample_rate;
    if (m_rate <= 0)
        return KORVEL_ERROR_NO_AUDIO;
    m_origin = m_stream->start_time;

    if (!m_packet)
        m_packet = libav::makePacket();
    if (!m_pending)
        m_pending = libav::makeFrame();
    if (!m_packet || !m_pending)
        return KORVEL_ERROR_NO_MEMORY;
    return 0;
}

int64_t AudioReader::durationUs() const {
    if (!m_format)
        return 0;
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        return m_format->duration;
    if (m_stream && m_stream->duration != AV_NOPTS_VALUE && m_stream->duration > 0)
        return libav::toMicroseconds(m_stream->duration, m_stream->time_base);
    return 0;
}

bool AudioReader::durationEstimated() const {
    return m_format && m_format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

double AudioReader::bytesFraction() const {
    if (!m_format || !m_format->pb)
        return -1;
    const int64_t size = avio_size(m_format->pb);
    if (size <= 0)
        return -1;
    return std::clamp(static_cast<double>(avio_tell(m_format->pb)) / static_cast<double>(size), 0.0, 1.0);
}

// Timestamps give an exact sample position when the stream says where its first sample lies and one tick
// of its time base is no longer than one sample, so rounding recovers the sample. Millisecond time bases
// (Matroska, FLV) are too coarse: a cut there is found by counting samples from the start.
bool AudioReader::timestampsExact() const {
    if (m_origin == AV_NOPTS_VALUE)
        return false;
    const AVRational tb = m_stream->time_base;
    return tb.num > 0 && tb.den > 0 && static_cast<int64_t>(tb.num) * m_rate <= tb.den;
}

int64_t AudioReader::positionOf(const AVFrame *frame) const {
    const int64_t ts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (ts == AV_NOPTS_VALUE)
        return -1;
    return av_rescale_q_rnd(ts - m_origin, m_stream->time_base, AVRational{1, m_rate},
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int AudioReader::seekBefore(int64_t position) {
    const int64_t margin = SeekMarginSeconds * m_rate;
    if (position <= 2 * margin || !timestampsExact())
        return 0; // decode from the start: cheap for a near position, and the only exact way otherwise

    for (int64_t back = margin; position - back > margin; back *= 4) {
        const int64_t target =
            m_origin + av_rescale_q(position - back, AVRational{1, m_rate}, m_stream->time_base);
        if (avformat_seek_file(m_format.get(), m_streamIndex, INT64_MIN, target, target, 0) < 0)
            break;
        avcodec_flush_buffers(m_decoder.get());
        m_inputEnded = false;
        m_badPacketsInRow = 0;

        const int ret = decodeNext(m_pending.get());
        if (ret == AVERROR_EOF)
            continue; // landed past the end: go further back
        if (ret != 0)
            return ret;
        const int64_t first = positionOf(m_pending.get());
        if (first >= 0 && first <= position) {
            m_hasPending = true;
            m_pendingPosition = first;
            m_nextPosition = first + m_pending->nb_samples;
            return 0;
        }
        av_frame_unref(m_pending.get());
    }
    // The seek did not land early enough: read from the start instead, which is always exact.
    return openInput();
}

int AudioReader::decodeNext(AVFrame *frame) {
    for (;;) {
        int ret = avcodec_receive_frame(m_decoder.get(), frame);
        if (ret == 0) {
            m_badPacketsInRow = 0;
            return 0;
        }
        if (ret == AVERROR_EOF)
            return AVERROR_EOF;
        if (ret != AVERROR(EAGAIN)) {
            if (ret != AVERROR_INVALIDDATA || ++m_badPacketsInRow > MaxBadPacketsInRow)
                return KORVEL_ERROR_DECODE;
            continue;
        }
        if (m_inputEnded)
            return AVERROR_EOF;

        ret = av_read_frame(m_format.get(), m_packet.get());
        if (ret == AVERROR_EOF) {
            m_inputEnded = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (ret < 0)
            return KORVEL_ERROR_DECODE; // a read error, or a container that breaks off mid-packet
        if (m_packet->stream_index != m_streamIndex) {
            av_packet_unref(m_packet.get());
            continue;
        }
        ret = avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (ret < 0 && ret != AVERROR(EAGAIN)) {
            if (ret != AVERROR_INVALIDDATA || ++m_badPacketsInRow > MaxBadPacketsInRow)
                return KORVEL_ERROR_DECODE;
        }
    }
}

int AudioReader::next(AVFrame *frame, int64_t *position) {
    if (m_hasPending) {
        av_frame_unref(frame);
        av_frame_move_ref(frame, m_pending.get());
        m_hasPending = false;
        *position = m_pendingPosition;
        return 0;
    }
    const int ret = decodeNext(frame);
    if (ret != 0)
        return ret;
    *position = m_nextPosition;
    // Counted in positionRate samples, so a stream that changes its rate midway still counts time.
    const int rate = frame->sample_rate > 0 ? frame->sample_rate : m_rate;
    m_nextPosition += rate == m_rate ? frame->nb_samples : av_rescale(frame->nb_samples, m_rate, rate);
    return 0;
}

} // namespace korvel
