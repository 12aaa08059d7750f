// The one fade curve of the ringtone, used by the converter when it writes a ringtone, by the preview
// player when it plays the segment, and by the waveform view when it draws the fades. Sharing it makes
// what is drawn, heard and written the same, sample for sample.
//
// The shape is linear in decibels: over a fade the level rises (or falls) by the same number of
// decibels in every moment, which the ear hears as an even change of loudness, unlike a straight line
// of amplitude (which seems to hold on and then drop at the end) or a quarter sine (which holds even
// longer). A pure decibel ramp never reaches silence, so it spans FadeRangeDb and is pulled down by
// its own floor: the first sample of a fade-in and the last of a fade-out are exactly 0, and the gain
// meets 1 at the other end.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quavix::engines {

// Decibels from the quiet end of a fade to its loud end, before the pull to silence.
inline constexpr double FadeRangeDb = 48.0;

// Gain of the shape at t, 0 (silence) .. 1 (full level), for t in 0 .. 1.
[[nodiscard]] inline double fadeShape(double t) {
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    const double floor = std::pow(10.0, -FadeRangeDb / 20.0);
    return (std::pow(10.0, FadeRangeDb * (t - 1.0) / 20.0) - floor) / (1.0 - floor);
}

// The fades of a segment of `length` samples: `fadeIn` samples rise from silence at its first sample,
// `fadeOut` samples fall to silence at its last. Lengths are clamped so that the two never overlap.
struct FadeCurve {
    int64_t length = 0;
    int64_t fadeIn = 0;
    int64_t fadeOut = 0;

    FadeCurve() = default;
    FadeCurve(int64_t segmentLength, int64_t in, int64_t out) : length(std::max<int64_t>(segmentLength, 0)) {
        fadeIn = std::clamp<int64_t>(in, 0, length);
        fadeOut = std::clamp<int64_t>(out, 0, length - fadeIn);
    }

    // True when no sample is changed.
    [[nodiscard]] bool flat() const { return fadeIn == 0 && fadeOut == 0; }
    // True when sample `i` (0 = the segment's first) lies in neither fade, so that it keeps its level.
    [[nodiscard]] bool full(int64_t i) const { return i >= fadeIn && i < length - fadeOut; }

    // Gain of sample `i`: the fade-in's step i of fadeIn, the fade-out's step (length - 1 - i) of
    // fadeOut, 1 between them; samples outside the segment are silent.
    [[nodiscard]] double gain(int64_t i) const {
        if (i < 0 || i >= length)
            return 0.0;
        double g = 1.0;
        if (i < fadeIn)
            g *= fadeShape(static_cast<double>(i) / static_cast<double>(fadeIn));
        const int64_t fromEnd = length - 1 - i;
        if (fromEnd < fadeOut)
            g *= fadeShape(static_cast<double>(fromEnd) / static_cast<double>(fadeOut));
        return g;
    }

    // The same curve at another rate: lengths given at `from` samples a second, counted at `to`.
    [[nodiscard]] static int64_t rescale(int64_t samples, int to, int from) {
        if (to == from)
            return samples;
        return (samples * to + from / 2) / from;
    }
};

} // namespace quavix::engines
