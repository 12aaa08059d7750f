#include "audio_reader.h"

#include "KorvelAVTool.h"
#include "engine_limits.h"
#include "media_input.h"
#include "packet_count.h"
#include "seek_trust.h"

#include <algorithm>

namespace quavix::korvel {

namespace {

// How far before the wanted sample a seek lands at first: decoders need some earlier data
// (the MP3 bit reservoir, the MDCT overlap) before their output is exact.
constexpr int64_t SeekMarginSeconds = 1;

} // namespace

int AudioReader::open(const std::string &path) {
    m_path = path;
    return openInput();
}

int AudioReader::openInput() {
    m_input = {};
    m_queued.clear();
    m_hasPending = false;
    m_inputEnded = false;
    m_damage.reset();
    m_nextPosition = 0;
    m_endedEarly = false;

    switch (quavix::engines::openMediaInput(m_path, &m_input)) {
    case quavix::engines::OpenStatus::Opened:
        break;
    case quavix::engines::OpenStatus::NoAudio:
        return KORVEL_ERROR_NO_AUDIO;
    case quavix::engines::OpenStatus::NoMemory:
        return KORVEL_ERROR_NO_MEMORY;
    default:
        return KORVEL_ERROR_OPEN_INPUT;
    }
    m_rate = m_input.sampleRate;
    m_origin = m_input.stream->start_time;
    // Asked for on every frame, for progress: avio_size() would cost a system call each time.
    m_fileBytes = m_input.format->pb ? avio_size(m_input.format->pb) : -1;

    if (!m_packet)
        m_packet = libav::makePacket();
    if (!m_pending)
        m_pending = libav::makeFrame();
    if (!m_packet || !m_pending)
        return KORVEL_ERROR_NO_MEMORY;
    return 0;
}

int64_t AudioReader::durationUs() const {
    if (!m_input.format)
        return 0;
    if (m_input.format->duration != AV_NOPTS_VALUE && m_input.format->duration > 0)
        return m_input.format->duration;
    if (m_input.stream && m_input.stream->duration != AV_NOPTS_VALUE && m_input.stream->duration > 0)
        return libav::toMicroseconds(m_input.stream->duration, m_input.stream->time_base);
    return 0;
}

bool AudioReader::durationEstimated() const {
    return m_input.format && m_input.format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

double AudioReader::bytesFraction() const {
    if (!m_input.format || !m_input.format->pb || m_fileBytes <= 0)
        return -1;
    return std::clamp(static_cast<double>(avio_tell(m_input.format->pb)) / static_cast<double>(m_fileBytes),
                      0.0, 1.0);
}

// Timestamps give an exact sample position when the stream says where its first sample lies and one tick
// of its time base is no longer than one sample, so rounding recovers the sample. Millisecond time bases
// (Matroska, FLV) are too coarse: a cut there is found by counting samples from the start.
// Vorbis is counted too: a Vorbis packet's length depends on the block before it, and where the encoder
// switches between long and short blocks the timestamps of a page disagree with the decoded samples by
// the difference (448 samples, 10 ms, at 44.1 kHz), so a cut found after a seek would start that early.
bool AudioReader::timestampsExact() const {
    if (m_origin == AV_NOPTS_VALUE || m_input.stream->codecpar->codec_id == AV_CODEC_ID_VORBIS)
        return false;
    const AVRational tb = m_input.stream->time_base;
    return tb.num > 0 && tb.den > 0 && static_cast<int64_t>(tb.num) * m_rate <= tb.den;
}

int64_t AudioReader::positionOf(const AVFrame *frame) const {
    const int64_t ts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (ts == AV_NOPTS_VALUE)
        return -1;
    return av_rescale_q_rnd(ts - m_origin, m_input.stream->time_base, AVRational{1, m_rate},
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int AudioReader::seekBefore(int64_t position) {
    const int64_t margin = SeekMarginSeconds * m_rate;
    // A seek is trusted only where the file's structure numbers the samples; elsewhere a frame's timestamp
    // may name a position 10 ms away from the samples it holds, and the cut is found by counting.
    if (position <= 2 * margin)
        return 0; // decode from the start: cheap for a near position
    if (!timestampsExact() || !quavix::engines::seekLandsExactly(m_input.format.get(), m_input.stream))
        return startByCounting(position);

    for (int64_t back = margin; position - back > margin; back *= 4) {
        const int64_t target =
            m_origin + av_rescale_q(position - back, AVRational{1, m_rate}, m_input.stream->time_base);
        if (avformat_seek_file(m_input.format.get(), m_input.streamIndex, INT64_MIN, target, target, 0) < 0)
            break;
        avcodec_flush_buffers(m_input.decoder.get());
        m_inputEnded = false;
        m_damage.reset();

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

int AudioReader::startByCounting(int64_t position) {
    int ret = openInput();
    if (ret != 0)
        return ret;
    quavix::engines::CountedStart start;
    if (!quavix::engines::startByCounting(m_input.format.get(), m_input.streamIndex, m_input.decoder.get(),
                                          position, &start))
        return openInput(); // counted by decoding from the start
    const int64_t lowest = start.packets.front()->pts;
    const int64_t highest = start.packets.back()->pts;
    m_queued = std::move(start.packets);
    ret = decodeNext(m_pending.get());
    if (ret != 0 && ret != AVERROR_EOF)
        return ret;
    // The first frame comes from one of the counted packets and carries the position they were given.
    const int64_t first = ret == 0 ? m_pending->pts : AV_NOPTS_VALUE;
    if (first == AV_NOPTS_VALUE || first < lowest || first > highest || first > position) {
        m_queued.clear();
        return openInput();
    }
    m_hasPending = true;
    m_pendingPosition = first;
    m_nextPosition = first + m_pending->nb_samples;
    return 0;
}

bool AudioReader::decodesAlikeAfterSeek() const {
    const AVCodecID id = m_input.stream->codecpar->codec_id;
    if (id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT)
        return true; // PCM
    switch (id) {
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_VORBIS:
    case AV_CODEC_ID_ALAC:
    case AV_CODEC_ID_WAVPACK:
        return true;
    default:
        return false;
    }
}

int AudioReader::seekNear(int64_t position, int64_t *landed) {
    *landed = -1;
    // A stream that names no start of its own starts at 0; the caller checks where it landed anyway.
    const int64_t origin = m_origin != AV_NOPTS_VALUE ? m_origin : 0;
    const AVRational tb = m_input.stream->time_base;
    const int64_t target = origin + av_rescale_q(position, AVRational{1, m_rate}, tb);
    if (avformat_seek_file(m_input.format.get(), m_input.streamIndex, INT64_MIN, target, target, 0) < 0)
        return KORVEL_ERROR_DECODE;
    avcodec_flush_buffers(m_input.decoder.get());
    m_inputEnded = false;
    m_damage.reset();
    const int ret = decodeNext(m_pending.get());
    if (ret != 0)
        return ret;
    const AVFrame *f = m_pending.get();
    const int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    if (ts == AV_NOPTS_VALUE)
        return KORVEL_ERROR_DECODE;
    const int64_t first = av_rescale_q_rnd(ts - origin, tb, AVRational{1, m_rate},
                                           static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    m_hasPending = true;
    m_pendingPosition = first;
    m_nextPosition = first + f->nb_samples;
    *landed = first;
    return 0;
}

int AudioReader::decodeNext(AVFrame *frame) {
    for (;;) {
        int ret = avcodec_receive_frame(m_input.decoder.get(), frame);
        if (ret == 0) {
            m_damage.decoded();
            return 0;
        }
        if (ret == AVERROR_EOF)
            return AVERROR_EOF;
        if (ret != AVERROR(EAGAIN)) {
            if (!m_damage.stepOver(ret))
                return KORVEL_ERROR_DECODE;
            continue;
        }
        if (m_inputEnded)
            return AVERROR_EOF;

        if (!m_queued.empty()) {
            libav::PacketPtr queued = std::move(m_queued.front());
            m_queued.pop_front();
            ret = avcodec_send_packet(m_input.decoder.get(), queued.get());
            if (ret < 0 && ret != AVERROR(EAGAIN) && !m_damage.stepOver(ret))
                return KORVEL_ERROR_DECODE;
            continue;
        }
        ret = av_read_frame(m_input.format.get(), m_packet.get());
        if (ret < 0 && ret != AVERROR_EOF && !brokenOffAtEnd())
            return KORVEL_ERROR_DECODE; // a read error
        if (ret < 0) {
            // The end, or a file that breaks off mid-packet (cut short by a download, say): what came
            // before is used, as a player would play it.
            m_endedEarly = ret != AVERROR_EOF;
            m_inputEnded = true;
            avcodec_send_packet(m_input.decoder.get(), nullptr);
            continue;
        }
        if (m_packet->stream_index != m_input.streamIndex) {
            av_packet_unref(m_packet.get());
            continue;
        }
        ret = avcodec_send_packet(m_input.decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (ret < 0 && ret != AVERROR(EAGAIN) && !m_damage.stepOver(ret))
            return KORVEL_ERROR_DECODE;
    }
}

// True when reading stopped at the end of the file rather than at an error of the disk: the container
// broke off inside a packet.
bool AudioReader::brokenOffAtEnd() const {
    const AVIOContext *pb = m_input.format ? m_input.format->pb : nullptr;
    return pb && avio_feof(const_cast<AVIOContext *>(pb)) && (pb->error == 0 || pb->error == AVERROR_EOF);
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
    // A stream may change its rate midway, also to one that the file's header would not have passed with.
    const int rate = frame->sample_rate > 0 ? frame->sample_rate : m_rate;
    if (!quavix::engines::usableAudio(rate, frame->ch_layout.nb_channels))
        return KORVEL_ERROR_DECODE;
    *position = m_nextPosition;
    // Counted in positionRate samples, so a stream that changes its rate midway still counts time.
    m_nextPosition += rate == m_rate ? frame->nb_samples : av_rescale(frame->nb_samples, m_rate, rate);
    return 0;
}

int64_t AudioReader::fileBytes() const {
    return m_input.format ? m_fileBytes : -1;
}

} // namespace quavix::korvel
