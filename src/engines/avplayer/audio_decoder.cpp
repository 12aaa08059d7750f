#include "audio_decoder.h"
#include "engine_limits.h"
#include "media_input.h"
#include "packet_count.h"
#include "seek_trust.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quavix::player {

namespace {
// Seeks land this far before the asked position; the samples up to it are decoded and dropped. Container
// seeks are not exact for every format (an MP3 without an index lands by estimate).
constexpr int64_t kSeekMarginUs = 500000;
// Where a start is found by the container's timestamps (below), the seek lands this much earlier still: the
// decoder's first packets after it rebuild its state (a Vorbis block's overlap, AAC's spectral band
// replication, an E-AC-3 frame's transform overlap) and are dropped with the rest before the start.
constexpr int64_t kTimestampPrerollUs = 1000000;
// A stream whose first sample comes later than the asked position gets at most this much leading silence.
constexpr int64_t kMaxLeadingGapUs = 60 * 1000000LL;

int64_t framesFor(int64_t us, int rate) {
    return av_rescale(us, rate, 1000000);
}

bool containerIs(const AVFormatContext *format, const char *name) {
    return format->iformat && format->iformat->name && std::strstr(format->iformat->name, name) != nullptr;
}

// Streams whose packets do not tell their length (packet_count.h), but whose container stamps every packet
// with the position of its first sample, counted as a decode from the start counts: Vorbis in Ogg (each
// page's granule position is the sample count at its end, and the demuxer numbers the packets on it back
// from there by their block sizes), E-AC-3 and AAC (HE-AAC and the other profiles that are not counted) in
// MP4, whose sample table gives each packet's duration. A start there is found by a seek and the
// timestamps of the frames decoded after it, instead of by decoding from the file's first packet.
bool timestampsPlaceTheStart(const AVFormatContext *format, const AVStream *stream) {
    if (!format || !stream || stream->start_time == AV_NOPTS_VALUE)
        return false;
    switch (stream->codecpar->codec_id) {
    case AV_CODEC_ID_VORBIS:
        return std::strcmp(format->iformat->name, "ogg") == 0;
    case AV_CODEC_ID_EAC3:
    case AV_CODEC_ID_AAC:
        return containerIs(format, "mp4");
    default:
        return false;
    }
}

// Moves the demuxer to the last packet at or before `ts` (in the stream's time base), or, where the
// container has no such packet, the first after it.
int seekStream(AVFormatContext *format, int stream, int64_t ts) {
    int rc = avformat_seek_file(format, stream, std::numeric_limits<int64_t>::min(), ts, ts, 0);
    if (rc < 0)
        rc = av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD);
    return rc;
}
} // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::open(const char *path, std::string *error) {
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder);
    if (!decoder->openInput(path, error))
        return nullptr;
    return decoder;
}

AudioDecoder::~AudioDecoder() = default;

bool AudioDecoder::openInput(const char *path, std::string *error) {
    auto fail = [error](const std::string &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!path || !*path)
        return fail("no file name");
    m_path = path;
    const engines::OpenStatus status = openMedia();
    if (status != engines::OpenStatus::Opened)
        return fail(engines::describe(status));
    const AVStream *stream = m_format->streams[m_stream];
    const AVFormatContext *raw = m_format.get();

    m_startUs = raw->start_time != AV_NOPTS_VALUE ? raw->start_time : 0;
    if (raw->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        m_durationUs = 0; // a guess: the audio can end long before it, or go on after it
    else if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0)
        m_durationUs = raw->duration;
    else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        m_durationUs = libav::toMicroseconds(stream->duration, m_timeBase);
    m_seekLandsExactly = engines::seekLandsExactly(raw, stream);

    m_packet = libav::makePacket();
    m_frame = libav::makeFrame();
    if (!m_packet || !m_frame)
        return fail("out of memory");

    // A stream header alone does not make a playable file: decode the first frame to be sure.
    if (!decodeMore())
        return fail("the audio stream cannot be decoded");
    return true;
}

engines::OpenStatus AudioDecoder::openMedia() {
    engines::MediaInput input;
    const engines::OpenStatus status = engines::openMediaInput(m_path, &input);
    if (status != engines::OpenStatus::Opened)
        return status;
    m_format = std::move(input.format);
    m_codec = std::move(input.decoder);
    m_stream = input.streamIndex;
    m_sampleRate = input.sampleRate;
    m_timeBase = input.stream->time_base;
    return engines::OpenStatus::Opened;
}

bool AudioDecoder::setOutputFormat(const PcmFormat &format) {
    if (format.sampleRate <= 0 || format.channels <= 0 ||
        (format.sampleFormat != AV_SAMPLE_FMT_FLT && format.sampleFormat != AV_SAMPLE_FMT_S16))
        return false;
    m_out = format;
    m_swr.reset();
    m_queue.clear();
    m_queueStart = 0;
    return true;
}

bool AudioDecoder::seek(int64_t positionUs, int64_t endUs) {
    m_targetUs = std::max<int64_t>(positionUs, 0);
    m_endUs = endUs;
    int rc = 0;
    m_counting = !m_seekLandsExactly;
    m_countedSamples = 0;
    m_queued.clear();
    m_countedFrom = AV_NOPTS_VALUE;
    if (m_counting) {
        // The file's timestamps may name other samples than a decode from the start gives there (the
        // ringtone is cut by counting too): read from the start, afresh, so that the encoder's priming
        // and the stream's pre-skip are dropped as at the first reading.
        if (openMedia() != engines::OpenStatus::Opened)
            return false;
        // Far into the file the packets are counted, not decoded, up to the few before the target.
        const int64_t margin = kSeekMarginUs * m_sampleRate / 1000000;
        const int64_t target = av_rescale(m_targetUs, m_sampleRate, 1000000);
        engines::CountedStart start;
        if (target > 2 * margin) {
            if (engines::startByCounting(m_format.get(), m_stream, m_codec.get(), target, &start)) {
                m_countedFrom = start.packets.front()->pts;
                m_countedTo = start.packets.back()->pts;
                m_queued = std::move(start.packets);
            } else if (timestampsPlaceTheStart(m_format.get(), m_format->streams[m_stream])) {
                // The decode from the seek's landing names each frame's first sample by its timestamp;
                // the samples before the start are dropped as for any seek.
                m_counting = false;
                const int64_t landUs = m_targetUs - kTimestampPrerollUs + m_startUs;
                rc = seekStream(m_format.get(), m_stream,
                                av_rescale_q(landUs, AVRational{1, 1000000}, m_timeBase));
                avcodec_flush_buffers(m_codec.get());
                if (rc < 0) { // refused: decoded from the start, afresh
                    m_counting = true;
                    rc = 0;
                    if (openMedia() != engines::OpenStatus::Opened)
                        return false;
                }
            } else if (openMedia() != engines::OpenStatus::Opened) {
                return false; // the packets do not tell their length: decode from the start
            }
        }
    } else {
        const int64_t landUs = std::max<int64_t>(m_targetUs - kSeekMarginUs, 0) + m_startUs;
        rc = seekStream(m_format.get(), m_stream, av_rescale_q(landUs, AVRational{1, 1000000}, m_timeBase));
        // Where the container refuses, decoding goes on from where it is and drops what lies before the
        // target.
        avcodec_flush_buffers(m_codec.get());
    }
    m_swr.reset();
    m_queue.clear();
    m_queueStart = 0;
    m_queuedFrames = 0;
    m_nextUs = m_targetUs;
    m_decodedSinceSeek = false;
    m_firstFrame = true;
    m_inputDone = false;
    m_decoderDone = false;
    m_resamplerDone = false;
    return rc >= 0;
}

int AudioDecoder::read(uint8_t *dest, int maxFrames) {
    const int bytesPerFrame = m_out.bytesPerFrame();
    if (bytesPerFrame <= 0 || maxFrames <= 0)
        return 0;
    const size_t wanted = static_cast<size_t>(maxFrames) * bytesPerFrame;
    while (m_queue.size() - m_queueStart < wanted && decodeMore()) {
    }
    const size_t bytes = std::min(wanted, m_queue.size() - m_queueStart) / bytesPerFrame * bytesPerFrame;
    if (bytes == 0)
        return 0; // an empty queue has no buffer to copy from
    std::memcpy(dest, m_queue.data() + m_queueStart, bytes);
    m_queueStart += bytes;
    if (m_queueStart == m_queue.size()) {
        m_queue.clear();
        m_queueStart = 0;
    } else if (m_queueStart > (1u << 20)) {
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_queueStart));
        m_queueStart = 0;
    }
    return static_cast<int>(bytes / bytesPerFrame);
}

// Decodes and queues one more frame; false when the audio has ended.
bool AudioDecoder::decodeMore() {
    const bool queueing = m_out.sampleRate > 0;
    if (queueing && framesLeft() <= 0)
        return false;
    for (;;) {
        if (m_decoderDone) {
            // The resampler may hold a few samples back: let them out once.
            if (!m_resamplerDone && m_swr && queueing) {
                m_resamplerDone = true;
                const int capacity = swr_get_out_samples(m_swr.get(), 0);
                if (capacity > 0) {
                    m_convert.resize(static_cast<size_t>(capacity) * m_out.bytesPerFrame());
                    uint8_t *out[1] = {m_convert.data()};
                    const int64_t heldUs = swr_get_delay(m_swr.get(), 1000000);
                    const int n = swr_convert(m_swr.get(), out, capacity, nullptr, 0);
                    if (n > 0) {
                        queueConverted(m_convert.data(), n, m_nextUs - heldUs);
                        return true;
                    }
                }
            }
            return false;
        }
        int rc = avcodec_receive_frame(m_codec.get(), m_frame.get());
        if (rc == 0) {
            if (queueing)
                queueFrame(m_frame.get());
            av_frame_unref(m_frame.get());
            return true;
        }
        if (rc != AVERROR(EAGAIN)) { // the end, or a decoder that cannot go on
            m_decoderDone = true;
            continue;
        }
        if (m_inputDone) {
            m_decoderDone = true;
            continue;
        }
        if (!m_queued.empty()) {
            avcodec_send_packet(m_codec.get(), m_queued.front().get());
            m_queued.pop_front();
            continue;
        }
        rc = av_read_frame(m_format.get(), m_packet.get());
        if (rc < 0) {
            m_inputDone = true;
            avcodec_send_packet(m_codec.get(), nullptr); // flush the decoder
            continue;
        }
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec.get(), m_packet.get()); // a damaged packet is skipped
        av_packet_unref(m_packet.get());
    }
}

bool AudioDecoder::configureResampler(const AVFrame *frame) {
    engines::PcmShape in = engines::shapeOf(frame);
    if (in.layout.channels() <= 0)
        in.layout = engines::ChannelLayout::withSpeakers(m_codec->ch_layout);
    if (m_swr && in.sampleRate == m_swrIn.sampleRate && in.format == m_swrIn.format &&
        in.layout == m_swrIn.layout)
        return true;
    engines::PcmShape out;
    out.layout = engines::ChannelLayout(m_out.channels);
    out.format = m_out.sampleFormat;
    out.sampleRate = m_out.sampleRate;
    libav::SwrPtr swr = engines::makeResampler(out, in);
    if (!swr)
        return false;
    m_swr = std::move(swr);
    m_swrIn = std::move(in);
    return true;
}

void AudioDecoder::queueFrame(const AVFrame *frame) {
    if (frame->nb_samples <= 0 || frame->sample_rate < engines::MinSampleRate)
        return; // a damaged frame
    int64_t startUs = m_nextUs;
    if (m_counting) {
        if (m_countedFrom != AV_NOPTS_VALUE) {
            // The first frame after counted packets carries the position they were given.
            if (frame->pts >= m_countedFrom && frame->pts <= m_countedTo)
                m_countedSamples = frame->pts;
            m_countedFrom = AV_NOPTS_VALUE;
        }
        // Counted in the stream's rate, so that rounding never adds up.
        startUs = av_rescale(m_countedSamples, 1000000, m_sampleRate);
        m_countedSamples += frame->sample_rate == m_sampleRate
                                ? frame->nb_samples
                                : av_rescale(frame->nb_samples, m_sampleRate, frame->sample_rate);
    } else if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        startUs = libav::toMicroseconds(frame->best_effort_timestamp, m_timeBase) - m_startUs;
    }
    m_nextUs = startUs + av_rescale(frame->nb_samples, 1000000, frame->sample_rate);
    m_decodedSinceSeek = true;
    if (!configureResampler(frame))
        return;
    const int capacity = swr_get_out_samples(m_swr.get(), frame->nb_samples);
    if (capacity <= 0)
        return;
    m_convert.resize(static_cast<size_t>(capacity) * m_out.bytesPerFrame());
    uint8_t *out[1] = {m_convert.data()};
    // A resampler holds back the last samples it was given (its filter needs those after them): what it
    // gives out now begins that long before this frame. Reckoned from the frame itself, every converted
    // start would be taken as that much later than it is, and a preview would begin a few samples early.
    const int64_t heldUs = swr_get_delay(m_swr.get(), 1000000);
    const int n = swr_convert(m_swr.get(), out, capacity, const_cast<const uint8_t **>(frame->extended_data),
                              frame->nb_samples);
    if (n > 0)
        queueConverted(m_convert.data(), n, startUs - heldUs);
}

void AudioDecoder::queueConverted(const uint8_t *data, int frames, int64_t startUs) {
    const int rate = m_out.sampleRate;
    if (m_firstFrame) {
        m_firstFrame = false;
        // Audio that begins after the asked position (a late first sample) is preceded by silence, so that
        // positions keep counting from the start of the file.
        const int64_t gapUs = startUs - m_targetUs;
        if (gapUs > 1000)
            queueSilence(framesFor(std::min(gapUs, kMaxLeadingGapUs), rate));
    }
    int skip = 0;
    if (startUs < m_targetUs)
        skip = static_cast<int>(std::min<int64_t>(frames, framesFor(m_targetUs - startUs, rate)));
    const int64_t keep = std::min<int64_t>(frames - skip, framesLeft());
    if (keep <= 0)
        return;
    const int bytesPerFrame = m_out.bytesPerFrame();
    const uint8_t *begin = data + static_cast<size_t>(skip) * bytesPerFrame;
    m_queue.insert(m_queue.end(), begin, begin + static_cast<size_t>(keep) * bytesPerFrame);
    m_queuedFrames += keep;
}

// A seek beyond the end lands on the file's last packets (or on none), whose audio lies before the asked
// position: their end is the end of the audio.
int64_t AudioDecoder::audioEndUs() const {
    if (!m_inputDone || !m_decoderDone || !m_decodedSinceSeek)
        return -1;
    return m_nextUs;
}

int64_t AudioDecoder::framesLeft() const {
    int64_t left = std::numeric_limits<int64_t>::max();
    if (m_endUs > 0)
        left = framesFor(m_endUs - m_targetUs, m_out.sampleRate) - m_queuedFrames;
    if (m_endFrame >= 0)
        left = std::min(left, m_endFrame - framesFor(m_targetUs, m_out.sampleRate) - m_queuedFrames);
    return left;
}

void AudioDecoder::queueSilence(int64_t frames) {
    frames = std::min(frames, framesLeft());
    if (frames <= 0)
        return;
    // Zero bytes are silence in both float and signed 16-bit PCM.
    m_queue.resize(m_queue.size() + static_cast<size_t>(frames) * m_out.bytesPerFrame(), 0);
    m_queuedFrames += frames;
}

} // namespace quavix::player
