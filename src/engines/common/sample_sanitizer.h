// Float samples that an encoder or a sound card cannot take: a damaged or hostile float source may hold
// NaN, infinities or values like 1e30, and FFmpeg's AAC encoder fails on them.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

namespace quavix::engines {

// Sets non-finite samples of a float or double frame to 0 and clamps the rest to full scale (-1 to 1).
// Frames of integer samples, and float frames that need no change, are left as they are (not copied).
// Returns 0, or a negative AVERROR when the frame could not be made writable.
int sanitizeFloatSamples(AVFrame *frame);

} // namespace quavix::engines
