// Helpers for the preview-player tests: a WAV tone writer, a sound server of a test's own, and a record of
// the player's own log lines.
#pragma once

#include "AVPlayer.h"
#include "media_tools.h"
#include "wav_fixture.h"

#include <QByteArray>
#include <QDir>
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
#include <cstdint>
#include <functional>
#include <vector>

namespace avplayertest {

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

// A PulseAudio server of the test's own, in a private folder, with one null sink; killed by its PID when the
// object goes (or by kill(), as after a crash). The shared server of scripts/test.sh stays free for the other
// tests, and a test can change this one's sink (load modules, suspend it) without disturbing them.
class PrivatePulseServer {
  public:
    ~PrivatePulseServer() { kill(); }

    // Starts the server in folder with the null sink sinkName and points this process at it (PULSE_SERVER,
    // PULSE_COOKIE): start it before the player's first call. False when it does not come up within 5 s.
    bool start(const QString &folder, const QString &sinkName) {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (pulseaudio.isEmpty() || !QDir().mkpath(folder))
            return false;
        const QString socket = folder + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder);
        env.insert("XDG_CONFIG_HOME", folder + QStringLiteral("/config"));
        env.insert("XDG_RUNTIME_DIR", folder);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(pulseaudio, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                                     "--use-pid-file=false", "--log-level=error",
                                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                                     "--load=module-null-sink sink_name=" + sinkName});
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer wait;
        wait.start();
        while (!QFile::exists(socket)) {
            if (wait.elapsed() > 5000 || m_process.state() != QProcess::Running)
                return false;
            QThread::msleep(20);
        }
        qputenv("PULSE_SERVER", QFile::encodeName("unix:" + socket));
        qputenv("PULSE_COOKIE", QFile::encodeName(folder + QStringLiteral("/cookie")));
        return true;
    }

    // Ends the server at once.
    void kill() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    [[nodiscard]] bool running() const { return m_process.state() == QProcess::Running; }

  private:
    QProcess m_process;
};

// Runs pactl against the server of PULSE_SERVER; its standard output, or a null array when it fails.
inline QByteArray pactl(const QStringList &args) {
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// Runs the ffmpeg command (quietly, overwriting); false when it is missing or fails.
inline bool runFfmpeg(const QStringList &args) {
    return mediatools::ffmpeg(args);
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
