// What every selection control does to the segment and to the places of the bar and its handles:
// the begin- and end-handle drags with their change steps, the bar drag and the four one-second steps.
//
// Pure functions on plain values. Each takes the selection as it stands and returns it changed; the
// controller applies the result to the widgets, refreshes the labels and the waveform and moves a
// running preview. All conversions are those of TrackGeometry.
//
// Rules every function keeps (given a selection that kept them before):
// - 0 <= startSec < endSec <= totalSec, 1 (MinSegmentSec) <= endSec - startSec <= 40 (MaxRingtoneSec);
// - barLeft = beginLeft + halfKnob and endLeft = beginLeft + barWidth: the handles' centres are the
//   bar's ends.
// An operation that lengthens the selection tests the 40-second cap on the end it moved and then
// moves the other end (the other handle is pushed or pulled along, the bar takes maxSpanPx).
#pragma once

#include "common/quavix_limits.h"

namespace quavix::SelectionMoves {

using quavix::MaxRingtoneSec;

// The fixed reference of every conversion: the track's left edge L and width W, the source's
// duration T, half the begin handle's width, and the bar width of a 40-second selection.
struct Track {
    int left = 0;
    int width = 0;
    int totalSec = 0;
    int halfKnob = 0;
    int maxSpanPx = 0;
    // The longest segment in seconds: the target's, as the session holds it; maxSpanPx is its width.
    int maxSec = MaxRingtoneSec;
};

// The selection as the controls show it (window pixels) and hold it (seconds).
struct Selection {
    int beginLeft = 0; // begin handle's left edge
    int endLeft = 0;   // end handle's left edge
    int barLeft = 0;
    int barWidth = 0;
    int startSec = 0;
    int endSec = 0;

    friend bool operator==(const Selection &, const Selection &) = default;
};

// The begin handle dragged to `candidate` (its Left + pointer delta). A candidate that would put the
// handle's centre left of the track leaves the handle where it is (a quick drag past the start can
// stop a few pixels short of it); one past the end handle stops halfKnob pixels left of its centre.
// Then beginHandleChanged.
[[nodiscard]] Selection moveBeginHandle(Selection s, const Track &t, int candidate, int pressBeginLeft);

// After the begin handle has moved: the bar starts at its centre, the start follows it, and a
// handle dragged left of where it was pressed pulls the end along when the span passes 40 seconds.
[[nodiscard]] Selection beginHandleChanged(Selection s, const Track &t, int pressBeginLeft);

// The end handle dragged to `candidate`. Its centre stays on the track and at least halfKnob pixels
// right of the begin handle's centre. Then endHandleChanged.
[[nodiscard]] Selection moveEndHandle(Selection s, const Track &t, int candidate, int pressEndLeft);

// After the end handle has moved: the end follows it, and a handle dragged right of where it was
// pressed pushes the start, the begin handle and the bar along when the span passes 40 seconds.
[[nodiscard]] Selection endHandleChanged(Selection s, const Track &t, int pressEndLeft);

// The bar dragged to `candidate` (its Left + pointer delta): it stays on the track with its width,
// the handles follow, and the segment keeps the span it had at the press (`pressSpanSec`). The start
// comes from the bar's left end; at the right end of the track it is limited so that the end does
// not pass the end of the source (the pixel under the bar can stand for more than a second).
[[nodiscard]] Selection moveBar(Selection s, const Track &t, int candidate, int pressSpanSec);

// The one-second steps. Each changes one end by a second within its bound (0, a second from the
// other end, or totalSec) and rebuilds the geometry from seconds; a bound reached leaves the seconds
// as they are and rebuilds all the same.
[[nodiscard]] Selection startEarlier(Selection s, const Track &t); // the end follows at 40 s
[[nodiscard]] Selection startLater(Selection s, const Track &t);
[[nodiscard]] Selection endEarlier(Selection s, const Track &t);
[[nodiscard]] Selection endLater(Selection s, const Track &t); // the start follows at 40 s

// A start or an end typed as `sec`, kept within the source, then placed as a drag of that end
// would place it: past 40 seconds the other end follows. A start typed at or past the end (an end
// typed at or before the start) takes the other end along, keeping the segment's length as far as
// the source allows. The geometry is rebuilt from seconds.
[[nodiscard]] Selection typedStart(Selection s, const Track &t, int sec);
[[nodiscard]] Selection typedEnd(Selection s, const Track &t, int sec);

} // namespace quavix::SelectionMoves
