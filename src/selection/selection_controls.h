// The selection controls: the bar and the two handles that show the session's segment on the track,
// the start and end texts, and the drags and one-second steps through which the user changes it.
// The segment itself is the session's; the pixel measures of the track stay here.
#pragma once

#include "common/quavix_limits.h"
#include "selection/selection_moves.h"
#include "session/session.h"

#include <QObject>

class QLabel;
class QWidget;

namespace quavix {
class TimeEdit;
}

class TRdVclImageButton;

namespace quavix {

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
// to the handlers), so any widget will do. A skinned button's clickable flag is its own, which
// QWidget::isEnabled does not see.
struct SelectionWidgets {
    QWidget *Pn_length = nullptr;
    QWidget *playbar = nullptr;
    QWidget *Btn_beginslip = nullptr;
    QWidget *Btn_endslip = nullptr;
    // The start and end boxes: they show the segment's ends and take typed times.
    TimeEdit *lbl_starttime = nullptr;
    TimeEdit *lbl_endtime = nullptr;
    // The segment's length, beside the end box (optional).
    QLabel *lbl_length = nullptr;
    // The export's result panel. It lies over the bar and the handles; while it is shown a press or
    // a drag on the parts it leaves uncovered moves nothing.
    QWidget *resultPanel = nullptr;
    TRdVclImageButton *Btn_starttime_up = nullptr;
    TRdVclImageButton *Btn_starttime_down = nullptr;
    TRdVclImageButton *Btn_endtime_up = nullptr;
    TRdVclImageButton *Btn_endtime_down = nullptr;
};

class SelectionControls : public QObject {
    Q_OBJECT
  public:
    static constexpr int MaxRingtoneSec = quavix::MaxRingtoneSec;

    SelectionControls(const SelectionWidgets &widgets, Session &session, QObject *parent = nullptr);

    [[nodiscard]] const DragState &drag() const { return m_drag; }
    [[nodiscard]] bool isBeginDragging() const { return m_drag.BeginDrag; }
    // Half the width of a selection handle, and the bar width of a 40-second segment.
    [[nodiscard]] int HalfKnob() const { return m_halfKnob; }
    [[nodiscard]] int MaxSpanPx() const { return m_maxSpanPx; }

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
    // A time typed into the start or the end box.
    void startTimeTyped(qint64 milliseconds);
    void endTimeTyped(qint64 milliseconds);
    // How the segment's length is shown: %1 stands for the seconds ("12.27").
    void setLengthFormat(const QString &format);

  Q_SIGNALS:
    // The waveform columns X1 .. X2 to show as selected.
    void waveSelectionChanged(int X1, int X2);

  private:
    // The session's segment changed: its times and length are shown, and the bar and the handles
    // placed for it (a new source's default segment, or a change made elsewhere; the controls' own
    // changes are already placed when it comes).
    void segmentChanged(Session::Change why);
    [[nodiscard]] SelectionMoves::Track track() const;
    // The selection as the widgets show it and the session holds it, and a changed one applied to
    // both: the pixels to the widgets, the seconds to the session. An end the move put on another
    // second gets `carry` samples after it; `typed` says the moved end is a typed time.
    [[nodiscard]] SelectionMoves::Selection current() const;
    void apply(const SelectionMoves::Selection &s, Session::Change why, std::int64_t carry = 0,
               bool typed = false);
    // The part of a second after the start's (the end's) whole second, in samples: a one-second step
    // keeps it.
    [[nodiscard]] std::int64_t startCarry() const;
    [[nodiscard]] std::int64_t endCarry() const;
    // The start and end boxes and the length, from the session's segment.
    void refreshTexts();
    void refreshLengthText();
    void refreshWaveform();
    // Lets the window repaint and run its timers (a play-timer tick among them) before going on.
    // Input waits until the handler has returned, so no handler runs inside another.
    static void pump();
    // The result panel covers the controls: they do not move.
    [[nodiscard]] bool covered() const;

    SelectionWidgets m_w;
    Session &m_session;
    int m_halfKnob = 0;
    int m_maxSpanPx = 0;
    DragState m_drag;
    QString m_lengthFormat = QStringLiteral("%1 s");
    // The controls are handing a change to the session (and have placed it already).
    bool m_applying = false;
};

} // namespace quavix
