#include "preview/preview_player.h"

#include "AVPlayer.h"
#include "common/dialogs.h"
#include "common/lang_text.h"
#include "common/time_text.h"
#include "preview/play_cursor.h"
#include "preview/player_state_wait.h"
#include "selection/selection_controls.h"
#include "skin/rdvclimagebuttoncolor.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace quavix {

namespace {

bool stoppedOrClosed(int state) {
    return state == VIDEOPLAYER_STOPPED || state == 0;
}

bool waitUntil(bool (*reached)(int)) {
    return waitForPlayerState([] { return static_cast<int>(VideoPlayer_QueryState()); }, reached,
                              PreviewPlayer::StateWaitMs);
}

const QString ZeroTime = QStringLiteral("00:00:00");

} // namespace

PreviewPlayer::PreviewPlayer(const PreviewWidgets &widgets, QObject *parent) : QObject(parent), m_w(widgets) {
    setObjectName(QStringLiteral("preview"));
    m_playTimer = new QTimer(this);
    m_playTimer->setObjectName(QStringLiteral("play_Timer"));
    m_playTimer->setInterval(1000);
}

PreviewPlayer::~PreviewPlayer() {
    closeFile();
}

void PreviewPlayer::initPlayer() {
    m_playerHandle = 0;
    // The player takes the hidden panel as its window; it shows no picture there.
    VideoPlayer_Init(reinterpret_cast<uintptr_t>(m_w.Pn_view),
                     PlayerRect{0, 0, m_w.Pn_view->width(), m_w.Pn_view->height()});
}

bool PreviewPlayer::isActive() const {
    return m_w.Btn_Avstop->isEnabled();
}

void PreviewPlayer::Btn_AvplayClick() {
    if (m_stopping)
        return;
    const int state = VideoPlayer_QueryState();
    if (m_playerHandle != 0 && state == VIDEOPLAYER_PAUSED) {
        VideoPlayer_Continue(m_playerHandle);
        m_w.Btn_Avplay->hide();
        m_w.Btn_AvPause->show();
        return;
    }
    // A second press while the preview already plays starts nothing new.
    if (m_playerHandle != 0 && state == VIDEOPLAYER_PLAYING && isActive())
        return;
    if (m_playerHandle == 0) {
        const QString path = m_w.lbl_path->text();
        m_playerHandle = VideoPlayer_OpenFile(QFile::encodeName(path).constData());
        if (m_playerHandle == 0) {
            // Moved, deleted or changed since it was added: nothing plays and Play stays usable.
            endPreview();
            const QString info = QStringLiteral("information");
            dialogs::message(m_w.window, QMessageBox::Warning, langText(info, QStringLiteral("strInfo")),
                             u'"' + path + u'"' + langText(info, QStringLiteral("strPlayFail")));
            return;
        }
    }
    const Segment &segment = m_selection->segment();
    m_playTimer->start();
    VideoPlayer_Play(m_playerHandle, 0, segment.TotalSec, 0);
    VideoPlayer_Seek(m_playerHandle, static_cast<int64_t>(segment.StartSec), 0);
    placeCursorAtStart();
    showCursor();
    m_w.Btn_AvPause->show();
    m_w.Btn_Avplay->hide();
    for (TRdVclImageButtonColor *button : {m_w.Btn_Avstop, m_w.Btn_Avbackward, m_w.Btn_AvForward})
        button->setEnabled(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PreviewPlayer::Btn_AvPauseClick() {
    if (!isActive() || m_stopping)
        return;
    m_w.Btn_AvPause->hide();
    m_w.Btn_Avplay->show();
    VideoPlayer_Pause(m_playerHandle);
}

void PreviewPlayer::Btn_AvstopClick() {
    if (m_stopping)
        return;
    m_stopping = true;
    if (m_playerHandle != 0) {
        if (VideoPlayer_QueryState() == VIDEOPLAYER_PAUSED)
            VideoPlayer_Continue(m_playerHandle);
        // A player already at the end of the file has nothing to resume.
        (void)waitUntil([](int s) { return s == VIDEOPLAYER_PLAYING || stoppedOrClosed(s); });
        VideoPlayer_Stop(m_playerHandle);
        (void)waitUntil(stoppedOrClosed);
    }
    endPreview();
    placeCursorAtStart();
    m_stopping = false;
}

void PreviewPlayer::stopPlayer() {
    VideoPlayer_Stop(m_playerHandle);
    // A player that cannot stop from a pause is resumed and stopped again.
    if (VideoPlayer_QueryState() == VIDEOPLAYER_PAUSED) {
        VideoPlayer_Continue(m_playerHandle);
        VideoPlayer_Stop(m_playerHandle);
    }
    (void)waitUntil(stoppedOrClosed);
}

void PreviewPlayer::play_TimerTimer() {
    if (m_stopping || m_inTick)
        return;
    if (m_playerHandle == 0) {
        // Nothing is open (the file was closed under the preview): the preview is over.
        endPreview();
        return;
    }
    m_inTick = true;
    m_playSec = VideoPlayer_GetCurrentTime(m_playerHandle);
    const Segment &segment = m_selection->segment();
    if (m_playSec > segment.EndSec && !m_selection->isBeginDragging()) {
        // The segment's end has been played.
        stopPlayer();
        endPreview();
    } else if (stoppedOrClosed(VideoPlayer_QueryState())) {
        // The file has played to its end.
        endPreview();
    } else {
        placeCursorAt(m_playSec);
        m_w.lbl_playtime->setText(SecToTimeText(m_playSec));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_inTick = false;
}

void PreviewPlayer::endPreview() {
    m_playTimer->stop();
    if (m_playerHandle != 0) {
        VideoPlayer_CloseFile(m_playerHandle);
        m_playerHandle = 0;
    }
    m_w.pn_slip->move(m_w.MMWaveEditX->x(), m_w.pn_slip->y());
    m_w.Image_slip->move(m_w.playbar->x(), m_w.Image_slip->y());
    hideCursor();
    m_w.Btn_AvPause->hide();
    m_w.Btn_Avplay->show();
    for (TRdVclImageButtonColor *button : {m_w.Btn_Avbackward, m_w.Btn_AvForward, m_w.Btn_Avstop})
        button->setEnabled(false);
    m_w.lbl_playtime->setText(ZeroTime);
}

void PreviewPlayer::Btn_AvbackwardClick() {
    const int target = m_playSec - 3;
    if (m_w.Btn_Avplay->isHidden() && m_playerHandle != 0 && m_selection->segment().StartSec < target) {
        m_w.lbl_playtime->setText(SecToTimeText(target));
        VideoPlayer_Seek(m_playerHandle, static_cast<int64_t>(target), 0);
    }
}

void PreviewPlayer::Btn_AvForwardClick() {
    const int target = m_playSec + 3;
    if (m_w.Btn_Avplay->isHidden() && m_playerHandle != 0 && target < m_selection->segment().EndSec) {
        m_w.lbl_playtime->setText(SecToTimeText(target));
        VideoPlayer_Seek(m_playerHandle, static_cast<int64_t>(target), 0);
    }
}

void PreviewPlayer::stop() {
    Btn_AvstopClick();
}

void PreviewPlayer::closeFile() {
    if (m_playerHandle != 0) {
        VideoPlayer_CloseFile(m_playerHandle);
        m_playerHandle = 0;
    }
}

void PreviewPlayer::seekToStart() {
    if (m_playerHandle != 0)
        VideoPlayer_Seek(m_playerHandle, static_cast<int64_t>(m_selection->segment().StartSec), 0);
}

void PreviewPlayer::stopTimer() {
    m_playTimer->stop();
}

void PreviewPlayer::restartTimer() {
    m_playTimer->start();
}

void PreviewPlayer::hideCursor() {
    m_w.Image_slip->hide();
    m_w.pn_slip->hide();
}

void PreviewPlayer::showCursor() {
    m_w.pn_slip->show();
    m_w.Image_slip->show();
}

void PreviewPlayer::placeCursorAtStart() {
    const PlayCursor::Place place =
        PlayCursor::atSelectionStart(m_w.playbar->x(), m_w.Pn_length->x(), m_w.MMWaveEditX->x());
    m_w.Image_slip->move(place.barX, m_w.Image_slip->y());
    m_w.pn_slip->move(place.waveX, m_w.pn_slip->y());
}

void PreviewPlayer::placeCursorAt(int playSec) {
    const std::optional<PlayCursor::Place> place =
        PlayCursor::atPlayPosition(playSec, m_w.playbar->x(), m_w.Pn_length->x(), m_w.Pn_length->width(),
                                   m_selection->segment().TotalSec, m_w.MMWaveEditX->x());
    if (!place)
        return;
    m_w.Image_slip->move(place->barX, m_w.Image_slip->y());
    m_w.pn_slip->move(place->waveX, m_w.pn_slip->y());
}

} // namespace quavix
