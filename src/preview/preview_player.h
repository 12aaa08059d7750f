// The preview player: plays the session's segment with play, pause and stop, exactly as the ringtone
// will hold it (the player is told the segment and ends at its last sample), and moves the play
// cursor and the position text several times a second.
#pragma once

#include "session/preview_port.h"
#include "session/session.h"

#include <QObject>

#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QWidget;

class TRdVclImageButtonColor;

namespace quavix {

// The widgets the preview acts on. Pn_view is the window handed to the player library; the bar and
// the track are read to place the play cursor over them.
struct PreviewWidgets {
    QWidget *window = nullptr; // owner of the preview's message boxes
    TRdVclImageButtonColor *Btn_Avplay = nullptr;
    TRdVclImageButtonColor *Btn_AvPause = nullptr;
    TRdVclImageButtonColor *Btn_Avstop = nullptr;
    TRdVclImageButtonColor *Btn_Avbackward = nullptr;
    TRdVclImageButtonColor *Btn_AvForward = nullptr;
    QLabel *lbl_playtime = nullptr;
    QWidget *Image_slip = nullptr;
    QWidget *pn_slip = nullptr;
    QWidget *Pn_view = nullptr;
    QWidget *playbar = nullptr;
    QWidget *Pn_length = nullptr;
    QWidget *MMWaveEditX = nullptr;
    // The column over a magnified waveform of a second of the source; nothing while the waveform
    // shows the whole file, whose columns are the track's.
    std::function<std::optional<double>(double second)> waveColumnOf;
};

class PreviewPlayer : public QObject, public PreviewPort {
    Q_OBJECT
  public:
    enum class State { Idle, Playing, Paused };
    Q_ENUM(State)

    // How long a stop waits for the player to reach a state before it goes on regardless.
    static constexpr int StateWaitMs = 2000;
    // How often the play timer reads the position: the cursor follows the sound closely.
    static constexpr int TickMs = 200;

    PreviewPlayer(const PreviewWidgets &widgets, Session &session, QObject *parent = nullptr);
    // A file still open is closed, so that nothing plays on after the window.
    ~PreviewPlayer() override;

    // Start-up: no file open, and the player library set up with Pn_view as its window.
    void initPlayer();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] int PlayerHandle() const { return m_playerHandle; }
    [[nodiscard]] int PlaySec() const { return m_playSec; }
    // The position the preview shows, in whole seconds of the source: where the player was at the
    // last tick (or where a skip went); 0 while no preview runs.
    [[nodiscard]] int positionSec() const { return m_positionSec; }
    [[nodiscard]] QTimer *playTimer() const { return m_playTimer; }

    // Play starts the segment from its start, or resumes a pause. A file the player cannot open
    // leaves the preview idle, with a message; with no sound output the first Play says so once.
    void Btn_AvplayClick();
    void Btn_AvPauseClick();
    void Btn_AvstopClick();
    // Three seconds back or forward, staying inside the segment; only while playing.
    void Btn_AvbackwardClick();
    void Btn_AvForwardClick();
    // While a preview is active: reads the position, moves the play cursor and the position text,
    // and ends the preview once the player has played the segment (or the file) to its end.
    void play_TimerTimer();

    // PreviewPort
    [[nodiscard]] bool isActive() const override { return m_state != State::Idle; }
    void stop() override;
    void closeFile() override;

  Q_SIGNALS:
    void stateChanged(quavix::PreviewPlayer::State state);

  private:
    // The preview's reaction to a changed segment, the one place that moves a running preview.
    void segmentChanged(Session::Change why);
    // The state, shown on the buttons: Play or Pause, and Stop and the skips on while active.
    void setState(State state);
    // The preview is over: the file closed and every control back in its idle state.
    void endPreview();
    // Tells the player the segment to play, with its fades.
    void tellSegment();
    void tellFades();
    // Tells the player the level to play at: the gain to the chosen loudness, or none.
    void tellLevel();
    void seekToStart();
    void hideCursor();
    void showCursor();
    void placeCursorAtStart();
    // The cursor's left over the waveform at `second`: `trackX` at the whole file.
    [[nodiscard]] int waveCursorX(int trackX, double second) const;
    void placeCursorAt(int playSec);
    // The position shown, in the position text too.
    void showPosition(int sec);
    // Says once that nothing is heard: there is no sound output.
    void tellNoSoundOutput();

    PreviewWidgets m_w;
    Session &m_session;
    State m_state = State::Idle;
    int m_playerHandle = 0;
    int m_playSec = 0;
    int m_positionSec = 0;
    // The start the running preview last went to: a release or a step that changed it moves the
    // preview there.
    int m_startSec = 0;
    QTimer *m_playTimer = nullptr;
    // A stop or a tick is running (both may wait for the player, while timers keep running).
    bool m_stopping = false;
    bool m_inTick = false;
    bool m_toldNoSound = false;
};

} // namespace quavix
