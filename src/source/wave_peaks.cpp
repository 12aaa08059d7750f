/*
 * Keeps the extremes in two vectors per channel and answers queries over them. The building calls
 * extend every channel together, so the vectors share one length and binCount() can read it from
 * channel 0 alone.
 */
#include "source/wave_peaks.h"

#include "source/peak_kernel.h"

#include <algorithm>

namespace PeakKernel = quavix::PeakKernel;

WavePeaks::WavePeaks(int channels, int sampleRate, int framesPerBin)
    : m_channels(channels), m_sampleRate(sampleRate), m_framesPerBin(framesPerBin), m_min(channels),
      m_max(channels) {
}

double WavePeaks::durationSeconds() const {
    return m_sampleRate > 0 ? static_cast<double>(m_frameCount) / m_sampleRate : 0.0;
}

// Neither index is checked, unlike in range(): the caller must pass a channel and a bin that
// exist.
WavePeaks::Range WavePeaks::bin(int channel, std::size_t index) const {
    return {m_min[channel][index], m_max[channel][index]};
}

WavePeaks::Range WavePeaks::range(int channel, std::size_t first, std::size_t end) const {
    const std::size_t bins = binCount();
    end = std::min(end, bins);
    if (channel < 0 || channel >= m_channels || first >= end)
        return {};
    return PeakKernel::rangeMinMax(m_min[channel].data() + first, m_max[channel].data() + first, end - first);
}

// Counts capacity rather than size, so room reserved but not yet filled is included.
std::size_t WavePeaks::memoryBytes() const {
    std::size_t bytes = 0;
    for (int c = 0; c < m_channels; ++c)
        bytes += (m_min[c].capacity() + m_max[c].capacity()) * sizeof(std::int16_t);
    return bytes;
}

void WavePeaks::reserve(std::size_t bins) {
    for (int c = 0; c < m_channels; ++c) {
        m_min[c].reserve(bins);
        m_max[c].reserve(bins);
    }
}

// Resizing may move the storage, so pointers from minData() or maxData() must be fetched again
// after this call.
std::size_t WavePeaks::growBins(std::size_t count) {
    const std::size_t first = binCount();
    for (int c = 0; c < m_channels; ++c) {
        m_min[c].resize(first + count);
        m_max[c].resize(first + count);
    }
    return first;
}

void WavePeaks::appendBin(const std::int16_t *mins, const std::int16_t *maxs) {
    for (int c = 0; c < m_channels; ++c) {
        m_min[c].push_back(mins[c]);
        m_max[c].push_back(maxs[c]);
    }
}
