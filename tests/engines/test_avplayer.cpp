// The preview player through its C interface, on the silent clock (no audio device needed), which the tests
// move by hand: seconds of playback take milliseconds and no test waits on the wall clock.
#include "AVPlayer.h"
#include "avplayer_test_support.h"
#include "player_testing.h"
#include "sound_test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/stat.h>

using namespace avplayertest;
namespace playertest = quavix::player::testing;

namespace {
// Five samples at 1 Hz: five seconds, says the header.
QByteArray oneHertzWav() {
    WavFixture::Layout layout;
    layout.channels = 1;
    layout.sampleRate = 1;
    return WavFixture::wav(layout, WavFixture::pcm16({1000, -1000, 1000, -1000, 1000}));
}

// Moves the player's clock on in small steps until the player is no longer playing, at most maxMs; returns
// how far the clock went.
int playUntilStopped(int maxMs) {
    int elapsedMs = 0;
    while (stateNow() == VIDEOPLAYER_PLAYING && elapsedMs < maxMs) {
        playertest::advanceClock(10);
        elapsedMs += 10;
    }
    return elapsedMs;
}
} // namespace

class TestAVPlayer : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void failedOpenGivesZero_data();
    void failedOpenGivesZero();
    void refusesWhatIsNotARegularFile();
    void namesWithAColonAreFiles_data();
    void namesWithAColonAreFiles();
    void closedAndUnknownHandlesDoNothing();
    void stateFollowsPlayPauseContinueStop();
    void stopWorksFromPause();
    void seekMovesThePosition_data();
    void seekMovesThePosition();
    void seekWhilePausedStaysPaused();
    void seekRightAfterPlayNeverReportsTheStart();
    void endOfPlaybackGivesStopped_data();
    void endOfPlaybackGivesStopped();
    void positionFollowsTheClock();
    void aSegmentConfinesPlayback();
    void playsEveryFormat_data();
    void playsEveryFormat();
    void reachesTheRealEnd_data();
    void reachesTheRealEnd();

  private:
    QByteArray path(const QString &name) const { return QFile::encodeName(m_dir.filePath(name)); }
    int32_t open(const QString &name);

    QTemporaryDir m_dir{QDir::currentPath() + QStringLiteral("/avplayer-XXXXXX")};
    int32_t m_handle = 0;
    bool m_haveFfmpeg = false;
};

void TestAVPlayer::initTestCase() {
    // The silent clock, whatever sound server the machine has.
    qputenv("QUAVIX_PLAYER_SILENT", "1");
    QVERIFY(m_dir.isValid());
    QVERIFY(writeToneWav(m_dir.filePath("tone5.wav"), 5.0));
    QVERIFY(writeToneWav(m_dir.filePath("tone2_5.wav"), 2.5, 22050, 1));
    QVERIFY(writeToneWav(m_dir.filePath("tone8.wav"), 8.0, 48000, 2));
    m_haveFfmpeg = runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-an", "-c:v",
                              "mpeg4", m_dir.filePath("silent-video.mp4")});
    QVERIFY(VideoPlayer_Init(0, PlayerRect{0, 0, 21, 12}) != 0);
    playertest::useManualClock();
}

int32_t TestAVPlayer::open(const QString &name) {
    m_handle = VideoPlayer_OpenFile(path(name).constData());
    return m_handle;
}

void TestAVPlayer::cleanup() {
    VideoPlayer_CloseFile(m_handle);
    m_handle = 0;
}

void TestAVPlayer::cleanupTestCase() {
    // The process now exits with a file open and playing: the QCoreApplication's destructor must stop the
    // player's thread without a hang or a crash (either fails this test run).
    QVERIFY(open("tone8.wav") > 0);
    QCOMPARE(VideoPlayer_Play(m_handle, 0, 8, 0), 1);
    playertest::advanceClock(100);
}

void TestAVPlayer::failedOpenGivesZero_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written to the file first unless null
    QTest::addColumn<bool>("needsFfmpeg");
    QTest::newRow("missing file") << "missing.mp3" << QByteArray() << false;
    QTest::newRow("text named .mp3") << "notes.mp3" << QByteArray("just some words, not audio\n") << false;
    QTest::newRow("empty file") << "empty.wav" << QByteArray("") << false;
    QTest::newRow("WAV header without data")
        << "cut.wav" << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << false;
    QTest::newRow("video without audio") << "silent-video.mp4" << QByteArray() << true;
    QTest::newRow("a folder") << "." << QByteArray() << false;
    // A WAV that says 1 Hz: refused, as the conversion library refuses it (below 1000 Hz a file is damaged
    // or hostile).
    QTest::newRow("WAV of 1 Hz") << "one-hertz.wav" << oneHertzWav() << false;
}

void TestAVPlayer::failedOpenGivesZero() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, needsFfmpeg);
    if (needsFfmpeg && !m_haveFfmpeg)
        QSKIP("the ffmpeg command is needed to make this file");
    if (!content.isNull()) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(open(name), 0);
    QCOMPARE(stateNow(), 0);
    QCOMPARE(VideoPlayer_OpenFile(nullptr), 0);
    QCOMPARE(VideoPlayer_OpenFile(""), 0);
    // A failed open leaves an open file alone.
    const int32_t good = open("tone5.wav");
    QVERIFY(good > 0);
    QCOMPARE(VideoPlayer_OpenFile(path(name).constData()), 0);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_Play(good, 0, 5, 0), 1);
}

void TestAVPlayer::refusesWhatIsNotARegularFile() {
    // Opening a FIFO for reading waits for a writer that never comes: it must be refused before it is opened
    // (were it opened, the call would never return and the test would run into its time limit).
    const QByteArray fifo = path("pipe.wav");
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QCOMPARE(VideoPlayer_OpenFile(fifo.constData()), 0);
    QCOMPARE(VideoPlayer_OpenFile("/dev/zero"), 0);
    // A link to a regular file is that file.
    QVERIFY(QFile::link(m_dir.filePath("tone5.wav"), m_dir.filePath("link.wav")));
    QVERIFY(open("link.wav") > 0);
}

void TestAVPlayer::namesWithAColonAreFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("colon inside") << "take:2.wav";
    QTest::newRow("looks like a protocol") << "http:tone.wav";
    QTest::newRow("looks like a drive") << "c:tone.wav";
}

// The program passes the path it was given, which may be relative; FFmpeg reads "name:" at its start as a
// protocol.
void TestAVPlayer::namesWithAColonAreFiles() {
    QFETCH(QString, name);
    QVERIFY(QFile::copy(m_dir.filePath("tone2_5.wav"), m_dir.filePath(name)));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_handle = VideoPlayer_OpenFile(QFile::encodeName(name).constData());
    QDir::setCurrent(previous);
    QVERIFY(m_handle > 0);
    QCOMPARE(VideoPlayer_Play(m_handle, 2, 2, 0), 1);
    playUntilStopped(3000);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_GetCurrentTime(m_handle), 2);
}

void TestAVPlayer::closedAndUnknownHandlesDoNothing() {
    const int32_t first = open("tone5.wav");
    QVERIFY(first > 0);
    QCOMPARE(VideoPlayer_Play(first, 0, 5, 0), 1);
    QCOMPARE(VideoPlayer_CloseFile(first), 1);
    QCOMPARE(stateNow(), 0);

    auto everyCallIsRefused = [](int32_t handle) {
        QCOMPARE(VideoPlayer_Play(handle, 0, 5, 0), 0);
        QCOMPARE(VideoPlayer_Seek(handle, 2, 0), 0);
        QCOMPARE(VideoPlayer_Pause(handle), 0);
        QCOMPARE(VideoPlayer_Continue(handle), 0);
        QCOMPARE(VideoPlayer_Stop(handle), 0);
        QCOMPARE(VideoPlayer_GetCurrentTime(handle), 0);
        QCOMPARE(VideoPlayer_CloseFile(handle), 0);
    };
    for (int32_t handle : {first, 0, -1, first + 1000}) {
        everyCallIsRefused(handle);
        QCOMPARE(stateNow(), 0);
    }

    // A new file gets a new handle; the old one stays dead and cannot disturb it.
    const int32_t second = open("tone5.wav");
    QVERIFY(second > 0);
    QVERIFY(second != first);
    QCOMPARE(VideoPlayer_Play(second, 0, 5, 0), 1);
    everyCallIsRefused(first);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);

    // Opening another file closes this one: one player.
    const int32_t third = open("tone2_5.wav");
    QVERIFY(third > 0 && third != second);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    everyCallIsRefused(second);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
}

void TestAVPlayer::stateFollowsPlayPauseContinueStop() {
    const int32_t h = open("tone5.wav");
    QVERIFY(h > 0);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED); // open, not yet played
    QCOMPARE(VideoPlayer_Continue(h), 0);
    QCOMPARE(VideoPlayer_Pause(h), 0);

    // Each state shows the moment its call returns: the program busy-waits for it.
    QElapsedTimer call;
    qint64 slowestNs = 0;
    auto timed = [&](const std::function<int32_t()> &f) {
        call.start();
        const int32_t result = f();
        slowestNs = std::max(slowestNs, call.nsecsElapsed());
        return result;
    };
    QCOMPARE(timed([h] { return VideoPlayer_Play(h, 0, 5, 0); }), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    playertest::advanceClock(1100);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 1);

    QCOMPARE(timed([h] { return VideoPlayer_Pause(h); }), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PAUSED);
    playertest::advanceClock(5000);
    QCOMPARE(stateNow(), VIDEOPLAYER_PAUSED);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 1);
    QCOMPARE(VideoPlayer_Pause(h), 0);

    QCOMPARE(timed([h] { return VideoPlayer_Continue(h); }), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    playertest::advanceClock(1000);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 2);

    QCOMPARE(timed([h] { return VideoPlayer_Stop(h); }), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    playertest::advanceClock(1000);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 2);
    QCOMPARE(VideoPlayer_Continue(h), 0);
    QCOMPARE(VideoPlayer_Stop(h), 0);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    qInfo("slowest of Play, Pause, Continue, Stop: %.3f ms", double(slowestNs) / 1e6);
}

void TestAVPlayer::stopWorksFromPause() {
    // The program's play timer stops a paused preview without resuming it first.
    const int32_t h = open("tone5.wav");
    QCOMPARE(VideoPlayer_Play(h, 0, 5, 0), 1);
    QCOMPARE(VideoPlayer_Pause(h), 1);
    QCOMPARE(VideoPlayer_Stop(h), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    playertest::waitForPlayer();
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    // Play after Stop starts again from the asked second.
    QCOMPARE(VideoPlayer_Play(h, 3, 5, 0), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 3);
    playertest::advanceClock(1100);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 4);
}

void TestAVPlayer::seekMovesThePosition_data() {
    QTest::addColumn<qint64>("target");
    QTest::addColumn<int>("landing");
    QTest::newRow("forward") << qint64(3) << 3;
    QTest::newRow("back to the start") << qint64(0) << 0;
    QTest::newRow("before the start") << qint64(-7) << 0;
    QTest::newRow("last second") << qint64(4) << 4;
}

void TestAVPlayer::seekMovesThePosition() {
    QFETCH(qint64, target);
    QFETCH(int, landing);
    const int32_t h = open("tone5.wav");
    QCOMPARE(VideoPlayer_Play(h, 1, 5, 0), 1);
    playertest::advanceClock(300);
    QCOMPARE(VideoPlayer_Seek(h, target, 0), 1);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), landing);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    // Playback goes on from there at the clock's pace.
    playertest::advanceClock(900);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), landing);
    playertest::advanceClock(200);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), landing + 1);
    if (landing + 1 == 5)
        QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED); // the last second was the end of the file
}

void TestAVPlayer::seekWhilePausedStaysPaused() {
    const int32_t h = open("tone5.wav");
    QCOMPARE(VideoPlayer_Play(h, 0, 5, 0), 1);
    QCOMPARE(VideoPlayer_Pause(h), 1);
    QCOMPARE(VideoPlayer_Seek(h, 3, 0), 1);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 3);
    playertest::advanceClock(2000);
    QCOMPARE(stateNow(), VIDEOPLAYER_PAUSED);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 3);
    QCOMPARE(VideoPlayer_Continue(h), 1);
    playertest::advanceClock(1100);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 4);

    // Beyond the end: the position is the end and the player stops.
    QCOMPARE(VideoPlayer_Pause(h), 1);
    QCOMPARE(VideoPlayer_Seek(h, 100, 0), 1);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 5);
    QCOMPARE(VideoPlayer_Continue(h), 1);
    playUntilStopped(1000);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 5);
}

void TestAVPlayer::seekRightAfterPlayNeverReportsTheStart() {
    // How the program starts a preview: Play from 0, then at once a Seek to the selection's start.
    const int32_t h = open("tone8.wav");
    QCOMPARE(VideoPlayer_Play(h, 0, 8, 0), 1);
    QCOMPARE(VideoPlayer_Seek(h, 6, 0), 1);
    int lowest = 100;
    int highest = -1;
    for (int ms = 0; ms < 4000 && stateNow() == VIDEOPLAYER_PLAYING; ms += 10) {
        const int second = VideoPlayer_GetCurrentTime(h);
        lowest = std::min(lowest, second);
        highest = std::max(highest, second);
        playertest::advanceClock(10);
    }
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    highest = std::max(highest, VideoPlayer_GetCurrentTime(h));
    QCOMPARE(lowest, 6);
    QCOMPARE(highest, 8);
}

void TestAVPlayer::endOfPlaybackGivesStopped_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("endSecond");
    // The program passes the file's whole seconds as `to`: the fraction after them is played too.
    QTest::newRow("to the end of a 2.5 s file") << "tone2_5.wav" << qint64(1) << qint64(2) << 2;
    QTest::newRow("to of 0 plays to the end") << "tone2_5.wav" << qint64(1) << qint64(0) << 2;
    QTest::newRow("range ends after second to") << "tone5.wav" << qint64(3) << qint64(3) << 4;
}

void TestAVPlayer::endOfPlaybackGivesStopped() {
    QFETCH(QString, file);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, endSecond);
    const int32_t h = open(file);
    QCOMPARE(VideoPlayer_Play(h, from, to, 0), 1);
    playUntilStopped(4000);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), endSecond);
    // At the end, Pause and Continue do nothing; Play starts again.
    QCOMPARE(VideoPlayer_Continue(h), 0);
    QCOMPARE(VideoPlayer_Pause(h), 0);
    playertest::advanceClock(100);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_Play(h, 0, to, 0), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 0);
}

// The silent output plays at the pace of the player's clock: each second is reported once the clock has gone
// through it (after the short wait before a run starts), never early and never skipped.
void TestAVPlayer::positionFollowsTheClock() {
    const int32_t h = open("tone8.wav");
    QCOMPARE(VideoPlayer_Play(h, 0, 8, 0), 1);
    int turnedAtMs[5] = {};
    int last = 0;
    for (int ms = 10; ms <= 4500 && last < 4; ms += 10) {
        playertest::advanceClock(10);
        const int second = VideoPlayer_GetCurrentTime(h);
        QVERIFY2(second == last || second == last + 1, qPrintable(QString::number(second)));
        if (second != last)
            turnedAtMs[second] = ms;
        last = second;
    }
    QCOMPARE(last, 4);
    for (int s = 1; s <= 4; ++s) {
        QVERIFY2(turnedAtMs[s] >= s * 1000, qPrintable(QString::number(turnedAtMs[s])));
        QVERIFY2(turnedAtMs[s] <= s * 1000 + 60, qPrintable(QString::number(turnedAtMs[s])));
    }
}

void TestAVPlayer::playsEveryFormat_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("ffmpegArgs"); // empty: the file exists already
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3.5"};
    QTest::newRow("WAV mono 22.05 kHz") << "tone2_5.wav" << QStringList();
    QTest::newRow("MP3 mono 22.05 kHz")
        << "mono.mp3"
        << QStringList{"-f",   "lavfi",      "-i",   "sine=frequency=440:sample_rate=22050:duration=3.5",
                       "-c:a", "libmp3lame", "-b:a", "64k"};
    QTest::newRow("FLAC 5.1 32-bit 96 kHz")
        << "surround.flac"
        << tone + QStringList{"-af", "aformat=channel_layouts=5.1:sample_fmts=s32:sample_rates=96000", "-c:a",
                              "flac"};
    QTest::newRow("MP4 video with AAC")
        << "clip.mp4"
        << QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=3.5"} + tone +
               QStringList{"-c:v", "mpeg4", "-c:a", "aac", "-shortest"};
    QTest::newRow("MP3 with cover art") << "cover.mp3"
                                        << QStringList{"-f",
                                                       "lavfi",
                                                       "-i",
                                                       "color=red:size=32x32:rate=1:duration=1",
                                                       "-f",
                                                       "lavfi",
                                                       "-i",
                                                       "sine=frequency=440:sample_rate=44100:duration=3.5",
                                                       "-map",
                                                       "0:v",
                                                       "-map",
                                                       "1:a",
                                                       "-c:v",
                                                       "mjpeg",
                                                       "-disposition:v",
                                                       "attached_pic",
                                                       "-c:a",
                                                       "libmp3lame"};
    QTest::newRow("Ogg Opus stereo") << "tone.opus" << tone + QStringList{"-ac", "2", "-c:a", "libopus"};
}

void TestAVPlayer::playsEveryFormat() {
    QFETCH(QString, file);
    QFETCH(QStringList, ffmpegArgs);
    if (!ffmpegArgs.isEmpty() && !runFfmpeg(ffmpegArgs << m_dir.filePath(file)))
        QSKIP("the ffmpeg command could not make this file");
    const int32_t h = open(file);
    QVERIFY(h > 0);
    // Every file lasts half a second more than its whole seconds: decode from the last whole second through
    // to the end of the audio.
    const int lastSecond = file == "tone2_5.wav" ? 2 : 3;
    QCOMPARE(VideoPlayer_Play(h, 0, lastSecond, 0), 1);
    QCOMPARE(VideoPlayer_Seek(h, lastSecond, 0), 1);
    playUntilStopped(3000);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), lastSecond);
}

void TestAVPlayer::reachesTheRealEnd_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("ffmpegArgs"); // empty: the test writes the file itself
    QTest::addColumn<qint64>("total");           // what the program would pass to Play as the length
    QTest::addColumn<qint64>("seekTo");
    QTest::addColumn<int>("endSecond");
    QTest::addColumn<int>("playsMs"); // how long the audio from seekTo lasts
    // ADTS has no length: FFmpeg guesses it from the bit rate of the first frames. Silence first makes the
    // guess far too long (about 140 s for 8 s), noise first too short (about 4 s).
    const QStringList lateNoise{
        "-f",   "lavfi", "-i", "anoisesrc=d=4:a=0.5", "-af", "adelay=delays=4000:all=1,apad=whole_dur=8",
        "-c:a", "aac"};
    const QStringList earlyNoise{"-f",   "lavfi", "-i", "anoisesrc=d=4:a=0.5", "-af", "apad=whole_dur=8",
                                 "-c:a", "aac"};
    QTest::newRow("WAV of 1000 Hz, the lowest rate taken")
        << "thousand-hertz.wav" << QStringList() << qint64(3) << qint64(1) << 3 << 2000;
    QTest::newRow("ADTS guessed too long, to its end")
        << "late-noise.aac" << lateNoise << qint64(140) << qint64(6) << 8 << 2000;
    QTest::newRow("ADTS guessed too long, seek beyond its end")
        << "late-noise.aac" << lateNoise << qint64(140) << qint64(20) << 8 << 0;
    QTest::newRow("ADTS guessed too short, seek beyond the guess")
        << "early-noise.aac" << earlyNoise << qint64(8) << qint64(6) << 8 << 2000;
}

// At the real end of the audio the player stops (state 8) at the real end's second, whatever the file's
// header said about its length or rate, and never reports a second beyond it.
void TestAVPlayer::reachesTheRealEnd() {
    QFETCH(QString, file);
    QFETCH(QStringList, ffmpegArgs);
    QFETCH(qint64, total);
    QFETCH(qint64, seekTo);
    QFETCH(int, endSecond);
    QFETCH(int, playsMs);
    if (ffmpegArgs.isEmpty()) {
        QVERIFY(writeToneWav(m_dir.filePath(file), 3.0, 1000, 1));
    } else if (!QFile::exists(m_dir.filePath(file)) && !runFfmpeg(ffmpegArgs << m_dir.filePath(file))) {
        QSKIP("the ffmpeg command could not make this file");
    }
    const int32_t h = open(file);
    QVERIFY(h > 0);
    QCOMPARE(VideoPlayer_Play(h, 0, total, 0), 1);
    QCOMPARE(VideoPlayer_Seek(h, seekTo, 0), 1);
    if (seekTo < endSecond)
        QCOMPARE(VideoPlayer_GetCurrentTime(h), int(seekTo));
    // A seek beyond the end shows the asked second until the player has looked for audio there.
    playertest::advanceClock(50);
    int playedMs = 50;
    int highest = -1;
    while (stateNow() == VIDEOPLAYER_PLAYING && playedMs < playsMs + 1500) {
        highest = std::max(highest, VideoPlayer_GetCurrentTime(h));
        playertest::advanceClock(10);
        playedMs += 10;
    }
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), endSecond);
    QVERIFY2(highest <= endSecond, qPrintable(QString::number(highest)));
    QVERIFY2(std::abs(playedMs - playsMs) <= 100, qPrintable(QString::number(playedMs)));
}

void TestAVPlayer::aSegmentConfinesPlayback() {
    const int32_t h = open("tone5.wav");
    QVERIFY(h > 0);
    constexpr int64_t second = VIDEOPLAYER_SEGMENT_RATE;
    QCOMPARE(VideoPlayer_SetSegment(h, 2 * second, 2 * second), 0); // empty
    QCOMPARE(VideoPlayer_SetSegment(0, 0, second), 0);
    QCOMPARE(VideoPlayer_SetSegment(h, second, 3 * second), 1);

    // Play from before the segment starts on its first sample, and ends after its last.
    QCOMPARE(VideoPlayer_Play(h, 0, 5, 0), 1);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 1);
    const int playedMs = playUntilStopped(5000);
    QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 3);
    QVERIFY2(playedMs >= 2000 && playedMs < 2100, qPrintable(QString::number(playedMs)));

    // A seek past the end lands on it, and playback ends there.
    QCOMPARE(VideoPlayer_Play(h, 1, 5, 0), 1);
    QCOMPARE(VideoPlayer_Seek(h, 4, 0), 1);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 3);
    QVERIFY(playUntilStopped(500) < 500);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 3);

    // A new end before the position ends playback at once, playing or paused.
    for (const bool paused : {false, true}) {
        QCOMPARE(VideoPlayer_SetSegment(h, 0, 4 * second), 1);
        QCOMPARE(VideoPlayer_Play(h, 0, 5, 0), 1);
        playertest::advanceClock(2100);
        QCOMPARE(VideoPlayer_GetCurrentTime(h), 2);
        if (paused)
            QCOMPARE(VideoPlayer_Pause(h), 1);
        QCOMPARE(VideoPlayer_SetSegment(h, 0, second), 1);
        playertest::waitForPlayer();
        QCOMPARE(stateNow(), VIDEOPLAYER_STOPPED);
        QCOMPARE(VideoPlayer_GetCurrentTime(h), 1);
    }

    // A later end lets a running preview play on to it.
    QCOMPARE(VideoPlayer_SetSegment(h, 0, 2 * second), 1);
    QCOMPARE(VideoPlayer_Play(h, 0, 5, 0), 1);
    playertest::advanceClock(1000);
    QCOMPARE(VideoPlayer_SetSegment(h, 0, 4 * second), 1);
    playUntilStopped(5000);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 4);

    // Lifted, playback runs to the end of the file again.
    QCOMPARE(VideoPlayer_SetSegment(h, 0, 0), 1);
    QCOMPARE(VideoPlayer_Play(h, 3, 5, 0), 1);
    playUntilStopped(5000);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 5);
}

QUAVIX_SOUND_TEST_GUILESS_MAIN(TestAVPlayer)
#include "test_avplayer.moc"
