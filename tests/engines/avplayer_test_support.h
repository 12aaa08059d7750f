// Helpers for the preview-player tests: the player's state codes, a WAV tone writer, polling for a condition
// while the player runs on its own thread, the ffmpeg command, and a record of the player's own log lines.
#pragma once

#include "AVPlayer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>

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
    const quint32 frames = static_cast<quint32>(std::lround(seconds * rate));
    const quint32 dataBytes = frames * channels * 2;
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&wav](quint16 v) {
        wav.append(char(v & 0xff));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF");
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(quint16(channels));
    u32(quint32(rate));
    u32(quint32(rate * channels * 2));
    u16(quint16(channels * 2));
    u16(16);
    wav.append("data");
    u32(dataBytes);
    for (quint32 i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double level = amplitude ? amplitude(t) : 0.3;
        const auto sample = qint16(std::lround(level * 32767 * std::sin(2 * M_PI * 440.0 * t)));
        for (int c = 0; c < channels; ++c)
            u16(quint16(sample));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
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
inline bool runFfmpeg(const QStringList &args) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return false;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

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
