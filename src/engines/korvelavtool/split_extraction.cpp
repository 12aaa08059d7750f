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
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quavix::korvel {

namespace {

constexpr int64_t DefaultThresholdSeconds = 5 * 60;
constexpr int DefaultMaxParts = 4;
constexpr int MaxParts = 8;
// Output a later part throws away before it chooses the packet it starts at: the decoder's warm-up after
// a seek (an MP3 needs a few frames of bit reservoir, Vorbis the overlap of a block). The part keeps
// nothing before both have passed.
constexpr double WarmUpSeconds = 0.5;
constexpr int WarmUpFrames = 2;
// The output after a join that both parts decode and compare: the check that their decoders agree.
constexpr double CheckSeconds = 0.5;
// How long a later part looks for a packet to start at before it gives up (a stream without byte
// offsets, say); the part before it then decodes its share.
constexpr int64_t GiveUpSeconds = 30;
// The first part writes straight into the WAV; each later part's samples are copied in after it from
// the part's unnamed file, by the first part's thread once it has joined, while that part still
// decodes. The first part gets a slightly smaller share to have the time for that copy, so the parts
// end together and little is left to copy at the end.
constexpr double FirstPartLighterBy = 0.03; // of one part's share
// How much a later part must have written before its samples are copied, so copies are not tiny.
constexpr uint64_t CopyChunkBytes = 4 << 20;

std::atomic<int64_t> g_planThreshold{0};
std::atomic<int> g_planParts{0};
std::atomic<int> g_lastJoins{0};
std::atomic<int> g_inSequence{0};

// True when the Ogg file at `path` is a chain of streams (a stream begins after another has carried
// data), or when its pages cannot be followed to the end. After a seek the demuxer cannot follow such a
// chain, so a part would end early.
bool oggChainedOrUnclear(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    bool dataSeen = false;
    bool chained = false;
    off_t at = 0;
    for (;;) {
        uint8_t head[27 + 255];
        const ssize_t got = ::pread(fd, head, 27, at);
        if (got == 0)
            break;
        if (got != 27 || std::memcmp(head, "OggS", 4) != 0) {
            chained = true;
            break;
        }
        const int segments = head[26];
        if (::pread(fd, head + 27, static_cast<size_t>(segments), at + 27) != segments) {
            chained = true;
            break;
        }
        int64_t body = 0;
        for (int i = 0; i < segments; ++i)
            body += head[27 + i];
        if (head[5] & 0x02) { // beginning of a stream
            if (dataSeen) {
                chained = true;
                break;
            }
        } else {
            dataSeen = true;
        }
        at += 27 + segments + body;
    }
    ::close(fd);
    return chained;
}

// Bytes of one sample of all channels, for PCM streams: their packets are cut anywhere, so a join may
// fall inside a packet, at a byte offset. 0 for other codecs: they are joined where a packet starts.
int pcmBlockAlign(const AVCodecParameters *par) {
    if (par->codec_id < AV_CODEC_ID_FIRST_AUDIO || par->codec_id >= AV_CODEC_ID_ADPCM_IMA_QT)
        return 0;
    const int bits = av_get_bits_per_sample(par->codec_id);
    const int channels = par->ch_layout.nb_channels;
    if (bits <= 0 || bits % 8 != 0 || channels <= 0)
        return 0;
    return bits / 8 * channels;
}

// What a later part tells the part before it: the packet its output starts at and the samples that
// follow, for the check.
struct Signature {
    enum class State { Pending, Ready, Failed };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Pending;
    int64_t startsAt = -1;       // byte offset of the packet (PCM: of the sample) its output starts at
    std::vector<uint8_t> frames; // its first output samples, from there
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
    int joinedTo = 0;    // the part whose output follows this one's, 0 when none does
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
               int64_t totalInput, int blockAlign)
        : m_job(job), m_progress(progress), m_cancel(cancel), m_totalInput(totalInput),
          m_frameBytes(job.channels * 2), m_blockAlign(blockAlign) {}

    void runPart(std::vector<std::unique_ptr<Part>> &parts, int index, WavWriter *writer);
    [[nodiscard]] bool inSequence() const { return m_inSequence.load(); }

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
    int m_blockAlign;
    std::atomic<bool> m_inSequence{false}; // a part found the source cannot be joined exactly
};

// One part's decode: a later part from its seek, the first from the start; each until it reaches the
// packet the next part starts at and their output agrees there, or the end of the source.
class Extraction::Worker {
  public:
    Worker(Extraction &x, std::vector<std::unique_ptr<Part>> &parts, int index, WavWriter *writer)
        : m_x(x), m_parts(parts), m_part(*parts[index]), m_writer(writer),
          m_fb(static_cast<size_t>(x.m_frameBytes)),
          m_resampler(x.m_job.channels, AV_SAMPLE_FMT_S16, x.m_job.sampleRate) {
        m_next = index + 1 < static_cast<int>(parts.size()) ? index + 1 : 0;
        m_checkFrames = static_cast<int64_t>(CheckSeconds * x.m_job.sampleRate);
    }

    int run();

  private:
    // Output samples of one decoded frame, with where the frame lies in the file.
    struct Chunk {
        int64_t pos = -1;   // byte offset of the frame's packet, -1 when unknown
        bool fresh = false; // the first frame of its packet (the one before came from another packet)
        const uint8_t *data = nullptr;
        int64_t frames = 0;
    };
    struct Held {
        int64_t pos;
        bool fresh;
        std::vector<uint8_t> bytes;
    };
    enum class Join { Await, Seek, Check, Done };

    bool stopped() const {
        return m_x.m_cancel.load(std::memory_order_relaxed) || m_part.stop.load(std::memory_order_relaxed) ||
               m_x.m_inSequence.load(std::memory_order_relaxed);
    }
    int sinkWrite(const uint8_t *data, int64_t frames);
    int keep(const Chunk &chunk);
    int process(Chunk chunk);
    int awaitNext();
    void skipNext();
    int64_t cutAt(const Chunk &chunk) const;
    void advance(Chunk &chunk, int64_t frames) const;
    void publish(Signature::State state);
    int finishAtEnd();

    Extraction &m_x;
    std::vector<std::unique_ptr<Part>> &m_parts;
    Part &m_part;
    WavWriter *m_writer; // the first part's; later parts write to their scratch files
    size_t m_fb;
    AudioResampler m_resampler;
    int64_t m_checkFrames = 0;

    // A later part, before its output starts and while the samples for its signature are gathered.
    bool m_started = false;
    bool m_published = false;
    std::vector<uint8_t> m_run;
    std::vector<Held> m_held;

    // Joining the next part.
    int m_next = 0; // index of the part looked for, 0 when none is
    Join m_join = Join::Await;
    int64_t m_target = -1;          // where the next part's output starts
    std::vector<uint8_t> m_theirs;  // its first samples
    int64_t m_compared = 0;         // of those, found equal so far
    std::vector<uint8_t> m_checked; // this part's samples compared so far, written if the check fails
};

void Extraction::Worker::publish(Signature::State state) {
    if (m_published)
        return;
    m_published = true;
    Signature &s = m_part.signature;
    {
        std::lock_guard lock(s.mutex);
        s.state = state;
        if (state == Signature::State::Ready)
            s.frames = m_run;
    }
    s.changed.notify_all();
    m_run.clear();
    m_run.shrink_to_fit();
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

// Waits for the next part to say where its output starts (it does so soon after its seek).
int Extraction::Worker::awaitNext() {
    while (m_next != 0) {
        Signature &s = m_parts[static_cast<size_t>(m_next)]->signature;
        std::unique_lock lock(s.mutex);
        while (s.state == Signature::State::Pending) {
            if (stopped())
                return KORVEL_ERROR_CANCELLED;
            s.changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        if (s.state == Signature::State::Ready) {
            m_target = s.startsAt;
            m_theirs = s.frames;
            m_compared = 0;
            m_checked.clear();
            m_join = Join::Seek;
            return 0;
        }
        lock.unlock();
        skipNext();
    }
    m_join = Join::Done;
    return 0;
}

// The next part is not joined: this part decodes its share and looks for the part after it.
void Extraction::Worker::skipNext() {
    m_parts[static_cast<size_t>(m_next)]->stop.store(true);
    m_next = m_next + 1 < static_cast<int>(m_parts.size()) ? m_next + 1 : 0;
    m_join = Join::Await;
}

// Where in the chunk the next part's output starts: its offset in samples, -1 when after the chunk, or
// -2 when the chunk lies past it already (so the place was not met where it must be).
int64_t Extraction::Worker::cutAt(const Chunk &chunk) const {
    if (chunk.pos < 0)
        return -1;
    const int align = m_x.m_blockAlign;
    if (align > 0) {
        if (m_target < chunk.pos)
            return -2;
        const int64_t into = m_target - chunk.pos;
        if (into >= chunk.frames * align)
            return -1;
        return into % align == 0 ? into / align : -2;
    }
    if (chunk.pos == m_target)
        return chunk.fresh ? 0 : -1;
    return chunk.pos > m_target ? -2 : -1;
}

// Moves past the first `frames` samples of the chunk: a PCM chunk then starts that much later in the
// file; any other is no longer at the start of its packet.
void Extraction::Worker::advance(Chunk &chunk, int64_t frames) const {
    if (frames <= 0)
        return;
    chunk.data += static_cast<size_t>(frames) * m_fb;
    chunk.frames -= frames;
    if (m_x.m_blockAlign > 0 && chunk.pos >= 0)
        chunk.pos += frames * m_x.m_blockAlign;
    else
        chunk.fresh = false;
}

// Writes a chunk of this part's output, up to the next part's start, and checks the next part's first
// samples against this part's own there.
int Extraction::Worker::process(Chunk chunk) {
    int ret = 0;
    while (chunk.frames > 0) {
        if (m_join == Join::Await && (ret = awaitNext()) != 0)
            return ret;
        if (m_join == Join::Done)
            return sinkWrite(chunk.data, chunk.frames);
        if (m_join == Join::Seek) {
            const int64_t cut = cutAt(chunk);
            if (cut == -2) {
                skipNext();
                continue;
            }
            if (cut == -1)
                return sinkWrite(chunk.data, chunk.frames);
            if ((ret = sinkWrite(chunk.data, cut)) != 0)
                return ret;
            advance(chunk, cut);
            m_join = Join::Check;
            continue;
        }
        // Check: compare with the next part's first samples.
        const int64_t theirs = static_cast<int64_t>(m_theirs.size() / m_fb);
        const int64_t n = std::min(chunk.frames, theirs - m_compared);
        const size_t bytes = static_cast<size_t>(n) * m_fb;
        const bool same =
            std::memcmp(chunk.data, m_theirs.data() + static_cast<size_t>(m_compared) * m_fb, bytes) == 0;
        m_checked.insert(m_checked.end(), chunk.data, chunk.data + bytes);
        m_compared += n;
        advance(chunk, n);
        if (same && m_compared == theirs) {
            m_part.joinedTo = m_next;
            m_join = Join::Done;
            return 0; // the next part has the rest
        }
        if (!same) {
            // The decoders disagree: this part goes on through the next part's share.
            ret = sinkWrite(m_checked.data(), static_cast<int64_t>(m_checked.size() / m_fb));
            m_checked.clear();
            skipNext();
            if (ret != 0)
                return ret;
        }
    }
    return 0;
}

// A later part holds its output until it has told the part before it where it starts; then everything
// goes through process().
int Extraction::Worker::keep(const Chunk &chunk) {
    if (m_part.index == 0 || m_published)
        return process(chunk);
    const size_t bytes = static_cast<size_t>(chunk.frames) * m_fb;
    m_held.push_back({chunk.pos, chunk.fresh, std::vector<uint8_t>(chunk.data, chunk.data + bytes)});
    const size_t want = static_cast<size_t>(m_checkFrames) * m_fb;
    m_run.insert(m_run.end(), chunk.data, chunk.data + std::min(bytes, want - m_run.size()));
    if (m_run.size() < want)
        return 0;
    publish(Signature::State::Ready);
    std::vector<Held> held;
    held.swap(m_held);
    for (const Held &h : held) {
        const int ret =
            process({h.pos, h.fresh, h.bytes.data(), static_cast<int64_t>(h.bytes.size() / m_fb)});
        if (ret != 0)
            return ret;
        if (m_part.joinedTo != 0)
            return 0;
    }
    return 0;
}

// At the end of the source: what is held is this part's, and the parts after it are not needed.
int Extraction::Worker::finishAtEnd() {
    if (m_part.index > 0 && !m_published) {
        if (!m_started || m_run.empty()) {
            publish(Signature::State::Failed);
            return KORVEL_ERROR_EMPTY;
        }
        publish(Signature::State::Ready);
        std::vector<Held> held;
        held.swap(m_held);
        for (const Held &h : held) {
            const int ret =
                process({h.pos, h.fresh, h.bytes.data(), static_cast<int64_t>(h.bytes.size() / m_fb)});
            if (ret != 0)
                return ret;
        }
    }
    if (m_part.joinedTo != 0)
        return 0;
    if (m_join == Join::Check) {
        // The end came inside the compared stretch: the next part saw more than this one, so they differ.
        const int ret = sinkWrite(m_checked.data(), static_cast<int64_t>(m_checked.size() / m_fb));
        if (ret != 0)
            return ret;
    }
    for (size_t i = static_cast<size_t>(m_part.index) + 1; i < m_parts.size(); ++i)
        m_parts[i]->stop.store(true);
    return 0;
}

int Extraction::Worker::run() {
    AudioReader &reader = *m_part.reader;
    const int outRate = m_x.m_job.sampleRate;
    int64_t landed = 0;
    if (m_part.index > 0) {
        const int ret = reader.seekNear(m_part.seekTo, &landed);
        if (ret != 0 || landed < 0) {
            publish(Signature::State::Failed);
            return ret == 0 || ret == AVERROR_EOF ? KORVEL_ERROR_EMPTY : ret;
        }
    }

    libav::FramePtr frame = libav::makeFrame();
    if (!frame)
        return KORVEL_ERROR_NO_MEMORY;
    const int64_t warmUp = static_cast<int64_t>(WarmUpSeconds * outRate);
    const int64_t giveUp = GiveUpSeconds * outRate;
    int64_t warm = 0;
    int warmFrames = 0;
    int64_t lastPos = -1;
    int64_t position = 0;
    int ret = 0;
    while (m_part.joinedTo == 0) {
        if (stopped())
            return KORVEL_ERROR_CANCELLED;
        ret = reader.next(frame.get(), &position);
        if (ret == AVERROR_EOF)
            break;
        if (ret != 0)
            return ret;
        const int n = frame->nb_samples;
        if (frame->sample_rate != outRate || (m_resampler.configured() && !m_resampler.fits(frame.get()))) {
            // The format changed: one output sample is no longer one input sample, or the converter
            // would start anew. Only a decode in sequence gives the right samples then.
            m_x.m_inSequence.store(true);
            return SplitInSequence;
        }
        const int64_t pos = frame->pkt_pos;
        const bool fresh = pos >= 0 && lastPos >= 0 && (pos != lastPos || m_x.m_blockAlign > 0);
        lastPos = pos;
        m_part.decoded.store(position + n - landed, std::memory_order_relaxed);
        m_x.reportProgress(m_parts);
        if (n <= 0)
            continue;
        if (m_part.index > 0 && !m_started) {
            // A later part starts at the first packet after its warm-up.
            if (warm >= warmUp && warmFrames >= WarmUpFrames && fresh) {
                m_started = true;
                std::lock_guard lock(m_part.signature.mutex);
                m_part.signature.startsAt = pos;
            } else {
                warm += n;
                ++warmFrames;
                if (warm > giveUp) {
                    publish(Signature::State::Failed);
                    return KORVEL_ERROR_EMPTY;
                }
                continue;
            }
        }
        if (quavix::engines::sanitizeFloatSamples(frame.get()) < 0)
            return KORVEL_ERROR_NO_MEMORY;
        if (!m_resampler.configured() && m_resampler.configure(frame.get()) < 0)
            return KORVEL_ERROR_DECODE;
        const int produced = m_resampler.convert(frame.get(), 0, n);
        if (produced != n) {
            // A converter that holds samples back would break the count of samples by packets.
            m_x.m_inSequence.store(true);
            return produced < 0 ? KORVEL_ERROR_DECODE : SplitInSequence;
        }
        // The part's samples are shown where the source places them, before the join finds their
        // exact place in the WAV.
        m_x.m_job.tap(position, m_resampler.output()[0], produced);
        if ((ret = keep({pos, fresh, m_resampler.output()[0], produced})) != 0)
            return ret;
    }
    if (m_part.joinedTo == 0 && (ret = finishAtEnd()) != 0)
        return ret;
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
    // A part that ends without saying where it starts leaves its share to the part before it.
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

bool splittable(const AudioReader &reader, int outRate) {
    if (!reader.decodesAlikeAfterSeek() || reader.positionRate() != outRate)
        return false;
    const AVFormatContext *format = reader.format();
    if (std::strcmp(format->iformat->name, "ogg") != 0)
        return true;
    // The file was opened by the name "file:" + path.
    const char *url = format->url ? format->url : "";
    const char *path = std::strncmp(url, "file:", 5) == 0 ? url + 5 : url;
    return !oggChainedOrUnclear(path);
}

int splitParts(int64_t durationUs, bool splittable) {
    g_lastJoins.store(0);
    if (!splittable)
        return 1;
    const int64_t planned = g_planThreshold.load();
    const int64_t threshold = planned > 0 ? planned : DefaultThresholdSeconds;
    if (durationUs <= 0 || durationUs <= threshold * 1000000)
        return 1;
    const int planParts = g_planParts.load();
    const int64_t cores = std::thread::hardware_concurrency();
    const int64_t parts = planParts > 0 ? planParts : std::min<int64_t>(cores, DefaultMaxParts);
    return static_cast<int>(std::clamp<int64_t>(parts, 1, MaxParts));
}

int extractSplit(const SplitJob &job, AudioReader &first, WavWriter &writer, std::atomic<int> &progress,
                 const std::atomic<bool> &cancel, int64_t *written) {
    const int inRate = first.positionRate();
    const int64_t total = av_rescale(first.durationUs(), inRate, 1000000);
    Extraction extraction(job, progress, cancel, total, pcmBlockAlign(first.stream()->codecpar));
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
            part->seekTo = std::max<int64_t>(0, start - static_cast<int64_t>(WarmUpSeconds * inRate));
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

    // The parts in order, each after the part it joins; each is copied in while it still decodes.
    int ret = cancel.load() ? KORVEL_ERROR_CANCELLED : parts[0]->result;
    int64_t kept = parts[0]->written;
    int joins = 0;
    for (int i = parts[0]->joinedTo; ret == 0 && i != 0 && !extraction.inSequence(); ++joins) {
        Part &part = *parts[static_cast<size_t>(i)];
        if ((ret = appendWhileDecoding(part, writer, cancel)) != 0)
            break;
        kept += part.written;
        if (kept > job.limitOut)
            ret = KORVEL_ERROR_DECODE;
        i = part.joinedTo;
    }
    // Parts that are not needed (no part joins them, or something failed) stop at once.
    for (auto &part : parts)
        part->stop.store(true);
    for (auto &part : parts) {
        if (part->thread.joinable())
            part->thread.join();
    }
    if (cancel.load())
        return KORVEL_ERROR_CANCELLED;
    if (extraction.inSequence()) {
        g_inSequence.fetch_add(1);
        return SplitInSequence;
    }
    if (ret != 0)
        return ret;
    *written = kept;
    g_lastJoins.store(joins);
    return 0;
}

void setSplitPlan(int64_t thresholdSeconds, int parts) {
    g_planThreshold.store(thresholdSeconds);
    g_planParts.store(parts);
}

int lastSplitJoins() {
    return g_lastJoins.load();
}

int splitsDecodedInSequence() {
    return g_inSequence.load();
}

} // namespace quavix::korvel
