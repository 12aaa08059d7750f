// The window an AAC-LC frame was coded with, read from its first channel element. Two runs of frames
// made by different encoders can follow each other only where the frame before the change and the
// frame after it use long windows of the same shape: their overlapping halves then cancel each other's
// aliasing as within one run.
#pragma once

#include <cstdint>

namespace quavix::korvel {

struct AacWindow {
    enum Sequence { OnlyLong = 0, LongStart = 1, EightShort = 2, LongStop = 3 };
    bool known = false; // false: not a mono or stereo frame this reader understands
    int sequence = 0;
    int shape = 0; // 0 sine, 1 Kaiser-Bessel derived

    [[nodiscard]] bool onlyLong() const { return known && sequence == OnlyLong; }
};

// Reads the window of a raw AAC frame (as it is stored in MPEG-4 files, without an ADTS header) whose
// audio is one single-channel element, or one channel pair with a common window; fill and data elements
// before it are skipped. Anything else is not known.
AacWindow aacWindowOf(const uint8_t *data, int size);

} // namespace quavix::korvel
