/*
 * Converts between pixels on a track and whole seconds, and lays out the bar, handles and waveform
 * columns for a segment. The functions keep no state, and each conversion checks width and
 * duration before it divides. Because results are truncated, a second turned into pixels and back
 * can come out one lower: with W = 100 and T = 3, second 1 sits at pixel 33, which reads back as
 * second 0.
 */
#include "selection/track_geometry.h"

#include <cmath>
#include <cstdint>

namespace quavix::TrackGeometry {
namespace {

bool usable(int trackWidth, int totalSec) {
    return trackWidth > 0 && totalSec > 0;
}

// Trunc(a * b / c): the product exact in 64 bits, the division in extended precision.
int mulDivTrunc(int a, int b, int c) {
    const long double product = static_cast<long double>(static_cast<std::int64_t>(a) * b);
    return static_cast<int>(std::trunc(product / c));
}

} // namespace

int startSecFromBeginHandle(int beginLeft, int halfKnob, int trackLeft, int trackWidth, int totalSec) {
    if (!usable(trackWidth, totalSec))
        return 0;
    const long double pos =
        static_cast<long double>(static_cast<std::int64_t>(beginLeft) + halfKnob - trackLeft);
    const long double fraction = pos / trackWidth;
    return static_cast<int>(std::trunc(fraction * totalSec));
}

int endSecFromEndHandle(int endLeft, int halfKnob, int trackLeft, int trackWidth, int totalSec) {
    if (!usable(trackWidth, totalSec))
        return 0;
    return mulDivTrunc(endLeft + halfKnob - trackLeft, totalSec, trackWidth);
}

int startSecFromBar(int barLeft, int trackLeft, int trackWidth, int totalSec) {
    if (!usable(trackWidth, totalSec))
        return 0;
    return mulDivTrunc(barLeft - trackLeft, totalSec, trackWidth);
}

int secToOffset(int sec, int trackWidth, int totalSec) {
    if (!usable(trackWidth, totalSec))
        return 0;
    return mulDivTrunc(sec, trackWidth, totalSec);
}

int spanToWidth(int startSec, int endSec, int trackWidth, int totalSec) {
    if (!usable(trackWidth, totalSec))
        return 0;
    return mulDivTrunc(endSec - startSec, trackWidth, totalSec);
}

// The result is not limited to the track: with a 20-second source and a cap of 40, a 100-pixel
// track gives 200.
int maxSpanPx(int trackWidth, int totalSec, int maxSec) {
    if (!usable(trackWidth, totalSec))
        return 0;
    return static_cast<int>(static_cast<std::int64_t>(trackWidth) * maxSec / totalSec);
}

TrackPlacement timechang(int startSec, int endSec, int trackLeft, int trackWidth, int totalSec,
                         int halfKnob) {
    TrackPlacement p;
    // Width and offset are truncated separately, so the right end can fall a pixel short of
    // secToOffset(endSec): with W = 100 and T = 3, seconds 1 to 3 give 33 + 66 = 99, not 100.
    const int wid = spanToWidth(startSec, endSec, trackWidth, totalSec);
    const int off = secToOffset(startSec, trackWidth, totalSec);
    p.selectX1 = off;
    p.selectX2 = off + wid;
    p.barLeft = trackLeft + off;
    p.barWidth = wid;
    p.beginLeft = p.barLeft - halfKnob;
    p.endLeft = p.beginLeft + wid;
    return p;
}

} // namespace quavix::TrackGeometry
