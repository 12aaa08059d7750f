// Showing a ringtone in the file manager: the D-Bus call with the file's URL on a private session
// bus, and the folder opened by the desktop where no file manager answers or no file is there.
#include "export/file_manager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace quavix;

// Stands in for the desktop's file manager on the private bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public:
    // One call adds as many entries as it carries URLs, so a size of 1 means one call with one
    // file.
    QStringList shown;
  public Q_SLOTS:
    // The slot's name and its two argument types, a string list and a string, form the D-Bus
    // signature a caller has to match.
    void ShowItems(const QStringList &uris, const QString &startupId) {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// Receives what the desktop would open for file: URLs.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public Q_SLOTS:
    void openUrl(const QUrl &url) { opened << url; }
};

class TestFileManager : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    FakeFileManager m_fileManager;
    UrlRecorder m_urls;
    // The connection is looked up by this name in shows() and closed by it in cleanupTestCase().
    QString m_fakeConnection = QStringLiteral("fake-file-manager");
    // Becomes true only as the last step of initTestCase(), once the daemon runs and the object is
    // registered.
    bool m_haveBus = false;

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void shows_data();
    void shows();
};

void TestFileManager::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Set before the early return below, because the row without a file manager also runs where
    // dbus-daemon is not installed.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "openUrl");
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return;
    // With --nofork the daemon stays the direct child of m_bus, so killing m_bus ends it; its
    // address comes as one line on standard output.
    m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(m_bus.waitForReadyRead(10000));
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Before the program's first use of the session bus, which then connects here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QDBusConnection fake = QDBusConnection::connectToBus(QString::fromLatin1(address), m_fakeConnection);
    QVERIFY(fake.isConnected());
    // The object stays registered for the whole run; shows() switches the file manager on and off
    // through the service name alone.
    QVERIFY(fake.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_fileManager,
                                QDBusConnection::ExportAllSlots));
    m_haveBus = true;
}

void TestFileManager::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDBusConnection::disconnectFromBus(m_fakeConnection);
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished();
    }
}

// Runs before every data row, so the counts in shows() cover that row alone.
void TestFileManager::init() {
    m_fileManager.shown.clear();
    m_urls.opened.clear();
}

void TestFileManager::shows_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("fileManagerRuns");
    QTest::addColumn<bool>("selected"); // shown selected by the file manager, or its folder opened
    QTest::newRow("file selected") << "song.m4r" << true << true << true;
    QTest::newRow("blanks, non-ASCII, % and # in the name")
        << "My Rings/Tüne #1 100%.m4r" << true << true << true;
    QTest::newRow("no file manager answers") << "song.m4r" << true << false << false;
    // Files stay in m_dir from row to row, so this name must not be one that another row creates.
    QTest::newRow("no file yet: its folder") << "later.m4r" << false << true << false;
}

void TestFileManager::shows() {
    QFETCH(QString, name);
    QFETCH(bool, fileThere);
    QFETCH(bool, fileManagerRuns);
    QFETCH(bool, selected);
    // Without a bus the row "no file manager answers" still runs, as it has both values false; the
    // other three are skipped.
    if (!m_haveBus && (fileManagerRuns || selected))
        QSKIP("no dbus-daemon to run a private session bus");
    const QString path = m_dir.filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (fileThere) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QDBusConnection fake(m_fakeConnection);
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (m_haveBus) {
        // The name stays owned after a row ends, so the row without a file manager has to give it
        // up.
        if (fileManagerRuns)
            QVERIFY(fake.registerService(service));
        else
            fake.unregisterService(service);
    }

    showInFileManager(path);

    if (selected) {
        // The retry loop runs the event loop, which the fake needs to receive the call in this
        // thread.
        QTRY_COMPARE(m_fileManager.shown.size(), 1);
        const QString uri = m_fileManager.shown.constFirst();
        // A bare # would begin the URL's fragment and cut the path off after "Tüne ".
        QVERIFY2(uri.startsWith(QStringLiteral("file:///")) && !uri.contains(u' ') && !uri.contains(u'#'),
                 qPrintable(uri));
        // Strict parsing rejects a bare %, so "100%" has to arrive as "100%25" to decode back to
        // the same path.
        QCOMPARE(QUrl(uri, QUrl::StrictMode).toLocalFile(), path);
        QVERIFY(m_urls.opened.isEmpty());
    } else {
        QTRY_COMPARE(m_urls.opened.size(), 1);
        // The folder is expected with its closing slash, which QFileInfo::path() leaves out.
        QCOMPARE(m_urls.opened.constFirst().toLocalFile(), QFileInfo(path).path() + u'/');
        QVERIFY(m_fileManager.shown.isEmpty());
    }
}

QTEST_MAIN(TestFileManager)
#include "test_file_manager.moc"
