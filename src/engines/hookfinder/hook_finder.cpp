// The hook finder.
//
// Analysis (analyseSong), in one pass over the decoded sound:
//  - The source is decoded with FFmpeg and mixed to mono at 11025 Hz: beats, bars, harmony and timbre
//    need nothing above 5.5 kHz, and the low rate keeps the work small. A long source is analysed on its
//    first 30 minutes only, so that time and memory stay bounded (a 3-hour mix is not read to its end).
//  - Onsets: the complex-domain onset detection function (Bello, Duxbury, Davies, Sandler, "On the use
//    of phase and energy for musical onset detection in the complex domain", IEEE SPL 2004) from
//    qm-dsp's DetectionFunction, on 256-sample frames every 128 samples (11.6 ms, the hop its beat
//    tracker is made for).
//  - Beats: qm-dsp's TempoTrackV2 (Davies and Plumbley, "Context-dependent beat tracking of musical
//    audio", IEEE TASLP 2007; Stark, Davies, Plumbley, "Real-time beat-synchronous analysis of musical
//    audio", DAFx 2009): a tempo path by Viterbi decoding of comb-filtered autocorrelations, then beats
//    by dynamic programming. The tracker's beats fall on whole 11.6-ms hops; each then moves to the
//    steepest rise of the sound's level within 35 ms of it (in 2.9-ms steps), where the hit starts.
//  - Bar lines: qm-dsp's DownBeat (Davies and Plumbley, "A spectral difference approach to downbeat
//    extraction in musical audio", EUSIPCO 2006), four beats to the bar, on the sound decimated to
//    2756 Hz. Its spectral change cannot tell an accented first beat from the beat after it (the sound
//    changes as much into the accent as out of it); where the two phases tie, the harder-struck wins.
//  - Per beat: a 12-bin chroma (pitch-class energy from a 2048-point FFT every 512 samples, A = 440 Hz,
//    log-compressed and normalised to its largest bin), four timbre values (spectral centroid,
//    flatness, the low and high bands' shares), the onset strength and the RMS level in dB.
//  - A steadiness check: beats whose onsets stand no higher than the sound between them (noise,
//    speech) are no beats, and the analysis then keeps none; so does silence.
//
// Ranking (suggest), on those features alone, so that a new length re-ranks without decoding again:
//  - Audio thumbnailing by repetition (Bartsch and Wakefield, "Audio thumbnailing of popular music
//    using chroma-based representations", IEEE Trans. Multimedia 2005; Goto, "A chorus-section
//    detecting method for musical audio signals", ICASSP 2003): a self-similarity of the beat-synchronous
//    features (centred chroma correlation, with the chroma of the other place shifted by up to two
//    semitones so that a chorus sung a tone higher still counts (Müller and Clausen, "Transposition-
//    invariant self-similarity matrices", ISMIR 2007), blended with timbre), averaged along its
//    diagonals over the candidate's first eight bars (at most the length asked for). Each candidate
//    starts on a bar line; the places where its material comes back are the peaks of that average
//    above a similarity floor, and its repetition score adds how well each comes back (the best four).
//  - Against the song: the candidate's onset strength and spectral flatness (how full it is) and its
//    level against the song's loud parts; a Foote novelty (Foote, "Automatic audio segmentation using a
//    measure of audio novelty", ICME 2000) at its start rewards a start on a section's boundary.
//  - Penalties: a start in the first 10 s (the intro), an end in the last 10 s (the outro and its
//    fade), and beats of silence inside.
//  - The score: 0.55 x the repetition against the song's best, 0.15 x each of fullness, level (both
//    as ranks among the song's beats) and novelty; less 0.15 for the intro, 0.1 for the outro and half
//    the share of silent beats. Only candidates whose material comes back at least once are kept; the
//    best three that do not overlap are the suggestions.
// Why this way: a ringtone is a fixed length, which is what Bartsch and Wakefield's thumbnail is (a
// fixed-length window that best matches the rest of the song); counting the separate places it comes
// back, as Goto does, prefers the section heard most often; and bar lines from a downbeat tracker
// give the start that such methods alone get wrong by a beat or two.
#include "hook_finder.h"

#include "damaged_packets.h"
#include "libav_ptr.h"
#include "media_input.h"
#include "resampler_setup.h"
#include "sample_sanitizer.h"

#include <dsp/onsets/DetectionFunction.h>
#include <dsp/tempotracking/DownBeat.h>
#include <dsp/tempotracking/TempoTrackV2.h>
#include <dsp/transforms/FFT.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace quavix::hooks {

namespace {

constexpr int Rate = 11025;
constexpr int Step = 128; // the onset function's hop: 11.6 ms
constexpr int DfFrame = 2 * Step;
constexpr int Decimation = 4;      // DownBeat's rate: 2756 Hz
constexpr int SpectrumSize = 2048; // chroma and timbre frames: 186 ms ...
constexpr int SpectrumHop = 512;   // ... every 46 ms
constexpr int BeatsPerBar = 4;
constexpr int FineHop = 32; // 2.9 ms: the level's steps where a beat is placed on its hit
constexpr int TimbreValues = 4;
constexpr double Pi = 3.14159265358979323846;

// Where, in onset-function frames, the onset that a frame reports lies, from the frame's start:
// measured on clicks and drum hits, whose start is known.
constexpr double OnsetLatencyFrames = 0.1;

struct FrameFeatures {
    std::array<float, 12> chroma{};
    std::array<float, TimbreValues> timbre{};
};

// Pitch class and weight of each FFT bin that chroma counts (80 Hz to 5 kHz).
struct ChromaMap {
    std::vector<int> pitchClass;
    std::vector<float> weight;
    int firstBin = 0;
    int lastBin = 0;

    ChromaMap() {
        firstBin = int(std::ceil(80.0 * SpectrumSize / Rate));
        lastBin = std::min(SpectrumSize / 2 - 1, int(5000.0 * SpectrumSize / Rate));
        pitchClass.assign(size_t(SpectrumSize / 2), 0);
        weight.assign(size_t(SpectrumSize / 2), 0.f);
        for (int k = firstBin; k <= lastBin; ++k) {
            const double f = double(k) * Rate / SpectrumSize;
            const double pitch = 69 + 12 * std::log2(f / 440.0);
            const double nearest = std::round(pitch);
            const double c = std::cos(Pi * (pitch - nearest));
            pitchClass[size_t(k)] = ((int(nearest) % 12) + 12) % 12;
            weight[size_t(k)] = float(c * c);
        }
    }
};

// Decodes the source to mono float at Rate and hands it on in blocks.
class Decoder {
  public:
    // Opens the file; an empty text on success.
    std::string open(const std::string &path) {
        const engines::OpenStatus status = engines::openMediaInput(path, &m_input);
        if (status != engines::OpenStatus::Opened)
            return engines::describe(status);
        m_frame = libav::makeFrame();
        m_packet = libav::makePacket();
        if (!m_frame || !m_packet)
            return "out of memory";
        return {};
    }

    // The length the container claims, in seconds (0 when it does not say).
    double claimedSeconds() const {
        if (m_input.stream && m_input.stream->duration > 0 && m_input.stream->time_base.den > 0)
            return double(m_input.stream->duration) * av_q2d(m_input.stream->time_base);
        if (m_input.format && m_input.format->duration > 0)
            return double(m_input.format->duration) / AV_TIME_BASE;
        return 0;
    }

    // The next block of mono samples into `out` (replacing it). False at the end or on a failure that
    // ends the decoding (`failed` then says so).
    bool next(std::vector<float> &out, bool *failed) {
        *failed = false;
        for (;;) {
            int ret = avcodec_receive_frame(m_input.decoder.get(), m_frame.get());
            if (ret == 0) {
                m_damage.decoded();
                return convert(out, failed);
            }
            if (ret == AVERROR_EOF)
                return false;
            if (ret != AVERROR(EAGAIN)) {
                if (!m_damage.stepOver(ret)) {
                    *failed = true;
                    return false;
                }
                continue;
            }
            if (m_ended)
                return false;
            ret = av_read_frame(m_input.format.get(), m_packet.get());
            if (ret < 0) {
                // The end, or a file that breaks off: what came before is analysed.
                m_ended = true;
                avcodec_send_packet(m_input.decoder.get(), nullptr);
                continue;
            }
            if (m_packet->stream_index != m_input.streamIndex) {
                av_packet_unref(m_packet.get());
                continue;
            }
            ret = avcodec_send_packet(m_input.decoder.get(), m_packet.get());
            av_packet_unref(m_packet.get());
            if (ret < 0 && ret != AVERROR(EAGAIN) && !m_damage.stepOver(ret)) {
                *failed = true;
                return false;
            }
        }
    }

  private:
    bool convert(std::vector<float> &out, bool *failed) {
        AVFrame *frame = m_frame.get();
        out.clear();
        if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->ch_layout.nb_channels < 1)
            return true;
        if (engines::sanitizeFloatSamples(frame) < 0) {
            *failed = true;
            return false;
        }
        engines::PcmShape in = engines::shapeOf(frame);
        if (!m_swr || !(in.layout == m_inShape.layout) || in.format != m_inShape.format ||
            in.sampleRate != m_inShape.sampleRate) {
            engines::PcmShape outShape;
            outShape.layout = engines::ChannelLayout(1);
            outShape.format = AV_SAMPLE_FMT_FLT;
            outShape.sampleRate = Rate;
            m_swr = engines::makeResampler(outShape, in);
            if (!m_swr) {
                *failed = true;
                return false;
            }
            m_inShape = in;
        }
        const int room = swr_get_out_samples(m_swr.get(), frame->nb_samples);
        if (room < 0) {
            *failed = true;
            return false;
        }
        out.resize(size_t(room));
        uint8_t *dst = reinterpret_cast<uint8_t *>(out.data());
        const int got = swr_convert(m_swr.get(), &dst, room,
                                    const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
        av_frame_unref(frame);
        if (got < 0) {
            *failed = true;
            return false;
        }
        out.resize(size_t(got));
        return true;
    }

    engines::MediaInput m_input;
    libav::FramePtr m_frame;
    libav::PacketPtr m_packet;
    libav::SwrPtr m_swr;
    engines::PcmShape m_inShape;
    engines::DamagedPackets m_damage;
    bool m_ended = false;
};

// Turns the stream of samples into onset-function values, per-hop energies, spectral frames and the
// decimated sound DownBeat reads.
class FrameAnalyser {
  public:
    FrameAnalyser()
        : m_df(DFConfig{unsigned(Step), unsigned(DfFrame), DF_COMPLEXSD, 3.0, false, -1.0, -1.0}),
          m_downBeat(float(Rate), Decimation, Step), m_fft(SpectrumSize) {
        m_downBeat.setBeatsPerBar(BeatsPerBar);
        m_window.resize(SpectrumSize);
        for (int i = 0; i < SpectrumSize; ++i)
            m_window[size_t(i)] = 0.5 - 0.5 * std::cos(2 * Pi * i / SpectrumSize);
        m_in.resize(SpectrumSize);
        m_mag.resize(SpectrumSize);
        m_dfIn.resize(DfFrame);
    }

    void push(const float *samples, size_t count) {
        m_buffer.insert(m_buffer.end(), samples, samples + count);
        m_total += std::int64_t(count);
        // Onset-function frames, and the hop's energy and decimated sound.
        while (m_dfNext * Step + DfFrame <= m_total) {
            const std::int64_t start = m_dfNext * Step - m_bufferStart;
            for (int i = 0; i < DfFrame; ++i)
                m_dfIn[size_t(i)] = m_buffer[size_t(start + i)];
            double value = m_df.processTimeDomain(m_dfIn.data());
            // The first frames compare against nothing before them.
            if (m_dfNext < 2 || !std::isfinite(value))
                value = 0;
            df.push_back(value);
            double energy = 0;
            for (int i = 0; i < Step; ++i)
                energy += double(m_buffer[size_t(start + i)]) * m_buffer[size_t(start + i)];
            hopEnergy.push_back(float(energy / Step));
            m_downBeat.pushAudioBlock(&m_buffer[size_t(start)]);
            ++m_dfNext;
        }
        while ((m_fineNext + 1) * FineHop <= m_total) {
            const std::int64_t start = m_fineNext * FineHop - m_bufferStart;
            // Of the sound's slope rather than the sound: a held bass note would make the level of
            // such short steps swing with its waves.
            double energy = 0;
            for (int i = 0; i < FineHop; ++i) {
                const double slope = double(m_buffer[size_t(start + i)]) - m_lastSample;
                m_lastSample = m_buffer[size_t(start + i)];
                energy += slope * slope;
            }
            fineEnergy.push_back(float(energy / FineHop));
            ++m_fineNext;
        }
        while (m_spectrumNext * SpectrumHop + SpectrumSize <= m_total) {
            spectralFrame(m_spectrumNext * SpectrumHop - m_bufferStart);
            ++m_spectrumNext;
        }
        // Keep only what a frame still to come reads.
        const std::int64_t keepFrom = std::min(m_dfNext * Step, m_spectrumNext * SpectrumHop);
        if (keepFrom - m_bufferStart > 65536) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + (keepFrom - m_bufferStart));
            m_bufferStart = keepFrom;
        }
    }

    [[nodiscard]] std::int64_t samples() const { return m_total; }
    DownBeat &downBeat() { return m_downBeat; }

    std::vector<double> df;             // one value per hop
    std::vector<float> hopEnergy;       // mean square of each hop
    std::vector<FrameFeatures> spectra; // one per spectral frame
    std::vector<float> fineEnergy;      // of the sound's slope, every FineHop samples: where a hit starts

  private:
    void spectralFrame(std::int64_t start) {
        for (int i = 0; i < SpectrumSize; ++i)
            m_in[size_t(i)] = double(m_buffer[size_t(start + i)]) * m_window[size_t(i)];
        m_fft.forwardMagnitude(m_in.data(), m_mag.data());
        FrameFeatures f;
        double total = 0, centroid = 0, logSum = 0, low = 0, high = 0;
        const int bins = m_map.lastBin - m_map.firstBin + 1;
        for (int k = m_map.firstBin; k <= m_map.lastBin; ++k) {
            const double power = m_mag[size_t(k)] * m_mag[size_t(k)];
            const double hz = double(k) * Rate / SpectrumSize;
            f.chroma[size_t(m_map.pitchClass[size_t(k)])] += float(power * m_map.weight[size_t(k)]);
            total += power;
            centroid += power * hz;
            logSum += std::log(power + 1e-12);
            if (hz < 250)
                low += power;
            else if (hz > 2000)
                high += power;
        }
        if (total > 1e-9) {
            f.timbre[0] = float(std::log2(centroid / total / 1000.0));
            f.timbre[1] = float(std::log10(std::exp(logSum / bins) / (total / bins) + 1e-12));
            f.timbre[2] = float(low / total);
            f.timbre[3] = float(high / total);
        } else {
            f.chroma.fill(0.f);
            f.timbre = {0.f, -12.f, 0.f, 0.f};
        }
        spectra.push_back(f);
    }

    DetectionFunction m_df;
    DownBeat m_downBeat;
    FFTReal m_fft;
    ChromaMap m_map;
    std::vector<double> m_window, m_in, m_mag, m_dfIn;
    std::vector<float> m_buffer;
    std::int64_t m_bufferStart = 0;
    std::int64_t m_total = 0;
    std::int64_t m_dfNext = 0;
    std::int64_t m_spectrumNext = 0;
    std::int64_t m_fineNext = 0;
    double m_lastSample = 0;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double percentile(std::vector<float> values, double p) {
    if (values.empty())
        return 0;
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return values[at];
}

// How much higher the onset function stands on the beats than half-way between them: about 1 where
// the beats were found in noise or speech, well above it for music with a beat.
double beatSalience(const std::vector<double> &df, const std::vector<double> &beats) {
    auto peakNear = [&df](double at) {
        const long centre = std::lround(at);
        double best = 0;
        for (long i = centre - 1; i <= centre + 1; ++i) {
            if (i >= 0 && i < long(df.size()))
                best = std::max(best, df[size_t(i)]);
        }
        return best;
    };
    double on = 0, off = 0;
    for (size_t i = 0; i + 1 < beats.size(); ++i) {
        on += peakNear(beats[i]);
        off += peakNear((beats[i] + beats[i + 1]) / 2);
    }
    return off > 0 ? on / off : (on > 0 ? 1e9 : 0);
}

// The spectral change DownBeat measures cannot tell the one of an accented click (or any bar whose
// first beat alone sounds different) from the beat after it: the sound changes as much going into the
// accent as coming out of it. When the change at the bar lines found is matched within a tenth at a
// neighbouring phase, the phase whose beats are struck harder (the louder start) is taken.
std::vector<int> settleBarPhase(const std::vector<int> &downbeats, const std::vector<double> &beatChange,
                                const std::vector<double> &beats, const std::vector<float> &hopEnergy) {
    if (downbeats.empty() || beats.size() < 2 * BeatsPerBar)
        return downbeats;
    const int phase = downbeats.front() % BeatsPerBar;
    std::array<double, BeatsPerBar> change{}, accent{};
    std::array<int, BeatsPerBar> changeCount{}, accentCount{};
    // beatChange[i] is the change into beat i + 1.
    for (size_t i = 0; i < beatChange.size(); ++i) {
        change[(i + 1) % BeatsPerBar] += beatChange[i];
        ++changeCount[(i + 1) % BeatsPerBar];
    }
    for (size_t i = 0; i < beats.size(); ++i) {
        const auto from = size_t(std::max(0.0, std::floor(beats[i])));
        float strike = 0;
        for (size_t h = from; h < std::min(hopEnergy.size(), from + 4); ++h)
            strike = std::max(strike, hopEnergy[h]);
        accent[i % BeatsPerBar] += 10 * std::log10(strike + 1e-12);
        ++accentCount[i % BeatsPerBar];
    }
    for (int p = 0; p < BeatsPerBar; ++p) {
        change[size_t(p)] /= std::max(1, changeCount[size_t(p)]);
        accent[size_t(p)] /= std::max(1, accentCount[size_t(p)]);
    }
    int best = phase;
    for (int neighbour : {(phase + BeatsPerBar - 1) % BeatsPerBar, (phase + 1) % BeatsPerBar}) {
        if (change[size_t(neighbour)] >= 0.9 * change[size_t(phase)] &&
            accent[size_t(neighbour)] > accent[size_t(best)] + 1.0)
            best = neighbour;
    }
    if (best == phase)
        return downbeats;
    std::vector<int> settled;
    for (int i = best; i < int(beats.size()); i += BeatsPerBar)
        settled.push_back(i);
    return settled;
}

// The least salience of a steady beat.
constexpr double MinBeatSalience = 1.35;

} // namespace

SongAnalysis analyseSong(const std::string &path, const std::atomic<bool> *cancel,
                         void (*progress)(double fraction, void *context), void *progressContext) {
    SongAnalysis song;
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    auto report = [&](double fraction) {
        if (progress)
            progress(std::clamp(fraction, 0.0, 1.0), progressContext);
    };

    Decoder decoder;
    if (const std::string error = decoder.open(path); !error.empty()) {
        song.error = error;
        return song;
    }
    const double claimed = std::min(decoder.claimedSeconds(), MaxAnalysedSec);
    const auto maxSamples = std::int64_t(MaxAnalysedSec * Rate);

    FrameAnalyser frames;
    std::vector<float> block;
    bool failed = false;
    int lastPercent = -1;
    while (frames.samples() < maxSamples && decoder.next(block, &failed)) {
        if (cancelled()) {
            song.cancelled = true;
            return song;
        }
        const auto room = size_t(maxSamples - frames.samples());
        frames.push(block.data(), std::min(block.size(), room));
        if (claimed > 0) {
            const int percent = int(90.0 * double(frames.samples()) / Rate / claimed);
            if (percent != lastPercent) {
                lastPercent = percent;
                report(percent / 100.0);
            }
        }
    }
    if (failed && frames.samples() == 0) {
        song.error = "the sound could not be decoded";
        return song;
    }
    song.durationSec = double(frames.samples()) / Rate;
    song.ok = true;
    if (cancelled()) {
        song.cancelled = true;
        song.ok = false;
        return song;
    }

    // Silence, or too little sound to hold a beat: nothing to rank.
    const std::vector<double> &df = frames.df;
    float loudest = 0;
    for (float e : frames.hopEnergy)
        loudest = std::max(loudest, e);
    if (df.size() < 4 * 86 || 10 * std::log10(loudest + 1e-20) < -70) {
        report(1);
        return song;
    }

    TempoTrackV2 tracker(float(Rate), Step);
    // The tracker writes one period per onset value into a vector sized by its caller.
    std::vector<double> beatPeriod(df.size(), 0.0), tempi, beats;
    tracker.calculateBeatPeriod(df, beatPeriod, tempi, 120.0, false);
    if (cancelled()) {
        song.cancelled = true;
        song.ok = false;
        return song;
    }
    tracker.calculateBeats(df, beatPeriod, beats, 0.9, 4.0);
    if (beats.size() < 2 * BeatsPerBar || beatSalience(df, beats) < MinBeatSalience) {
        report(1);
        return song;
    }
    // The tracker places beats on whole hops of the onset function, a little after the hit that the
    // function reports: each beat moves to the steepest rise of the level within 35 ms of it, where a
    // hit starts, when there is one (the level over 11.6 ms rising 3 dB in one 2.9-ms step).
    const double hopSec = double(Step) / Rate;
    const double fineSec = double(FineHop) / Rate;
    std::vector<float> level(frames.fineEnergy.size(), -120.f);
    for (size_t h = 3; h < level.size(); ++h) {
        const double sum = double(frames.fineEnergy[h]) + frames.fineEnergy[h - 1] +
                           frames.fineEnergy[h - 2] + frames.fineEnergy[h - 3];
        level[h] = float(10 * std::log10(sum / 4 + 1e-12));
    }
    std::vector<double> beatTimes;
    for (double beat : beats) {
        const double at = (beat + OnsetLatencyFrames) * hopSec;
        const long centre = std::lround(at / fineSec);
        const long reach = std::lround(0.035 / fineSec);
        long best = -1;
        float bestRise = 3.f;
        for (long h = std::max(4L, centre - reach); h <= centre + reach && h < long(level.size()); ++h) {
            const float rise = level[size_t(h)] - level[size_t(h - 1)];
            if (rise > bestRise) {
                bestRise = rise;
                best = h;
            }
        }
        double time = best >= 0 ? (double(best) + 0.5) * fineSec : std::max(0.0, at);
        if (!beatTimes.empty() && time <= beatTimes.back())
            time = std::max(at, beatTimes.back() + fineSec);
        beatTimes.push_back(time);
    }

    std::vector<int> downbeats;
    size_t decimatedLength = 0;
    const float *decimated = frames.downBeat().getBufferedAudio(decimatedLength);
    frames.downBeat().findDownBeats(decimated, decimatedLength, beats, downbeats);
    std::vector<double> beatChange;
    frames.downBeat().getBeatSD(beatChange);
    downbeats = settleBarPhase(downbeats, beatChange, beats, frames.hopEnergy);
    if (cancelled()) {
        song.cancelled = true;
        song.ok = false;
        return song;
    }

    song.beatSec = beatTimes;
    for (int index : downbeats) {
        if (index >= 0 && size_t(index) < song.beatSec.size())
            song.barSec.push_back(song.beatSec[size_t(index)]);
    }
    std::vector<double> intervals;
    for (size_t i = 1; i < song.beatSec.size(); ++i)
        intervals.push_back(song.beatSec[i] - song.beatSec[i - 1]);
    const double period = median(intervals);
    song.tempoBpm = period > 0 ? 60.0 / period : 0;

    // Per-beat features: the spectral frames whose middle falls inside the beat, the hops inside it.
    const size_t beatCount = song.beatSec.size();
    song.chroma.assign(beatCount, std::vector<float>(12, 0.f));
    song.timbre.assign(beatCount, std::vector<float>(TimbreValues, 0.f));
    song.loudness.assign(beatCount, -120.f);
    song.onset.assign(beatCount, 0.f);
    const double spectrumSec = double(SpectrumHop) / Rate;
    const double spectrumMiddle = double(SpectrumSize) / 2 / Rate;
    for (size_t b = 0; b < beatCount; ++b) {
        const double from = song.beatSec[b];
        const double to = b + 1 < beatCount ? song.beatSec[b + 1] : std::min(song.durationSec, from + period);
        const auto firstSpectrum = std::max<long>(0, long(std::ceil((from - spectrumMiddle) / spectrumSec)));
        auto lastSpectrum = long(std::floor((to - spectrumMiddle) / spectrumSec));
        lastSpectrum = std::min(lastSpectrum, long(frames.spectra.size()) - 1);
        std::array<double, 12> chroma{};
        std::array<double, TimbreValues> timbre{};
        int count = 0;
        for (long s = firstSpectrum; s <= lastSpectrum; ++s, ++count) {
            const FrameFeatures &f = frames.spectra[size_t(s)];
            for (size_t p = 0; p < 12; ++p)
                chroma[p] += f.chroma[p];
            for (size_t t = 0; t < TimbreValues; ++t)
                timbre[t] += f.timbre[t];
        }
        if (count > 0) {
            const double top = *std::max_element(chroma.begin(), chroma.end());
            for (size_t p = 0; p < 12 && top > 1e-12; ++p)
                song.chroma[b][p] = float(std::log1p(10 * chroma[p] / top) / std::log1p(10.0));
            for (size_t t = 0; t < TimbreValues; ++t)
                song.timbre[b][t] = float(timbre[t] / count);
        }
        const auto firstHop = size_t(std::max(0.0, from / hopSec));
        const auto lastHop = std::min(frames.hopEnergy.size(), size_t(std::max(0.0, to / hopSec)));
        double energy = 0, onset = 0;
        size_t hops = 0;
        for (size_t h = firstHop; h < lastHop; ++h, ++hops) {
            energy += frames.hopEnergy[h];
            onset += df[h];
        }
        if (hops > 0) {
            song.loudness[b] = float(10 * std::log10(energy / double(hops) + 1e-12));
            song.onset[b] = float(onset / double(hops));
        }
    }
    report(1);
    return song;
}

namespace {

// Centred, unit-length chroma of a beat, and its shifts by -2..+2 semitones.
constexpr int MaxShift = 2;
constexpr int Shifts = 2 * MaxShift + 1;

struct BeatVectors {
    std::vector<std::array<float, 12>> chroma;                      // [beat]
    std::vector<std::array<std::array<float, 12>, Shifts>> shifted; // [beat][shift]
    std::vector<std::array<float, TimbreValues + 1>> timbre;        // z-scored, then unit length
    std::vector<bool> silent;
};

// The weight of harmony in the similarity; the rest is timbre.
constexpr float ChromaWeight = 0.75f;

BeatVectors beatVectors(const SongAnalysis &song, double silenceDb) {
    const size_t n = song.beatSec.size();
    BeatVectors v;
    v.chroma.resize(n);
    v.shifted.resize(n);
    v.timbre.resize(n);
    v.silent.resize(n);
    for (size_t b = 0; b < n; ++b) {
        v.silent[b] = b >= song.loudness.size() || song.loudness[b] < silenceDb;
        std::array<float, 12> c{};
        if (b < song.chroma.size() && song.chroma[b].size() == 12 && !v.silent[b]) {
            float mean = 0;
            for (size_t p = 0; p < 12; ++p)
                mean += song.chroma[b][p] / 12;
            float norm = 0;
            for (size_t p = 0; p < 12; ++p) {
                c[p] = song.chroma[b][p] - mean;
                norm += c[p] * c[p];
            }
            norm = std::sqrt(norm);
            for (float &x : c)
                x = norm > 1e-6f ? x / norm : 0.f;
        }
        v.chroma[b] = c;
        for (int s = 0; s < Shifts; ++s) {
            for (size_t p = 0; p < 12; ++p)
                v.shifted[b][size_t(s)][p] = c[size_t((int(p) + s - MaxShift + 12) % 12)];
        }
    }
    // Timbre and onset strength, each z-scored over the song's sounding beats.
    constexpr size_t Dims = TimbreValues + 1;
    auto value = [&song](size_t b, size_t d) -> double {
        if (d < TimbreValues)
            return b < song.timbre.size() && song.timbre[b].size() > d ? song.timbre[b][d] : 0.0;
        return b < song.onset.size() ? std::log1p(std::max(0.f, song.onset[b])) : 0.0;
    };
    for (size_t d = 0; d < Dims; ++d) {
        double sum = 0, sq = 0;
        size_t count = 0;
        for (size_t b = 0; b < n; ++b) {
            if (v.silent[b])
                continue;
            sum += value(b, d);
            sq += value(b, d) * value(b, d);
            ++count;
        }
        const double mean = count ? sum / double(count) : 0;
        const double sd = count ? std::sqrt(std::max(0.0, sq / double(count) - mean * mean)) : 0;
        for (size_t b = 0; b < n; ++b)
            v.timbre[b][d] = v.silent[b] || sd < 1e-9 ? 0.f : float((value(b, d) - mean) / sd);
    }
    for (size_t b = 0; b < n; ++b) {
        float norm = 0;
        for (float x : v.timbre[b])
            norm += x * x;
        norm = std::sqrt(norm);
        for (float &x : v.timbre[b])
            x = norm > 1e-6f ? x / norm : 0.f;
    }
    return v;
}

float dot12(const std::array<float, 12> &a, const std::array<float, 12> &b) {
    float sum = 0;
    for (size_t p = 0; p < 12; ++p)
        sum += a[p] * b[p];
    return sum;
}

float timbreSimilarity(const BeatVectors &v, size_t i, size_t j) {
    float sum = 0;
    for (size_t d = 0; d < TimbreValues + 1; ++d)
        sum += v.timbre[i][d] * v.timbre[j][d];
    return sum;
}

// The least mean similarity along a diagonal for material to count as coming back. Centred chroma of
// unrelated beats correlates about 0 on average; a repeated section correlates well above half.
constexpr float RepeatFloor = 0.5f;
constexpr int MaxRepeatsCounted = 4;

} // namespace

std::vector<Suggestion> suggest(const SongAnalysis &song, std::int64_t lengthSamples, int rate,
                                int maxCount) {
    std::vector<Suggestion> result;
    const size_t n = song.beatSec.size();
    if (!song.ok || rate <= 0 || lengthSamples <= 0 || maxCount <= 0 || n < 4 * BeatsPerBar ||
        song.barSec.size() < 2 || song.tempoBpm <= 0)
        return result;
    const double lengthSec = double(lengthSamples) / rate;
    if (song.durationSec <= lengthSec)
        return result;

    // Loudness against the song's loud parts; silence well below them.
    const std::vector<float> levels = song.loudness;
    const double loudRef = percentile(levels, 0.9);
    if (loudRef < -70)
        return result;
    const double silenceDb = std::max(-75.0, loudRef - 35);
    const BeatVectors v = beatVectors(song, silenceDb);

    // Candidates: bar lines from which a whole segment fits in the song.
    struct Candidate {
        size_t beat = 0;  // the index of its first beat
        size_t beats = 0; // beats inside the segment
        size_t core = 0;  // beats its repetition is measured over
        double startSec = 0;
        double repetition = 0;
        double score = 0;
    };
    std::vector<Candidate> candidates;
    for (double bar : song.barSec) {
        if (bar + lengthSec > song.durationSec + 1e-9)
            break;
        const auto first = size_t(std::lower_bound(song.beatSec.begin(), song.beatSec.end(), bar - 1e-9) -
                                  song.beatSec.begin());
        const auto last =
            size_t(std::lower_bound(song.beatSec.begin(), song.beatSec.end(), bar + lengthSec - 1e-9) -
                   song.beatSec.begin());
        if (first >= n || last <= first)
            continue;
        Candidate c;
        c.beat = first;
        c.beats = last - first;
        c.core = std::min<size_t>(c.beats, 8 * BeatsPerBar);
        c.startSec = bar;
        candidates.push_back(c);
    }
    if (candidates.empty())
        return result;

    // For each candidate, the mean similarity along the diagonal from its start to every other place
    // (at least half its core away), the best of the shifts: match[candidate * n + place], kept in a
    // byte each (-1..1 in steps of 1/127.5) so that a 30-minute song needs a few megabytes.
    auto toByte = [](double m) { return std::uint8_t(std::lround((std::clamp(m, -1.0, 1.0) + 1) * 127.5)); };
    auto fromByte = [](std::uint8_t b) { return double(b) / 127.5 - 1; };
    std::vector<std::uint8_t> match(candidates.size() * n, 0);
    std::vector<double> prefix(n + 1);
    std::vector<float> diagonal(n);
    size_t minCore = n;
    for (const Candidate &c : candidates)
        minCore = std::min(minCore, c.core);
    for (size_t lag = std::max<size_t>(BeatsPerBar, minCore / 2); lag < n; ++lag) {
        const size_t length = n - lag;
        // The timbre part does not shift.
        for (size_t k = 0; k < length; ++k)
            diagonal[k] = (1 - ChromaWeight) * timbreSimilarity(v, k, k + lag);
        for (int s = 0; s < Shifts; ++s) {
            prefix[0] = 0;
            for (size_t k = 0; k < length; ++k) {
                const float chroma = dot12(v.chroma[k], v.shifted[k + lag][size_t(s)]);
                prefix[k + 1] = prefix[k] + double(diagonal[k] + ChromaWeight * chroma);
            }
            for (size_t c = 0; c < candidates.size(); ++c) {
                const Candidate &cand = candidates[c];
                if (lag < std::max<size_t>(BeatsPerBar, cand.core / 2))
                    continue;
                std::uint8_t *row = &match[c * n];
                const size_t w = cand.core;
                // The other place after the candidate: the diagonal from the candidate's start.
                if (cand.beat + w <= length) {
                    const std::uint8_t m = toByte((prefix[cand.beat + w] - prefix[cand.beat]) / double(w));
                    row[cand.beat + lag] = std::max(row[cand.beat + lag], m);
                }
                // Before it: the diagonal from the other place.
                if (cand.beat >= lag && cand.beat - lag + w <= length) {
                    const size_t other = cand.beat - lag;
                    const std::uint8_t m = toByte((prefix[other + w] - prefix[other]) / double(w));
                    row[other] = std::max(row[other], m);
                }
            }
        }
    }
    // The places it comes back: the highest peaks above the floor, at least half its core apart.
    for (size_t c = 0; c < candidates.size(); ++c) {
        Candidate &cand = candidates[c];
        const auto row = match.begin() + std::ptrdiff_t(c * n);
        const auto apart = long(std::max<size_t>(BeatsPerBar, cand.core / 2));
        double repetition = 0;
        for (int found = 0; found < MaxRepeatsCounted; ++found) {
            const auto best = std::max_element(row, row + std::ptrdiff_t(n));
            const double value = fromByte(*best);
            if (value < RepeatFloor)
                break;
            repetition += (value - RepeatFloor) / (1 - RepeatFloor);
            const long at = long(best - row);
            for (long j = std::max(0L, at - apart + 1); j < std::min(long(n), at + apart); ++j)
                row[j] = 0;
        }
        cand.repetition = repetition;
    }

    // Against the song: fullness (onset strength and flatness) and level, each as a rank 0..1 among the
    // song's sounding beats.
    std::vector<float> fullness(n, 0.f);
    for (size_t b = 0; b < n; ++b) {
        if (!v.silent[b]) {
            const float onset = b < song.onset.size() ? float(std::log1p(std::max(0.f, song.onset[b]))) : 0.f;
            const float flat = b < song.timbre.size() && song.timbre[b].size() > 1 ? song.timbre[b][1] : 0.f;
            fullness[b] = onset + 0.5f * flat;
        }
    }
    auto rankOf = [](const std::vector<float> &values, const std::vector<bool> &skip) {
        std::vector<float> sorted;
        for (size_t i = 0; i < values.size(); ++i) {
            if (!skip[i])
                sorted.push_back(values[i]);
        }
        std::sort(sorted.begin(), sorted.end());
        std::vector<float> ranks(values.size(), 0.f);
        for (size_t i = 0; i < values.size() && sorted.size() > 1; ++i) {
            if (skip[i])
                continue;
            const auto below = std::lower_bound(sorted.begin(), sorted.end(), values[i]) - sorted.begin();
            ranks[i] = float(below) / float(sorted.size() - 1);
        }
        return ranks;
    };
    const std::vector<float> fullRank = rankOf(fullness, v.silent);
    const std::vector<float> loudRank = rankOf(levels, v.silent);

    // Novelty at a beat: how unlike each other the two bars before and the two bars after it are.
    auto similarity = [&v](size_t i, size_t j) {
        return ChromaWeight * dot12(v.chroma[i], v.chroma[j]) +
               (1 - ChromaWeight) * timbreSimilarity(v, i, j);
    };
    auto novelty = [&](size_t at) {
        const long half = 2 * BeatsPerBar;
        double same = 0, across = 0;
        int sameCount = 0, acrossCount = 0;
        for (long i = long(at) - half; i < long(at) + half; ++i) {
            for (long j = i + 1; j < long(at) + half; ++j) {
                if (i < 0 || j >= long(n))
                    continue;
                const bool crosses = (i < long(at)) != (j < long(at));
                (crosses ? across : same) += similarity(size_t(i), size_t(j));
                ++(crosses ? acrossCount : sameCount);
            }
        }
        if (!sameCount || !acrossCount)
            return 0.0;
        return std::clamp((same / sameCount - across / acrossCount) / 2, 0.0, 1.0);
    };

    double bestRepetition = 0;
    for (const Candidate &c : candidates)
        bestRepetition = std::max(bestRepetition, c.repetition);
    if (bestRepetition <= 0)
        return result;

    const double edge = std::min(10.0, song.durationSec / 10);
    for (Candidate &c : candidates) {
        double full = 0, loud = 0;
        size_t silentBeats = 0;
        for (size_t b = c.beat; b < c.beat + c.beats; ++b) {
            full += fullRank[b];
            loud += loudRank[b];
            silentBeats += v.silent[b] ? 1 : 0;
        }
        full /= double(c.beats);
        loud /= double(c.beats);
        double score =
            0.55 * c.repetition / bestRepetition + 0.15 * full + 0.15 * loud + 0.15 * novelty(c.beat);
        if (c.startSec < edge)
            score -= 0.15;
        if (c.startSec + lengthSec > song.durationSec - edge)
            score -= 0.1;
        score -= 0.5 * double(silentBeats) / double(c.beats);
        c.score = std::clamp(score, 0.0, 1.0);
    }

    std::vector<const Candidate *> order;
    for (const Candidate &c : candidates) {
        if (c.repetition > 0)
            order.push_back(&c);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Candidate *a, const Candidate *b) { return a->score > b->score; });
    const auto totalSamples = std::int64_t(std::floor(song.durationSec * rate));
    for (const Candidate *c : order) {
        if (int(result.size()) >= maxCount)
            break;
        Suggestion s;
        s.startSample = std::llround(c->startSec * rate);
        s.endSample = s.startSample + lengthSamples;
        if (s.endSample > totalSamples) {
            s.endSample = totalSamples;
            s.startSample = s.endSample - lengthSamples;
            if (s.startSample < 0)
                continue;
        }
        s.score = c->score;
        const bool overlaps = std::any_of(result.begin(), result.end(), [&s](const Suggestion &other) {
            return s.startSample < other.endSample && other.startSample < s.endSample;
        });
        if (!overlaps)
            result.push_back(s);
    }
    return result;
}

} // namespace quavix::hooks
