// Conversions between whole seconds and pixels of the selection track, and the placement of the
// selection bar, its two handles and the waveform selection for a segment.
//
// L and W are the track's left edge and width in window pixels, T is the source's duration in whole
// seconds. Every conversion truncates toward zero. Products of two integers are exact (64-bit, so a
// very long source cannot overflow them); every division is done in extended precision (long double)
// and then truncated, so a begin-handle position whose exact value is a whole number of seconds can
// still give one second less (the quotient is rounded before it is multiplied).
//
// When T <= 0 or W <= 0 (no source loaded, or a track not laid out yet) nothing is divided: every
// conversion returns 0, and timechang() puts a zero-width bar at the track's left edge.
#pragma once

#include "common/quavix_limits.h"

namespace quavix::TrackGeometry {

// Seconds under the begin handle's centre: Trunc(((beginLeft + halfKnob - L) / W) * T),
// divided first, then multiplied.
[[nodiscard]] int startSecFromBeginHandle(int beginLeft, int halfKnob, int trackLeft, int trackWidth,
                                          int totalSec);

// Seconds under the end handle's centre: Trunc((endLeft + halfKnob - L) * T / W).
[[nodiscard]] int endSecFromEndHandle(int endLeft, int halfKnob, int trackLeft, int trackWidth, int totalSec);

// Seconds under the bar's left end: Trunc((barLeft - L) * T / W).
[[nodiscard]] int startSecFromBar(int barLeft, int trackLeft, int trackWidth, int totalSec);

// off(S): pixel offset of second S from the track's left edge, Trunc(S * W / T).
[[nodiscard]] int secToOffset(int sec, int trackWidth, int totalSec);

// wid(S, E): width in pixels of the span S .. E, Trunc((E - S) * W / T).
[[nodiscard]] int spanToWidth(int startSec, int endSec, int trackWidth, int totalSec);

// Width in pixels of the longest segment (40 seconds): (W * 40) div T.
[[nodiscard]] int maxSpanPx(int trackWidth, int totalSec, int maxSec = quavix::MaxRingtoneSec);

// The longest segment, in seconds.
using quavix::MaxRingtoneSec;

// Where the selection of StartSec .. EndSec is drawn (window pixels, except the two waveform columns).
struct TrackPlacement {
    int barLeft = 0;   // playbar.Left = L + off(S)
    int barWidth = 0;  // playbar.Width = wid(S, E)
    int beginLeft = 0; // begin handle: barLeft - halfKnob, so its centre is the bar's left end
    int endLeft = 0;   // end handle: beginLeft + barWidth, so its centre is the bar's right end
    int selectX1 = 0;  // first waveform column of the selection: off(S)
    int selectX2 = 0;  // last waveform column argument: off(S) + wid(S, E)

    friend bool operator==(const TrackPlacement &, const TrackPlacement &) = default;
};

// The placement of bar, handles and waveform selection for the segment startSec .. endSec;
// SelectionControls::timechang() applies it and passes selectX1, selectX2 on to the waveform view.
[[nodiscard]] TrackPlacement timechang(int startSec, int endSec, int trackLeft, int trackWidth, int totalSec,
                                       int halfKnob);

} // namespace quavix::TrackGeometry
