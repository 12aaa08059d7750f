#include "preview/preview_player.h"

#include "AVPlayer.h"
#include "skin/rdvclimagebuttoncolor.h"

#include <QTimer>
#include <QWidget>

namespace quavix {

PreviewPlayer::PreviewPlayer(const PreviewWidgets &widgets, QObject *parent) : QObject(parent), m_w(widgets) {
    setObjectName(QStringLiteral("preview"));
    m_playTimer = new QTimer(this);
    m_playTimer->setObjectName(QStringLiteral("play_Timer"));
    m_playTimer->setInterval(1000);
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

// Playback itself is not wired yet: ending a preview closes the player's file.
void PreviewPlayer::stop() {
    closeFile();
}

void PreviewPlayer::closeFile() {
    if (m_playerHandle != 0) {
        VideoPlayer_CloseFile(m_playerHandle);
        m_playerHandle = 0;
    }
}

// The cursor and seeking follow playback, which is not wired yet.
void PreviewPlayer::seekToStart() {
}

void PreviewPlayer::stopTimer() {
    m_playTimer->stop();
}

void PreviewPlayer::restartTimer() {
    m_playTimer->start();
}

void PreviewPlayer::hideCursor() {
}

void PreviewPlayer::showCursor() {
}

void PreviewPlayer::placeCursorAtStart() {
}

} // namespace quavix
