#include "converter.h"

#include "KorvelAVTool.h"
#include "aac_writer.h"
#include "audio_reader.h"
#include "audio_resampler.h"
#include "fade_curve.h"
#include "frame_prefetch.h"
#include "level_limiter.h"
#include "libav_ptr.h"
#include "loudness_meter.h"
#include "m4r_muxer.h"
#include "ogg_vorbis_writer.h"
#include "output_file.h"
#include "sample_sanitizer.h"
#include "split_aac_encoder.h"
#include "split_extraction.h"
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <unistd.h>
#include <vector>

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

// Levelling. The cut is decoded once into memory, measured as faded, and then run through the gain,
// the limiter and the fades into the encoder; the encoded file is decoded and measured, and encoded
// again with a lower ceiling when its true peak is above the limit.

// The share of the progress bar that decoding the cut takes before the first encode.
constexpr double CollectShare = 0.4;
// Frames handed to the limiter and the meter at a time.
constexpr int LevelChunk = 4096;
// Encodes after the first when the decoded ringtone is still above the true-peak limit.
constexpr int MaxReencodes = 2;
// What a re-encode lowers the ceiling by beyond the excess, so that the encoder's own overshoot does
// not make a third round likely.
constexpr double ReencodeMarginDb = 0.2;
// How far below the target the decoded ringtone may measure before it is encoded again with more gain.
constexpr double LoudnessToleranceLu = 0.3;

using Planes = std::vector<std::vector<float>>;

class CollectSink final : public Sink {
  public:
    explicit CollectSink(int channels, int64_t expected) : m_planes(static_cast<size_t>(channels)) {
        for (auto &plane : m_planes)
            plane.reserve(static_cast<size_t>(std::clamp<int64_t>(expected, 0, int64_t{1} << 26)));
    }
    int write(uint8_t *const *planes, int offset, int count) override {
        for (size_t c = 0; c < m_planes.size(); ++c) {
            const float *from = reinterpret_cast<const float *>(planes[c]) + offset;
            m_planes[c].insert(m_planes[c].end(), from, from + count);
        }
        return 0;
    }
    [[nodiscard]] double shownProgress(double decoded) const override { return decoded * CollectShare; }
    Planes &planes() { return m_planes; }

  private:
    Planes m_planes;
};

quavix::engines::LoudnessReading measureFaded(const Planes &planes, const quavix::engines::FadeCurve &fades,
                                              int rate, bool truePeak) {
    quavix::engines::LoudnessMeter meter(static_cast<int>(planes.size()), rate, truePeak);
    std::vector<const float *> from(planes.size());
    for (size_t c = 0; c < planes.size(); ++c)
        from[c] = planes[c].data();
    std::vector<double> gains(LevelChunk, 1.0);
    const auto total = static_cast<int64_t>(planes.empty() ? 0 : planes[0].size());
    for (int64_t at = 0; at < total; at += LevelChunk) {
        const auto count = static_cast<size_t>(std::min<int64_t>(LevelChunk, total - at));
        for (size_t i = 0; i < count; ++i)
            gains[i] = fades.flat() ? 1.0 : fades.gain(at + static_cast<int64_t>(i));
        meter.addPlanar(from.data(), static_cast<size_t>(at), count, gains.data());
    }
    return meter.reading();
}

// Decodes an encoded file and measures it.
int measureFile(const std::string &path, int channels, int rate, quavix::engines::LoudnessReading *reading) {
    AudioReader reader;
    int ret = reader.open(path);
    if (ret != 0)
        return ret;
    AudioResampler resampler(channels, AV_SAMPLE_FMT_FLTP, rate);
    quavix::engines::LoudnessMeter meter(channels, rate);
    libav::FramePtr frame(av_frame_alloc());
    if (!frame || !meter.valid())
        return KORVEL_ERROR_NO_MEMORY;
    auto add = [&](int produced) -> int {
        if (produced > 0)
            meter.addPlanar(reinterpret_cast<const float *const *>(resampler.output()), 0,
                            static_cast<size_t>(produced));
        return produced < 0 ? KORVEL_ERROR_DECODE : 0;
    };
    int64_t position = 0;
    while ((ret = reader.next(frame.get(), &position)) == 0) {
        if (!resampler.fits(frame.get())) {
            if (resampler.configured() && (ret = add(resampler.drain())) != 0)
                return ret;
            if (resampler.configure(frame.get()) < 0)
                return KORVEL_ERROR_DECODE;
        }
        if ((ret = add(resampler.convert(frame.get(), 0, frame->nb_samples))) != 0)
            return ret;
        av_frame_unref(frame.get());
    }
    if (ret != AVERROR_EOF)
        return ret;
    if (resampler.configured() && (ret = add(resampler.drain())) != 0)
        return ret;
    *reading = meter.reading();
    return 0;
}

// Runs the collected cut through the gain, the limiter and the fades into a ringtone at `path`: AAC in
// an .m4r, or Vorbis in Ogg for that kind.
int encodeLevelled(const std::string &path, const ConvertSettings &settings, const Planes &planes, int rate,
                   int bitRate, const quavix::engines::FadeCurve &fades,
                   const quavix::engines::LevelSettings &level, const std::atomic<bool> &cancel,
                   const std::function<void(double)> &report, double *leastGain) {
    const int channels = static_cast<int>(planes.size());
    const auto total = static_cast<int64_t>(planes[0].size());
    quavix::engines::PeakLimiter limiter(channels, rate, level);
    Planes out(planes.size());
    std::vector<const float *> in(planes.size());
    std::vector<uint8_t *> outPlanes(planes.size());
    for (size_t c = 0; c < planes.size(); ++c)
        in[c] = planes[c].data();
    int64_t written = 0;
    auto flush = [&](Sink &sink) -> int {
        const auto n = static_cast<int>(out[0].size());
        if (n == 0)
            return 0;
        for (size_t c = 0; c < out.size(); ++c)
            outPlanes[c] = reinterpret_cast<uint8_t *>(out[c].data());
        applyFades(fades, AV_SAMPLE_FMT_FLTP, channels, outPlanes.data(), 0, written, n);
        written += n;
        const int ret = sink.write(outPlanes.data(), 0, n);
        for (auto &plane : out)
            plane.clear();
        return ret;
    };
    auto feed = [&](Sink &sink) -> int {
        for (int64_t at = 0; at < total; at += LevelChunk) {
            if (cancel.load(std::memory_order_relaxed))
                return KORVEL_ERROR_CANCELLED;
            limiter.process(in.data(), static_cast<int>(at),
                            static_cast<int>(std::min<int64_t>(LevelChunk, total - at)), out);
            if (const int ret = flush(sink); ret != 0)
                return ret;
            report(static_cast<double>(at) / static_cast<double>(total) * 0.5);
        }
        limiter.finish(out);
        return flush(sink);
    };
    int ret = 0;
    if (settings.kind == KORVEL_KIND_OGG_VORBIS) {
        VorbisSink sink;
        if ((ret = sink.open(path, channels, rate, settings.bitRate, settings.tags)) != 0 ||
            (ret = feed(sink)) != 0)
            return ret;
        ret = sink.finish();
    } else if (SplitAacEncoder::suits(total, rate, channels)) {
        SplitAacSink sink(channels, rate, bitRate, total, cancel);
        if ((ret = sink.open(path)) != 0 || (ret = feed(sink)) != 0)
            return ret;
        ret = sink.finish([&report](double done) { report(0.5 + done * 0.5); });
    } else {
        AacSink sink;
        if ((ret = sink.open(path, channels, rate, bitRate)) != 0 || (ret = feed(sink)) != 0)
            return ret;
        ret = sink.finish();
    }
    *leastGain = limiter.leastGain();
    return ret;
}

// Brings the collected cut to the target and encodes it to `path`, re-encoding while the decoded file's
// true peak is above the limit (at most MaxReencodes times).
int levelledRingtone(const ConvertSettings &settings, const Planes &planes,
                     const quavix::engines::FadeCurve &fades, const std::string &path, Progress &meter,
                     const std::atomic<bool> &cancel, LevelReport *report) {
    using quavix::engines::LevelSettings;
    const quavix::engines::LoudnessReading measured = measureFaded(planes, fades, settings.sampleRate, false);
    LevelReport result;
    result.measuredLufs = measured.integratedLufs;
    if (!std::isfinite(measured.integratedLufs))
        return KORVEL_ERROR_TOO_QUIET;
    LevelSettings level;
    level.gainDb = quavix::engines::levelGainDb(settings.targetLufs, measured.integratedLufs);
    if (level.gainDb > LevelSettings::MaxGainDb)
        return KORVEL_ERROR_TOO_QUIET;
    const int bitRate = settings.bitRate > 0 ? settings.bitRate : 128000;
    for (int encode = 0; encode <= MaxReencodes; ++encode) {
        const double from = CollectShare + (1.0 - CollectShare) * encode / (MaxReencodes + 1);
        const double span = (1.0 - CollectShare) / (MaxReencodes + 1);
        double leastGain = 1.0;
        int ret = encodeLevelled(
            path, settings, planes, settings.sampleRate, bitRate, fades, level, cancel,
            [&](double done) { meter.set(from + span * done); }, &leastGain);
        if (ret != 0)
            return ret;
        quavix::engines::LoudnessReading decoded;
        if ((ret = measureFile(path, settings.channels, settings.sampleRate, &decoded)) != 0)
            return ret;
        result.gainDb = level.gainDb;
        result.ceilingDb = level.ceilingDb;
        result.limitedDb = 20.0 * std::log10(std::max(leastGain, 1e-9));
        result.encodes = encode + 1;
        result.outputLufs = decoded.integratedLufs;
        result.outputTruePeakDb = decoded.truePeakDb;
        const double excess = decoded.truePeakDb - LevelSettings::TruePeakLimitDb;
        // What the limiter took from the loudness (a loud target pushes much into it) is made up by
        // more gain, within the most gain allowed.
        const double shortfall =
            std::isfinite(decoded.integratedLufs) ? settings.targetLufs - decoded.integratedLufs : 0.0;
        const double raise = std::min(shortfall, LevelSettings::MaxGainDb - level.gainDb);
        const bool tooHigh = excess > 0.0;
        const bool tooQuiet = raise > LoudnessToleranceLu;
        if (!tooHigh && !tooQuiet)
            break;
        // Peaks above the limit are the limiter's to hold: its ceiling comes down by the excess, while
        // the gain stays, so that the loudness stays at the target.
        if (tooHigh)
            level.ceilingDb -= excess + ReencodeMarginDb;
        if (tooQuiet)
            level.gainDb += raise;
    }
    if (report)
        *report = result;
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
    return convert(settings, std::move(opened), progress, cancel, nullptr);
}

namespace {
int convertOrMeasure(const ConvertSettings &settings, std::unique_ptr<AudioReader> opened,
                     std::atomic<int> &progress, const std::atomic<bool> &cancel, LevelReport *report,
                     quavix::engines::LoudnessReading *measureOnly, bool measureTruePeak = false);
} // namespace

int convert(const ConvertSettings &settings, std::unique_ptr<AudioReader> opened, std::atomic<int> &progress,
            const std::atomic<bool> &cancel, LevelReport *report) {
    return convertOrMeasure(settings, std::move(opened), progress, cancel, report, nullptr);
}

int measureCut(const ConvertSettings &settings, std::unique_ptr<AudioReader> opened,
               const std::atomic<bool> &cancel, double *lufs, double *truePeakDb) {
    std::atomic<int> progress{0};
    quavix::engines::LoudnessReading reading;
    const int ret = convertOrMeasure(settings, std::move(opened), progress, cancel, nullptr, &reading,
                                     truePeakDb != nullptr);
    if (ret == 0) {
        *lufs = reading.integratedLufs;
        if (truePeakDb)
            *truePeakDb = reading.truePeakDb;
    }
    return ret;
}

namespace {
int convertOrMeasure(const ConvertSettings &settings, std::unique_ptr<AudioReader> opened,
                     std::atomic<int> &progress, const std::atomic<bool> &cancel, LevelReport *report,
                     quavix::engines::LoudnessReading *measureOnly, bool measureTruePeak) {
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
    if (!measureOnly && sameFile(settings.input, settings.output))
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

    // A levelled ringtone, and a measurement, start from the cut decoded whole, before any fade.
    const bool levelled = (measureOnly || (settings.levelled && !wav)) && span.keepOut != Unbounded;
    if ((measureOnly || settings.levelled) && span.keepOut == Unbounded)
        return KORVEL_ERROR_BAD_ARGUMENT;
    std::unique_ptr<CollectSink> collected;
    if (levelled) {
        collected = std::make_unique<CollectSink>(settings.channels, span.keepOut);
        Span whole = span;
        whole.fades = {};
        AudioResampler resampler(settings.channels, AV_SAMPLE_FMT_FLTP, outRate);
        int64_t written = 0;
        if ((ret = run(reader, resampler, AV_SAMPLE_FMT_FLTP, settings.channels, *collected, whole, meter,
                       cancel, &written)) != 0)
            return ret;
        if (written == 0)
            return KORVEL_ERROR_EMPTY;
        if (measureOnly) {
            *measureOnly = measureFaded(collected->planes(), span.fades, outRate, measureTruePeak);
            return 0;
        }
    }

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
    } else if (levelled) {
        output.closeFd();
        forgetRingtoneJoin();
        if ((ret = levelledRingtone(settings, collected->planes(), span.fades, output.tempPath(), meter,
                                    cancel, report)) != 0)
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
} // namespace

} // namespace quavix::korvel
