#include "selection/selection_controls.h"

#include "common/time_text.h"
#include "preview/preview_port.h"
#include "selection/track_geometry.h"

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
        m_w.lbl_endtime->setText(QStringLiteral("00:00:40"));
    } else {
        m_segment.EndSec = totalSec;
        m_w.lbl_endtime->setText(SecToTimeText(m_segment.EndSec));
    }
    timechang(m_segment.StartSec, m_segment.EndSec);
}

void SelectionControls::fitMaxSpan(int totalSec) {
    m_segment.MaxSpanPx = TrackGeometry::maxSpanPx(m_w.Pn_length->width(), totalSec);
}

} // namespace quavix
