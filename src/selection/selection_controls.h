// The selection controls: the segment in whole seconds, the bar and the two handles that show it on
// the track, the start and end texts, and the state of a drag of a handle or the bar.
#pragma once

#include "common/quavix_limits.h"
#include "selection/selection_port.h"

#include "selection/selection_moves.h"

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
// 0 .. TotalSec. The bar and the handles are only placed here (the window hands their mouse events
// to the handlers), so any widget will do. The skinned buttons keep their own enabled flag, which
// QWidget::isEnabled does not see.
struct SelectionWidgets {
    QWidget *Pn_length = nullptr;
    QWidget *playbar = nullptr;
    QWidget *Btn_beginslip = nullptr;
    QWidget *Btn_endslip = nullptr;
    QLabel *lbl_starttime = nullptr;
    QLabel *lbl_endtime = nullptr;
    // The preview's position text: a step that moves the whole 40-second window later shows the new
    // start there.
    QLabel *lbl_playtime = nullptr;
    // The export's result panel. It lies over the bar and the handles; while it is shown a press or
    // a drag on the parts it leaves uncovered moves nothing.
    QWidget *resultPanel = nullptr;
    TRdVclImageButton *Btn_starttime_up = nullptr;
    TRdVclImageButton *Btn_starttime_down = nullptr;
    TRdVclImageButton *Btn_endtime_up = nullptr;
    TRdVclImageButton *Btn_endtime_down = nullptr;
};

class SelectionControls : public QObject, public SelectionPort {
    Q_OBJECT
  public:
    static constexpr int MaxRingtoneSec = quavix::MaxRingtoneSec;

    SelectionControls(const SelectionWidgets &widgets, PreviewPort &preview, QObject *parent = nullptr);

    [[nodiscard]] const DragState &drag() const { return m_drag; }

    // Measures the handles once the layout is final: HalfKnob = Trunc(handle width / 2).
    void initHalfKnob();

    // Places the bar, the handles and the waveform selection for the segment Start .. End.
    void timechang(int Start, int End);

    // The begin handle. X is the pointer's x in the handle's own coordinates; a move reports the
    // mouse buttons held (a move with none while a drag runs means its release was lost).
    void Btn_beginslipMouseDown(int X);
    void Btn_beginslipMouseMove(Qt::MouseButtons buttons, int X);
    void Btn_beginslipMouseUp();
    void Btn_beginslipMouseEnter();
    // The end handle.
    void Btn_endslipMouseDown(int X);
    void Btn_endslipMouseMove(Qt::MouseButtons buttons, int X);
    void Btn_endslipMouseUp();
    void Btn_endslipMouseEnter();
    // The bar.
    void playbarMouseDown(int X);
    void playbarMouseMove(Qt::MouseButtons buttons, int X);
    void playbarMouseUp();
    // After a handle has moved: the bar, the seconds, the labels and the waveform follow it.
    void Btn_beginslipchang();
    void Btn_endslipchang();
    // The one-second steps.
    void Btn_starttime_upClick();
    void Btn_starttime_downClick();
    void Btn_endtime_upClick();
    void Btn_endtime_downClick();

    // SelectionPort
    void showDefaultSegment(int totalSec) override;
    void fitMaxSpan(int totalSec) override;
    [[nodiscard]] bool isBeginDragging() const override { return m_drag.BeginDrag; }
    [[nodiscard]] const Segment &segment() const override { return m_segment; }

  Q_SIGNALS:
    // The waveform columns X1 .. X2 to show as selected.
    void waveSelectionChanged(int X1, int X2);

  private:
    [[nodiscard]] SelectionMoves::Track track() const;
    // The selection as the widgets and the seconds hold it, and a changed one applied to them.
    [[nodiscard]] SelectionMoves::Selection current() const;
    void apply(const SelectionMoves::Selection &s);
    void refreshStartText();
    void refreshEndText();
    void refreshWaveform();
    // Lets the window repaint and run its timers (a play-timer tick among them) before going on.
    // Input waits until the handler has returned, so no handler runs inside another.
    static void pump();
    // The result panel covers the controls: they do not move.
    [[nodiscard]] bool covered() const;

    SelectionWidgets m_w;
    PreviewPort &m_preview;
    Segment m_segment;
    DragState m_drag;
};

} // namespace quavix
