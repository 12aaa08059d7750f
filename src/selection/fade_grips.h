// The fade grips: two grips at the top corners of the selection on the waveform, dragged inward to set
// the fade-in and the fade-out, a double-click setting a fade back to none, and the keys that lengthen
// and shorten each fade. While a grip is dragged (or a key pressed) the fade's length shows beside it;
// a fade that is set keeps a small mark of its length there.
// The lengths are the session's; the grips only show them and hand the user's changes to it.
#pragma once

#include "session/session.h"

#include <QObject>

#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QWidget;

namespace quavix {

class FadeGrip;

// The widgets the grips live on: the waveform view (its columns are those of the selection the
// selection controls show on it; the grips lie over it, in its parent) and the top of its lanes,
// where the grips sit.
struct FadeGripWidgets {
    QWidget *wave = nullptr;
    int laneTop = 0;
    // The column over a magnified waveform of a second of the source, which may lie outside the view;
    // nothing while it shows the whole file (the selection's columns are then the segment's).
    std::function<std::optional<double>(double second)> waveColumnOf;
};

class FadeGrips : public QObject {
    Q_OBJECT
  public:
    // One step of a drag or a key: a tenth of a second.
    static constexpr std::int64_t StepSamples = Segment::Rate / 10;

    FadeGrips(const FadeGripWidgets &widgets, Session &session, QObject *parent = nullptr);

    [[nodiscard]] FadeGrip *inGrip() const { return m_in; }
    [[nodiscard]] FadeGrip *outGrip() const { return m_out; }
    // The length shown beside a grip while it is dragged.
    [[nodiscard]] QLabel *lengthLabel() const { return m_label; }
    // The lasting mark of a fade's length beside its grip, shown (in its box, the label's parent)
    // while the fade is set.
    [[nodiscard]] QLabel *lengthMark(bool fadeIn) const { return fadeIn ? m_inMark : m_outMark; }
    // The grips can be used: shown (a source is loaded, the waveform is not covered) and no other work
    // runs.
    [[nodiscard]] bool usable() const;
    // Other work during which the fades may not change (a load, an export); asked by usable().
    void setOtherWorkQuery(std::function<bool()> running) { m_otherWork = std::move(running); }

    // The selection now covers waveform columns X1 .. X2: the grips follow it.
    void waveSelectionChanged(int X1, int X2);
    // The waveform's view moved or zoomed: the grips follow the segment.
    void viewChanged();

    // The keys: a tenth of a second more or less of each fade, while the grips can be used.
    void fadeInLonger();
    void fadeInShorter();
    void fadeOutLonger();
    void fadeOutShorter();
    // Sets a fade to a length in tenths of a second, as a key would (a screen reader sets it so);
    // false while the grips cannot be used.
    bool setFadeTenths(bool fadeIn, int tenths);

    // The length as the label shows it, "Fade in 2.5 s".
    [[nodiscard]] static QString lengthText(bool fadeIn, std::int64_t samples);
    // The length as its mark shows it, "4.0 s".
    [[nodiscard]] static QString markText(std::int64_t samples);
    // The hint of a grip.
    [[nodiscard]] static QString hintText(bool fadeIn);
    // The lengths remembered from the last run become the session's; each change the user makes is
    // remembered at once.
    void loadRemembered();

    // Sets the hints anew (the language file may have changed).
    void setHintTexts();

  private:
    void segmentChanged(Session::Change why);
    void place();
    void press(FadeGrip *grip, int x);
    void drag(FadeGrip *grip, int x);
    void release();
    void reset(FadeGrip *grip);
    void step(bool fadeIn, int steps);
    void setFade(bool fadeIn, std::int64_t samples);
    void showLength(bool fadeIn);
    // Shows the mark of each fade that is set, beside its grip, and hides the others.
    void placeMarks();
    void remember() const;
    // Columns of the waveform a fade of `samples` takes across the selection.
    [[nodiscard]] int columnsOf(std::int64_t samples) const;
    [[nodiscard]] double spanColumns() const { return m_right - m_left; }
    // The segment's edges in the waveform's columns, from the selection's or the zoomed view's.
    void updateSpan();

    FadeGripWidgets m_w;
    Session &m_session;
    FadeGrip *m_in = nullptr;
    FadeGrip *m_out = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_inMark = nullptr;
    QLabel *m_outMark = nullptr;
    QTimer *m_labelTimer = nullptr;
    bool m_hasSelection = false;
    bool m_shown = false; // a source and a selection: the grips are in use, whether in view or not
    int m_x1 = 0;
    int m_x2 = 0;
    double m_left = 0;  // the segment's first column
    double m_right = 0; // one past its last
    // The grip held, and how far the pointer was from the fade's edge when it was pressed.
    FadeGrip *m_held = nullptr;
    int m_pressOffset = 0;
    std::function<bool()> m_otherWork;
};

} // namespace quavix
