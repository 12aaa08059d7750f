#include "split_aac_encoder.h"

#include "KorvelAVTool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace quavix::korvel {

namespace {

constexpr int Frame = AacEncoder::FrameSamples;
// How far past the middle a join is looked for before the first encoder goes on alone. A steady tone
// needs about 450 frames from the second encoder's start before its error falls to the first's (its
// bit allocation follows the loudness history with a memory of about 500 frames); music and speech
// need far fewer.
constexpr int64_t SearchFrames = 480; // 10 s at 48 kHz
// The second encoder is trusted when its error over the last blocks before the join is no larger than
// the first encoder's over the same blocks, give or take 1 dB.
constexpr int64_t CompareBlocks = 64;
constexpr double ErrorTolerance = 1.12;
// Frames the second encoder encodes before its first kept frame: the blocks it is compared over, and
// two more (its window choice depends on the last two frames; its rate control and psychoacoustic
// history take longer, which the comparison finds out).
constexpr int64_t LeadInFrames = CompareBlocks + 2;
// Shorter cuts gain too little for the lead-in; longer ones would hold too many samples.
constexpr double MinSeconds = 6;
constexpr int64_t MaxHeldBytes = int64_t(32) << 20;

std::mutex g_joinMutex;
RingtoneJoin g_lastJoin;

std::atomic<bool> g_halvesAllowed{true};

} // namespace

void setEncodeInHalves(bool allowed) {
    g_halvesAllowed = allowed;
}

RingtoneJoin lastRingtoneJoin() {
    std::lock_guard lock(g_joinMutex);
    return g_lastJoin;
}

void forgetRingtoneJoin() {
    std::lock_guard lock(g_joinMutex);
    g_lastJoin = RingtoneJoin{};
}

bool SplitAacEncoder::suits(int64_t samples, int rate, int channels) {
    if (!g_halvesAllowed)
        return false;
    return channels >= 1 && channels <= 2 && rate > 0 && samples >= static_cast<int64_t>(MinSeconds * rate) &&
           samples * channels * static_cast<int64_t>(sizeof(float)) <= MaxHeldBytes;
}

SplitAacEncoder::SplitAacEncoder(int channels, int rate, int bitRate, int64_t samples,
                                 const std::atomic<bool> &cancel)
    : m_channels(channels), m_rate(rate), m_bitRate(bitRate), m_capacity(samples), m_cancel(cancel),
      m_framesTotal((samples + Frame - 1) / Frame) {
    forgetRingtoneJoin();
    const int64_t leadIn = LeadInFrames;
    // Both encoders get the same number of frames: the first encodes up to the join and one frame on
    // (the window choice looks ahead), the second its lead-in and the rest.
    m_nominalJoin = std::clamp<int64_t>((m_framesTotal + leadIn) / 2, leadIn + 1, m_framesTotal);
    m_secondStart = m_nominalJoin - leadIn;
    m_plannedFrames = std::max<int64_t>(1, (m_nominalJoin + 1) + (m_framesTotal - m_secondStart + 1));
}

SplitAacEncoder::~SplitAacEncoder() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (Half &h : m_halves) {
        if (h.thread.joinable())
            h.thread.join();
    }
}

int SplitAacEncoder::start(bool globalHeader) {
    m_samples.resize(static_cast<size_t>(m_channels));
    m_planes.resize(static_cast<size_t>(m_channels));
    for (int c = 0; c < m_channels; ++c) {
        m_samples[static_cast<size_t>(c)].resize(static_cast<size_t>(m_capacity));
        m_planes[static_cast<size_t>(c)] =
            reinterpret_cast<uint8_t *>(m_samples[static_cast<size_t>(c)].data());
    }
    for (Half &h : m_halves) {
        int ret = h.encoder.open(m_channels, m_rate, m_bitRate, globalHeader);
        if (ret == 0)
            ret = h.meter.open(h.encoder.context(), m_samples, m_framesTotal + 2, m_secondStart - 1);
        if (ret != 0)
            return ret;
    }
    m_halves[1].firstPacket = m_secondStart;
    for (int i = 0; i < 2; ++i)
        m_halves[i].thread = std::thread([this, i] {
            int ret = 0;
            try {
                ret = i == 0 ? runFirst() : runSecond();
            } catch (...) {
                ret = KORVEL_ERROR_NO_MEMORY;
            }
            {
                std::lock_guard lock(m_mutex);
                m_halves[i].result = ret;
                m_halves[i].done = true;
                // A failed half stops the other: the whole fails.
                if (ret != 0 && !(i == 1 && m_secondDropped))
                    m_stop = true;
            }
            m_changed.notify_all();
        });
    return 0;
}

int SplitAacEncoder::write(uint8_t *const *planes, int offset, int count) {
    if (count <= 0)
        return 0;
    if (m_written + count > m_capacity)
        return KORVEL_ERROR_DECODE;
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    for (int c = 0; c < m_channels; ++c)
        std::memcpy(m_samples[static_cast<size_t>(c)].data() + m_written,
                    planes[c] + static_cast<ptrdiff_t>(offset) * static_cast<ptrdiff_t>(sizeof(float)),
                    bytes);
    m_written += count;
    {
        std::lock_guard lock(m_mutex);
        m_available = m_written;
    }
    m_changed.notify_all();
    return 0;
}

bool SplitAacEncoder::stopping() const {
    return m_stop || m_cancel.load(std::memory_order_relaxed);
}

int64_t SplitAacEncoder::waitForInput(int64_t end) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stop || m_available >= end || m_inputEnded; });
    return m_stop ? -1 : m_available;
}

AacEncoder::PacketSink SplitAacEncoder::keeper(Half &half) {
    return [this, &half](AVPacket *p) -> int {
        Packet kept;
        kept.window = aacWindowOf(p->data, p->size);
        // Both halves' errors are measured from the second's start until a join is found or given up.
        if (p->pts >= (m_secondStart - 2) * Frame && p->pts <= (m_nominalJoin + SearchFrames) * Frame &&
            m_join < 0 && !m_secondDropped) {
            const int ret = half.meter.add(p);
            if (ret != 0)
                return ret;
        }
        kept.packet = libav::makePacket();
        if (!kept.packet)
            return KORVEL_ERROR_NO_MEMORY;
        av_packet_move_ref(kept.packet.get(), p);
        if (&half == &m_halves[1]) {
            // The first half reads these windows while it looks for the join.
            {
                std::lock_guard lock(m_mutex);
                half.packets.push_back(std::move(kept));
                half.published = static_cast<int64_t>(half.packets.size());
            }
            m_changed.notify_all();
        } else {
            half.packets.push_back(std::move(kept));
        }
        return 0;
    };
}

int SplitAacEncoder::encodeFrame(Half &half, int64_t from, int count) {
    const int ret = half.encoder.encode(m_planes.data(), from, count, from, keeper(half));
    half.frames.fetch_add(1, std::memory_order_relaxed);
    return ret;
}

int SplitAacEncoder::joinsAt(int64_t at) {
    Half &first = m_halves[0];
    Half &second = m_halves[1];
    std::unique_lock lock(m_mutex);
    // The second half's packets `at - 1` and `at` are needed.
    m_changed.wait(lock, [&] { return m_stop || second.done || second.published > at - second.firstPacket; });
    if (m_stop)
        return -1;
    if (second.published <= at - second.firstPacket)
        return -1; // it ended (or failed) before it got there
    const AacWindow &before = first.packets[static_cast<size_t>(at - 1)].window;
    const AacWindow &beforeSecond = second.packets[static_cast<size_t>(at - 1 - second.firstPacket)].window;
    const AacWindow &after = second.packets[static_cast<size_t>(at - second.firstPacket)].window;
    // The decoder windows the first kept packet of the second half with the shape of the first half's
    // last one; the second encoder windowed it with the shape of its own packet before: both long, same
    // shape.
    if (!(before.onlyLong() && beforeSecond.onlyLong() && after.onlyLong() &&
          before.shape == beforeSecond.shape && before.shape == after.shape))
        return 0;
    // And the second encoder has settled: its error is no larger than the first's just before.
    double firstError = 0;
    double secondError = 0;
    for (int64_t b = at - 1 - CompareBlocks; b < at - 1; ++b) {
        const double e1 = first.meter.errorOf(b);
        const double e2 = second.meter.errorOf(b);
        if (e1 < 0 || e2 < 0)
            return 0;
        firstError += e1;
        secondError += e2;
    }
    if (secondError > firstError * ErrorTolerance + 1e-12)
        return 0;
    m_join = at;
    return 1;
}

int SplitAacEncoder::runFirst() {
    Half &half = m_halves[0];
    int64_t pos = 0;
    bool searching = true;
    for (int64_t frame = 0;; ++frame) {
        if (stopping())
            return KORVEL_ERROR_CANCELLED;
        const int64_t available = waitForInput(pos + Frame);
        if (available < 0)
            return KORVEL_ERROR_CANCELLED;
        const int count = static_cast<int>(std::min<int64_t>(Frame, available - pos));
        if (count <= 0)
            break; // the input has ended
        int ret = encodeFrame(half, pos, count);
        if (ret != 0)
            return ret;
        pos += count;
        // Sent frame `frame`: packets up to `frame - 1` are made, and a join at `frame` can be judged.
        if (searching && frame >= m_nominalJoin && count == Frame) {
            const int j = joinsAt(frame);
            if (j < 0 && m_stop)
                return KORVEL_ERROR_CANCELLED;
            if (j > 0)
                return 0;
            // Not in the last blocks either: the second half would be too short to be worth it.
            if (j < 0 || frame >= m_nominalJoin + SearchFrames || frame + CompareBlocks >= m_framesTotal) {
                searching = false;
                {
                    std::lock_guard lock(m_mutex);
                    m_secondDropped = true;
                }
                m_changed.notify_all();
            }
        }
    }
    // The input ended before a join: this encoder made the whole stream.
    {
        std::lock_guard lock(m_mutex);
        m_secondDropped = true;
    }
    m_changed.notify_all();
    return half.encoder.flush(keeper(half));
}

int SplitAacEncoder::runSecond() {
    Half &half = m_halves[1];
    int64_t pos = m_secondStart * Frame;
    for (;;) {
        if (stopping())
            return KORVEL_ERROR_CANCELLED;
        const int64_t available = waitForInput(pos + Frame);
        if (available < 0)
            return KORVEL_ERROR_CANCELLED;
        {
            std::lock_guard lock(m_mutex);
            if (m_secondDropped)
                return 0;
        }
        const int count = static_cast<int>(std::min<int64_t>(Frame, available - pos));
        if (count <= 0)
            break;
        const int ret = encodeFrame(half, pos, count);
        if (ret != 0)
            return ret;
        pos += count;
    }
    return half.encoder.flush(keeper(half));
}

double SplitAacEncoder::encodedFraction() const {
    const int64_t done = m_halves[0].frames.load(std::memory_order_relaxed) +
                         m_halves[1].frames.load(std::memory_order_relaxed);
    return std::clamp(static_cast<double>(done) / static_cast<double>(m_plannedFrames), 0.0, 1.0);
}

int SplitAacEncoder::finish(const std::function<void(double)> &progress, const AacEncoder::PacketSink &sink) {
    {
        std::lock_guard lock(m_mutex);
        m_inputEnded = true;
    }
    m_changed.notify_all();
    {
        std::unique_lock lock(m_mutex);
        while (!(m_halves[0].done && m_halves[1].done)) {
            if (m_cancel.load()) {
                m_stop = true;
                lock.unlock();
                m_changed.notify_all();
                lock.lock();
            }
            m_changed.wait_for(lock, std::chrono::milliseconds(50));
            lock.unlock();
            progress(encodedFraction());
            lock.lock();
        }
    }
    for (Half &h : m_halves)
        h.thread.join();
    if (m_cancel.load())
        return KORVEL_ERROR_CANCELLED;
    const bool joined = m_join >= 0;
    // A half that failed of itself is the reason; the other then only stopped.
    for (int i = 0; i < 2; ++i) {
        const int r = m_halves[i].result;
        if (r != 0 && r != KORVEL_ERROR_CANCELLED && (i == 0 || joined || !m_secondDropped))
            return r;
    }
    if (m_halves[0].result != 0 || (joined && m_halves[1].result != 0))
        return KORVEL_ERROR_CANCELLED;

    {
        std::lock_guard lock(g_joinMutex);
        g_lastJoin.nominal = m_nominalJoin * Frame;
        g_lastJoin.actual = joined ? m_join * Frame : -1;
    }
    // The first half's packets up to the join, then the second half's from there.
    const size_t firstEnd = joined ? static_cast<size_t>(m_join) : m_halves[0].packets.size();
    for (size_t i = 0; i < firstEnd; ++i) {
        const int ret = sink(m_halves[0].packets[i].packet.get());
        if (ret != 0)
            return ret;
    }
    if (joined) {
        auto &packets = m_halves[1].packets;
        for (size_t i = static_cast<size_t>(m_join - m_halves[1].firstPacket); i < packets.size(); ++i) {
            const int ret = sink(packets[i].packet.get());
            if (ret != 0)
                return ret;
        }
    }
    return 0;
}

} // namespace quavix::korvel
