#include "selection/selection_controls.h"

#include "common/time_text.h"
#include "preview/preview_port.h"
#include "selection/track_geometry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

namespace quavix {

SelectionControls::SelectionControls(const SelectionWidgets &widgets, PreviewPort &preview, QObject *parent)
    : QObject(parent), m_w(widgets), m_preview(preview) {
    setObjectName(QStringLiteral("selection"));
}

void SelectionControls::initHalfKnob() {
    m_segment.HalfKnob = static_cast<int>(m_w.Btn_beginslip->width() / 2.0);
}

void SelectionControls::timechang(int Start, int End) {
    const TrackGeometry::TrackPlacement place = TrackGeometry::timechang(
        Start, End, m_w.Pn_length->x(), m_w.Pn_length->width(), m_segment.TotalSec, m_segment.HalfKnob);
    Q_EMIT waveSelectionChanged(place.selectX1, place.selectX2);
    m_w.playbar->setGeometry(place.barLeft, m_w.playbar->y(), place.barWidth, m_w.playbar->height());
    m_w.Btn_beginslip->move(place.beginLeft, m_w.Btn_beginslip->y());
    m_w.Btn_endslip->move(place.endLeft, m_w.Btn_endslip->y());
}

void SelectionControls::showDefaultSegment(int totalSec) {
    m_segment.TotalSec = totalSec;
    m_w.lbl_starttime->setText(QStringLiteral("00:00:00"));
    m_segment.StartSec = 0;
    if (totalSec > MaxRingtoneSec) {
        m_segment.EndSec = MaxRingtoneSec;
        m_w.lbl_endtime->setText(SecToTimeText(MaxRingtoneSec));
    } else {
        m_segment.EndSec = totalSec;
        m_w.lbl_endtime->setText(SecToTimeText(m_segment.EndSec));
    }
    timechang(m_segment.StartSec, m_segment.EndSec);
}

void SelectionControls::fitMaxSpan(int totalSec) {
    m_segment.MaxSpanPx = TrackGeometry::maxSpanPx(m_w.Pn_length->width(), totalSec);
}

SelectionMoves::Track SelectionControls::track() const {
    return {m_w.Pn_length->x(), m_w.Pn_length->width(), m_segment.TotalSec, m_segment.HalfKnob,
            m_segment.MaxSpanPx};
}

SelectionMoves::Selection SelectionControls::current() const {
    return {m_w.Btn_beginslip->x(), m_w.Btn_endslip->x(), m_w.playbar->x(),
            m_w.playbar->width(),   m_segment.StartSec,   m_segment.EndSec};
}

void SelectionControls::apply(const SelectionMoves::Selection &s) {
    m_w.playbar->setGeometry(s.barLeft, m_w.playbar->y(), s.barWidth, m_w.playbar->height());
    m_w.Btn_beginslip->move(s.beginLeft, m_w.Btn_beginslip->y());
    m_w.Btn_endslip->move(s.endLeft, m_w.Btn_endslip->y());
    m_segment.StartSec = s.startSec;
    m_segment.EndSec = s.endSec;
}

void SelectionControls::refreshStartText() {
    m_w.lbl_starttime->setText(SecToTimeText(m_segment.StartSec));
}

void SelectionControls::refreshEndText() {
    m_w.lbl_endtime->setText(SecToTimeText(m_segment.EndSec));
}

void SelectionControls::refreshWaveform() {
    const int x1 = m_w.playbar->x() - m_w.Pn_length->x();
    Q_EMIT waveSelectionChanged(x1, x1 + m_w.playbar->width());
}

void SelectionControls::pump() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool SelectionControls::covered() const {
    return m_w.resultPanel && !m_w.resultPanel->isHidden();
}

// The begin handle.

void SelectionControls::Btn_beginslipMouseDown(int X) {
    if (covered())
        return;
    m_drag.PressBeginLeft = m_w.Btn_beginslip->x();
    m_drag.BeginDrag = true;
    m_drag.PressX = X;
}

void SelectionControls::Btn_beginslipMouseMove(Qt::MouseButtons buttons, int X) {
    if (!m_drag.BeginDrag)
        return;
    if (buttons == Qt::NoButton) {
        Btn_beginslipMouseUp();
        return;
    }
    if (covered())
        return;
    const int candidate = m_w.Btn_beginslip->x() + X - m_drag.PressX;
    const SelectionMoves::Selection moved =
        SelectionMoves::moveBeginHandle(current(), track(), candidate, m_drag.PressBeginLeft);
    m_w.Btn_beginslip->move(moved.beginLeft, m_w.Btn_beginslip->y());
    Btn_beginslipchang();
}

void SelectionControls::Btn_beginslipchang() {
    apply(SelectionMoves::beginHandleChanged(current(), track(), m_drag.PressBeginLeft));
    refreshWaveform();
    refreshStartText();
    refreshEndText();
    pump();
}

void SelectionControls::Btn_beginslipMouseUp() {
    if (!m_drag.BeginDrag)
        return;
    m_drag.BeginDrag = false;
    // A moved start moves a running preview to it; the play timer keeps running.
    if (m_preview.isActive() && m_w.Btn_beginslip->x() != m_drag.PressBeginLeft) {
        m_preview.hideCursor();
        m_preview.placeCursorAtStart();
        pump();
        m_preview.seekToStart();
        m_preview.showCursor();
        pump();
    }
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
    const int candidate = m_w.Btn_endslip->x() + X - m_drag.PressX;
    const SelectionMoves::Selection moved =
        SelectionMoves::moveEndHandle(current(), track(), candidate, m_drag.PressEndLeft);
    m_w.Btn_endslip->move(moved.endLeft, m_w.Btn_endslip->y());
    Btn_endslipchang();
}

void SelectionControls::Btn_endslipchang() {
    apply(SelectionMoves::endHandleChanged(current(), track(), m_drag.PressEndLeft));
    refreshWaveform();
    refreshStartText();
    refreshEndText();
}

void SelectionControls::Btn_endslipMouseUp() {
    if (!m_drag.EndDrag)
        return;
    m_drag.EndDrag = false;
    // Only a start pushed along by the drag moves a running preview; a moved end is left to the
    // play timer, which compares the position with it at its next tick.
    if (m_preview.isActive() && m_w.Btn_beginslip->x() != m_drag.PressBeginLeft) {
        m_preview.stopTimer();
        m_preview.hideCursor();
        m_preview.placeCursorAtStart();
        m_preview.seekToStart();
        m_preview.restartTimer();
        m_preview.showCursor();
        pump();
    }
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
    m_drag.PressSpanSec = m_segment.EndSec - m_segment.StartSec;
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
    apply(SelectionMoves::moveBar(current(), track(), candidate, m_drag.PressSpanSec));
    refreshStartText();
    refreshEndText();
    refreshWaveform();
    pump();
}

void SelectionControls::playbarMouseUp() {
    if (!m_drag.BarDrag)
        return;
    m_drag.BarDrag = false;
    if (m_preview.isActive()) {
        m_preview.stopTimer();
        m_preview.hideCursor();
        m_preview.placeCursorAtStart();
        m_preview.seekToStart();
        m_preview.restartTimer();
        m_preview.showCursor();
        pump();
    }
}

// The one-second steps.

void SelectionControls::Btn_starttime_downClick() {
    if (m_preview.isActive()) {
        m_preview.stopTimer();
        m_preview.hideCursor();
    }
    pump();
    const SelectionMoves::Selection before = current();
    const SelectionMoves::Selection after = SelectionMoves::startEarlier(before, track());
    apply(after);
    refreshStartText();
    if (after.endSec != before.endSec)
        refreshEndText();
    m_preview.placeCursorAtStart();
    pump();
    refreshWaveform();
    if (m_preview.isActive()) {
        refreshEndText();
        m_preview.seekToStart();
        m_preview.restartTimer();
        m_preview.showCursor();
    }
}

void SelectionControls::Btn_starttime_upClick() {
    if (m_preview.isActive()) {
        m_preview.stopTimer();
        m_preview.hideCursor();
    }
    apply(SelectionMoves::startLater(current(), track()));
    refreshStartText();
    m_preview.placeCursorAtStart();
    pump();
    refreshWaveform();
    if (m_preview.isActive()) {
        m_preview.seekToStart();
        m_preview.restartTimer();
        m_preview.showCursor();
    }
    pump();
}

void SelectionControls::Btn_endtime_downClick() {
    // A running preview and its cursor are left alone: if the new end lies before the play
    // position, the play timer ends the preview at its next tick.
    apply(SelectionMoves::endEarlier(current(), track()));
    refreshEndText();
    refreshWaveform();
}

void SelectionControls::Btn_endtime_upClick() {
    const bool active = m_preview.isActive();
    if (active) {
        m_preview.stopTimer();
        m_preview.hideCursor();
    }
    const int startBefore = m_segment.StartSec;
    apply(SelectionMoves::endLater(current(), track()));
    refreshEndText();
    if (m_segment.StartSec != startBefore) {
        // At full length the whole window has moved a second later.
        refreshStartText();
        if (m_w.lbl_playtime)
            m_w.lbl_playtime->setText(SecToTimeText(m_segment.StartSec));
    }
    m_preview.placeCursorAtStart();
    pump();
    refreshWaveform();
    if (active && m_preview.isActive()) {
        if (m_segment.StartSec != startBefore)
            m_preview.seekToStart();
        m_preview.restartTimer();
        m_preview.showCursor();
    }
}

} // namespace quavix
