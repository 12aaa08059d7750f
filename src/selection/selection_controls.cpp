/*
 * Turns presses, drags, one-second steps and typed times into changes of the session's segment,
 * and shows that segment on the track. A handler reads the present state through current() and
 * track(), lets a SelectionMoves function work out new pixels and seconds, and gives the result to
 * apply(), which places the widgets and then hands samples to the session. The session answers
 * through segmentChanged(), where m_applying keeps the controls from placing their own change
 * again. Parts of a second travel separately, as a carry in samples. initHalfKnob() has to run
 * before anything is placed, because the handle measure is zero until then.
 */
#include "selection/selection_controls.h"

#include "common/time_text.h"
#include "selection/track_geometry.h"
#include "widgets/time_edit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>

namespace quavix {

using Change = Session::Change;

namespace {

// The whole seconds of a typed time, and the part of a second after them in samples (none past the
// largest time the boxes take).
int secondsOf(qint64 milliseconds) {
    // Clamping before the cast keeps a huge value from wrapping round, and a negative time gives
    // 0. 12270 ms gives 12.
    return static_cast<int>(std::clamp<qint64>(milliseconds / 1000, 0, std::numeric_limits<int>::max()));
}

std::int64_t partOfSecond(qint64 milliseconds, int seconds) {
    // For 12270 ms and 12 s the rest is 270, which gives 270 thousandths of Rate. A negative time,
    // or one cut down by the clamp in secondsOf(), leaves a rest outside 1 .. 999 and so no part.
    const qint64 rest = milliseconds - qint64{seconds} * 1000;
    return rest > 0 && rest < 1000 ? rest * Segment::Rate / 1000 : 0;
}

} // namespace

SelectionControls::SelectionControls(const SelectionWidgets &widgets, Session &session, QObject *parent)
    : QObject(parent), m_w(widgets), m_session(session) {
    setObjectName(QStringLiteral("selection"));
    connect(&m_session, &Session::segmentChanged, this, &SelectionControls::segmentChanged);
    // The bar of the longest segment follows the target's limit; the segment it shortens comes after.
    connect(&m_session, &Session::targetChanged, this, [this] {
        m_maxSpanPx = TrackGeometry::maxSpanPx(m_w.Pn_length->width(), m_session.source().totalSec,
                                               m_session.maxSegmentSec());
    });
    // The boxes refuse typing until segmentChanged() reports a new source that is loaded.
    for (TimeEdit *box : {m_w.lbl_starttime, m_w.lbl_endtime})
        box->setReadOnly(true);
    connect(m_w.lbl_starttime, &TimeEdit::timeTyped, this, &SelectionControls::startTimeTyped);
    connect(m_w.lbl_endtime, &TimeEdit::timeTyped, this, &SelectionControls::endTimeTyped);
}

void SelectionControls::initHalfKnob() {
    // The fraction is dropped: a handle 15 pixels wide gives 7.
    m_halfKnob = static_cast<int>(m_w.Btn_beginslip->width() / 2.0);
}

void SelectionControls::timechang(int Start, int End) {
    // Works only from the seconds passed in and sets nothing in the session, so segmentChanged()
    // and apply() can both call it to bring the track back in line.
    const TrackGeometry::TrackPlacement place = TrackGeometry::timechang(
        Start, End, m_w.Pn_length->x(), m_w.Pn_length->width(), m_session.source().totalSec, m_halfKnob);
    Q_EMIT waveSelectionChanged(place.selectX1, place.selectX2);
    m_w.playbar->setGeometry(place.barLeft, m_w.playbar->y(), place.barWidth, m_w.playbar->height());
    m_w.Btn_beginslip->move(place.beginLeft, m_w.Btn_beginslip->y());
    m_w.Btn_endslip->move(place.endLeft, m_w.Btn_endslip->y());
}

void SelectionControls::segmentChanged(Change why) {
    // The times and the length show every change, whoever made it.
    refreshTexts();
    // A fade moves neither handle nor the bar; the controls place their own changes.
    if (m_applying || why == Change::Fades)
        return;
    if (why == Change::NewSource) {
        // Another source changes how many seconds a pixel stands for, so the width of the longest
        // bar is measured again before the next drag relies on it.
        m_maxSpanPx = TrackGeometry::maxSpanPx(m_w.Pn_length->width(), m_session.source().totalSec,
                                               m_session.maxSegmentSec());
        for (TimeEdit *box : {m_w.lbl_starttime, m_w.lbl_endtime})
            box->setReadOnly(!m_session.source().loaded());
    }
    timechang(m_session.segment().startSec(), m_session.endSec());
}

SelectionMoves::Track SelectionControls::track() const {
    return {m_w.Pn_length->x(), m_w.Pn_length->width(),   m_session.source().totalSec, m_halfKnob,
            m_maxSpanPx,        m_session.maxSegmentSec()};
}

SelectionMoves::Selection SelectionControls::current() const {
    // Pixels come from the widgets, seconds from the session. In the middle of a handle drag the
    // two disagree on purpose: the handle has moved already, while the seconds are still those
    // from before the move.
    return {m_w.Btn_beginslip->x(), m_w.Btn_endslip->x(),           m_w.playbar->x(),
            m_w.playbar->width(),   m_session.segment().startSec(), m_session.endSec()};
}

void SelectionControls::apply(const SelectionMoves::Selection &s, Change why, std::int64_t carry,
                              bool typed) {
    m_w.playbar->setGeometry(s.barLeft, m_w.playbar->y(), s.barWidth, m_w.playbar->height());
    m_w.Btn_beginslip->move(s.beginLeft, m_w.Btn_beginslip->y());
    m_w.Btn_endslip->move(s.endLeft, m_w.Btn_endslip->y());
    // The moves count whole seconds. An end they left on its second keeps its samples (the true end,
    // a start 40 s before it); an end they moved lands on its new second with `carry`, the part of a
    // second the step or the typed time had. A typed end is always the time typed.
    const Segment now = m_session.segment();
    // With a carry of 0.27 s, a start stepped from second 12 to 13 lands on 13.27 s; a drag has no
    // carry and lands on 13 s exactly. An end pushed along by the cap gets the same carry, so with
    // a cap of 40 s a start at 9.27 s puts the end at 49.27 s.
    const auto sampleOf = [carry](int sec, int nowSec, std::int64_t nowSample, bool moved) {
        return sec == nowSec && !moved ? nowSample : std::int64_t{sec} * Segment::Rate + carry;
    };
    // The flag matters when the typed time falls in the second the end is already in: 12.50 typed
    // over 12.27 would otherwise count as not moved and be lost. It covers only the end that was
    // typed.
    const bool startTyped = typed && why == Change::StartTyped;
    const bool endTyped = typed && why == Change::EndTyped;
    // The old value is put back afterwards instead of false, so an apply() nested inside another
    // leaves the outer one's guard in place.
    const bool wasApplying = std::exchange(m_applying, true);
    (void)m_session.setSegmentSamples(sampleOf(s.startSec, now.startSec(), now.startSample, startTyped),
                                      sampleOf(s.endSec, m_session.endSec(), now.endSample, endTyped), why);
    m_applying = wasApplying;
    // The session's rules may end the segment on another second than the moves did (the true end
    // within the cap): the track shows the session's segment.
    if (m_session.segment().startSec() != s.startSec || m_session.endSec() != s.endSec)
        timechang(m_session.segment().startSec(), m_session.endSec());
}

std::int64_t SelectionControls::startCarry() const {
    // A start at 12.27 s gives 0.27 s worth of samples.
    const Segment &segment = m_session.segment();
    return segment.startSample - std::int64_t{segment.startSec()} * Segment::Rate;
}

std::int64_t SelectionControls::endCarry() const {
    return m_session.segment().endSample - std::int64_t{m_session.endSec()} * Segment::Rate;
}

void SelectionControls::refreshTexts() {
    const Segment &segment = m_session.segment();
    // Multiplying first keeps the milliseconds; dividing by Rate first would leave whole seconds
    // only.
    const auto ms = [](std::int64_t sample) { return sample * 1000 / Segment::Rate; };
    m_w.lbl_starttime->setMilliseconds(ms(segment.startSample));
    m_w.lbl_endtime->setMilliseconds(ms(segment.endSample));
    refreshLengthText();
}

void SelectionControls::refreshLengthText() {
    if (!m_w.lbl_length)
        return;
    const Segment &segment = m_session.segment();
    m_w.lbl_length->setText(m_session.source().loaded() ? m_lengthFormat.arg(SegmentLengthText(
                                                              segment.lengthSamples(), Segment::Rate))
                                                        : QString());
}

void SelectionControls::setLengthFormat(const QString &format) {
    // Without a %1 the number would have no place to go, so such a format is replaced by the plain
    // one.
    m_lengthFormat = format.contains(QLatin1String("%1")) ? format : QStringLiteral("%1 s");
    refreshLengthText();
}

void SelectionControls::refreshWaveform() {
    // The waveform counts columns from the track's left edge: a bar at 130 on a track at 30 starts
    // at column 100.
    const int x1 = m_w.playbar->x() - m_w.Pn_length->x();
    Q_EMIT waveSelectionChanged(x1, x1 + m_w.playbar->width());
}

void SelectionControls::pump() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool SelectionControls::covered() const {
    // isHidden() looks at the panel's own state, so a panel that is shown counts even while the
    // window around it is not visible.
    return m_w.resultPanel && !m_w.resultPanel->isHidden();
}

// The begin handle.

void SelectionControls::Btn_beginslipMouseDown(int X) {
    if (covered())
        return;
    // The place at the press later tells a lengthening drag from a shortening one; only
    // lengthening pushes the other end along.
    m_drag.PressBeginLeft = m_w.Btn_beginslip->x();
    m_drag.BeginDrag = true;
    m_drag.PressX = X;
}

void SelectionControls::Btn_beginslipMouseMove(Qt::MouseButtons buttons, int X) {
    if (!m_drag.BeginDrag)
        return;
    // The lost release is made up for here, so the drag ends and the session still gets
    // StartReleased.
    if (buttons == Qt::NoButton) {
        Btn_beginslipMouseUp();
        return;
    }
    if (covered())
        return;
    // X is measured in the handle, which moves along under the pointer, so PressX stays as it was
    // at the press. Pressed at 5 with the handle at 200, a pointer at 12 asks for 207; once the
    // handle is there, the pointer is at 5 again and asks for no further move.
    const int candidate = m_w.Btn_beginslip->x() + X - m_drag.PressX;
    const SelectionMoves::Selection moved =
        SelectionMoves::moveBeginHandle(current(), track(), candidate, m_drag.PressBeginLeft);
    // The handle has to move first, since Btn_beginslipchang() reads its position back through
    // current().
    m_w.Btn_beginslip->move(moved.beginLeft, m_w.Btn_beginslip->y());
    Btn_beginslipchang();
}

void SelectionControls::Btn_beginslipchang() {
    apply(SelectionMoves::beginHandleChanged(current(), track(), m_drag.PressBeginLeft),
          Change::StartDragged);
    // Comes after apply(), because the columns are read from the bar just placed.
    refreshWaveform();
    pump();
}

void SelectionControls::Btn_beginslipMouseUp() {
    // A real release that arrives after a lost one was made up for finds no drag and does nothing.
    if (!m_drag.BeginDrag)
        return;
    // Cleared before apply(), so whatever reacts to the release finds isBeginDragging() false. The
    // seconds are unchanged, so both ends keep their samples.
    m_drag.BeginDrag = false;
    apply(current(), Change::StartReleased);
}

void SelectionControls::Btn_beginslipMouseEnter() {
    m_w.Btn_beginslip->setCursor(Qt::PointingHandCursor);
}

// The end handle.

void SelectionControls::Btn_endslipMouseDown(int X) {
    if (covered())
        return;
    m_drag.EndDrag = true;
    m_drag.PressEndLeft = m_w.Btn_endslip->x();
    m_drag.PressBeginLeft = m_w.Btn_beginslip->x();
    m_drag.PressX = X;
}

void SelectionControls::Btn_endslipMouseMove(Qt::MouseButtons buttons, int X) {
    if (!m_drag.EndDrag)
        return;
    if (buttons == Qt::NoButton) {
        Btn_endslipMouseUp();
        return;
    }
    if (covered())
        return;
    // Same reckoning as for the begin handle: the pointer's offset from the press point is added
    // to where the handle is now.
    const int candidate = m_w.Btn_endslip->x() + X - m_drag.PressX;
    const SelectionMoves::Selection moved =
        SelectionMoves::moveEndHandle(current(), track(), candidate, m_drag.PressEndLeft);
    m_w.Btn_endslip->move(moved.endLeft, m_w.Btn_endslip->y());
    Btn_endslipchang();
}

void SelectionControls::Btn_endslipchang() {
    apply(SelectionMoves::endHandleChanged(current(), track(), m_drag.PressEndLeft), Change::EndDragged);
    refreshWaveform();
}

void SelectionControls::Btn_endslipMouseUp() {
    if (!m_drag.EndDrag)
        return;
    // As with the begin handle, the drag is over before the session hears of the release.
    m_drag.EndDrag = false;
    apply(current(), Change::EndReleased);
}

void SelectionControls::Btn_endslipMouseEnter() {
    m_w.Btn_endslip->setCursor(Qt::PointingHandCursor);
}

// The bar.

void SelectionControls::playbarMouseDown(int X) {
    if (covered())
        return;
    m_drag.BarDrag = true;
    m_drag.PressX = X;
    // The length in seconds is fixed at the press, so rounding pixels to seconds during the drag
    // cannot stretch or shrink the segment.
    m_drag.PressSpanSec = m_session.endSec() - m_session.segment().startSec();
}

void SelectionControls::playbarMouseMove(Qt::MouseButtons buttons, int X) {
    if (!m_drag.BarDrag)
        return;
    if (buttons == Qt::NoButton) {
        playbarMouseUp();
        return;
    }
    if (covered())
        return;
    const int candidate = m_w.playbar->x() + X - m_drag.PressX;
    // No carry is given: a segment from 12.27 s dragged on to second 13 is handed over as starting
    // at 13 s.
    apply(SelectionMoves::moveBar(current(), track(), candidate, m_drag.PressSpanSec), Change::BarDragged);
    refreshWaveform();
    pump();
}

void SelectionControls::playbarMouseUp() {
    if (!m_drag.BarDrag)
        return;
    m_drag.BarDrag = false;
    apply(current(), Change::BarReleased);
}

// The one-second steps. Each rebuilds the geometry from seconds; a running preview follows through
// its own reaction to the changed segment.

void SelectionControls::Btn_starttime_downClick() {
    // Waiting repaints and timers run before the selection is read, so the step starts from any
    // segment they leave behind.
    pump();
    // A start at 12.27 s goes to 11.27 s. At 0.27 s the second cannot go lower, so apply() keeps
    // the sample as it is.
    apply(SelectionMoves::startEarlier(current(), track()), Change::StartEarlier, startCarry());
    refreshWaveform();
}

void SelectionControls::Btn_starttime_upClick() {
    apply(SelectionMoves::startLater(current(), track()), Change::StartLater, startCarry());
    refreshWaveform();
    pump();
}

void SelectionControls::Btn_endtime_downClick() {
    apply(SelectionMoves::endEarlier(current(), track()), Change::EndEarlier, endCarry());
    refreshWaveform();
}

void SelectionControls::Btn_endtime_upClick() {
    // If the cap drags the start along, the start takes the end's carry too, and the length stays
    // at exactly the cap.
    apply(SelectionMoves::endLater(current(), track()), Change::EndLater, endCarry());
    refreshWaveform();
}

// Typed times: placed as a drag of that end would place them.

void SelectionControls::startTimeTyped(qint64 milliseconds) {
    if (covered() || !m_session.source().loaded())
        return;
    const int seconds = secondsOf(milliseconds);
    // 65500 ms goes in as second 65 with half of Rate as the carry.
    apply(SelectionMoves::typedStart(current(), track(), seconds), Change::StartTyped,
          partOfSecond(milliseconds, seconds), true);
    refreshWaveform();
}

void SelectionControls::endTimeTyped(qint64 milliseconds) {
    if (covered() || !m_session.source().loaded())
        return;
    const int seconds = secondsOf(milliseconds);
    apply(SelectionMoves::typedEnd(current(), track(), seconds), Change::EndTyped,
          partOfSecond(milliseconds, seconds), true);
    refreshWaveform();
}

} // namespace quavix
