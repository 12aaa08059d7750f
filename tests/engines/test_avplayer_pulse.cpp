// The preview player through a real PulseAudio server with a null sink. The test starts a server of its own
// (where scripts/test.sh has found PulseAudio working and set QUAVIX_TEST_PULSE), so it can put the sink in
// the state it needs. What the sink plays is recorded from its monitor source, so the test hears what a user
// would hear.
#include "AVPlayer.h"
#include "KorvelAVTool.h"
#include "avplayer_pulse_recorder.h"
#include "avplayer_test_support.h"
#include "fade_curve.h"
#include "player_testing.h"
#include "sound_test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace avplayertest;
namespace playertest = quavix::player::testing;

namespace {

constexpr int kRate = PulseRecorder::kRate;
constexpr char kSink[] = "preview_null";
constexpr char kMonitor[] = "preview_null.monitor";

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

// Whether PulseAudio lists a playback stream of this process.
bool sinkInputOfThisProcess() {
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    return pactl({"list", "sink-inputs"}).contains("application.process.id = \"" + pid + "\"");
}

// The state of the test's sink as pactl names it: RUNNING, IDLE or SUSPENDED.
QByteArray sinkState() {
    for (const QByteArray &line : pactl({"list", "short", "sinks"}).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 5 && fields[1] == kSink)
            return fields[4].trimmed();
    }
    return {};
}

} // namespace

class TestAVPlayerPulse : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void previewPlaysThroughTheSinkFromItsStart();
    void pauseContinueAndStopOnTheSink();
    void previewBeginsOnTheSelection_data();
    void previewBeginsOnTheSelection();
    void aSegmentIsHeardFromItsFirstToItsLastSample_data();
    void aSegmentIsHeardFromItsFirstToItsLastSample();
    void fadesFollowTheCurve();
    void aFadeChangedWhilePlayingGlides();

  private:
    QTemporaryDir m_dir{QDir::currentPath() + QStringLiteral("/avplayer-pulse-XXXXXX")};
    PrivatePulseServer m_server;
    QByteArray m_file;
    int32_t m_handle = 0;
    QElapsedTimer m_clock;
};

void TestAVPlayerPulse::initTestCase() {
    if (!qEnvironmentVariableIsSet("QUAVIX_TEST_PULSE"))
        QSKIP("no private PulseAudio server: scripts/test.sh starts one");
    qunsetenv("QUAVIX_PLAYER_SILENT");
    QVERIFY2(!QStandardPaths::findExecutable("pactl").isEmpty(), "pactl (pulseaudio-utils) is missing");
    QVERIFY2(!QStandardPaths::findExecutable("pacat").isEmpty(), "pacat (pulseaudio-utils) is missing");
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.start(m_dir.filePath("server"), kSink));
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
    PulseRecorder monitor(m_clock);
    QVERIFY2(monitor.start(kMonitor, true), "the sink's monitor cannot be recorded");

    // The program's preview start: Play from 0, then at once Seek to the selection.
    m_handle = VideoPlayer_OpenFile(m_file.constData());
    QVERIFY(m_handle > 0);
    const qsizetype startIndex = monitor.size();
    QCOMPARE(VideoPlayer_Play(m_handle, 0, 6, 0), 1);
    QCOMPARE(VideoPlayer_Seek(m_handle, 2, 0), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), 2);

    qint64 reportedThreeNs = 0; // when the player first said second 3 is being heard
    bool streamListed = false;
    int lowest = 100;
    QElapsedTimer wait;
    wait.start();
    while (stateNow() != VIDEOPLAYER_STOPPED && wait.elapsed() < 15000) {
        QThread::msleep(2); // sampling the position, finely enough to time when it turns
        const int second = VideoPlayer_GetCurrentTime(m_handle);
        lowest = std::min(lowest, second);
        if (second >= 3 && reportedThreeNs == 0)
            reportedThreeNs = m_clock.nsecsElapsed();
        if (!streamListed && wait.elapsed() > 500 && second < 5)
            streamListed = sinkInputOfThisProcess();
    }
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), 6);
    QCOMPARE(lowest, 2);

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
    // Never ahead of what is heard: reporting the decoder's position instead of the sink's would say second 3
    // a whole buffer (over 100 ms) before its tone comes out. How late the report may come is left to the
    // machine's load (the player's thread publishes it, and a loaded machine runs that thread late), so it is
    // shown, not held to a bound; bench/player measures it.
    QVERIFY2(errorMs > -60, qPrintable(QString::number(errorMs)));
}

void TestAVPlayerPulse::pauseContinueAndStopOnTheSink() {
    PulseRecorder monitor(m_clock);
    QVERIFY(monitor.start(kMonitor, true));
    m_handle = VideoPlayer_OpenFile(m_file.constData());
    QVERIFY(m_handle > 0);
    QCOMPARE(VideoPlayer_Play(m_handle, 3, 6, 0), 1);
    QTRY_COMPARE_WITH_TIMEOUT(VideoPlayer_GetCurrentTime(m_handle), 4, 8000);

    // Every state shows the moment its call returns, with a device as without.
    QCOMPARE(VideoPlayer_Pause(m_handle), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PAUSED);
    const qint64 pausedNs = m_clock.nsecsElapsed();
    QTest::qWait(900); // long enough to hear that the sink stays silent
    QCOMPARE(stateNow(), VIDEOPLAYER_PAUSED);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), 4);
    // The sink falls silent: nothing but silence from shortly after the pause.
    const qsizetype quietFrom = monitor.indexAt(pausedNs + 300'000'000LL);
    QVERIFY(quietFrom < monitor.size());
    const double pausedPeak = monitor.peak(quietFrom, monitor.size());
    QVERIFY2(pausedPeak < 0.01, qPrintable(QString::number(pausedPeak)));

    QCOMPARE(VideoPlayer_Continue(m_handle), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    const qsizetype resumedIndex = monitor.size();
    QTRY_COMPARE_WITH_TIMEOUT(VideoPlayer_GetCurrentTime(m_handle), 5, 8000);
    QVERIFY2(monitor.firstAbove(kMarkThreshold, resumedIndex) >= 0, "nothing was heard after Continue");

    QCOMPARE(VideoPlayer_Stop(m_handle), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    playertest::waitForPlayer();
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
}

// How the output stood before the preview.
enum class SinkBefore { Playing, Idle, Suspended };
Q_DECLARE_METATYPE(SinkBefore)

void TestAVPlayerPulse::previewBeginsOnTheSelection_data() {
    QTest::addColumn<SinkBefore>("before");
    QTest::newRow("sink playing another stream") << SinkBefore::Playing;
    // An idle sink that no stream asks a latency of queues up to 2 s ahead; a suspended one starts over with
    // such a queue when a stream wakes it. A desktop's output is one of these most of the time.
    QTest::newRow("sink idle") << SinkBefore::Idle;
    QTest::newRow("sink suspended") << SinkBefore::Suspended;
}

// The program starts a preview with Open, Play from 0 to the end and a Seek to the selection's start, all at
// once. The first sound heard is the selection's first second, nothing before it, and the position never
// runs ahead of what is heard, whatever state the sink was in. How soon it is heard depends on the machine's
// load: bench/player measures it.
void TestAVPlayerPulse::previewBeginsOnTheSelection() {
    QFETCH(SinkBefore, before);
    constexpr int kMarkSecond = 100;
    // Silence but for a soft tone in the first second (heard if the file were played from its start) and a
    // loud marker through second 100.
    const QString markerPath = m_dir.filePath("marker.wav");
    if (!QFile::exists(markerPath))
        QVERIFY(writeToneWav(markerPath, kMarkSecond + 2, kRate, 1, [](double t) {
            return t < 1.0 ? 0.3 : (t >= kMarkSecond && t < kMarkSecond + 1) ? 0.8 : 0.0;
        }));
    const QByteArray marker = QFile::encodeName(markerPath);

    PulseRecorder monitor(m_clock);
    QProcess other;
    QByteArray suspendModule;
    auto cleanUp = qScopeGuard([&] {
        other.kill();
        other.waitForFinished(2000);
        if (!suspendModule.isEmpty())
            pactl({"unload-module", suspendModule});
    });
    // A recorder asking for 10 ms times the sound to within 10 ms, but it sets the sink's latency too: it is
    // connected only where that cannot hide what is measured.
    switch (before) {
    case SinkBefore::Playing:
        // Another program's stream: silence, so that only the preview is heard.
        QVERIFY(monitor.start(kMonitor, true));
        other.start(QStringLiteral("pacat"), {"--playback", "--raw", "--format=s16le", "--channels=1",
                                              "--rate=" + QString::number(kRate), "/dev/zero"});
        QVERIFY(other.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(sinkState(), QByteArray("RUNNING"), 5000);
        break;
    case SinkBefore::Idle:
        // Long enough for the sink to settle on its idle queue, which a recorder connected now no longer
        // shortens.
        QTRY_COMPARE_WITH_TIMEOUT(sinkState(), QByteArray("IDLE"), 5000);
        QTest::qWait(2500);
        QVERIFY(monitor.start(kMonitor, true));
        break;
    case SinkBefore::Suspended:
        // A sink wakes from suspension with the latency its streams ask for at that moment, so the recorder
        // asks for none. The monitor then hands a block over only once the sink's buffer (80 ms for a
        // preview's stream) has passed, so the sound is recorded up to that much late.
        QVERIFY(monitor.start(kMonitor, false));
        suspendModule = pactl({"load-module", "module-suspend-on-idle", "timeout=1"}).trimmed();
        QVERIFY(!suspendModule.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(sinkState(), QByteArray("SUSPENDED"), 5000);
        break;
    }

    const qint64 playNs = m_clock.nsecsElapsed();
    m_handle = VideoPlayer_OpenFile(marker.constData());
    QVERIFY(m_handle > 0);
    QCOMPARE(VideoPlayer_Play(m_handle, 0, kMarkSecond + 2, 0), 1);
    QCOMPARE(VideoPlayer_Seek(m_handle, kMarkSecond, 0), 1);

    qint64 nextSecondReportedNs = 0; // when the player first reported the second after the marker's
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 3000 && (nextSecondReportedNs == 0 || wait.elapsed() < 1500)) {
        QThread::msleep(2); // sampling the position, finely enough to time when it turns
        const int second = VideoPlayer_GetCurrentTime(m_handle);
        QVERIFY2(second >= kMarkSecond, qPrintable(QString::number(second)));
        if (second > kMarkSecond && nextSecondReportedNs == 0)
            nextSecondReportedNs = m_clock.nsecsElapsed();
    }
    QVERIFY2(nextSecondReportedNs > 0, "the position did not move on from the marker's second");

    const qsizetype first = monitor.firstAbove(0.05, monitor.indexAt(playNs));
    QVERIFY2(first >= 0, "nothing was heard");
    const qint64 heardNs = monitor.playedNs(first) - playNs;
    const double markerPeak = monitor.peak(first, first + kRate / 50);
    qInfo("first sound recorded %.0f ms after Play (level %.2f); second %d reported %.0f ms after it",
          double(heardNs) / 1e6, markerPeak, kMarkSecond + 1,
          double(nextSecondReportedNs - monitor.playedNs(first)) / 1e6);
    // The mono file is heard as the ringtone holds it: spread over two channels at -3 dB each, which the
    // mono recording of the stereo sink shows as 0.8 / sqrt(2) = 0.57; the soft tone before it is 0.21.
    QVERIFY2(markerPeak > 0.45, "the first sound heard was not the marker");
    // The position never runs ahead of what is heard: the next second is reported once the marker's has been
    // heard whole.
    if (before != SinkBefore::Suspended)
        QVERIFY2(nextSecondReportedNs - monitor.playedNs(first) > 1000'000'000LL - 40'000'000LL,
                 qPrintable(QString::number(double(nextSecondReportedNs - monitor.playedNs(first)) / 1e6)));
}

// The preview of a segment plays exactly the ringtone's samples: from the segment's first sample, and nothing
// after its last. The segment is 3 s .. 4 s at 48 kHz, samples 144000 .. 191999 of the source as the ffmpeg
// command decodes it: a short burst marks its first samples (25 ms), a quiet tone follows, and a loud marker
// fills the rest of the file, before the segment as after it. A preview that started even one packet early
// (10 ms) or ended late would be heard at the marker's level.
//
// The AAC row is the hard case: its packets' timestamps run 448 samples ahead in places (as in a file
// transcoded from another format), so a seek to second 3 lands on a packet that names a later position than
// it holds. The whole decode of such a file is 448 samples behind the signal it was encoded from, so the
// signal's marks are written that much earlier; the test checks that they lie where the segment needs them.
// The 44.1-kHz row is converted to 48 kHz on the way: the resampler holds samples back, and a start reckoned
// from the frames it was given instead of from what it gave out plays some of the marker first.
void TestAVPlayerPulse::aSegmentIsHeardFromItsFirstToItsLastSample_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("fileRate");
    QTest::addColumn<int>("decodeDelay");
    QTest::newRow("pcm wav at 48 kHz") << "wav" << 48000 << 0;
    QTest::newRow("pcm wav at 44.1 kHz") << "wav" << 44100 << 0;
    QTest::newRow("aac whose timestamps run ahead") << "m4a" << 48000 << 448;
}

void TestAVPlayerPulse::aSegmentIsHeardFromItsFirstToItsLastSample() {
    QFETCH(QString, format);
    QFETCH(int, fileRate);
    QFETCH(int, decodeDelay);
    // Positions below are at the preview's and the ringtone's rate; the file's own samples at fileRate.
    constexpr int kFileRate = VIDEOPLAYER_SEGMENT_RATE;
    constexpr int kStartSec = 3;
    constexpr int64_t kFirst = kStartSec * kFileRate;
    constexpr int64_t kEnd = kFirst + kFileRate;
    constexpr int64_t kBurst = kFileRate / 40; // 25 ms
    const int64_t fileLength = 6 * int64_t(fileRate);
    const QString wavPath = m_dir.filePath(QStringLiteral("segment-marker-%1.wav").arg(fileRate));
    std::vector<std::int16_t> samples(size_t(fileLength) * 2);
    const int64_t first = int64_t(kStartSec) * fileRate - decodeDelay;
    const int64_t end = first + fileRate;
    const int64_t burstEnd = first + fileRate / 40;
    for (int64_t i = 0; i < fileLength; ++i) {
        double v = 0;
        if (i < first || i >= end)
            v = 0.9 * std::sin(2 * M_PI * 2000.0 * double(i) / fileRate); // loud from its very first sample
        else if (i < burstEnd)
            v = 0.45 * std::sin(2 * M_PI * 1000.0 * double(i - first) / fileRate + M_PI / 2);
        else
            v = 0.1 * std::sin(2 * M_PI * 440.0 * double(i) / fileRate);
        const auto sample = std::int16_t(std::lround(v * 32767));
        samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = sample;
    }
    WavFixture::Layout layout;
    layout.channels = 2;
    layout.sampleRate = fileRate;
    QVERIFY(WavFixture::write(wavPath, WavFixture::wav(layout, WavFixture::pcm16(samples))));
    QString path = wavPath;
    if (format == "m4a") {
        path = m_dir.filePath("segment-marker.m4a");
        QVERIFY(runFfmpeg({"-i", wavPath, "-af", "asetpts=PTS+if(lt(mod(T\\,1.7)\\,0.85)\\,448\\,0)", "-c:a",
                           "aac", "-b:a", "160k", path}));
    }
    // In the source's whole decode the segment holds the burst and the quiet tone, and the marker lies on
    // both sides of it.
    const auto peakOf = [](const QVector<qint16> &pcm, int64_t from, int64_t to) {
        double peak = 0;
        for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, pcm.size()); ++i)
            peak = std::max(peak, std::abs(double(pcm[qsizetype(i)])) / 32768.0);
        return peak;
    };
    const QVector<qint16> decoded = mediatools::decodeS16(path, 1, kFileRate);
    QVERIFY(peakOf(decoded, kFirst - kFileRate / 100, kFirst) > 0.8);
    QVERIFY(peakOf(decoded, kFirst, kEnd) < 0.55);
    QVERIFY(peakOf(decoded, kEnd, kEnd + kFileRate / 100) > 0.8);

    // The ringtone of that second, as the conversion library makes it, holds the same samples.
    const QString ringtone = m_dir.filePath("segment-marker.m4r");
    const int32_t job = AV_Open();
    AudioAttr attr{};
    std::strcpy(attr.CodecName, "mpeg4AAc");
    attr.Channels = 2;
    attr.SampleRate = kFileRate;
    attr.BitRate = 128000;
    AV_SetInputpath(job, QFile::encodeName(path).constData());
    AV_SetOutputFormatEx(job, KORVEL_FORMAT_M4R);
    AV_SetAudioAttr(job, attr);
    AV_SetCutTime(job, kStartSec, 1);
    AV_SetOutputPath(job, QFile::encodeName(ringtone).constData());
    const bool converted = AV_Convert(job) != 0;
    AV_Close(job);
    QVERIFY(converted);
    const QVector<qint16> ring = mediatools::decodeS16(ringtone, 1, kFileRate);
    // (The ffmpeg command decodes the last AAC frame whole, past the ringtone's length.)
    QVERIFY(ring.size() >= kFileRate);
    QVERIFY2(peakOf(ring, 0, kBurst) > 0.3, "the ringtone does not start on the burst");
    QVERIFY2(peakOf(ring, 0, kFileRate) < 0.6, "the ringtone holds some of the marker");

    PulseRecorder monitor(m_clock);
    QVERIFY(monitor.start(kMonitor, true));
    const QByteArray file = QFile::encodeName(path);
    m_handle = VideoPlayer_OpenFile(file.constData());
    QVERIFY(m_handle > 0);
    // As the preview does: the segment, Play from 0 and a Seek to the segment's start.
    QCOMPARE(VideoPlayer_SetSegment(m_handle, kFirst, kEnd), 1);
    const qsizetype startIndex = monitor.size();
    QCOMPARE(VideoPlayer_Play(m_handle, 0, 6, 0), 1);
    QCOMPARE(VideoPlayer_Seek(m_handle, kStartSec, 0), 1);
    QVERIFY(QTest::qWaitFor([] { return stateNow() == VIDEOPLAYER_STOPPED; }, 8000));
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), kStartSec + 1);
    QCOMPARE(VideoPlayer_GetSoundOutput(m_handle), VIDEOPLAYER_OUTPUT_DEVICE);
    QTest::qWait(400); // what the sink plays after the end is recorded too

    const qsizetype heardFirst = monitor.firstAbove(0.05, startIndex);
    QVERIFY2(heardFirst >= 0, "nothing was heard");
    // The segment's first samples: the burst, from the first sound heard on.
    const double burst = monitor.peak(heardFirst, heardFirst + kRate / 40);
    // The end: the last sound of the quiet tone, and what follows it.
    qsizetype last = heardFirst;
    for (qsizetype i = heardFirst; i >= 0 && i < monitor.size(); i = monitor.firstAbove(0.05, i + 1))
        last = i;
    const double overall = monitor.peak(startIndex, monitor.size());
    // After the quiet tone's last half-wave, nothing: 5 ms on, the sink is silent.
    const double after = monitor.peak(last + kRate / 200, monitor.size());
    // By the time each sample was played: a block the sink rendered again after a rewind is recorded twice.
    const double heardMs = double(monitor.playedNs(last) - monitor.playedNs(heardFirst)) / 1e6;
    // The envelope around the start and the end, in 10 ms steps.
    QString envelope;
    for (qsizetype from = heardFirst - kRate / 100; from < heardFirst + 3 * kRate / 100; from += kRate / 100)
        envelope += QString::asprintf(" %.3f", monitor.peak(from, from + kRate / 100));
    envelope += " ..";
    for (qsizetype from = last - 3 * kRate / 100; from < last + 5 * kRate / 100; from += kRate / 100)
        envelope += QString::asprintf(" %.3f", monitor.peak(from, from + kRate / 100));
    qInfo("segment heard for %.1f ms; burst %.2f; peak %.3f overall, %.4f after the last sound; envelope "
          "around the start and the end (10 ms steps):%s",
          heardMs, burst, overall, after, qPrintable(envelope));
    QVERIFY2(burst > 0.3, qPrintable(QString::number(burst)));
    // One packet of the marker, or a single sample of it, would peak near 0.8 (0.9 less the sink's filter).
    QVERIFY2(overall < 0.6, qPrintable(QString::number(overall)));
    QVERIFY2(after < 0.01, qPrintable(QString::number(after)));
    // The whole second was heard, from the burst to the end of the quiet tone. A late block of a loaded
    // machine can add a little silence between; the monitor often misses the first 10 ms of a stream
    // that wakes the sink (paplay of the segment alone is recorded 989.8 ms long too).
    QVERIFY2(heardMs > 985 && heardMs < 1030, qPrintable(QString::number(heardMs)));
}

namespace {

// A 1-kHz tone at half scale, in a 48-kHz stereo WAV of `seconds`; `notchAt` > 0 silences 3 ms from there,
// a mark the recording can be lined up on.
bool writeSteadyTone(const QString &path, double seconds, double notchAt) {
    constexpr int kFileRate = VIDEOPLAYER_SEGMENT_RATE;
    const auto frames = int64_t(seconds * kFileRate);
    std::vector<std::int16_t> samples(size_t(frames) * 2);
    const auto notch = int64_t(notchAt * kFileRate);
    for (int64_t i = 0; i < frames; ++i) {
        const bool silent = notch > 0 && i >= notch && i < notch + kFileRate * 3 / 1000;
        const double v = silent ? 0.0 : 0.5 * std::sin(2 * M_PI * 1000.0 * double(i) / kFileRate);
        samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = std::int16_t(std::lround(v * 32767));
    }
    WavFixture::Layout layout;
    layout.channels = 2;
    layout.sampleRate = kFileRate;
    return WavFixture::write(path, WavFixture::wav(layout, WavFixture::pcm16(samples)));
}

double rmsOf(const std::vector<double> &x, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < x.size(); ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / double(count));
}

} // namespace

// The preview of a segment with fades, recorded from the sink: its level in 50-ms windows follows the curve
// the ringtone is written with. The recording is lined up on a 3-ms notch in the tone, in the middle of the
// segment, where no fade is.
void TestAVPlayerPulse::fadesFollowTheCurve() {
    constexpr int kFileRate = VIDEOPLAYER_SEGMENT_RATE;
    constexpr double kFirstSec = 1.0, kLengthSec = 3.0, kNotchSec = 1.5; // notch: 1.5 s into the segment
    constexpr int64_t kIn = kFileRate, kOut = kFileRate * 3 / 4;
    const QString path = m_dir.filePath("steady-notch.wav");
    QVERIFY(writeSteadyTone(path, 5.0, kFirstSec + kNotchSec));

    PulseRecorder monitor(m_clock);
    QVERIFY(monitor.start(kMonitor, true));
    QTest::qWait(500); // the recording's first blocks are stamped before its timing settles
    const QByteArray file = QFile::encodeName(path);
    m_handle = VideoPlayer_OpenFile(file.constData());
    QVERIFY(m_handle > 0);
    QCOMPARE(VideoPlayer_SetFades(m_handle, -1, 0), 0);
    QCOMPARE(VideoPlayer_SetSegment(m_handle, int64_t(kFirstSec * kFileRate),
                                    int64_t((kFirstSec + kLengthSec) * kFileRate)),
             1);
    QCOMPARE(VideoPlayer_SetFades(m_handle, kIn, kOut), 1);
    const qsizetype startIndex = monitor.size();
    QCOMPARE(VideoPlayer_Play(m_handle, 0, 5, 0), 1);
    QCOMPARE(VideoPlayer_Seek(m_handle, 1, 0), 1);
    QVERIFY(QTest::qWaitFor([] { return stateNow() == VIDEOPLAYER_STOPPED; }, 10000));
    QTest::qWait(400);

    // The whole recording, from before Play: the segment's start is placed by its time.
    const std::vector<double> heard = monitor.samples(0, monitor.size());
    // The notch: the longest run of near-silence while the tone is loud.
    size_t notch = 0, bestRun = 0, run = 0;
    for (size_t i = size_t(startIndex); i < heard.size(); ++i) {
        run = std::abs(heard[i]) < 0.02 ? run + 1 : 0;
        if (run > bestRun && i >= run && rmsOf(heard, i - run >= 441 ? i - run - 441 : 0, 441) > 0.2) {
            bestRun = run;
            notch = i + 1 - run;
        }
    }
    QVERIFY2(bestRun > kRate / 1000, "the notch was not heard");
    // Samples are placed by the time they were played: a block the sink rendered again after a rewind is
    // recorded twice, so counting samples would stretch the recording.
    const qint64 notchNs = monitor.playedNs(qsizetype(notch));
    const auto indexAtSec = [&](double segmentSec) {
        return size_t(monitor.indexAt(notchNs + qint64(std::llround((segmentSec - kNotchSec) * 1e9))));
    };
    QVERIFY2(indexAtSec(0) > 0, "the recording does not reach back to the segment's start");
    QVERIFY(indexAtSec(kLengthSec) < heard.size());
    const auto levelOf = [&](double fromSec, double toSec) {
        const size_t from = indexAtSec(fromSec);
        return rmsOf(heard, from, indexAtSec(toSec) - from);
    };

    // The full level, from the flat part between the fades (not the notch): the median of eight 50-ms
    // windows, so that one late block of the recording does not set it.
    std::vector<double> flat;
    for (double t = 1.0; t < 1.39; t += 0.05)
        flat.push_back(levelOf(t, t + 0.05));
    std::nth_element(flat.begin(), flat.begin() + long(flat.size() / 2), flat.end());
    const double full = flat[flat.size() / 2];
    QVERIFY2(full > 0.3, qPrintable(QString::number(full)));
    const quavix::engines::FadeCurve curve(int64_t(kLengthSec * kFileRate), kIn, kOut);
    constexpr int64_t kWindow = kFileRate / 20;
    double worst = 0;
    QString table, worstAt;
    for (int64_t w = 0; w + kWindow <= curve.length; w += kWindow) {
        const double fromSec = double(w) / kFileRate, toSec = double(w + kWindow) / kFileRate;
        if (toSec > kNotchSec && fromSec < kNotchSec + 0.01)
            continue; // the notch
        double sum = 0;
        for (int64_t i = w; i < w + kWindow; ++i)
            sum += curve.gain(i) * curve.gain(i);
        const double expectedDb = 10 * std::log10(std::max(sum / double(kWindow), 1e-24));
        const double measuredDb = 20 * std::log10(std::max(levelOf(fromSec, toSec) / full, 1e-12));
        if (w % (kFileRate / 4) == 0 && expectedDb < -0.01)
            table += QString::asprintf("\n%.2f s: expected %.2f dB, measured %.2f dB", fromSec, expectedDb,
                                       measuredDb);
        if (expectedDb < -40)
            continue;
        if (std::abs(measuredDb - expectedDb) > worst) {
            worst = std::abs(measuredDb - expectedDb);
            worstAt = QString::asprintf("%.2f s: expected %.2f dB, measured %.2f dB", fromSec, expectedDb,
                                        measuredDb);
        }
    }
    qInfo("preview envelope, 50-ms windows:%s\nworst window %.2f dB off the curve (%s)", qPrintable(table),
          worst, qPrintable(worstAt));
    QVERIFY2(worst <= 1.0, qPrintable(QString::number(worst)));
    // From silence and to silence.
    const double firstMs = 20 * std::log10(std::max(levelOf(0.0, 0.01), 1e-12));
    QVERIFY2(firstMs < -40, qPrintable(QString::number(firstMs)));
}

// A fade set while the preview plays is heard from the next moment on: no gap in the sound, and no click
// (the level glides to the new curve, so no sample jumps further than the tone itself moves).
void TestAVPlayerPulse::aFadeChangedWhilePlayingGlides() {
    constexpr int kFileRate = VIDEOPLAYER_SEGMENT_RATE;
    const QString path = m_dir.filePath("steady.wav");
    QVERIFY(writeSteadyTone(path, 6.0, 0));

    PulseRecorder monitor(m_clock);
    QVERIFY(monitor.start(kMonitor, true));
    const QByteArray file = QFile::encodeName(path);
    m_handle = VideoPlayer_OpenFile(file.constData());
    QVERIFY(m_handle > 0);
    QCOMPARE(VideoPlayer_SetSegment(m_handle, kFileRate, 5 * kFileRate), 1);
    const qsizetype startIndex = monitor.size();
    QCOMPARE(VideoPlayer_Play(m_handle, 0, 6, 0), 1);
    QCOMPARE(VideoPlayer_Seek(m_handle, 1, 0), 1);
    QTRY_COMPARE_WITH_TIMEOUT(VideoPlayer_GetCurrentTime(m_handle), 2, 8000);
    // 1 s into the 4-s segment: a 3-s fade-in puts the sound at once some 30 dB down, and a 1-s fade-out
    // ends it in silence.
    QCOMPARE(VideoPlayer_SetFades(m_handle, 3 * kFileRate, kFileRate), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    QVERIFY(QTest::qWaitFor([] { return stateNow() == VIDEOPLAYER_STOPPED; }, 10000));
    QTest::qWait(400);

    const std::vector<double> heard = monitor.samples(startIndex, monitor.size() - startIndex);
    const qsizetype first = monitor.firstAbove(0.1, startIndex) - startIndex;
    QVERIFY(first >= 0);
    // Where the sound is still at least -30 dB: its last 10 ms window of that level.
    size_t end = size_t(first);
    for (size_t i = size_t(first); i + kRate / 100 <= heard.size(); i += kRate / 100)
        if (rmsOf(heard, i, kRate / 100) > 0.35 * 0.0316)
            end = i;
    QVERIFY2(double(end - size_t(first)) / kRate > 3.0,
             qPrintable(QString::number(double(end - first) / kRate)));
    // No gap: nowhere between the first sound and there does the tone fall silent for a millisecond.
    size_t run = 0, longest = 0;
    double jump = 0;
    for (size_t i = size_t(first) + 1; i < end; ++i) {
        run = std::abs(heard[i]) < 0.002 ? run + 1 : 0;
        longest = std::max(longest, run);
        jump = std::max(jump, std::abs(heard[i] - heard[i - 1]));
    }
    // A 1-kHz tone at half scale moves at most 0.071 from one sample to the next at 44.1 kHz; a step of the
    // gain at once would add a jump of up to half the step.
    qInfo("longest near-silence %zu samples; largest step between samples %.3f", longest, jump);
    QVERIFY2(longest < size_t(kRate / 1000), qPrintable(QString::number(longest)));
    QVERIFY2(jump < 0.09, qPrintable(QString::number(jump)));
    // The fade-out was heard: its last 10 ms are some 40 dB below the tone.
    size_t last = end;
    while (last + kRate / 100 <= heard.size() && rmsOf(heard, last, kRate / 100) > 1e-4)
        last += kRate / 100;
    QVERIFY2(double(last - end) / kRate > 0.1, qPrintable(QString::number(double(last - end) / kRate)));
}

QUAVIX_SOUND_TEST_GUILESS_MAIN(TestAVPlayerPulse)
#include "test_avplayer_pulse.moc"
