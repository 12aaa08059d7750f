// Helpers for the preview-player tests: the player's state codes, a WAV tone writer, polling for a condition
// while the player runs on its own thread, and a record of the player's own log lines.
#pragma once

#include "AVPlayer.h"
#include "media_tools.h"
#include "wav_fixture.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace avplayertest {

// What VideoPlayer_QueryState() reports.
inline constexpr int kPlaying = 5;
inline constexpr int kPaused = 7;
inline constexpr int kStopped = 8;

inline int stateNow() {
    return VideoPlayer_QueryState();
}

// Writes a 16-bit PCM WAV file of a 440 Hz tone, the same in every channel. Its level is 0.3 of full scale,
// or amplitude(t) at t seconds into the file where that is given.
inline bool writeToneWav(const QString &path, double seconds, int rate = 44100, int channels = 2,
                         const std::function<double(double)> &amplitude = {}) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double level = amplitude ? amplitude(t) : 0.3;
        const auto sample = std::int16_t(std::lround(level * 32767 * std::sin(2 * M_PI * 440.0 * t)));
        std::fill_n(samples.begin() + std::ptrdiff_t(i * channels), channels, sample);
    }
    WavFixture::Layout layout;
    layout.channels = channels;
    layout.sampleRate = rate;
    return WavFixture::write(path, WavFixture::wav(layout, WavFixture::pcm16(samples)));
}

// Polls until pred() holds or timeoutMs pass; the player runs on its own thread and needs no event loop here.
inline bool waitFor(const std::function<bool()> &pred, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Runs the ffmpeg command (quietly, overwriting); false when it is missing or fails.
inline bool runFfmpeg(const QStringList &args) { return mediatools::ffmpeg(args); }

// The player's log lines, kept from capturePlayerLog() on; the player logs from its own thread.
namespace detail {
inline QMutex logMutex;
inline QStringList log;
inline QtMessageHandler previousHandler = nullptr;

inline void keepPlayerLog(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (context.category && qstrcmp(context.category, "quavix.player") == 0) {
        QMutexLocker lock(&logMutex);
        log << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace detail

// Turns the player's debug log on and keeps its lines (they are still printed as before).
inline void capturePlayerLog() {
    QLoggingCategory::setFilterRules(QStringLiteral("quavix.player.debug=true"));
    detail::previousHandler = qInstallMessageHandler(detail::keepPlayerLog);
}

// Whether a kept line of the player's log contains text.
inline bool playerLogContains(const QString &text) {
    QMutexLocker lock(&detail::logMutex);
    return std::any_of(detail::log.cbegin(), detail::log.cend(),
                       [&](const QString &line) { return line.contains(text); });
}

} // namespace avplayertest
