// Where the red play cursor stands: one line on the selection bar (window pixels) and one over the
// waveform (pixels of the panel that holds the waveform view).
#pragma once

#include <optional>

namespace quavix::PlayCursor {

struct Place {
    int barX = 0;  // Left of the line on the bar
    int waveX = 0; // Left of the line over the waveform

    friend bool operator==(const Place &, const Place &) = default;
};

// At the selection's start: the bar's left end, and the same window column over the waveform, whose
// view begins `waveLeft` pixels into its panel and shows the track's columns.
[[nodiscard]] Place atSelectionStart(int barLeft, int trackLeft, int waveLeft);

// While second `playSec` plays: the end of that second, L + ((playSec + 1) * W) div T on the bar and
// waveLeft + Trunc(((playSec + 1) / T) * W) over the waveform (divided first). Nothing when that column
// is not right of the bar's left end (the cursor then stays where it is), or when T or W is not
// positive.
[[nodiscard]] std::optional<Place> atPlayPosition(int playSec, int barLeft, int trackLeft, int trackWidth,
                                                  int totalSec, int waveLeft);

} // namespace quavix::PlayCursor
