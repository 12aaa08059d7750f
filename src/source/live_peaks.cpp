/*
 * Gathers the lowest and highest sample of each bin and channel from stretches that may arrive in
 * any order and from several threads. A stretch is first reduced to bins of its own without the
 * lock, then folded into the shared peaks and noted in the list of known spans under one mutex. A
 * snapshot copies both under the same mutex, so they agree with each other. The bins are laid out
 * once, in the constructor, and frames past them are dropped.
 */
#include "source/live_peaks.h"

#include "source/peak_kernel.h"
#include "source/wave_peak_generator.h"

#include <algorithm>
#include <array>
#include <limits>

namespace PeakKernel = quavix::PeakKernel;

namespace {
constexpr std::int16_t NoMin = std::numeric_limits<std::int16_t>::max();
constexpr std::int16_t NoMax = std::numeric_limits<std::int16_t>::min();
} // namespace

LivePeaks::LivePeaks(int channels, int sampleRate, std::uint64_t expectedFrames) {
    channels = std::clamp(channels, 1, PeakKernel::MaxChannels);
    const int framesPerBin = WavePeakGenerator::framesPerBinFor(expectedFrames);
    m_peaks = WavePeaks(channels, sampleRate, framesPerBin);
    const std::size_t bins = static_cast<std::size_t>((expectedFrames + framesPerBin - 1) / framesPerBin);
    m_peaks.growBins(bins);
    // An empty bin holds the opposite extremes, so that whatever comes in replaces them.
    for (int c = 0; c < channels; ++c) {
        std::fill_n(m_peaks.minData(c), bins, NoMin);
        std::fill_n(m_peaks.maxData(c), bins, NoMax);
    }
    // Counts whole bins, so it can pass expectedFrames: 1000 frames at 256 a bin give 4 bins and a
    // capacity of 1024. With no expected frames it is 0 and add takes nothing.
    m_capacity = static_cast<std::uint64_t>(bins) * framesPerBin;
    m_peaks.setFrameCount(expectedFrames);
}

void LivePeaks::tap(void *user, std::int64_t at, const std::int16_t *samples, std::int32_t frames) {
    // A negative position or count would become a huge number in the unsigned casts below.
    if (at >= 0 && frames > 0)
        static_cast<LivePeaks *>(user)->add(static_cast<std::uint64_t>(at), samples,
                                            static_cast<std::size_t>(frames));
}

void LivePeaks::add(std::uint64_t at, const std::int16_t *samples, std::size_t frames) {
    if (at >= m_capacity || frames == 0)
        return;
    frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, m_capacity - at));
    // Read without the lock: channels and bin size do not change after the constructor.
    const int channels = m_peaks.channels();
    const auto perBin = static_cast<std::uint64_t>(m_peaks.framesPerBin());
    // The extremes of each bin the stretch touches, worked out before the lock: whole bins by the
    // vector kernel, the ends sample by sample.
    const std::uint64_t firstBin = at / perBin;
    // One past the last bin touched. With 256 frames a bin, 500 frames at 300 end at 800 and touch
    // bins 1 to 3, so endBin is 4.
    const std::uint64_t endBin = (at + frames + perBin - 1) / perBin;
    const std::size_t bins = static_cast<std::size_t>(endBin - firstBin);
    // One row of bins per channel, row c starting at c * bins.
    std::vector<std::int16_t> mins(bins * channels, NoMin);
    std::vector<std::int16_t> maxs(bins * channels, NoMax);
    std::uint64_t frame = at;
    const std::uint64_t end = at + frames;
    while (frame < end) {
        const std::uint64_t bin = frame / perBin;
        const std::size_t slot = static_cast<std::size_t>(bin - firstBin);
        // In the stretch from 300 to 800, frames 300 to 511 and 768 to 799 go sample by sample,
        // and the full bin from 512 to 767 goes to the kernel.
        if (frame % perBin == 0 && end - frame >= perBin) {
            const std::size_t whole = static_cast<std::size_t>((end - frame) / perBin);
            std::array<std::int16_t *, PeakKernel::MaxChannels> minRows;
            std::array<std::int16_t *, PeakKernel::MaxChannels> maxRows;
            for (int c = 0; c < channels; ++c) {
                minRows[c] = mins.data() + c * bins + slot;
                maxRows[c] = maxs.data() + c * bins + slot;
            }
            PeakKernel::minMaxBins(samples, channels, static_cast<int>(perBin), whole, minRows.data(),
                                   maxRows.data());
            samples += whole * perBin * channels;
            frame += whole * perBin;
            continue;
        }
        const std::uint64_t stop = std::min(end, (bin + 1) * perBin);
        for (; frame < stop; ++frame) {
            for (int c = 0; c < channels; ++c, ++samples) {
                std::int16_t &lo = mins[c * bins + slot];
                std::int16_t &hi = maxs[c * bins + slot];
                lo = std::min(lo, *samples);
                hi = std::max(hi, *samples);
            }
        }
    }
    std::lock_guard lock(m_mutex);
    for (int c = 0; c < channels; ++c) {
        std::int16_t *lo = m_peaks.minData(c) + firstBin;
        std::int16_t *hi = m_peaks.maxData(c) + firstBin;
        for (std::size_t b = 0; b < bins; ++b) {
            // Merged, not overwritten: the bin where two stretches meet gets samples from both.
            lo[b] = std::min(lo[b], mins[c * bins + b]);
            hi[b] = std::max(hi[b], maxs[c * bins + b]);
        }
    }
    markKnown(at, end);
    m_changed = true;
}

// Call with m_mutex held. Since the search takes a span that ends exactly at begin, touching spans
// join: 100 to 200 added to {0, 100} and {200, 300} leaves {0, 300}.
void LivePeaks::markKnown(std::uint64_t begin, std::uint64_t end) {
    // Most stretches continue the one before them in the same part: the span they extend is found
    // first, and spans that come to touch are merged.
    auto it = std::lower_bound(m_known.begin(), m_known.end(), begin,
                               [](const Span &s, std::uint64_t at) { return s.second < at; });
    if (it == m_known.end() || it->first > end) {
        m_known.insert(it, {begin, end});
        return;
    }
    it->first = std::min(it->first, begin);
    it->second = std::max(it->second, end);
    auto next = it + 1;
    while (next != m_known.end() && next->first <= it->second) {
        it->second = std::max(it->second, next->second);
        next = m_known.erase(next);
    }
}

LivePeaks::Snapshot LivePeaks::snapshot() const {
    std::lock_guard lock(m_mutex);
    // Cleared under the lock that guards the copy, so a stretch added afterwards sets it again.
    m_changed = false;
    return {m_peaks, m_known};
}

bool LivePeaks::changed() const {
    std::lock_guard lock(m_mutex);
    return m_changed;
}

std::uint64_t LivePeaks::Snapshot::knownFrames() const {
    std::uint64_t frames = 0;
    for (const Span &s : known)
        frames += s.second - s.first;
    return frames;
}
