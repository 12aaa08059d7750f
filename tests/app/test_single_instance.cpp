// One window per user and display: the real program started again hands its file to the running
// window and ends with status 0; a socket left by a start that died is taken over.
#include "app/single_instance.h"
#include "app/tmain.h"
#include "session/session.h"
#include "sound_test_main.h"
#include "test_home.h"
#include "wav_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace quavix;

class TestSingleInstance : public QObject {
    Q_OBJECT

  private:
    TestHome m_home;
    QTemporaryDir m_runtime;
    QString m_song;

    // The program with this test's home, runtime folder and display.
    QProcess *program(const QStringList &arguments, const QString &folder = QString()) {
        auto *process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUAVIX_PLAYER_SILENT", "1");
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(folder.isEmpty() ? QDir::tempPath() : folder);
        process->start(QStringLiteral(QUAVIX_PROGRAM), arguments);
        return process;
    }
    static bool listening(const QString &socket) {
        QLocalSocket probe;
        probe.connectToServer(socket);
        return probe.waitForConnected(1000);
    }

  private Q_SLOTS:
    void initTestCase();
    void aSecondStartHandsItsFileToTheFirstWindow();
    void aSecondStartEndsAndAStaleSocketIsTakenOver();
};

void TestSingleInstance::initTestCase() {
    QVERIFY(m_runtime.isValid());
    QVERIFY(QFile::setPermissions(m_runtime.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The program's children get it too: its socket goes into this folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    m_song = m_runtime.filePath("a song.wav");
    QVERIFY(WavFixture::write(
        m_song, WavFixture::wav(WavFixture::Layout(), WavFixture::pcm16(WavFixture::music(3 * 44100)))));
}

void TestSingleInstance::aSecondStartHandsItsFileToTheFirstWindow() {
    // This process's window is the first; the real program, started from another folder with a
    // relative name, is the second.
    Tmain window;
    SingleInstance instance;
    QCOMPARE(instance.start({}, {}), SingleInstance::Role::First);
    connect(&instance, &SingleInstance::handedOver, &window, &Tmain::openHandedOver);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString socket = SingleInstance::socketPath();
    QVERIFY(socket.startsWith(m_runtime.path() + "/quavix/"));
    QCOMPARE(QFileInfo(m_runtime.path() + "/quavix").permissions() & 0x0077, QFileDevice::Permissions());

    QProcess *second = program({"a song.wav"}, m_runtime.path());
    QVERIFY(second->waitForStarted());
    // The hand-over is answered from this event loop.
    QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 60000);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(second->readAllStandardOutput().contains("handed to its window"),
             second->readAllStandardError().constData());
    // The window adds it as "Open With" would.
    QTRY_COMPARE_WITH_TIMEOUT(window.session().source().path, m_song, 30000);
}

void TestSingleInstance::aSecondStartEndsAndAStaleSocketIsTakenOver() {
    const QString socket = SingleInstance::socketPath();
    QProcess *first = program({});
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(listening(socket), 30000);

    // A second start without a file brings the first to the front and ends; so does one with a file.
    for (const QStringList &arguments : {QStringList(), QStringList{m_song}}) {
        QProcess *second = program(arguments);
        QVERIFY(second->waitForFinished(60000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAllStandardOutput().startsWith("Quavix already runs on this display"));
    }
    QCOMPARE(first->state(), QProcess::Running);

    // The first dies and leaves its socket: the next start removes it and becomes the instance.
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(60000));
    QVERIFY(QFileInfo::exists(socket));
    QVERIFY(!listening(socket));
    QProcess *next = program({});
    QVERIFY(next->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(listening(socket), 30000);
    QCOMPARE(next->state(), QProcess::Running);
    QProcess *last = program({});
    QVERIFY(last->waitForFinished(60000));
    QCOMPARE(last->exitCode(), 0);
    QCOMPARE(next->state(), QProcess::Running);
    next->terminate();
    QVERIFY(next->waitForFinished(60000));
}

QUAVIX_SOUND_TEST_MAIN_WITH(TestSingleInstance, QApplication)
#include "test_single_instance.moc"
