// Publishing a finished ringtone: recognising the source under any spelling, replacing an old
// ringtone only with a complete new one, and failures that leave nothing at the destination.
#include "export/ringtone_publisher.h"
#include "export/same_file.h"
#include "privileged_fs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <sys/stat.h>

using namespace quavix;

namespace {

// The two contents differ in bytes and in length, so comparing a file with either one shows which
// ringtone it holds after a publish.
const QByteArray NewRingtone = "new ringtone bytes";
const QByteArray OldRingtone = "old ringtone";

// Gives true only if the file opened and took all the bytes. Truncating means a shorter text
// leaves no tail of a longer old one, and the file is closed on return, so the next step sees it
// complete.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, so a comparison with either ringtone fails
// for a missing file instead of passing by accident.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives 0 when stat fails. Two folders with equal device numbers are on one file system, where a
// rename is enough; the cross-file-system tests compare these numbers and skip when they match.
dev_t deviceOf(const QString &path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

} // namespace

// Qt Test calls init() before each test function and data row, so a test starts in its own folder
// with a finished ringtone waiting at intermediate(). A publishing test then sets up the
// destination, calls publishRingtone once and checks three things: the result, what the
// destination holds and what lies beside it. The intermediate file is expected to be gone after a
// failure as well as after a success. The slots ending in _data fill the rows for the test of the
// same name.
class TestRingtonePublisher : public QObject {
    Q_OBJECT

  private:
    // Shared by the whole run: the case folders lie below it and go with it when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    QString m_case; // a fresh folder for each test function and row
    int m_count = 0;

    QString path(const QString &name) const { return m_case + u'/' + name; }
    QString intermediate() const { return path(QStringLiteral("temp.m4a")); }
    // Files left beside the destination other than the expected ones.
    QStringList leftovers(const QString &folder) const {
        // Hidden is needed because staged copies have names that begin with a dot, and System adds
        // entries such as pipes and dangling links. Folders are not listed, so a folder that holds
        // the wanted name does not count as a leftover.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

  private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() {
        // Counted up before use, so the folders are named 1, 2, 3 and so on, and no row sees the
        // files of an earlier one.
        m_case = m_dir.filePath(QString::number(++m_count));
        QVERIFY(QDir().mkpath(m_case));
        QVERIFY(writeFile(intermediate(), NewRingtone));
    }

    void sameFileUnderAnyName_data();
    void sameFileUnderAnyName();
    void publishes_data();
    void publishes();
    void failsWithoutTouchingTheDestination_data();
    void failsWithoutTouchingTheDestination();
    void copiesAcrossFileSystems_data();
    void copiesAcrossFileSystems();
    void replacedRingtoneKeepsItsPermissions_data();
    void replacedRingtoneKeepsItsPermissions();
    void readOnlyFolder();
    void diskFullOnAnotherFileSystem();
    void oldFileThatCannotBeReplacedGivesTheFallbackName();
    void onlyAFileIsReplaced_data();
    void onlyAFileIsReplaced();
    void foldersMadeForAFailureAreRemoved();
};

void TestRingtonePublisher::sameFileUnderAnyName_data() {
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");
    // Relative to the case folder, which holds music/song.mp3.
    QTest::newRow("same text") << "music/song.mp3" << true;
    QTest::newRow("symbolic link") << "link.mp3" << true;
    // A hard link is a second name with nothing to resolve, so comparing cleaned or link-free
    // paths is not enough for this row; the files' identity has to be compared.
    QTest::newRow("hard link") << "hard.mp3" << true;
    QTest::newRow("./ in the path") << "music/./song.mp3" << true;
    QTest::newRow("doubled slash") << "music//song.mp3" << true;
    QTest::newRow("folder through ..") << "music/../music/song.mp3" << true;
    QTest::newRow("folder through a link") << "linked-music/song.mp3" << true;
    // This file holds the same bytes as song.mp3, so a comparison by contents would give the wrong
    // answer here.
    QTest::newRow("another file") << "music/other.mp3" << false;
    QTest::newRow("nothing there") << "music/missing.mp3" << false;
    QTest::newRow("empty text") << "" << false;
}

void TestRingtonePublisher::sameFileUnderAnyName() {
    QFETCH(QString, other);
    QFETCH(bool, same);
    QVERIFY(QDir().mkpath(path("music")));
    const QString song = path("music/song.mp3");
    QVERIFY(writeFile(song, "music"));
    QVERIFY(writeFile(path("music/other.mp3"), "music"));
    QVERIFY(QFile::link(song, path("link.mp3")));
    // QFile::link makes symbolic links on Unix, so the hard link needs the POSIX call.
    QCOMPARE(link(QFile::encodeName(song).constData(), QFile::encodeName(path("hard.mp3")).constData()), 0);
    QVERIFY(QFile::link(path("music"), path("linked-music")));
    // The empty text goes in as it is, because path() would turn it into the case folder's own
    // path. The next check swaps the arguments, since the answer must not depend on their order.
    QCOMPARE(sameFile(song, other.isEmpty() ? other : path(other)), same);
    QCOMPARE(sameFile(other.isEmpty() ? other : path(other), song), same);
}

void TestRingtonePublisher::publishes_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QByteArray>("before"); // what is at the destination before; null for nothing
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("landsAt");
    QTest::newRow("new file") << "song.m4r" << QByteArray() << false << "song.m4r";
    QTest::newRow("missing folders created") << "a/b/c/song.m4r" << QByteArray() << false << "a/b/c/song.m4r";
    QTest::newRow("old ringtone replaced") << "song.m4r" << OldRingtone << true << "song.m4r";
    QTest::newRow("replacing allowed, nothing there") << "song.m4r" << QByteArray() << true << "song.m4r";
    QTest::newRow("name with a colon and blanks") << "a:b c.m4r" << QByteArray() << false << "a:b c.m4r";
    // The bytes "folder" are a marker, not contents: publishes() makes a folder at the
    // destination. The ringtone then lands beside it under the fallback name, built from the
    // 120000 passed in and the .m4r ending.
    QTest::newRow("folder holds the name") << "taken" << QByteArray("folder") << false << "korvel_120000.m4r";
}

void TestRingtonePublisher::publishes() {
    QFETCH(QString, destination);
    QFETCH(QByteArray, before);
    QFETCH(bool, replace);
    QFETCH(QString, landsAt);
    const QString dest = path(destination);
    // Testing for null rather than for empty keeps "no old file" apart from an old file without
    // bytes.
    if (before == "folder")
        QVERIFY(QDir().mkpath(dest));
    else if (!before.isNull())
        QVERIFY(writeFile(dest, before));

    // The fallback is offered in each row, so a publisher that used it without need would show up
    // as a wrong result.path.
    const PublishResult result =
        publishRingtone(intermediate(), dest, replace, fallbackRingtonePath(dest, QStringLiteral("120000")));
    QVERIFY2(result.ok(), qPrintable(QString::number(result.error)));
    QCOMPARE(result.path, path(landsAt));
    QCOMPARE(readFile(result.path), NewRingtone);
    QVERIFY(!QFile::exists(intermediate()));
    // The ringtone alone: no staged copy or other trace beside it.
    QCOMPARE(leftovers(QFileInfo(result.path).path()), QStringList{QFileInfo(result.path).fileName()});
}

void TestRingtonePublisher::failsWithoutTouchingTheDestination_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("noIntermediate");
    QTest::addColumn<int>("failure");
    // Unlike a folder in the way, a regular file that may not be replaced ends in a failure, even
    // though a fallback name is offered.
    QTest::newRow("a file appeared, not to be replaced")
        << "song.m4r" << true << false << false << int(PublishFailure::NameTaken);
    // plain-file is a regular file, so no folder can be made below it.
    QTest::newRow("folder under a regular file")
        << "plain-file/sub/song.m4r" << false << true << false << int(PublishFailure::FolderNotCreated);
    // The kernel refuses new folders in /proc even to root, so this row does not depend on who
    // runs the tests.
    QTest::newRow("folder inside /proc")
        << "/proc/quavix-test/song.m4r" << false << true << false << int(PublishFailure::FolderNotCreated);
    // Replacing is allowed and an old ringtone is there, so this row shows that the old one
    // survives when there is nothing to put in its place.
    QTest::newRow("no ringtone to publish")
        << "song.m4r" << true << true << true << int(PublishFailure::NoRingtone);
}

void TestRingtonePublisher::failsWithoutTouchingTheDestination() {
    QFETCH(QString, destination);
    QFETCH(bool, oldFile);
    QFETCH(bool, replace);
    QFETCH(bool, noIntermediate);
    QFETCH(int, failure);
    QVERIFY(writeFile(path("plain-file"), "x"));
    // An absolute destination, as in the /proc row, is used as it stands; the others go into the
    // case folder.
    const QString dest = destination.startsWith(u'/') ? destination : path(destination);
    if (oldFile)
        QVERIFY(writeFile(dest, OldRingtone));
    if (noIntermediate)
        QVERIFY(QFile::remove(intermediate()));

    const PublishResult result =
        publishRingtone(intermediate(), dest, replace, fallbackRingtonePath(dest, "1"));
    QCOMPARE(int(result.failure), failure);
    QVERIFY(result.error != 0);
    QVERIFY(result.path.isEmpty());
    QVERIFY(!QFile::exists(intermediate()));
    if (oldFile)
        QCOMPARE(readFile(dest), OldRingtone);
    else
        QVERIFY(!QFileInfo::exists(dest));
    // The fallback name must stay unused too, or a publish reported as failed would still leave a
    // ringtone behind.
    QVERIFY(!QFileInfo::exists(fallbackRingtonePath(dest, "1")));
}

void TestRingtonePublisher::copiesAcrossFileSystems_data() {
    QTest::addColumn<QString>("name");
    // Staged copies already in the folder: one that a killed run left, one that a running copy holds.
    QTest::addColumn<bool>("staleCopy");
    QTest::addColumn<bool>("heldCopy");
    QTest::newRow("short name") << "song.m4r" << false << false;
    // 246 letters and the 4 of ".m4r" make 250 bytes, just under the usual limit of 255 for one
    // name. A staged name made by adding a longer suffix to this one would not fit.
    QTest::newRow("name of 250 bytes") << QString(246, u'n') + QStringLiteral(".m4r") << false << false;
    // The character takes 3 bytes in UTF-8, so 82 of them and ".m4r" make 250 bytes in only 86
    // characters. A length counted in characters would look short here.
    QTest::newRow("name of 250 bytes in Chinese")
        << QString(82, QChar(0x94c3)) + QStringLiteral(".m4r") << false << false;
    QTest::newRow("a killed run's copy is removed") << "song.m4r" << true << false;
    QTest::newRow("a running copy's file stays") << "song.m4r" << false << true;
}

void TestRingtonePublisher::copiesAcrossFileSystems() {
    QFETCH(QString, name);
    QFETCH(bool, staleCopy);
    QFETCH(bool, heldCopy);
    // On Linux /dev/shm is normally a tmpfs. A rename cannot cross file systems, so publishing
    // there has to copy the bytes; where both folders share a device, the test is skipped.
    QTemporaryDir other(QStringLiteral("/dev/shm/quavix-publish-XXXXXX"));
    if (!other.isValid() || deviceOf(other.path()) == deviceOf(m_case))
        QSKIP("no second file system to publish to");
    const QString dest = other.filePath(name);
    QVERIFY(writeFile(dest, OldRingtone));
    QStringList expected{name};
    // Names of staged copies, and look-alikes that are not ours.
    QVERIFY(writeFile(other.filePath(QStringLiteral(".korvel-copy-1234abc")), "not a copy"));
    // The staged copies below have eight hex digits after the prefix. One look-alike has seven
    // characters there and the other has a ninth, x, so both must survive the clean-up.
    QVERIFY(writeFile(other.filePath(QStringLiteral(".korvel-copy-1234abcdx")), "not a copy"));
    expected << QStringLiteral(".korvel-copy-1234abc") << QStringLiteral(".korvel-copy-1234abcdx");
    // Nobody holds a lock on this file and it is not added to the expected names, so the publish
    // has to remove it.
    if (staleCopy)
        QVERIFY(writeFile(other.filePath(QStringLiteral(".korvel-copy-0badc0de")), QByteArray(4096, 's')));
    // Declared outside the condition so that the open file, and the lock on it, last until after
    // the publish.
    QFile held(other.filePath(QStringLiteral(".korvel-copy-5afe5afe")));
    if (heldCopy) {
        QVERIFY(held.open(QIODevice::WriteOnly));
        // A flock lock belongs to the open file, not to the process, so the publisher meets a
        // conflict when it opens the same file again, just as it would with another process.
        QCOMPARE(::flock(held.handle(), LOCK_EX), 0);
        expected << QStringLiteral(".korvel-copy-5afe5afe");
    }
    const PublishResult result = publishRingtone(intermediate(), dest, true, QString());
    QVERIFY2(result.ok(), qPrintable(QString::number(result.error)));
    QCOMPARE(result.path, dest);
    QCOMPARE(readFile(dest), NewRingtone);
    // The folder listing has its own sort order, so both lists are sorted the same way before they
    // are compared.
    expected.sort();
    QStringList left = leftovers(other.path());
    left.sort();
    QCOMPARE(left, expected);
    QVERIFY(!QFile::exists(intermediate()));
}

void TestRingtonePublisher::replacedRingtoneKeepsItsPermissions_data() {
    QTest::addColumn<bool>("otherFileSystem");
    QTest::addColumn<int>("mode");
    // Under the common umask 022 a new file gets 0644, so the 0600 and 0640 rows are the ones that
    // prove the mode came from the old ringtone.
    QTest::newRow("same file system, owner only") << false << 0600;
    QTest::newRow("same file system, readable by all") << false << 0644;
    QTest::newRow("another file system, group readable") << true << 0640;
}

void TestRingtonePublisher::replacedRingtoneKeepsItsPermissions() {
    QFETCH(bool, otherFileSystem);
    QFETCH(int, mode);
    QTemporaryDir other(QStringLiteral("/dev/shm/quavix-publish-XXXXXX"));
    if (otherFileSystem && (!other.isValid() || deviceOf(other.path()) == deviceOf(m_case)))
        QSKIP("no second file system to publish to");
    const QString dest =
        otherFileSystem ? other.filePath(QStringLiteral("song.m4r")) : path(QStringLiteral("song.m4r"));
    QVERIFY(writeFile(dest, OldRingtone));
    QCOMPARE(::chmod(QFile::encodeName(dest).constData(), static_cast<mode_t>(mode)), 0);
    const PublishResult result = publishRingtone(intermediate(), dest, true, QString());
    QVERIFY2(result.ok(), qPrintable(QString::number(result.error)));
    QCOMPARE(readFile(dest), NewRingtone);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(dest).constData(), &st), 0);
    // The mask drops the file type and keeps the permission bits: 0100600 becomes 0600.
    QCOMPARE(static_cast<int>(st.st_mode & 07777), mode);
}

void TestRingtonePublisher::readOnlyFolder() {
    const QString folder = path(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString dest = folder + QStringLiteral("/song.m4r");
    QVERIFY(writeFile(dest, OldRingtone));
    // The old ringtone is written first, since nothing can be created in the folder after this.
    if (!privilegedfs::makeReadOnly(folder))
        QSKIP("cannot make a read-only folder here");
    const PublishResult result = publishRingtone(intermediate(), dest, true, fallbackRingtonePath(dest, "1"));
    // Undone before the first check, because a failed check returns from the function at once and
    // would leave the folder locked.
    privilegedfs::undoReadOnly(folder);
    // The fallback name lies in the same folder and could not be created either, so the offer of
    // one does not turn this into a success.
    QCOMPARE(result.failure, PublishFailure::NotWritable);
    QCOMPARE(readFile(dest), OldRingtone);
    QCOMPARE(leftovers(folder), QStringList{"song.m4r"});
    QVERIFY(!QFile::exists(intermediate()));
}

void TestRingtonePublisher::diskFullOnAnotherFileSystem() {
    const QString folder = path(QStringLiteral("small"));
    // The file system holds 64 KiB and the ringtone below is 256 KiB, so the copy must run out of
    // space partway.
    if (!privilegedfs::mountTmpfs(folder, 64 * 1024))
        QSKIP("cannot mount a small file system here");
    const QString dest = folder + QStringLiteral("/song.m4r");
    QVERIFY(writeFile(dest, OldRingtone));
    QVERIFY(writeFile(intermediate(), QByteArray(256 * 1024, 'r')));
    const PublishResult result = publishRingtone(intermediate(), dest, true, QString());
    // The folder's state is read while the file system is still mounted and checked after the
    // unmount, so a failed check cannot leave the mount behind.
    const QStringList left = leftovers(folder);
    const QByteArray old = readFile(dest);
    privilegedfs::unmount(folder);
    QCOMPARE(result.failure, PublishFailure::DiskFull);
    QCOMPARE(old, OldRingtone);
    QCOMPARE(left, QStringList{"song.m4r"});
    QVERIFY(!QFile::exists(intermediate()));
}

void TestRingtonePublisher::oldFileThatCannotBeReplacedGivesTheFallbackName() {
    const QString dest = path(QStringLiteral("song.m4r"));
    QVERIFY(writeFile(dest, OldRingtone));
    // An immutable file cannot be renamed over or removed, but its folder still takes new files.
    // That is why the fallback works here and not in a read-only folder.
    if (!privilegedfs::setImmutable(dest, true))
        QSKIP("cannot make an immutable file here");
    const QString fallback = fallbackRingtonePath(dest, QStringLiteral("120000"));
    const PublishResult result = publishRingtone(intermediate(), dest, true, fallback);
    privilegedfs::setImmutable(dest, false);
    QVERIFY2(result.ok(), qPrintable(QString::number(result.error)));
    QCOMPARE(result.path, path(QStringLiteral("korvel_120000.m4r")));
    QCOMPARE(readFile(fallback), NewRingtone);
    QCOMPARE(readFile(dest), OldRingtone);
}

void TestRingtonePublisher::onlyAFileIsReplaced_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failure");
    QTest::newRow("a named pipe") << "fifo" << int(PublishFailure::NotAFile);
    QTest::newRow("a link that leads nowhere") << "dangling" << int(PublishFailure::NotAFile);
    QTest::newRow("a link to a named pipe") << "link to fifo" << int(PublishFailure::NotAFile);
    // Source and destination are the same file here. The publish must fail, and the intermediate
    // file is still expected to be gone.
    QTest::newRow("the intermediate file itself") << "intermediate" << int(PublishFailure::Other);
    QTest::newRow("a link to a file: the file is replaced") << "link to file" << int(PublishFailure::None);
}

void TestRingtonePublisher::onlyAFileIsReplaced() {
    QFETCH(QString, kind);
    QFETCH(int, failure);
    const QString dest =
        kind == QLatin1String("intermediate") ? intermediate() : path(QStringLiteral("song.m4r"));
    const QString fifo = path(QStringLiteral("fifo"));
    const QString file = path(QStringLiteral("file.m4r"));
    // The pipe and the regular file are made for each kind; the branches below decide which of
    // them, if any, the destination is or points to.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QVERIFY(writeFile(file, OldRingtone));
    if (kind == QLatin1String("fifo"))
        QVERIFY(QFile::rename(fifo, dest));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(path(QStringLiteral("nothing")), dest));
    else if (kind == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(fifo, dest));
    else if (kind == QLatin1String("link to file"))
        QVERIFY(QFile::link(file, dest));

    const PublishResult result = publishRingtone(intermediate(), dest, true, QString());
    QCOMPARE(int(result.failure), failure);
    QVERIFY(!QFile::exists(intermediate()));
    struct stat st {};
    // lstat looks at the destination itself, so this shows that the pipe is still there and was
    // not swapped for a regular file.
    if (kind == QLatin1String("fifo"))
        QVERIFY(::lstat(QFile::encodeName(dest).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    // Matches both "link to fifo" and "link to file". The link must survive in both, while
    // file.m4r gets the new bytes only when the link points to it.
    if (kind.startsWith(QLatin1String("link"))) {
        QVERIFY(QFileInfo(dest).isSymLink());
        QCOMPARE(readFile(file), kind == QLatin1String("link to file") ? NewRingtone : OldRingtone);
    }
}

// A folder made for the ringtone goes again when the ringtone cannot be put there (a name too long).
void TestRingtonePublisher::foldersMadeForAFailureAreRemoved() {
    // The name is 304 bytes long, over the usual limit of 255, so both folders can be made but the
    // file cannot. Checking the topmost folder, new, covers the deeper one as well.
    const QString dest = path(QStringLiteral("new/deeper/") + QString(300, u'x') + QStringLiteral(".m4r"));
    const PublishResult result = publishRingtone(intermediate(), dest, false, QString());
    QVERIFY(!result.ok());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("new"))));
    QVERIFY(!QFile::exists(intermediate()));
}

// Written out instead of using Qt's ready-made main so that enterPrivateMounts() runs before the
// application object and the test's temporary folder exist.
int main(int argc, char **argv) {
    privilegedfs::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    TestRingtonePublisher test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ringtone_publisher.moc"
