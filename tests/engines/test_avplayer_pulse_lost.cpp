// The preview player when its sound server goes away in the middle of a preview. The test starts a PulseAudio
// server of its own (the shared one of scripts/test.sh must stay up for the other tests) and kills it by its
// PID.
#include "AVPlayer.h"
#include "avplayer_test_support.h"
#include "sound_test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace avplayertest;

class TestAVPlayerPulseLost : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void lostServerLetsThePreviewGoOnSilently();

  private:
    QTemporaryDir m_dir{QDir::currentPath() + QStringLiteral("/avplayer-lost-XXXXXX")};
    PrivatePulseServer m_server;
};

void TestAVPlayerPulseLost::initTestCase() {
    if (!qEnvironmentVariableIsSet("QUAVIX_TEST_PULSE"))
        QSKIP("PulseAudio is not known to run here: scripts/test.sh checks it");
    QVERIFY(m_dir.isValid());
    QVERIFY(writeToneWav(m_dir.filePath("tone6.wav"), 6.0));

    QVERIFY(m_server.start(m_dir.filePath("server"), "lost_null"));
    qunsetenv("QUAVIX_PLAYER_SILENT");

    capturePlayerLog();
}

void TestAVPlayerPulseLost::cleanupTestCase() {
    m_server.kill();
}

void TestAVPlayerPulseLost::lostServerLetsThePreviewGoOnSilently() {
    const QByteArray file = QFile::encodeName(m_dir.filePath("tone6.wav"));
    const int32_t h = VideoPlayer_OpenFile(file.constData());
    QVERIFY(h > 0);
    QCOMPARE(VideoPlayer_Play(h, 0, 6, 0), 1);
    QCOMPARE(VideoPlayer_Seek(h, 1, 0), 1);
    QTRY_VERIFY_WITH_TIMEOUT(VideoPlayer_GetCurrentTime(h) >= 2, 8000);
    QVERIFY(playerLogContains("output: audio device"));

    m_server.kill(); // the sound server dies at once, as after a crash
    QVERIFY(!m_server.running());
    const int lostAt = VideoPlayer_GetCurrentTime(h);

    // The preview goes on from where it was, on the silent clock: positions advance, Pause and Continue still
    // work, and the end of the file still comes.
    QTRY_VERIFY_WITH_TIMEOUT(VideoPlayer_GetCurrentTime(h) > lostAt, 8000);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    QCOMPARE(VideoPlayer_Pause(h), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PAUSED);
    QCOMPARE(VideoPlayer_Continue(h), 1);
    QCOMPARE(stateNow(), VIDEOPLAYER_PLAYING);
    QTRY_COMPARE_WITH_TIMEOUT(stateNow(), VIDEOPLAYER_STOPPED, 8000);
    QCOMPARE(VideoPlayer_GetCurrentTime(h), 6);
    QVERIFY(playerLogContains("going on silently"));
    QCOMPARE(VideoPlayer_CloseFile(h), 1);

    // With the server gone, the next file plays silently from the start.
    const int32_t next = VideoPlayer_OpenFile(file.constData());
    QVERIFY(next > 0);
    QCOMPARE(VideoPlayer_Play(next, 0, 6, 0), 1);
    QCOMPARE(VideoPlayer_Seek(next, 5, 0), 1);
    QTRY_COMPARE_WITH_TIMEOUT(stateNow(), VIDEOPLAYER_STOPPED, 8000);
    QCOMPARE(VideoPlayer_GetCurrentTime(next), 6);
    QCOMPARE(VideoPlayer_CloseFile(next), 1);
}

QUAVIX_SOUND_TEST_GUILESS_MAIN(TestAVPlayerPulseLost)
#include "test_avplayer_pulse_lost.moc"
