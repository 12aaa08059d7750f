// The segment of the source that becomes the ringtone, held in samples at the ringtone's rate so that
// an end between two whole seconds (the true end of a source, a start 40 s before it) and the lengths
// of fades fit in it.
#pragma once

#include <cstdint>

namespace quavix {

struct Segment {
    // Samples a second: the ringtone's rate, at which the preview plays the segment too.
    static constexpr int Rate = 48000;

    std::int64_t startSample = 0; // first sample of the segment
    std::int64_t endSample = 0;   // one past its last sample
    // Lengths of a fade at the start and at the end; none yet.
    std::int64_t fadeInSamples = 0;
    std::int64_t fadeOutSamples = 0;

    // The whole seconds the segment's ends lie in, as the track counts them.
    [[nodiscard]] int startSec() const { return static_cast<int>(startSample / Rate); }
    [[nodiscard]] int endSec() const { return static_cast<int>(endSample / Rate); }
    [[nodiscard]] std::int64_t lengthSamples() const { return endSample - startSample; }

    [[nodiscard]] static Segment ofSeconds(int startSec, int endSec) {
        return {std::int64_t{startSec} * Rate, std::int64_t{endSec} * Rate, 0, 0};
    }

    friend bool operator==(const Segment &, const Segment &) = default;
};

} // namespace quavix
