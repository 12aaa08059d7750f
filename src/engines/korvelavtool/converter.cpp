#include "converter.h"

#include "KorvelAVTool.h"
#include "aac_writer.h"
#include "audio_reader.h"
#include "audio_resampler.h"
#include "fade_curve.h"
#include "frame_prefetch.h"
#include "m4r_muxer.h"
#include "ogg_vorbis_writer.h"
#include "output_file.h"
#include "sample_sanitizer.h"
#include "split_aac_encoder.h"
#include "split_extraction.h"
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unistd.h>

namespace quavix::korvel {

namespace {

constexpr int64_t Unbounded = std::numeric_limits<int64_t>::max();

// Samples that the resampler is fed before the first sample of a cut, so that its filter has history
// and the cut's first samples equal those of a full decode. The count is chosen so that it lasts a
// whole number of output samples as well: the output then starts exactly at the cut.
int64_t prerollSamples(int inRate, int outRate, int64_t available) {
    const int64_t g = std::gcd(inRate, outRate);
    const int64_t step = inRate / g; // input samples that span a whole number of output samples
    const int64_t steps = std::max<int64_t>(1, (256 + step - 1) / step);
    return std::min(steps, available / step) * step;
}

// The most output, in samples, that an input of `inputBytes` may give. Real codecs pack at most a few
// thousand bytes of 16-bit PCM at the output's rate into one byte of input (silence in FLAC about 900, a
// speech codec at 700 bit/s about 2000), so more than this is a source that lies about itself: a file of
// a few kilobytes whose frames claim hours would otherwise fill the disk. Small inputs may always give
// the floor.
int64_t outputLimit(int64_t inputBytes, int channels) {
    constexpr int64_t MaxExpansion = 4096;
    constexpr int64_t FloorBytes = int64_t(256) << 20;
    const int64_t bytes = std::max(FloorBytes, inputBytes > 0 ? inputBytes * MaxExpansion : 0);
    return bytes / (2 * channels);
}

// Where converted samples go.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual int write(uint8_t *const *planes, int offset, int count) = 0;
    // The progress to show when the samples written so far are `decoded` of the whole.
    [[nodiscard]] virtual double shownProgress(double decoded) const { return decoded; }
};

class WavSink final : public Sink {
  public:
    WavSink(int fd, int channels, int rate, const SampleTap &tap)
        : m_writer(fd, channels, rate), m_frameBytes(channels * 2), m_tap(tap) {}
    int begin() { return m_writer.begin() ? 0 : KORVEL_ERROR_WRITE; }
    int write(uint8_t *const *planes, int offset, int count) override {
        const size_t at = static_cast<size_t>(offset) * static_cast<size_t>(m_frameBytes);
        m_tap(m_written, planes[0] + at, count);
        m_written += count;
        return m_writer.write(planes[0] + at, static_cast<size_t>(count) * static_cast<size_t>(m_frameBytes))
                   ? 0
                   : KORVEL_ERROR_WRITE;
    }
    int finish() { return m_writer.finish() ? 0 : KORVEL_ERROR_WRITE; }

  private:
    WavWriter m_writer;
    int m_frameBytes;
    SampleTap m_tap;
    int64_t m_written = 0;
};

class AacSink final : public Sink {
  public:
    int open(const std::string &path, int channels, int rate, int bitRate) {
        return m_writer.open(path, channels, rate, bitRate);
    }
    int write(uint8_t *const *planes, int offset, int count) override {
        return m_writer.write(planes, offset, count);
    }
    int finish() { return m_writer.finish(); }

  private:
    AacWriter m_writer;
};

class VorbisSink final : public Sink {
  public:
    int open(const std::string &path, int channels, int rate, int bitRate,
             const ConvertSettings::Tags &tags) {
        return m_writer.open(path, channels, rate, bitRate, tags);
    }
    int write(uint8_t *const *planes, int offset, int count) override {
        return m_writer.write(planes, offset, count);
    }
    int finish() { return m_writer.finish(); }

  private:
    OggVorbisWriter m_writer;
};

// The ringtone encoded in two halves at once, on two threads, joined into one stream.
class SplitAacSink final : public Sink {
  public:
    SplitAacSink(int channels, int rate, int bitRate, int64_t samples, const std::atomic<bool> &cancel)
        : m_encoder(channels, rate, bitRate, samples, cancel) {}
    int open(const std::string &path) {
        int ret = m_muxer.create(path);
        if (ret == 0)
            ret = m_encoder.start(m_muxer.wantsGlobalHeader());
        return ret == 0 ? m_muxer.begin(m_encoder.context()) : ret;
    }
    int write(uint8_t *const *planes, int offset, int count) override {
        return m_encoder.write(planes, offset, count);
    }
    // Decoding runs ahead of the encoders, which are most of the work.
    [[nodiscard]] double shownProgress(double decoded) const override {
        return std::min(decoded, m_encoder.encodedFraction());
    }
    template <typename Report> int finish(Report report) {
        const int ret = m_encoder.finish(report, [this](AVPacket *packet) { return m_muxer.write(packet); });
        return ret == 0 ? m_muxer.finish() : ret;
    }

  private:
    M4rMuxer m_muxer;
    SplitAacEncoder m_encoder;
};

// Publishes progress in whole percent, never falling back and never reaching 100 before the end.
class Progress {
  public:
    explicit Progress(std::atomic<int> &target) : m_target(target) { m_target.store(0); }
    void set(double fraction) {
        const int percent = std::clamp(static_cast<int>(fraction * 100.0), 0, 99);
        if (percent > m_last) {
            m_last = percent;
            m_target.store(percent);
        }
    }

  private:
    std::atomic<int> &m_target;
    int m_last = 0;
};

// The span of the source to convert, in input samples, and the part of the converted output to keep.
struct Span {
    int64_t feedFrom = 0;         // first input sample handed to the resampler
    int64_t feedEnd = Unbounded;  // input samples from here on are not needed
    int64_t dropOut = 0;          // output samples before the wanted first one (the pre-roll)
    int64_t keepOut = Unbounded;  // output samples wanted
    int64_t limitOut = Unbounded; // output samples the input can justify at most
    int64_t progressFrom = 0;
    int64_t progressEnd = 0;          // 0 when unknown
    quavix::engines::FadeCurve fades; // over the kept output samples
};

// Multiplies the output samples kept[from .. from + count) by the fades' gain; the samples between the
// fades keep their exact values.
void applyFades(const quavix::engines::FadeCurve &fades, AVSampleFormat format, int channels,
                uint8_t *const *planes, int offset, int64_t from, int count) {
    if (fades.flat())
        return;
    for (int k = 0; k < count; ++k) {
        const int64_t i = from + k;
        if (fades.full(i))
            continue;
        const double gain = fades.gain(i);
        const int at = offset + k;
        if (format == AV_SAMPLE_FMT_FLTP) {
            for (int c = 0; c < channels; ++c) {
                float &sample = reinterpret_cast<float *>(planes[c])[at];
                sample = static_cast<float>(sample * gain);
            }
        } else if (format == AV_SAMPLE_FMT_S16) {
            auto *frame = reinterpret_cast<int16_t *>(planes[0]) + static_cast<size_t>(at) * channels;
            for (int c = 0; c < channels; ++c)
                frame[c] = static_cast<int16_t>(std::lrint(frame[c] * gain));
        }
    }
}

// Feeds the reader's frames through the resampler into the sink, keeping only the wanted span.
class Pump {
  public:
    Pump(AudioResampler &resampler, Sink &sink, const Span &span, AVSampleFormat format, int channels)
        : m_resampler(resampler), m_sink(sink), m_span(span), m_format(format), m_channels(channels) {}

    // Hands on `produced` output samples that the resampler left in its output.
    int deliver(int produced) {
        if (produced < 0)
            return KORVEL_ERROR_DECODE;
        const int64_t begin = std::max<int64_t>(0, m_span.dropOut - m_outPos);
        const int64_t keptSoFar = std::max<int64_t>(0, m_outPos - m_span.dropOut);
        const int64_t room = m_span.keepOut == Unbounded ? Unbounded : m_span.keepOut - keptSoFar;
        const int64_t take = std::min<int64_t>(produced - std::min<int64_t>(begin, produced), room);
        m_outPos += produced;
        if (take <= 0)
            return 0;
        if (take > m_span.limitOut - m_written)
            return KORVEL_ERROR_DECODE; // far more than the input can hold: it lies about itself
        applyFades(m_span.fades, m_format, m_channels, m_resampler.output(), static_cast<int>(begin),
                   m_written, static_cast<int>(take));
        m_written += take;
        return m_sink.write(m_resampler.output(), static_cast<int>(begin), static_cast<int>(take));
    }

    [[nodiscard]] bool full() const { return m_span.keepOut != Unbounded && m_written >= m_span.keepOut; }
    [[nodiscard]] int64_t written() const { return m_written; }

  private:
    AudioResampler &m_resampler;
    Sink &m_sink;
    const Span &m_span;
    AVSampleFormat m_format;
    int m_channels;
    int64_t m_outPos = 0;
    int64_t m_written = 0;
};

int run(AudioReader &reader, AudioResampler &resampler, AVSampleFormat format, int channels, Sink &sink,
        const Span &span, Progress &progress, const std::atomic<bool> &cancel, int64_t *written) {
    int ret = reader.seekBefore(span.feedFrom);
    if (ret != 0)
        return ret;

    Pump pump(resampler, sink, span, format, channels);
    AVFrame *frame = nullptr;
    const int positionRate = reader.positionRate();
    int64_t position = 0;
    int64_t progressFrom = -1;
    double bytesFraction = -1;
    // From here on the reader belongs to the decoding thread.
    FramePrefetch frames(reader);

    while (!pump.full()) {
        if (cancel.load(std::memory_order_relaxed))
            return KORVEL_ERROR_CANCELLED;
        ret = frames.next(&frame, &position, &bytesFraction);
        if (ret == AVERROR_EOF)
            break;
        if (ret != 0)
            return ret;
        if (position >= span.feedEnd)
            break;

        const int rate = frame->sample_rate > 0 ? frame->sample_rate : positionRate;
        const int n = frame->nb_samples;
        // Trim in the frame's own samples (its rate may differ from the rate positions count in).
        auto toFrame = [&](int64_t positions) {
            return rate == positionRate ? positions : av_rescale(positions, rate, positionRate);
        };
        const int64_t first = std::clamp<int64_t>(toFrame(span.feedFrom - position), 0, n);
        const int64_t last =
            span.feedEnd == Unbounded ? n : std::clamp<int64_t>(toFrame(span.feedEnd - position), 0, n);
        if (last > first) {
            // NaN, infinities and huge values in a float source would make the AAC encoder fail and the
            // WAV click: they become silence or full scale here.
            if (quavix::engines::sanitizeFloatSamples(frame) < 0)
                return KORVEL_ERROR_NO_MEMORY;
            if (!resampler.fits(frame)) {
                if (resampler.configured() && (ret = pump.deliver(resampler.drain())) != 0)
                    return ret;
                if (resampler.configure(frame) < 0)
                    return KORVEL_ERROR_DECODE;
            }
            ret = pump.deliver(
                resampler.convert(frame, static_cast<int>(first), static_cast<int>(last - first)));
            if (ret != 0)
                return ret;
        }

        // Progress counts from where decoding began (before a cut, when its start is found by decoding).
        if (progressFrom < 0)
            progressFrom = std::min(position, span.progressFrom);
        if (span.progressEnd > progressFrom) {
            progress.set(sink.shownProgress(static_cast<double>(position + n - progressFrom) /
                                            static_cast<double>(span.progressEnd - progressFrom)));
        } else {
            progress.set(sink.shownProgress(bytesFraction));
        }
    }
    if (!pump.full() && (ret = pump.deliver(resampler.drain())) != 0)
        return ret;
    *written = pump.written();
    return 0;
}

} // namespace

int probe(const std::string &path, ProbeResult *result, std::unique_ptr<AudioReader> *keep) {
    auto opened = std::make_unique<AudioReader>();
    AudioReader &reader = *opened;
    const int ret = reader.open(path);
    if (ret != 0)
        return ret;
    const AVCodecParameters *par = reader.stream()->codecpar;
    result->durationUs = reader.durationUs();
    result->codecName = avcodec_get_name(par->codec_id);
    result->channels = par->ch_layout.nb_channels;
    result->sampleRate = par->sample_rate;
    int64_t bitRate = par->bit_rate;
    if (bitRate <= 0) {
        const int bits = av_get_bits_per_sample(par->codec_id);
        if (bits > 0)
            bitRate = static_cast<int64_t>(bits) * par->ch_layout.nb_channels * par->sample_rate;
    }
    // A lossless or variable stream may name no rate of its own: in an audio-only file the container's
    // average is the audio's.
    if (bitRate <= 0 && reader.format()->nb_streams == 1)
        bitRate = reader.format()->bit_rate;
    result->bitRate = static_cast<int>(std::clamp<int64_t>(bitRate, 0, std::numeric_limits<int32_t>::max()));
    if (keep)
        *keep = std::move(opened);
    return 0;
}

int convert(const ConvertSettings &settings, std::unique_ptr<AudioReader> opened, std::atomic<int> &progress,
            const std::atomic<bool> &cancel) {
    Progress meter(progress);
    const bool ogg = settings.kind == KORVEL_KIND_OGG_VORBIS;
    if (!ogg && settings.kind != KORVEL_KIND_FORMAT)
        return KORVEL_ERROR_BAD_ARGUMENT;
    const bool wav = !ogg && settings.format == KORVEL_FORMAT_WAV;
    if (!ogg && !wav && settings.format != KORVEL_FORMAT_M4R)
        return KORVEL_ERROR_BAD_ARGUMENT;
    if (settings.channels < 1 || settings.channels > 8 || settings.sampleRate < 1000 ||
        settings.sampleRate > 768000)
        return KORVEL_ERROR_BAD_ARGUMENT;
    if (settings.cutFirst < 0 || settings.cutEnd < 0 ||
        (settings.cutEnd > 0 && settings.cutEnd <= settings.cutFirst))
        return KORVEL_ERROR_BAD_ARGUMENT;
    const bool cutToEnd = settings.cutEnd == 0;

    int ret = 0;
    if (!opened) {
        opened = std::make_unique<AudioReader>();
        if ((ret = opened->open(settings.input)) != 0)
            return ret;
    }
    AudioReader &reader = *opened;
    if (sameFile(settings.input, settings.output))
        return KORVEL_ERROR_SAME_FILE;

    const int inRate = reader.positionRate();
    const int outRate = settings.sampleRate;
    const int64_t durationUs = reader.durationUs();
    // A cut that starts after the end is refused at once, unless the duration is only a guess; then the
    // decode finds out.
    if (durationUs > 0 && !reader.durationEstimated() &&
        av_rescale(settings.cutFirst, 1000000, ConvertSettings::CutRate) >= durationUs)
        return KORVEL_ERROR_EMPTY;

    Span span;
    const int64_t cutFirst = av_rescale(settings.cutFirst, inRate, ConvertSettings::CutRate);
    const int64_t cutEnd = cutToEnd ? 0 : av_rescale(settings.cutEnd, inRate, ConvertSettings::CutRate);
    const int64_t preroll = prerollSamples(inRate, outRate, cutFirst);
    span.feedFrom = cutFirst - preroll;
    span.dropOut = preroll * outRate / inRate;
    if (!cutToEnd) {
        // A little past the cut's end too, so the resampler's filter sees what follows it.
        span.feedEnd = cutEnd + prerollSamples(inRate, outRate, Unbounded / 4);
        span.keepOut = av_rescale(settings.cutEnd - settings.cutFirst, outRate, ConvertSettings::CutRate);
        span.fades = quavix::engines::FadeCurve(
            span.keepOut,
            quavix::engines::FadeCurve::rescale(settings.fadeIn, outRate, ConvertSettings::CutRate),
            quavix::engines::FadeCurve::rescale(settings.fadeOut, outRate, ConvertSettings::CutRate));
    }
    // A header's duration is never enough to refuse a source (a lying one is common); the decoded output
    // is what is held against the limit, as it is written.
    span.limitOut = outputLimit(reader.fileBytes(), settings.channels);
    span.progressFrom = cutFirst;
    const int64_t durationSamples = av_rescale(durationUs, inRate, 1000000);
    span.progressEnd = cutToEnd ? durationSamples : cutEnd;
    if (durationSamples > 0)
        span.progressEnd = std::min(span.progressEnd, durationSamples);
    else if (cutToEnd)
        span.progressEnd = 0;

    OutputFile output;
    ret = output.create(settings.output);
    if (ret != 0)
        return ret;

    int64_t written = 0;
    const int parts =
        wav && settings.cutFirst == 0 && cutToEnd ? splitParts(durationUs, splittable(reader, outRate)) : 1;
    bool inSequence = parts <= 1;
    if (parts > 1) {
        // A long source is decoded on several cores at once.
        WavWriter writer(output.fd(), settings.channels, outRate);
        if (!writer.begin())
            return KORVEL_ERROR_WRITE;
        SplitJob job;
        job.input = settings.input;
        job.output = output.tempPath();
        job.channels = settings.channels;
        job.sampleRate = outRate;
        job.parts = parts;
        job.limitOut = span.limitOut;
        job.tap = settings.tap;
        ret = extractSplit(job, reader, writer, progress, cancel, &written);
        if (ret == SplitInSequence) {
            // Its format changes midway: it is decoded again, in sequence, into an emptied file.
            if (::ftruncate(output.fd(), 0) != 0 || ::lseek(output.fd(), 0, SEEK_SET) != 0)
                return KORVEL_ERROR_WRITE;
            if ((ret = reader.open(settings.input)) != 0)
                return ret;
            inSequence = true;
        } else if (ret != 0) {
            return ret;
        } else if (written == 0) {
            return KORVEL_ERROR_EMPTY;
        } else if (!writer.finish()) {
            return KORVEL_ERROR_WRITE;
        }
    }
    if (inSequence && wav) {
        const AVSampleFormat format = AV_SAMPLE_FMT_S16;
        AudioResampler resampler(settings.channels, format, outRate);
        WavSink sink(output.fd(), settings.channels, outRate, settings.tap);
        if ((ret = sink.begin()) != 0)
            return ret;
        if ((ret = run(reader, resampler, format, settings.channels, sink, span, meter, cancel, &written)) !=
            0)
            return ret;
        if (written == 0)
            return KORVEL_ERROR_EMPTY;
        if ((ret = sink.finish()) != 0)
            return ret;
    } else if (inSequence && ogg) {
        // The muxer opens the file by its name.
        output.closeFd();
        const AVSampleFormat format = OggVorbisWriter::InputFormat;
        AudioResampler resampler(settings.channels, format, outRate);
        VorbisSink sink;
        if ((ret = sink.open(output.tempPath(), settings.channels, outRate, settings.bitRate,
                             settings.tags)) != 0)
            return ret;
        if ((ret = run(reader, resampler, format, settings.channels, sink, span, meter, cancel, &written)) !=
            0)
            return ret;
        if (written == 0)
            return KORVEL_ERROR_EMPTY;
        if ((ret = sink.finish()) != 0)
            return ret;
    } else if (inSequence) {
        // The muxer opens the file by its name: it reads it back to move the moov atom to the front.
        output.closeFd();
        const AVSampleFormat format = AacWriter::InputFormat;
        AudioResampler resampler(settings.channels, format, outRate);
        const int bitRate = settings.bitRate > 0 ? settings.bitRate : 128000;
        forgetRingtoneJoin();
        if (span.keepOut != Unbounded && SplitAacEncoder::suits(span.keepOut, outRate, settings.channels)) {
            // The encoder is most of a ringtone's work: two of them share it.
            SplitAacSink sink(settings.channels, outRate, bitRate, span.keepOut, cancel);
            if ((ret = sink.open(output.tempPath())) != 0)
                return ret;
            if ((ret = run(reader, resampler, format, settings.channels, sink, span, meter, cancel,
                           &written)) != 0)
                return ret;
            if (written == 0)
                return KORVEL_ERROR_EMPTY;
            if ((ret = sink.finish([&meter](double done) { meter.set(done); })) != 0)
                return ret;
        } else {
            AacSink sink;
            if ((ret = sink.open(output.tempPath(), settings.channels, outRate, bitRate)) != 0)
                return ret;
            if ((ret = run(reader, resampler, format, settings.channels, sink, span, meter, cancel,
                           &written)) != 0)
                return ret;
            if (written == 0)
                return KORVEL_ERROR_EMPTY;
            if ((ret = sink.finish()) != 0)
                return ret;
        }
    }
    if (cancel.load())
        return KORVEL_ERROR_CANCELLED;
    return output.commit();
}

} // namespace quavix::korvel
