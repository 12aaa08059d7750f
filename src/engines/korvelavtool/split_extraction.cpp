#include "split_extraction.h"

#include "KorvelAVTool.h"
#include "audio_reader.h"
#include "audio_resampler.h"
#include "sample_sanitizer.h"
#include "scratch_file.h"
#include "wav_writer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace quavix::korvel {

namespace {

constexpr int64_t DefaultThresholdSeconds = 5 * 60;
constexpr int MaxParts = 4;
// A later part starts decoding this far before its share, so that the part before it and it both decode
// an overlap in which the join is found.
constexpr int64_t SeekLeadSeconds = 3;
// Output a later part throws away before its samples are trusted: the decoder's warm-up after a seek
// (an MP3 needs a few frames of bit reservoir, AAC and Vorbis the overlap of a frame) and the resampler's.
constexpr double WarmUpSeconds = 0.5;
// The run of output samples that must agree for a join: the first MatchFrames of it are looked for, all
// of it is compared. The looked-for samples must occur nowhere else in the run, so that silence or a
// repeating signal cannot join at a wrong place.
constexpr int MatchFrames = 4096;
constexpr double AgreeSeconds = 1.0;
// How far from where its seek claims to have landed a part's samples are looked for, when the seek is
// not exact; and how long a part looks for samples that can be matched before it gives up.
constexpr int64_t SearchSeconds = 60;
constexpr int64_t GiveUpSeconds = 30;
// The first part writes straight into the WAV; each later part's samples are copied in after it from
// the part's unnamed file, by the first part's thread once it has joined, while that part still
// decodes. The first part gets a slightly smaller share to have the time for that copy, so the parts
// end together and little is left to copy at the end.
constexpr double FirstPartLighterBy = 0.03; // of one part's share
// How much a later part must have written before its samples are copied, so copies are not tiny.
constexpr uint64_t CopyChunkBytes = 4 << 20;

std::atomic<int> g_lastJoins{0};

int64_t envNumber(const char *name, int64_t fallback) {
    const char *value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char *end = nullptr;
    const long long n = std::strtoll(value, &end, 10);
    return end && *end == '\0' ? static_cast<int64_t>(n) : fallback;
}

// What a later part tells the part before it: the run of samples to join at.
struct Signature {
    enum class State { Pending, Ready, Failed };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Pending;
    std::vector<uint8_t> frames; // the run, from the part's first kept output sample
    int64_t guessOut = 0;        // where the run starts in the whole output, as the seek claims
    bool exact = false;          // the claim is exact: the run is compared only there
};

struct Part {
    int index = 0;
    int64_t seekTo = 0; // input position a later part seeks near
    AudioReader *reader = nullptr;
    std::unique_ptr<AudioReader> ownReader;
    Signature signature;
    std::atomic<bool> stop{false};   // its output is not wanted any more
    std::atomic<int64_t> decoded{0}; // input samples decoded, for progress
    ScratchFile scratch;
    int result = 0;
    bool joined = false; // it ends where the next part's output starts
    int64_t written = 0; // output samples kept
    std::thread thread;
    // Set when the part's decode has ended (its results above are final then).
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
};

class Extraction {
  public:
    Extraction(const SplitJob &job, std::atomic<int> &progress, const std::atomic<bool> &cancel,
               int64_t totalInput)
        : m_job(job), m_progress(progress), m_cancel(cancel), m_totalInput(totalInput),
          m_frameBytes(job.channels * 2) {}

    void runPart(std::vector<std::unique_ptr<Part>> &parts, int index, WavWriter *writer);

  private:
    class Worker;

    void reportProgress(const std::vector<std::unique_ptr<Part>> &parts) {
        int64_t done = 0;
        for (const auto &p : parts)
            done += p->decoded.load(std::memory_order_relaxed);
        const int percent =
            m_totalInput > 0 ? static_cast<int>(std::clamp<int64_t>(done * 100 / m_totalInput, 0, 99)) : 0;
        int last = m_progress.load(std::memory_order_relaxed);
        while (percent > last && !m_progress.compare_exchange_weak(last, percent)) {
        }
    }

    const SplitJob &m_job;
    std::atomic<int> &m_progress;
    const std::atomic<bool> &m_cancel;
    int64_t m_totalInput;
    int m_frameBytes;
};

// One part's decode: from its seek (or the start) until it reaches the next part's run of samples, or the
// end of the source.
class Extraction::Worker {
  public:
    Worker(Extraction &x, std::vector<std::unique_ptr<Part>> &parts, int index, WavWriter *writer)
        : m_x(x), m_parts(parts), m_part(*parts[index]),
          m_next(index + 1 < static_cast<int>(parts.size()) ? parts[index + 1].get() : nullptr),
          m_writer(writer), m_fb(static_cast<size_t>(x.m_frameBytes)),
          m_resampler(x.m_job.channels, AV_SAMPLE_FMT_S16, x.m_job.sampleRate) {
        const int outRate = x.m_job.sampleRate;
        m_agreeFrames = std::max<int64_t>(MatchFrames * 2, static_cast<int64_t>(AgreeSeconds * outRate));
    }

    int run();

  private:
    bool stopped() const {
        return m_x.m_cancel.load(std::memory_order_relaxed) || m_part.stop.load(std::memory_order_relaxed);
    }
    int sinkWrite(const uint8_t *data, int64_t frames);
    int take(const uint8_t *data, int64_t frames);
    int collectSignature(const uint8_t *data, int64_t frames);
    int forward(const uint8_t *data, int64_t frames, int64_t at);
    int awaitNext(int64_t at);
    int scan();
    void publish(Signature::State state);
    bool usableSignature() const;

    Extraction &m_x;
    std::vector<std::unique_ptr<Part>> &m_parts;
    Part &m_part;
    Part *m_next;
    WavWriter *m_writer; // the first part's; later parts write to their scratch files
    size_t m_fb;
    AudioResampler m_resampler;
    int64_t m_agreeFrames = 0;

    int64_t m_originOut = 0; // where this part's output starts in the whole output, as its seek claims
    bool m_exact = true;
    int64_t m_outPos = 0;   // output samples made so far
    int64_t m_keepFrom = 0; // first output sample kept (the first part keeps all)
    bool m_published = false;
    std::vector<uint8_t> m_run; // later parts: the run being collected

    // Joining the next part.
    enum class Join { Unknown, Searching, None, Found } m_join = Join::Unknown;
    std::vector<uint8_t> m_target; // the next part's run
    int64_t m_windowLo = 0, m_windowHi = 0;
    int64_t m_scanFrom = 0;
    std::vector<uint8_t> m_pend; // output not yet written, from m_pendStart (at m_pendHead bytes)
    size_t m_pendHead = 0;
    int64_t m_pendStart = 0;
};

void Extraction::Worker::publish(Signature::State state) {
    if (m_published)
        return;
    m_published = true;
    Signature &s = m_part.signature;
    {
        std::lock_guard lock(s.mutex);
        s.state = state;
        if (state == Signature::State::Ready) {
            s.frames = m_run;
            s.guessOut = m_originOut + m_keepFrom;
            s.exact = m_exact;
        }
    }
    s.changed.notify_all();
}

// The run must not repeat its first MatchFrames samples anywhere inside it (silence, a steady tone): such
// a run could be found at the wrong place.
bool Extraction::Worker::usableSignature() const {
    const size_t frames = m_run.size() / m_fb;
    const size_t match = MatchFrames * m_fb;
    const uint8_t *run = m_run.data();
    for (size_t shift = 1; shift + MatchFrames <= frames; ++shift) {
        const uint8_t *at = run + shift * m_fb;
        if (std::memcmp(at, run, m_fb) == 0 && std::memcmp(at, run, match) == 0)
            return false;
    }
    return true;
}

int Extraction::Worker::sinkWrite(const uint8_t *data, int64_t frames) {
    if (frames <= 0)
        return 0;
    if (frames > m_x.m_job.limitOut - m_part.written)
        return KORVEL_ERROR_DECODE; // far more than the input can hold: it lies about itself
    m_part.written += frames;
    const size_t bytes = static_cast<size_t>(frames) * m_fb;
    const bool ok = m_writer ? m_writer->write(data, bytes) : m_part.scratch.write(data, bytes);
    return ok ? 0 : KORVEL_ERROR_WRITE;
}

// A later part keeps its output from the first run of samples that can be matched on.
int Extraction::Worker::collectSignature(const uint8_t *data, int64_t frames) {
    const int outRate = m_x.m_job.sampleRate;
    const int64_t warmUp = static_cast<int64_t>(WarmUpSeconds * outRate);
    const int64_t begin = std::max<int64_t>(0, warmUp - m_outPos);
    for (int64_t i = begin; i < frames; ++i) {
        if (m_run.empty())
            m_keepFrom = m_outPos + i;
        const int64_t want = m_agreeFrames - static_cast<int64_t>(m_run.size() / m_fb);
        const int64_t n = std::min(want, frames - i);
        m_run.insert(m_run.end(), data + i * m_fb, data + (i + n) * m_fb);
        i += n - 1;
        if (static_cast<int64_t>(m_run.size() / m_fb) < m_agreeFrames)
            continue;
        if (usableSignature()) {
            publish(Signature::State::Ready);
            int ret = sinkWrite(m_run.data(), m_agreeFrames);
            m_run.clear();
            m_run.shrink_to_fit();
            if (ret == 0)
                ret = forward(data + (i + 1) * m_fb, frames - i - 1, m_outPos + i + 1);
            return ret;
        }
        m_run.clear();
        if (m_outPos + i - warmUp > GiveUpSeconds * outRate)
            return KORVEL_ERROR_EMPTY; // nothing to join on: the part before decodes this one's share
    }
    return 0;
}

int Extraction::Worker::take(const uint8_t *data, int64_t frames) {
    int ret = 0;
    if (m_part.index > 0 && !m_published)
        ret = collectSignature(data, frames);
    else
        ret = forward(data, frames, m_outPos);
    m_outPos += frames;
    return ret;
}

int Extraction::Worker::awaitNext(int64_t at) {
    m_join = Join::None;
    if (!m_next)
        return 0;
    Signature &s = m_next->signature;
    std::unique_lock lock(s.mutex);
    while (s.state == Signature::State::Pending) {
        if (stopped())
            return KORVEL_ERROR_CANCELLED;
        s.changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (s.state == Signature::State::Failed)
        return 0;
    m_target = s.frames;
    const int64_t center = s.guessOut - m_originOut;
    const bool exact = s.exact && m_exact;
    const int64_t reach = exact ? 0 : SearchSeconds * m_x.m_job.sampleRate;
    m_windowLo = std::max<int64_t>(m_keepFrom, center - reach);
    m_windowHi = center + reach;
    m_pendStart = at;
    m_scanFrom = std::max(m_windowLo, at);
    m_join = Join::Searching;
    return 0;
}

// Looks for the next part's run in the output held back, and writes out what can no longer start it.
int Extraction::Worker::scan() {
    const int64_t held = static_cast<int64_t>((m_pend.size() - m_pendHead) / m_fb);
    const int64_t end = m_pendStart + held;
    const int64_t agree = static_cast<int64_t>(m_target.size() / m_fb);
    const int64_t last = std::min(m_windowHi, end - agree);
    const uint8_t *base = m_pend.data() + m_pendHead;
    for (int64_t p = m_scanFrom; p <= last; ++p) {
        const uint8_t *at = base + (p - m_pendStart) * static_cast<int64_t>(m_fb);
        if (std::memcmp(at, m_target.data(), m_fb) == 0 &&
            std::memcmp(at, m_target.data(), m_target.size()) == 0) {
            m_join = Join::Found;
            m_part.joined = true;
            return sinkWrite(base, p - m_pendStart);
        }
    }
    m_scanFrom = std::max(m_scanFrom, last + 1);
    if (m_scanFrom > m_windowHi) {
        // Not found where it must be: this part decodes the next one's share itself.
        m_join = Join::None;
        for (size_t i = static_cast<size_t>(m_next->index); i < m_parts.size(); ++i)
            m_parts[i]->stop.store(true);
        const int ret = sinkWrite(base, held);
        m_pend.clear();
        m_pendHead = 0;
        return ret;
    }
    const int64_t out = std::min(m_scanFrom, end) - m_pendStart;
    const int ret = sinkWrite(base, out);
    m_pendStart += out;
    m_pendHead += static_cast<size_t>(out) * m_fb;
    if (m_pendHead > m_pend.size() / 2) {
        m_pend.erase(m_pend.begin(), m_pend.begin() + static_cast<ptrdiff_t>(m_pendHead));
        m_pendHead = 0;
    }
    return ret;
}

int Extraction::Worker::forward(const uint8_t *data, int64_t frames, int64_t at) {
    if (m_join == Join::Unknown) {
        const int ret = awaitNext(at);
        if (ret != 0)
            return ret;
    }
    if (m_join == Join::None)
        return sinkWrite(data, frames);
    if (m_join == Join::Found || frames <= 0)
        return 0;
    if (m_pendHead == m_pend.size() && at + frames <= m_scanFrom) {
        // All before the place the run is looked for: straight out.
        m_pend.clear();
        m_pendHead = 0;
        m_pendStart = at + frames;
        return sinkWrite(data, frames);
    }
    m_pend.insert(m_pend.end(), data, data + frames * static_cast<int64_t>(m_fb));
    return scan();
}

int Extraction::Worker::run() {
    AudioReader &reader = *m_part.reader;
    const int inRate = reader.positionRate();
    const int outRate = m_x.m_job.sampleRate;
    int64_t feedFrom = 0;
    int64_t landed = 0;
    if (m_part.index > 0) {
        int ret = reader.seekNear(m_part.seekTo, &landed);
        if (ret != 0)
            return ret == AVERROR_EOF ? KORVEL_ERROR_EMPTY : ret;
        if (landed < 0)
            return KORVEL_ERROR_DECODE;
        // Fed from a whole number of output samples, so that the resampler's output falls on the same
        // instants as a decode from the start.
        const int64_t step = inRate / std::gcd(inRate, outRate);
        feedFrom = (landed + step - 1) / step * step;
        m_originOut = feedFrom / step * (outRate / std::gcd(inRate, outRate));
        m_exact = reader.seeksExactly();
        // The tests make a seek claim to have landed elsewhere than it did, as seeks by bit rate do.
        m_originOut += envNumber("QUAVIX_KORVEL_SPLIT_SKEW_MS", 0) * outRate / 1000;
    }

    libav::FramePtr frame = libav::makeFrame();
    if (!frame)
        return KORVEL_ERROR_NO_MEMORY;
    int64_t position = 0;
    int ret = 0;
    while (m_join != Join::Found) {
        if (stopped())
            return KORVEL_ERROR_CANCELLED;
        ret = reader.next(frame.get(), &position);
        if (ret == AVERROR_EOF)
            break;
        if (ret != 0)
            return ret;
        const int rate = frame->sample_rate > 0 ? frame->sample_rate : inRate;
        const int n = frame->nb_samples;
        const int64_t skip = std::clamp<int64_t>(
            rate == inRate ? feedFrom - position : av_rescale(feedFrom - position, rate, inRate), 0, n);
        if (n > skip) {
            if (quavix::engines::sanitizeFloatSamples(frame.get()) < 0)
                return KORVEL_ERROR_NO_MEMORY;
            if (!m_resampler.fits(frame.get())) {
                if (m_resampler.configured()) {
                    const int produced = m_resampler.drain();
                    if (produced < 0)
                        return KORVEL_ERROR_DECODE;
                    if ((ret = take(m_resampler.output()[0], produced)) != 0)
                        return ret;
                }
                if (m_resampler.configure(frame.get()) < 0)
                    return KORVEL_ERROR_DECODE;
            }
            const int produced =
                m_resampler.convert(frame.get(), static_cast<int>(skip), static_cast<int>(n - skip));
            if (produced < 0)
                return KORVEL_ERROR_DECODE;
            if ((ret = take(m_resampler.output()[0], produced)) != 0)
                return ret;
        }
        m_part.decoded.store(position + n - landed, std::memory_order_relaxed);
        m_x.reportProgress(m_parts);
    }
    if (m_join != Join::Found) {
        const int produced = m_resampler.drain();
        if (produced < 0)
            return KORVEL_ERROR_DECODE;
        if ((ret = take(m_resampler.output()[0], produced)) != 0)
            return ret;
        if (m_part.index > 0 && !m_published)
            return KORVEL_ERROR_EMPTY;
        if (m_join == Join::Searching) {
            // The end came before the next part's run: everything held back is this part's, and the
            // parts after it are not needed.
            m_windowHi = -1;
            m_scanFrom = 0;
            if ((ret = scan()) != 0)
                return ret;
        }
    }
    return m_part.index > 0 && !m_part.scratch.flush() ? KORVEL_ERROR_WRITE : 0;
}

void Extraction::runPart(std::vector<std::unique_ptr<Part>> &parts, int index, WavWriter *writer) {
    Part &part = *parts[index];
    Worker worker(*this, parts, index, writer);
    try {
        part.result = worker.run();
    } catch (const std::bad_alloc &) {
        part.result = KORVEL_ERROR_NO_MEMORY;
    }
    // A part that ends without a run to join on leaves its share to the part before it.
    Signature &s = part.signature;
    {
        std::lock_guard lock(s.mutex);
        if (s.state == Signature::State::Pending)
            s.state = Signature::State::Failed;
    }
    s.changed.notify_all();
    {
        std::lock_guard lock(part.doneMutex);
        part.done = true;
    }
    part.doneChanged.notify_all();
}

// Copies a later part's samples into the WAV as its unnamed file fills, until the part has ended.
// Returns 0, or the part's failure, or a KORVEL_ERROR_ code of the copy's own.
int appendWhileDecoding(Part &part, WavWriter &writer, const std::atomic<bool> &cancel) {
    uint64_t copied = 0;
    for (;;) {
        bool done = false;
        {
            std::unique_lock lock(part.doneMutex);
            if (!part.done && part.scratch.flushedBytes() - copied < CopyChunkBytes)
                part.doneChanged.wait_for(lock, std::chrono::milliseconds(10));
            done = part.done;
        }
        if (cancel.load(std::memory_order_relaxed))
            return KORVEL_ERROR_CANCELLED;
        if (done && part.result != 0)
            return part.result;
        // Read after `done`: once the part has ended, all it wrote is counted.
        const uint64_t flushed = part.scratch.flushedBytes();
        if (flushed > copied && (done || flushed - copied >= CopyChunkBytes)) {
            if (!writer.append(part.scratch.fd(), copied, flushed - copied))
                return KORVEL_ERROR_WRITE;
            copied = flushed;
        }
        if (done)
            return copied == part.scratch.bytes() ? 0 : KORVEL_ERROR_WRITE;
    }
}

} // namespace

int splitParts(int64_t durationUs, bool alikeAfterSeek) {
    g_lastJoins.store(0);
    if (!alikeAfterSeek)
        return 1;
    const int64_t threshold = envNumber("QUAVIX_KORVEL_SPLIT_SECONDS", DefaultThresholdSeconds);
    if (durationUs <= 0 || durationUs <= threshold * 1000000)
        return 1;
    const int64_t cores = std::thread::hardware_concurrency();
    const int64_t parts = envNumber("QUAVIX_KORVEL_SPLIT_PARTS", std::min<int64_t>(cores, MaxParts));
    return static_cast<int>(std::clamp<int64_t>(parts, 1, MaxParts));
}

int extractSplit(const SplitJob &job, AudioReader &first, WavWriter &writer, std::atomic<int> &progress,
                 const std::atomic<bool> &cancel, int64_t *written) {
    const int inRate = first.positionRate();
    const int64_t total = av_rescale(first.durationUs(), inRate, 1000000);
    Extraction extraction(job, progress, cancel, total);
    g_lastJoins.store(0);

    std::vector<std::unique_ptr<Part>> parts;
    for (int i = 0; i < job.parts; ++i) {
        auto part = std::make_unique<Part>();
        part->index = i;
        if (i == 0) {
            part->reader = &first;
        } else {
            const auto share = static_cast<double>(total) / job.parts;
            const auto start = static_cast<int64_t>(share * (i - FirstPartLighterBy));
            part->seekTo = std::max<int64_t>(0, start - SeekLeadSeconds * inRate);
            part->ownReader = std::make_unique<AudioReader>();
            part->reader = part->ownReader.get();
        }
        parts.push_back(std::move(part));
    }

    // Later parts on threads of their own; one that cannot start leaves its share to the part before it.
    for (int i = 1; i < job.parts; ++i) {
        Part &part = *parts[i];
        bool started = part.reader->open(job.input) == 0 && part.scratch.create(job.output);
        if (started) {
            try {
                part.thread =
                    std::thread([&extraction, &parts, i] { extraction.runPart(parts, i, nullptr); });
            } catch (const std::system_error &) {
                started = false;
            }
        }
        if (!started) {
            part.result = KORVEL_ERROR_NO_MEMORY;
            part.done = true;
            std::lock_guard lock(part.signature.mutex);
            part.signature.state = Signature::State::Failed;
        }
    }
    extraction.runPart(parts, 0, &writer);

    // The parts in order, as long as each ended where the next one's output starts; each is copied in
    // while it still decodes.
    int ret = cancel.load() ? KORVEL_ERROR_CANCELLED : parts[0]->result;
    int64_t kept = parts[0]->written;
    int joins = 0;
    for (size_t i = 1; ret == 0 && i < parts.size() && parts[i - 1]->joined; ++i, ++joins) {
        Part &part = *parts[i];
        if ((ret = appendWhileDecoding(part, writer, cancel)) != 0)
            break;
        kept += part.written;
        if (kept > job.limitOut)
            ret = KORVEL_ERROR_DECODE;
    }
    // Parts that are not needed (the first could not join them, or something failed) stop at once.
    for (auto &part : parts)
        part->stop.store(true);
    for (auto &part : parts) {
        if (part->thread.joinable())
            part->thread.join();
    }
    if (cancel.load())
        return KORVEL_ERROR_CANCELLED;
    if (ret != 0)
        return ret;
    *written = kept;
    g_lastJoins.store(joins);
    return 0;
}

int lastSplitJoins() {
    return g_lastJoins.load();
}

} // namespace quavix::korvel
