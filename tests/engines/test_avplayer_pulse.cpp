// The preview player through a real PulseAudio server with a null sink (scripts/test.sh starts one and sets
// QUAVIX_TEST_PULSE). What the sink plays is recorded from its monitor source, so the test hears what a user
// would hear.
#include "AVPlayer.h"
#include "avplayer_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace avplayertest;

namespace {

constexpr int kRate = 44100;

// The test file: 6 s of a 440 Hz tone whose loudness marks the seconds. A loud start that a preview from
// second 2 must never let be heard, then a quiet stretch, then a louder one from second 3 on.
double amplitudeAt(double t) {
    if (t < 2.0)
        return 0.8;
    if (t < 3.0)
        return 0.1;
    return 0.25;
}
constexpr double kLoudThreshold = 0.5;   // only the start reaches this
constexpr double kMarkThreshold = 0.18;  // from second 3 on
constexpr double kHeardThreshold = 0.05; // any of the tone

// Records the default sink's monitor with parec, keeping for every sample the time it was played (estimated
// from when its block arrived).
class Monitor {
  public:
    explicit Monitor(const QElapsedTimer &clock) : m_clock(clock) {}
    ~Monitor() { stop(); }

    bool start() {
        m_parec.start(QStringLiteral("parec"),
                      {"-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le",
                       "--rate=" + QString::number(kRate), "--channels=1", "--latency-msec=10"});
        if (!m_parec.waitForStarted(5000))
            return false;
        QElapsedTimer wait;
        wait.start();
        while (m_samples.empty() && wait.elapsed() < 5000)
            poll(20);
        return !m_samples.empty();
    }
    void stop() {
        if (m_parec.state() != QProcess::NotRunning) {
            m_parec.kill();
            m_parec.waitForFinished(2000);
        }
    }
    void poll(int waitMs = 0) {
        if (waitMs > 0)
            m_parec.waitForReadyRead(waitMs);
        m_pending += m_parec.readAllStandardOutput();
        const qint64 arrivedNs = m_clock.nsecsElapsed();
        const int count = int(m_pending.size() / 2);
        const auto *data = reinterpret_cast<const qint16 *>(m_pending.constData());
        for (int i = 0; i < count; ++i) {
            m_samples.push_back(data[i] / 32768.0f);
            m_playedNs.push_back(arrivedNs - qint64(count - i) * 1000000000LL / kRate);
        }
        m_pending.remove(0, count * 2);
    }
    // Index of the first sample from `from` on whose level reaches `threshold`, or -1.
    [[nodiscard]] qsizetype firstAbove(double threshold, qsizetype from = 0) const {
        for (qsizetype i = from; i < qsizetype(m_samples.size()); ++i)
            if (std::abs(m_samples[size_t(i)]) >= threshold)
                return i;
        return -1;
    }
    [[nodiscard]] double peak(qsizetype from, qsizetype to) const {
        double p = 0;
        for (qsizetype i = from; i < to && i < qsizetype(m_samples.size()); ++i)
            p = std::max(p, double(std::abs(m_samples[size_t(i)])));
        return p;
    }
    [[nodiscard]] qsizetype size() const { return qsizetype(m_samples.size()); }
    [[nodiscard]] qint64 playedNs(qsizetype i) const { return m_playedNs[size_t(i)]; }
    // Index of the first sample played at or after the given time.
    [[nodiscard]] qsizetype indexAt(qint64 ns) const {
        for (qsizetype i = 0; i < size(); ++i)
            if (m_playedNs[size_t(i)] >= ns)
                return i;
        return size();
    }

  private:
    const QElapsedTimer &m_clock;
    QProcess m_parec;
    QByteArray m_pending;
    std::vector<float> m_samples;
    std::vector<qint64> m_playedNs;
};

// Whether PulseAudio lists a playback stream of this process.
bool sinkInputOfThisProcess() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {"list", "sink-inputs"});
    if (!pactl.waitForFinished(5000))
        return false;
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    return pactl.readAllStandardOutput().contains("application.process.id = \"" + pid + "\"");
}

} // namespace

class TestAVPlayerPulse : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void previewPlaysThroughTheSinkFromItsStart();
    void pauseContinueAndStopOnTheSink();

  private:
    QTemporaryDir m_dir{QDir::currentPath() + QStringLiteral("/avplayer-pulse-XXXXXX")};
    QByteArray m_file;
    int32_t m_handle = 0;
    QElapsedTimer m_clock;
};

void TestAVPlayerPulse::initTestCase() {
    if (!qEnvironmentVariableIsSet("QUAVIX_TEST_PULSE"))
        QSKIP("no private PulseAudio server: scripts/test.sh starts one");
    qunsetenv("QUAVIX_PLAYER_SILENT");
    QVERIFY2(!QStandardPaths::findExecutable("parec").isEmpty(), "parec (pulseaudio-utils) is missing");
    QVERIFY2(!QStandardPaths::findExecutable("pactl").isEmpty(), "pactl (pulseaudio-utils) is missing");
    QVERIFY(m_dir.isValid());
    m_file = QFile::encodeName(m_dir.filePath("landmarks.wav"));
    QVERIFY(writeToneWav(QFile::decodeName(m_file), 6.0, kRate, 2, amplitudeAt));
    capturePlayerLog();
    m_clock.start();
    QVERIFY(VideoPlayer_Init(0, PlayerRect{0, 0, 21, 12}) != 0);
}

void TestAVPlayerPulse::cleanup() {
    VideoPlayer_CloseFile(m_handle);
    m_handle = 0;
}

void TestAVPlayerPulse::previewPlaysThroughTheSinkFromItsStart() {
    Monitor monitor(m_clock);
    QVERIFY2(monitor.start(), "parec does not record the sink's monitor");

    // The program's preview start: Play from 0, then at once Seek to the selection.
    m_handle = VideoPlayer_OpenFile(m_file.constData());
    QVERIFY(m_handle > 0);
    const qsizetype startIndex = monitor.size();
    QCOMPARE(VideoPlayer_Play(m_handle, 0, 6, 0), 1);
    QCOMPARE(VideoPlayer_Seek(m_handle, 2, 0), 1);
    QCOMPARE(stateNow(), kPlaying);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), 2);

    qint64 reportedThreeNs = 0; // when the player first said second 3 is being heard
    bool streamListed = false;
    int lowest = 100;
    QElapsedTimer wait;
    wait.start();
    while (stateNow() != kStopped && wait.elapsed() < 15000) {
        monitor.poll(2);
        const int second = VideoPlayer_GetCurrentTime(m_handle);
        lowest = std::min(lowest, second);
        if (second >= 3 && reportedThreeNs == 0)
            reportedThreeNs = m_clock.nsecsElapsed();
        if (!streamListed && wait.elapsed() > 500 && second < 5)
            streamListed = sinkInputOfThisProcess();
    }
    QCOMPARE(stateNow(), kStopped);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), 6);
    QCOMPARE(lowest, 2);
    for (int i = 0; i < 20; ++i)
        monitor.poll(10);

    // The sink path was taken, and PulseAudio had the stream.
    QVERIFY(playerLogContains("output: audio device"));
    QVERIFY(!playerLogContains("going on silently"));
    QVERIFY2(streamListed, "pactl listed no playback stream of this process");

    // Heard: the tone from second 2 on, never the loud start.
    QVERIFY2(monitor.firstAbove(kHeardThreshold, startIndex) >= 0, "nothing was heard on the sink");
    const double peak = monitor.peak(startIndex, monitor.size());
    QVERIFY2(peak < kLoudThreshold,
             qPrintable(QStringLiteral("the file's start was heard (peak %1)").arg(peak)));

    // The position reports what is heard: second 3 is reported when its louder tone comes out of the sink.
    const qsizetype markIndex = monitor.firstAbove(kMarkThreshold, startIndex);
    QVERIFY(markIndex >= 0);
    QVERIFY(reportedThreeNs > 0);
    const double errorMs = double(reportedThreeNs - monitor.playedNs(markIndex)) / 1e6;
    const qsizetype firstHeard = monitor.firstAbove(kHeardThreshold, startIndex);
    qInfo("first sound %.0f ms after Play; second 3 reported %.0f ms from when it was heard",
          double(monitor.playedNs(firstHeard) - monitor.playedNs(startIndex)) / 1e6, errorMs);
    // Reporting the decoder's position, or taking the sink's buffer off twice, is a whole buffer (over 100
    // ms) off.
    QVERIFY2(std::abs(errorMs) < 60, qPrintable(QString::number(errorMs)));
}

void TestAVPlayerPulse::pauseContinueAndStopOnTheSink() {
    Monitor monitor(m_clock);
    QVERIFY(monitor.start());
    m_handle = VideoPlayer_OpenFile(m_file.constData());
    QVERIFY(m_handle > 0);
    QCOMPARE(VideoPlayer_Play(m_handle, 3, 6, 0), 1);
    QElapsedTimer wait;
    wait.start();
    while (VideoPlayer_GetCurrentTime(m_handle) < 4 && wait.elapsed() < 8000)
        monitor.poll(5);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), 4);

    // Every state shows the moment its call returns, with a device as without.
    QCOMPARE(VideoPlayer_Pause(m_handle), 1);
    QCOMPARE(stateNow(), kPaused);
    const qint64 pausedNs = m_clock.nsecsElapsed();
    while (m_clock.nsecsElapsed() - pausedNs < 900'000'000LL)
        monitor.poll(10);
    QCOMPARE(stateNow(), kPaused);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), 4);
    // The sink falls silent: nothing but silence from shortly after the pause.
    const qsizetype quietFrom = monitor.indexAt(pausedNs + 300'000'000LL);
    QVERIFY(quietFrom < monitor.size());
    const double pausedPeak = monitor.peak(quietFrom, monitor.size());
    QVERIFY2(pausedPeak < 0.01, qPrintable(QString::number(pausedPeak)));

    QCOMPARE(VideoPlayer_Continue(m_handle), 1);
    QCOMPARE(stateNow(), kPlaying);
    const qsizetype resumedIndex = monitor.size();
    wait.restart();
    while (VideoPlayer_GetCurrentTime(m_handle) < 5 && wait.elapsed() < 8000)
        monitor.poll(5);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), 5);
    QVERIFY2(monitor.firstAbove(kMarkThreshold, resumedIndex) >= 0, "nothing was heard after Continue");

    QCOMPARE(VideoPlayer_Stop(m_handle), 1);
    QCOMPARE(stateNow(), kStopped);
    QThread::msleep(100);
    QCOMPARE(stateNow(), kStopped);
}

QTEST_GUILESS_MAIN(TestAVPlayerPulse)
#include "test_avplayer_pulse.moc"
