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
    explicit PreviewPlayer(const PreviewWidgets &widgets, QObject *parent = nullptr);

    // The selection is created after the preview (it moves the preview); it is attached here.
    void attachSelection(const SelectionPort *selection) { m_selection = selection; }

    // Start-up: no file open, and the player library set up with Pn_view as its window.
    void initPlayer();

    [[nodiscard]] int PlayerHandle() const { return m_playerHandle; }
    [[nodiscard]] int PlaySec() const { return m_playSec; }
    [[nodiscard]] QTimer *playTimer() const { return m_playTimer; }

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
    PreviewWidgets m_w;
    const SelectionPort *m_selection = nullptr;
    int m_playerHandle = 0;
    int m_playSec = 0;
    QTimer *m_playTimer = nullptr;
};

} // namespace quavix
