// Where the waveform's view lies on the selection track: the track shows the whole file, and a mark
// on it shows the part a magnified waveform shows.
#pragma once

namespace quavix::ViewOnTrack {

struct Mark {
    int left = 0; // window pixels
    int width = 0;
    friend bool operator==(const Mark &, const Mark &) = default;
};

// The seconds firstSecond .. firstSecond + visibleSeconds of a file of totalSeconds on a track at
// trackLeft, trackWidth pixels wide: truncated to pixels, at least one pixel wide, within the track.
[[nodiscard]] Mark mark(double firstSecond, double visibleSeconds, double totalSeconds, int trackLeft,
                        int trackWidth);

} // namespace quavix::ViewOnTrack
