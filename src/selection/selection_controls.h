// The selection controls: the segment in whole seconds, the bar and the two handles that show it on
// the track, the start and end texts, and the state of a drag of a handle or the bar.
#pragma once

#include "selection/selection_port.h"

#include <QObject>

class QLabel;
class QWidget;

class TRdVclImageButton;

namespace quavix {

class PreviewPort;

// The selected segment and the measures of the track it is drawn on.
struct Segment {
    int StartSec = 0;
    int EndSec = 0;
    // Duration in whole seconds of the source the track maps, 0 before the first load.
    int TotalSec = 0;
    // Half the width of a selection handle.
    int HalfKnob = 0;
    // Track width in pixels that corresponds to 40 seconds.
    int MaxSpanPx = 0;
};

// Which of the handles or the bar is held down, and where things were when it was pressed.
struct DragState {
    bool BeginDrag = false;
    bool EndDrag = false;
    bool BarDrag = false;
    int PressX = 0;
    int PressBeginLeft = 0;
    int PressEndLeft = 0;
    int PressSpanSec = 0;
};

// The widgets the selection acts on. Pn_length is the track: its left edge and width map
// 0 .. TotalSec. The bar and the handles are only placed here, so any widget will do. The skinned
// buttons keep their own enabled flag, which QWidget::isEnabled does not see.
struct SelectionWidgets {
    QWidget *Pn_length = nullptr;
    QWidget *playbar = nullptr;
    QWidget *Btn_beginslip = nullptr;
    QWidget *Btn_endslip = nullptr;
    QLabel *lbl_starttime = nullptr;
    QLabel *lbl_endtime = nullptr;
    TRdVclImageButton *Btn_starttime_up = nullptr;
    TRdVclImageButton *Btn_starttime_down = nullptr;
    TRdVclImageButton *Btn_endtime_up = nullptr;
    TRdVclImageButton *Btn_endtime_down = nullptr;
};

class SelectionControls : public QObject, public SelectionPort {
    Q_OBJECT
  public:
    static constexpr int MaxRingtoneSec = 40;

    SelectionControls(const SelectionWidgets &widgets, PreviewPort &preview, QObject *parent = nullptr);

    [[nodiscard]] const Segment &segment() const { return m_segment; }
    [[nodiscard]] const DragState &drag() const { return m_drag; }

    // Measures the handles once the layout is final: HalfKnob = Trunc(handle width / 2).
    void initHalfKnob();

    // Places the bar, the handles and the waveform selection for the segment Start .. End.
    void timechang(int Start, int End);

    // SelectionPort
    void showDefaultSegment(int totalSec) override;
    void fitMaxSpan(int totalSec) override;
    [[nodiscard]] bool isBeginDragging() const override { return m_drag.BeginDrag; }

  Q_SIGNALS:
    // The waveform columns X1 .. X2 to show as selected.
    void waveSelectionChanged(int X1, int X2);

  private:
    SelectionWidgets m_w;
    PreviewPort &m_preview;
    Segment m_segment;
    DragState m_drag;
};

} // namespace quavix
