/*
 * Scales a span of seconds to track pixels, clamping both ends to the file.
 */
#include "source/view_on_track.h"

#include <algorithm>
#include <cmath>

namespace quavix::ViewOnTrack {

Mark mark(double firstSecond, double visibleSeconds, double totalSeconds, int trackLeft, int trackWidth) {
    if (!(totalSeconds > 0) || trackWidth <= 0)
        return {trackLeft, 0};
    const auto pixel = [&](double second) {
        return static_cast<int>(std::floor(std::clamp(second / totalSeconds, 0.0, 1.0) * trackWidth));
    };
    // A view starting at the very end still gets the last pixel: on 200 pixels, 199 with width 1.
    const int from = std::min(pixel(firstSecond), trackWidth - 1);
    const int to = pixel(firstSecond + visibleSeconds);
    return {trackLeft + from, std::max(1, to - from)};
}

} // namespace quavix::ViewOnTrack
