// A process that ends while the preview player is playing must end promptly and cleanly, whether it destroys
// its QCoreApplication (returning from main) or not (calling exit() with the application still alive).
#include "AVPlayer.h"
#include "avplayer_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>

using namespace avplayertest;

namespace {

// The child process: plays the file named in AVPLAYER_EXIT_FILE, then leaves as AVPLAYER_EXIT_HOW says.
int childMain(int argc, char **argv) {
    // Held by pointer so that its destruction is a step of its own: one way out deletes it, the
    // other leaves it alive.
    auto *app = new QCoreApplication(argc, argv);
    const QByteArray file = qgetenv("AVPLAYER_EXIT_FILE");
    const int32_t handle = VideoPlayer_OpenFile(file.constData());
    // The codes 3 (could not start) and 4 (not playing any more) reach the parent as the exit
    // code, where anything but 0 fails the test.
    if (handle <= 0 || VideoPlayer_Play(handle, 0, 10, 0) != 1 || VideoPlayer_Seek(handle, 1, 0) != 1)
        return 3;
    // Play long enough for the output to be running.
    QElapsedTimer timer;
    timer.start();
    // The seek put the position at second 1, so reaching 2 takes up to about a second of playback
    // and leaves most of the 10 s file unplayed when the process ends.
    while (VideoPlayer_GetCurrentTime(handle) < 2 && timer.elapsed() < 8000)
        QThread::msleep(5);
    if (stateNow() != VIDEOPLAYER_PLAYING)
        return 4;
    // Neither way out stops the player or closes the handle first, as ending in the middle of
    // playback is the case under test.
    if (qgetenv("AVPLAYER_EXIT_HOW") == "exit")
        std::exit(0); // the application object is never destroyed
    delete app;
    return 0;
}

} // namespace

class TestAVPlayerExit : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void processEndsCleanlyWhilePlaying_data();
    void processEndsCleanlyWhilePlaying();

  private:
    // Shared by all rows, so the tone is written by the first row that needs it and reused by the
    // later ones.
    QTemporaryDir m_dir{QDir::currentPath() + QStringLiteral("/avplayer-exit-XXXXXX")};
};

void TestAVPlayerExit::processEndsCleanlyWhilePlaying_data() {
    QTest::addColumn<QByteArray>("how");
    QTest::addColumn<bool>("silent");
    QTest::newRow("return from main, silent clock") << QByteArray("return") << true;
    QTest::newRow("exit(), silent clock") << QByteArray("exit") << true;
    QTest::newRow("return from main, sound server") << QByteArray("return") << false;
    QTest::newRow("exit(), sound server") << QByteArray("exit") << false;
}

void TestAVPlayerExit::processEndsCleanlyWhilePlaying() {
    QFETCH(QByteArray, how);
    QFETCH(bool, silent);
    if (!silent && !qEnvironmentVariableIsSet("QUAVIX_TEST_PULSE"))
        QSKIP("no private PulseAudio server: scripts/test.sh starts one");
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath("tone10.wav");
    if (!QFile::exists(file))
        QVERIFY(writeToneWav(file, 10.0));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is this same executable; without this variable its main() would run the tests
    // again and start children of its own.
    env.insert("AVPLAYER_EXIT_CHILD", "1");
    env.insert("AVPLAYER_EXIT_FILE", file);
    env.insert("AVPLAYER_EXIT_HOW", QString::fromLatin1(how));
    // The child inherits the parent's environment, so the variable must be taken out for the sound
    // server rows, or one set outside would carry over.
    if (silent)
        env.insert("QUAVIX_PLAYER_SILENT", "1");
    else
        env.remove("QUAVIX_PLAYER_SILENT");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(5000));
    const bool finished = child.waitForFinished(20000);
    // The child is killed before the check below, because a failing QVERIFY2 returns from the
    // function at once.
    if (!finished) {
        child.kill();
        child.waitForFinished(2000);
    }
    QVERIFY2(finished, "the process hung on its way out");
    // Checked before the exit code, which is only valid after a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit); // no crash
    QCOMPARE(child.exitCode(), 0);
    qInfo("the child played and ended in %lld ms", timer.elapsed());
}

int main(int argc, char **argv) {
    // Decided before the application object below is made, since childMain creates its own and a
    // process may have only one.
    if (qEnvironmentVariableIsSet("AVPLAYER_EXIT_CHILD"))
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestAVPlayerExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_avplayer_exit.moc"
