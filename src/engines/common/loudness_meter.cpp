/*
 * Feeds float audio to a libebur128 state and reads back the integrated loudness and the highest
 * peak over the channels. The constructor leaves either a ready state or a null one, and the other
 * methods test that pointer first, so a meter that failed to set up refuses samples and reads as
 * silence. Interleaved input goes straight to the library; planar input is first interleaved, with
 * its gains applied, through a scratch buffer the meter owns.
 */
#include "loudness_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace quavix::engines {

namespace {
constexpr size_t ScratchFrames = 4096;
}

LoudnessMeter::LoudnessMeter(int channels, int sampleRate, bool truePeak)
    : m_channels(channels), m_truePeak(truePeak) {
    if (channels < 1 || channels > 64 || sampleRate < 1000)
        return;
    // Allocated before the state, so a non-null m_state implies the scratch buffer that addPlanar
    // writes to without checking.
    m_scratch.reset(new (std::nothrow) float[ScratchFrames * static_cast<size_t>(channels)]);
    if (!m_scratch)
        return;
    m_state = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate),
                           EBUR128_MODE_I | (truePeak ? EBUR128_MODE_TRUE_PEAK : EBUR128_MODE_SAMPLE_PEAK));
    // A single channel counts as the left one alone, as BS.1770 weighs it; a mono file played on both
    // sides of a phone is made stereo before it is measured.
}

LoudnessMeter::~LoudnessMeter() {
    if (m_state)
        ebur128_destroy(&m_state);
}

bool LoudnessMeter::addInterleaved(const float *frames, size_t count) {
    return m_state && ebur128_add_frames_float(m_state, frames, count) == EBUR128_SUCCESS;
}

bool LoudnessMeter::addPlanar(const float *const *planes, size_t offset, size_t count, const double *gains) {
    if (!m_state)
        return false;
    const auto channels = static_cast<size_t>(m_channels);
    // Works in blocks of at most ScratchFrames: 10000 frames go in as 4096, 4096 and 1808. A
    // failure partway leaves the earlier blocks already measured.
    while (count > 0) {
        const size_t n = std::min(count, ScratchFrames);
        for (size_t i = 0; i < n; ++i) {
            const double g = gains ? gains[i] : 1.0;
            for (size_t c = 0; c < channels; ++c)
                m_scratch[i * channels + c] = static_cast<float>(planes[c][offset + i] * g);
        }
        if (ebur128_add_frames_float(m_state, m_scratch.get(), n) != EBUR128_SUCCESS)
            return false;
        offset += n;
        count -= n;
        if (gains)
            gains += n;
    }
    return true;
}

LoudnessReading LoudnessMeter::reading() const {
    LoudnessReading reading;
    const double minus = -std::numeric_limits<double>::infinity();
    reading.integratedLufs = minus;
    reading.truePeakDb = minus;
    if (!m_state)
        return reading;
    double lufs = 0.0;
    if (ebur128_loudness_global(m_state, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
        reading.integratedLufs = lufs;
    double peak = 0.0;
    for (unsigned c = 0; c < static_cast<unsigned>(m_channels); ++c) {
        double p = 0.0;
        if ((m_truePeak ? ebur128_true_peak(m_state, c, &p) : ebur128_sample_peak(m_state, c, &p)) ==
            EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    // Zero has no finite logarithm, so silence keeps -infinity; a peak of 0.5 reads as about -6.02
    // dB.
    if (peak > 0.0)
        reading.truePeakDb = 20.0 * std::log10(peak);
    return reading;
}

} // namespace quavix::engines
