/*
 * Turns a selection start or a playing second into a pair of pixel columns, by arithmetic on the
 * caller's numbers alone.
 */
#include "preview/play_cursor.h"

#include <cmath>
#include <cstdint>

namespace quavix::PlayCursor {

Place atSelectionStart(int barLeft, int trackLeft, int waveLeft) {
    return {barLeft, barLeft - trackLeft + waveLeft};
}

std::optional<Place> atPlayPosition(int playSec, int barLeft, int trackLeft, int trackWidth, int totalSec,
                                    int waveLeft) {
    if (totalSec <= 0 || trackWidth <= 0)
        return std::nullopt;
    const std::int64_t secondEnd = static_cast<std::int64_t>(playSec) + 1;
    // Second 9 of 20 on a 400 pixel track at 100 gives 100 + 10 * 400 / 20 = 300; the 64-bit
    // product cannot overflow.
    const std::int64_t x = trackLeft + secondEnd * trackWidth / totalSec;
    if (x <= barLeft)
        return std::nullopt;
    const long double fraction = static_cast<long double>(secondEnd) / totalSec;
    const int waveX = waveLeft + static_cast<int>(std::trunc(fraction * trackWidth));
    return Place{static_cast<int>(x), waveX};
}

} // namespace quavix::PlayCursor
