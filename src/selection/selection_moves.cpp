/*
 * Works out where the bar, the handles and the segment's seconds go for each kind of change,
 * without touching a widget or the session. Each function takes the selection by value, changes
 * the copy and returns it. Handle and bar drags start from pixels and derive seconds; steps and
 * typed times start from seconds and derive pixels. When a change would make the segment longer
 * than t.maxSec, the opposite end is pulled along. A handle's left edge lies halfKnob to the left
 * of the bar edge it marks, which is why that offset recurs throughout.
 */
#include "selection/selection_moves.h"

#include "selection/track_geometry.h"

#include <algorithm>

namespace quavix::SelectionMoves {

namespace {

// The bar and the handles placed for the selection's seconds.
Selection placed(Selection s, const Track &t) {
    const TrackGeometry::TrackPlacement p =
        TrackGeometry::timechang(s.startSec, s.endSec, t.left, t.width, t.totalSec, t.halfKnob);
    s.barLeft = p.barLeft;
    s.barWidth = p.barWidth;
    s.beginLeft = p.beginLeft;
    s.endLeft = p.endLeft;
    return s;
}

} // namespace

// The begin handle may go from the track's left edge to half a knob short of the end handle. With
// the track at 30 and a half knob of 7, the lowest place is 23; a candidate below that is ignored,
// not clamped.
Selection moveBeginHandle(Selection s, const Track &t, int candidate, int pressBeginLeft) {
    if (candidate < t.left - t.halfKnob) {
        // The handle stays where the previous move put it.
    } else if (candidate > s.endLeft - t.halfKnob) {
        s.beginLeft = s.endLeft - t.halfKnob;
    } else {
        s.beginLeft = candidate;
    }
    return beginHandleChanged(s, t, pressBeginLeft);
}

Selection beginHandleChanged(Selection s, const Track &t, int pressBeginLeft) {
    s.barLeft = s.beginLeft + t.halfKnob;
    s.startSec = TrackGeometry::startSecFromBeginHandle(s.beginLeft, t.halfKnob, t.left, t.width, t.totalSec);
    // Handles closer than a pixel's worth of seconds still leave a second between start and end.
    s.startSec = std::max(0, std::min(s.startSec, s.endSec - MinSegmentSec));
    // Only a drag to the left of the press point can pull the end. With a cap of 40 and an end at
    // 60, a start dragged to 10 brings the end to 50.
    if (s.beginLeft < pressBeginLeft && s.endSec - s.startSec > t.maxSec) {
        s.endSec = s.startSec + t.maxSec;
        s.barWidth = t.maxSpanPx;
        s.endLeft = s.beginLeft + t.maxSpanPx;
    } else {
        // Both handles have the same offset from the bar's edges, so their distance is the bar's
        // width.
        s.barWidth = s.endLeft - s.beginLeft;
    }
    return s;
}

Selection moveEndHandle(Selection s, const Track &t, int candidate, int pressEndLeft) {
    // Here the handle's middle is on the track's right edge: track at 30, width 600 and half knob
    // 7 give 623.
    const int rightmost = t.left + t.width - t.halfKnob;
    if (candidate > rightmost)
        s.endLeft = rightmost;
    else if (candidate < s.beginLeft + t.halfKnob)
        s.endLeft = s.beginLeft + t.halfKnob;
    else
        s.endLeft = candidate;
    return endHandleChanged(s, t, pressEndLeft);
}

Selection endHandleChanged(Selection s, const Track &t, int pressEndLeft) {
    s.endSec = TrackGeometry::endSecFromEndHandle(s.endLeft, t.halfKnob, t.left, t.width, t.totalSec);
    // The source's length is applied last, so it wins over the minimum length when the two
    // conflict.
    s.endSec = std::min(std::max(s.endSec, s.startSec + MinSegmentSec), t.totalSec);
    // The mirror case: with a cap of 40 and a start at 10, an end dragged to 55 brings the start
    // to 15. The bar's left edge then has to move as well.
    if (s.endLeft > pressEndLeft && s.endSec - s.startSec > t.maxSec) {
        s.startSec = s.endSec - t.maxSec;
        s.barWidth = t.maxSpanPx;
        s.beginLeft = s.endLeft - t.maxSpanPx;
        s.barLeft = s.beginLeft + t.halfKnob;
    } else {
        s.barWidth = s.endLeft - s.beginLeft;
    }
    return s;
}

Selection moveBar(Selection s, const Track &t, int candidate, int pressSpanSec) {
    if (candidate < t.left)
        s.barLeft = t.left;
    else if (candidate + s.barWidth > t.left + t.width)
        s.barLeft = t.left + t.width - s.barWidth;
    else
        s.barLeft = candidate;
    s.beginLeft = s.barLeft - t.halfKnob;
    s.endLeft = s.beginLeft + s.barWidth;
    s.startSec = TrackGeometry::startSecFromBar(s.barLeft, t.left, t.width, t.totalSec);
    // With more seconds than pixels the bar's left pixel can lie up to a pixel's worth of seconds
    // late, which would carry the end past the end of the source.
    if (t.totalSec > 0 && s.startSec + pressSpanSec > t.totalSec)
        s.startSec = std::max(0, t.totalSec - pressSpanSec);
    // The end comes from the span at the press, not from the bar's right pixel, so the length
    // stays constant.
    s.endSec = s.startSec + pressSpanSec;
    return s;
}

Selection startEarlier(Selection s, const Track &t) {
    if (s.startSec > 0)
        --s.startSec;
    s.barLeft = t.left + TrackGeometry::secToOffset(s.startSec, t.width, t.totalSec);
    s.beginLeft = s.barLeft - t.halfKnob;
    // With a cap of 40, a segment of 10 .. 50 stepped to 9 ends at 49.
    if (s.endSec - s.startSec > t.maxSec) {
        s.barWidth = t.maxSpanPx;
        s.endLeft = s.beginLeft + t.maxSpanPx;
        s.endSec = s.startSec + t.maxSec;
    } else {
        s.barWidth = s.endLeft - s.beginLeft;
    }
    return s;
}

Selection startLater(Selection s, const Track &t) {
    if (s.startSec < s.endSec - MinSegmentSec)
        ++s.startSec;
    s.barLeft = t.left + TrackGeometry::secToOffset(s.startSec, t.width, t.totalSec);
    s.beginLeft = s.barLeft - t.halfKnob;
    // The segment can only get shorter here, so no cap is checked and the end handle stays put.
    s.barWidth = s.endLeft - s.beginLeft;
    return s;
}

Selection endEarlier(Selection s, const Track &t) {
    if (s.endSec > s.startSec + MinSegmentSec)
        --s.endSec;
    s.barWidth = TrackGeometry::spanToWidth(s.startSec, s.endSec, t.width, t.totalSec);
    s.endLeft = s.beginLeft + s.barWidth;
    return s;
}

Selection endLater(Selection s, const Track &t) {
    if (s.endSec < t.totalSec)
        ++s.endSec;
    // With a cap of 40, 10 .. 50 becomes 11 .. 51. The new start has to be known before the bar
    // and both handles can be placed from it.
    if (s.endSec - s.startSec > t.maxSec) {
        s.startSec = s.endSec - t.maxSec;
        s.barLeft = t.left + TrackGeometry::secToOffset(s.startSec, t.width, t.totalSec);
        s.barWidth = t.maxSpanPx;
        s.beginLeft = s.barLeft - t.halfKnob;
        s.endLeft = s.beginLeft + t.maxSpanPx;
    } else {
        s.barWidth = TrackGeometry::spanToWidth(s.startSec, s.endSec, t.width, t.totalSec);
        s.endLeft = s.beginLeft + s.barWidth;
    }
    return s;
}

Selection typedStart(Selection s, const Track &t, int sec) {
    // Taken before the start changes, for a start typed past the end: 10 .. 30 with 50 typed
    // becomes 50 .. 70, or 50 .. 60 in a source of 60 s. If the cap is what is broken, the end
    // moves to the cap instead.
    const int span = s.endSec - s.startSec;
    s.startSec = std::clamp(sec, 0, std::max(0, t.totalSec - MinSegmentSec));
    if (s.startSec > s.endSec - MinSegmentSec)
        s.endSec = std::min(s.startSec + span, t.totalSec);
    else if (s.endSec - s.startSec > t.maxSec)
        s.endSec = s.startSec + t.maxSec;
    return placed(s, t);
}

Selection typedEnd(Selection s, const Track &t, int sec) {
    const int span = s.endSec - s.startSec;
    // The lower bound is held to the source's length, because std::clamp needs its bounds in
    // order.
    s.endSec = std::clamp(sec, std::min(MinSegmentSec, t.totalSec), t.totalSec);
    // 50 .. 70 with 30 typed becomes 10 .. 30; with 15 typed the start stops at 0 and the segment
    // is shorter.
    if (s.endSec < s.startSec + MinSegmentSec)
        s.startSec = std::max(0, s.endSec - span);
    else if (s.endSec - s.startSec > t.maxSec)
        s.startSec = s.endSec - t.maxSec;
    return placed(s, t);
}

} // namespace quavix::SelectionMoves
