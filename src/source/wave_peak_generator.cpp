/*
 * Folds interleaved 16-bit frames into one minimum and maximum per bin and channel. init() sets
 * the bin size and clears the counters, process() then takes pushes of varying length, and done()
 * closes the bin left open and records the frame total before takePeaks() moves the result out.
 * m_partialFrames carries the state between pushes: while it is above 0, the next frames go to
 * that bin first.
 */
#include "source/wave_peak_generator.h"

#include "source/peak_kernel.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace PeakKernel = quavix::PeakKernel;

namespace {
constexpr int DefaultFramesPerBin = 256;
// Bins wanted at least, so that a short clip keeps several bins under every column of the view.
constexpr std::uint64_t WantedBins = 8192;
} // namespace

WavePeakGenerator::WavePeakGenerator(int framesPerBin) : m_requestedFramesPerBin(framesPerBin) {
}

int WavePeakGenerator::framesPerBinFor(std::uint64_t expectedFrames) {
    int framesPerBin = DefaultFramesPerBin;
    // One million frames give 3906 bins at 256 and 7812 at 128, both under 8192, so 64 is chosen;
    // a very short file stops at BinGranule.
    while (framesPerBin > PeakKernel::BinGranule && expectedFrames / framesPerBin < WantedBins)
        framesPerBin /= 2;
    return framesPerBin;
}

bool WavePeakGenerator::init(const AudioFormat &format, std::uint64_t expectedFrames) {
    if (format.channels < 1 || format.channels > PeakKernel::MaxChannels)
        return false;
    const int framesPerBin =
        m_requestedFramesPerBin > 0 ? m_requestedFramesPerBin : framesPerBinFor(expectedFrames);
    if (framesPerBin % PeakKernel::BinGranule != 0)
        return false;
    m_framesPerBin = framesPerBin;
    m_channels = format.channels;
    m_partialFrames = 0;
    m_frames = 0;
    m_peaks = WavePeaks(format.channels, format.sampleRate, framesPerBin);
    // The extra bin is room for the partial one that done() may flush.
    m_peaks.reserve(static_cast<std::size_t>(expectedFrames / framesPerBin + 1));
    return true;
}

bool WavePeakGenerator::process(const std::int16_t *samples, std::size_t frameCount) {
    if (m_channels == 0)
        return false;
    m_frames += frameCount;
    const std::size_t framesPerBin = static_cast<std::size_t>(m_framesPerBin);
    while (frameCount > 0) {
        // With 256 frames a bin and 100 pending, a push of 1000 first spends 156 on closing that
        // bin, then sends 3 whole bins through here and leaves 76 pending.
        if (m_partialFrames == 0 && frameCount >= framesPerBin) {
            const std::size_t bins = frameCount / framesPerBin;
            // The bins are added before the pointers are taken, because growing may reallocate the
            // channel vectors.
            const std::size_t first = m_peaks.growBins(bins);
            std::array<std::int16_t *, PeakKernel::MaxChannels> mins;
            std::array<std::int16_t *, PeakKernel::MaxChannels> maxs;
            for (int c = 0; c < m_channels; ++c) {
                mins[c] = m_peaks.minData(c) + first;
                maxs[c] = m_peaks.maxData(c) + first;
            }
            PeakKernel::minMaxBins(samples, m_channels, m_framesPerBin, bins, mins.data(), maxs.data());
            samples += bins * framesPerBin * m_channels;
            frameCount -= bins * framesPerBin;
            continue;
        }
        if (m_partialFrames == 0) {
            // Seeded with the opposite extremes, so that the first sample of the bin replaces
            // both.
            std::fill_n(m_partialMin.begin(), m_channels, std::numeric_limits<std::int16_t>::max());
            std::fill_n(m_partialMax.begin(), m_channels, std::numeric_limits<std::int16_t>::min());
        }
        const std::size_t take = std::min(frameCount, framesPerBin - m_partialFrames);
        for (std::size_t f = 0; f < take; ++f) {
            for (int c = 0; c < m_channels; ++c, ++samples) {
                m_partialMin[c] = std::min(m_partialMin[c], *samples);
                m_partialMax[c] = std::max(m_partialMax[c], *samples);
            }
        }
        m_partialFrames += static_cast<int>(take);
        frameCount -= take;
        if (m_partialFrames == m_framesPerBin)
            flushPartialBin();
    }
    return true;
}

void WavePeakGenerator::done() {
    if (m_partialFrames > 0)
        flushPartialBin();
    m_peaks.setFrameCount(m_frames);
}

WavePeaks WavePeakGenerator::takePeaks() {
    // With no channels set, process() refuses frames until init() succeeds again.
    m_channels = 0;
    m_partialFrames = 0;
    m_frames = 0;
    return std::exchange(m_peaks, WavePeaks());
}

void WavePeakGenerator::flushPartialBin() {
    m_peaks.appendBin(m_partialMin.data(), m_partialMax.data());
    m_partialFrames = 0;
}
