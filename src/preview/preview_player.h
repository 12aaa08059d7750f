// The preview player: plays the segment with play, pause and stop, moves the play cursor once a
// second and ends the preview at the segment's end.
#pragma once

#include "preview/preview_port.h"

#include <QObject>

class QLabel;
class QTimer;
class QWidget;

class TRdVclImageButtonColor;

namespace quavix {

class SelectionPort;

// The widgets the preview acts on. Pn_view is the window handed to the player library.
struct PreviewWidgets {
    QWidget *window = nullptr;  // owner of the preview's message box
    QLabel *lbl_path = nullptr; // the source the preview plays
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
};

class PreviewPlayer : public QObject, public PreviewPort {
    Q_OBJECT
  public:
    // How long a stop waits for the player to reach a state before it goes on regardless.
    static constexpr int StateWaitMs = 2000;

    explicit PreviewPlayer(const PreviewWidgets &widgets, QObject *parent = nullptr);
    // A file still open is closed, so that nothing plays on after the window.
    ~PreviewPlayer() override;

    // The selection is created after the preview (it moves the preview); it is attached here.
    void attachSelection(const SelectionPort *selection) { m_selection = selection; }

    // Start-up: no file open, and the player library set up with Pn_view as its window.
    void initPlayer();

    [[nodiscard]] int PlayerHandle() const { return m_playerHandle; }
    [[nodiscard]] int PlaySec() const { return m_playSec; }
    [[nodiscard]] QTimer *playTimer() const { return m_playTimer; }

    // Play starts the segment from its start, or resumes a pause. A file the player cannot open
    // leaves the preview idle, with a message.
    void Btn_AvplayClick();
    void Btn_AvPauseClick();
    void Btn_AvstopClick();
    // Three seconds back or forward, staying inside the segment; only while playing.
    void Btn_AvbackwardClick();
    void Btn_AvForwardClick();
    // Once a second while a preview is active: reads the position, moves the play cursor and the
    // position text, and ends the preview after the segment's end or at the end of the file.
    void play_TimerTimer();

    // PreviewPort
    [[nodiscard]] bool isActive() const override;
    void stop() override;
    void closeFile() override;
    void seekToStart() override;
    void stopTimer() override;
    void restartTimer() override;
    void hideCursor() override;
    void showCursor() override;
    void placeCursorAtStart() override;

  private:
    // The preview is over: the file closed and every control back in its idle state.
    void endPreview();
    void placeCursorAt(int playSec);
    // Stops the player (resuming it first where a stop from a pause did not take) and waits for it.
    void stopPlayer();

    PreviewWidgets m_w;
    const SelectionPort *m_selection = nullptr;
    int m_playerHandle = 0;
    int m_playSec = 0;
    QTimer *m_playTimer = nullptr;
    // A stop or a tick is running (both may wait for the player, while timers keep running).
    bool m_stopping = false;
    bool m_inTick = false;
};

} // namespace quavix
