#include "preview/preview_player.h"

#include "AVPlayer.h"
#include "common/lang_text.h"
#include "common/time_text.h"
#include "preview/play_cursor.h"
#include "preview/player_state_wait.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quavix {

namespace {

using Change = Session::Change;

bool stoppedOrClosed(int state) {
    return state == VIDEOPLAYER_STOPPED || state == 0;
}

bool waitUntil(bool (*reached)(int)) {
    return waitForPlayerState([] { return static_cast<int>(VideoPlayer_QueryState()); }, reached,
                              PreviewPlayer::StateWaitMs);
}

void pump() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// An English text where the language file has none for key (an older or a shortened file).
QString infoText(const char *key, const char *fallback) {
    return langTextOr(QStringLiteral("information"), QLatin1String(key), QString::fromUtf8(fallback));
}

} // namespace

PreviewPlayer::PreviewPlayer(const PreviewWidgets &widgets, Session &session, QObject *parent)
    : QObject(parent), m_w(widgets), m_session(session) {
    setObjectName(QStringLiteral("preview"));
    m_playTimer = new QTimer(this);
    m_playTimer->setObjectName(QStringLiteral("play_Timer"));
    m_playTimer->setInterval(TickMs);
    connect(&m_session, &Session::segmentChanged, this, &PreviewPlayer::segmentChanged);
    // The level chosen, or the segment's loudness newly measured, is heard from the next moment on.
    connect(&m_session, &Session::levelChanged, this, &PreviewPlayer::tellLevel);
    connect(&m_session, &Session::loudnessMeasured, this, &PreviewPlayer::tellLevel);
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

void PreviewPlayer::setState(State state) {
    m_state = state;
    m_w.Btn_AvPause->setVisible(state == State::Playing);
    m_w.Btn_Avplay->setVisible(state != State::Playing);
    for (TRdVclImageButtonColor *button : {m_w.Btn_Avstop, m_w.Btn_Avbackward, m_w.Btn_AvForward})
        button->setClickable(state != State::Idle);
    Q_EMIT stateChanged(state);
}

void PreviewPlayer::tellSegment() {
    const Segment &segment = m_session.segment();
    if (m_playerHandle != 0 && segment.endSample > segment.startSample)
        VideoPlayer_SetSegment(m_playerHandle, segment.startSample, segment.endSample);
    tellFades();
    tellLevel();
}

void PreviewPlayer::tellFades() {
    const Segment &segment = m_session.segment();
    if (m_playerHandle != 0)
        VideoPlayer_SetFades(m_playerHandle, segment.fadeInSamples, segment.fadeOutSamples);
}

void PreviewPlayer::tellLevel() {
    if (m_playerHandle == 0)
        return;
    // The gain that brings the measured segment to the chosen level, as the ringtone gets it; as
    // recorded (or not measured yet) every sample plays as decoded.
    const std::optional<double> gain = m_session.levelGainDb();
    VideoPlayer_SetLevel(m_playerHandle, gain ? 1 : 0, gain ? std::clamp(*gain, -60.0, 24.0) : 0.0);
}

void PreviewPlayer::Btn_AvplayClick() {
    if (m_stopping)
        return;
    if (m_state == State::Paused && m_playerHandle != 0) {
        VideoPlayer_Continue(m_playerHandle);
        setState(State::Playing);
        return;
    }
    // A second press while the preview already plays starts nothing new.
    if (m_state == State::Playing)
        return;
    if (m_playerHandle == 0) {
        const QString path = m_session.source().path;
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
    // The player plays the segment and ends after its last sample; the start comes from the seek.
    tellSegment();
    m_startSec = m_session.segment().startSec();
    m_playTimer->start();
    VideoPlayer_Play(m_playerHandle, 0, m_session.source().totalSec, 0);
    VideoPlayer_Seek(m_playerHandle, static_cast<int64_t>(m_startSec), 0);
    placeCursorAtStart();
    showCursor();
    setState(State::Playing);
    pump();
    tellNoSoundOutput();
}

void PreviewPlayer::tellNoSoundOutput() {
    if (m_toldNoSound || m_playerHandle == 0 ||
        VideoPlayer_GetSoundOutput(m_playerHandle) != VIDEOPLAYER_OUTPUT_NONE)
        return;
    m_toldNoSound = true;
    dialogs::message(m_w.window, QMessageBox::Information, infoText("strInfo", "Information"),
                     infoText("strNoSoundOutput",
                              "No sound output was found (no sound server or audio device), so the preview "
                              "cannot be heard. It still plays silently: the red cursor shows where."));
}

void PreviewPlayer::Btn_AvPauseClick() {
    if (m_state != State::Playing || m_stopping)
        return;
    setState(State::Paused);
    VideoPlayer_Pause(m_playerHandle);
}

void PreviewPlayer::Btn_AvstopClick() {
    if (m_stopping)
        return;
    m_stopping = true;
    if (m_playerHandle != 0) {
        if (VideoPlayer_QueryState() == VIDEOPLAYER_PAUSED)
            VideoPlayer_Continue(m_playerHandle);
        // A player already at the end of the segment has nothing to resume.
        (void)waitUntil([](int s) { return s == VIDEOPLAYER_PLAYING || stoppedOrClosed(s); });
        VideoPlayer_Stop(m_playerHandle);
        (void)waitUntil(stoppedOrClosed);
    }
    endPreview();
    placeCursorAtStart();
    m_stopping = false;
}

void PreviewPlayer::play_TimerTimer() {
    if (m_stopping || m_inTick || m_state == State::Idle)
        return;
    if (m_playerHandle == 0) {
        // Nothing is open (the file was closed under the preview): the preview is over.
        endPreview();
        return;
    }
    m_inTick = true;
    m_playSec = VideoPlayer_GetCurrentTime(m_playerHandle);
    if (stoppedOrClosed(VideoPlayer_QueryState())) {
        // The player has played the segment (or the file) to its end.
        endPreview();
    } else {
        placeCursorAt(m_playSec);
        showPosition(m_playSec);
        pump();
    }
    m_inTick = false;
}

void PreviewPlayer::segmentChanged(Change why) {
    // A fade is heard from the next moment on, with no seek and no gap.
    if (why == Change::Fades) {
        tellFades();
        return;
    }
    // A held handle or bar leaves the preview as it is until it is let go; a new source comes after
    // the preview was stopped.
    if (!isActive() || m_playerHandle == 0 || why == Change::NewSource || Session::isDragging(why))
        return;
    const int start = m_session.segment().startSec();
    const bool startMoved = start != m_startSec;
    bool seek = false;
    switch (why) {
    case Change::StartEarlier:
    case Change::StartLater:
    case Change::BarReleased:
    case Change::StartTyped:
    case Change::Suggestion:
        seek = true;
        break;
    case Change::StartReleased:
    case Change::EndReleased:
    case Change::EndTyped: // a typed end may have taken the start along
        seek = startMoved;
        break;
    case Change::EndLater:
        seek = startMoved;
        break;
    default:
        break;
    }
    const bool moveCursor = seek || why == Change::EndLater;
    if (moveCursor) {
        m_playTimer->stop();
        hideCursor();
        placeCursorAtStart();
        pump();
    }
    // The player's end follows at once: a position already past a new end ends the preview at the
    // next tick, as the end of the segment does.
    const int stateBefore = VideoPlayer_QueryState();
    tellSegment();
    if (seek) {
        m_startSec = start;
        if (why == Change::EndLater)
            showPosition(start);
        if (stateBefore != VIDEOPLAYER_STOPPED && VideoPlayer_QueryState() == VIDEOPLAYER_STOPPED) {
            // The new segment ended playback where it stood: it starts again from the new start.
            VideoPlayer_Play(m_playerHandle, start, m_session.source().totalSec, 0);
            if (m_state == State::Paused)
                VideoPlayer_Pause(m_playerHandle);
        }
        seekToStart();
    }
    if (moveCursor) {
        m_playTimer->start();
        showCursor();
        pump();
    }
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
    setState(State::Idle);
    showPosition(0);
}

void PreviewPlayer::showPosition(int sec) {
    m_positionSec = std::max(sec, 0);
    m_w.lbl_playtime->setText(SecToTimeText(m_positionSec));
}

void PreviewPlayer::Btn_AvbackwardClick() {
    const int target = m_playSec - 3;
    if (m_state == State::Playing && m_playerHandle != 0 && m_session.segment().startSec() < target) {
        showPosition(target);
        VideoPlayer_Seek(m_playerHandle, static_cast<int64_t>(target), 0);
    }
}

void PreviewPlayer::Btn_AvForwardClick() {
    const int target = m_playSec + 3;
    if (m_state == State::Playing && m_playerHandle != 0 && target < m_session.segment().endSec()) {
        showPosition(target);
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
        VideoPlayer_Seek(m_playerHandle, static_cast<int64_t>(m_session.segment().startSec()), 0);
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
    m_w.pn_slip->move(waveCursorX(place.waveX, m_session.segment().startSec()), m_w.pn_slip->y());
}

int PreviewPlayer::waveCursorX(int trackX, double second) const {
    if (!m_w.waveColumnOf)
        return trackX;
    const std::optional<double> column = m_w.waveColumnOf(second);
    return column ? m_w.MMWaveEditX->x() + static_cast<int>(std::floor(*column)) : trackX;
}

void PreviewPlayer::placeCursorAt(int playSec) {
    const std::optional<PlayCursor::Place> place =
        PlayCursor::atPlayPosition(playSec, m_w.playbar->x(), m_w.Pn_length->x(), m_w.Pn_length->width(),
                                   m_session.source().totalSec, m_w.MMWaveEditX->x());
    if (!place)
        return;
    m_w.Image_slip->move(place->barX, m_w.Image_slip->y());
    m_w.pn_slip->move(waveCursorX(place->waveX, playSec + 1), m_w.pn_slip->y());
}

} // namespace quavix
