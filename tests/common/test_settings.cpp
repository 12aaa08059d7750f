// The remembered output folder, the settings file and the private temporary folder.
#include "common/fade_settings.h"
#include "common/ini_file.h"
#include "common/level_choice.h"
#include "common/output_folder.h"
#include "common/paths.h"
#include "common/recent_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace quavix;

// Runs the load and save functions against a home folder made for the test and checks both the
// values they return and the bytes they leave in the settings file. initTestCase() redirects the
// environment once, and init() then clears the settings file and the music folder before each test
// and each data row. The folder, the fades, the level and the recent files share one settings
// file, so several tests save one of them and check that the others survive.
class TestSettings : public QObject {
    Q_OBJECT

  private:
    // The environment variables point into this folder, so it has to outlive the tests.
    QTemporaryDir m_home;
    void writeSettings(const QByteArray &content);
    QByteArray readSettings();

  private Q_SLOTS:
    void initTestCase();
    void init();
    void folderPartEndsAtTheLastSlash_data();
    void folderPartEndsAtTheLastSlash();
    void firstRunUsesAndCreatesTheDefaultFolder();
    void storedValue_data();
    void storedValue();
    void aRememberedFolderIsMadeOnlyWhereItsParentIs_data();
    void aRememberedFolderIsMadeOnlyWhereItsParentIs();
    void saveKeepsOtherLines();
    void saveStoresTheFolderOfTheBox();
    void roundTrip();
    void saveFailsCleanlyWhenTheFileCannotBeWritten();
    void fadeLengths_data();
    void fadeLengths();
    void fadeLengthsLeaveTheFolderAsAnOlderProgramReadsIt();
    void recentFileList_data();
    void recentFileList();
    void recentFilesRoundTrip();
    void recentFilesLeaveTheFileAsAnOlderProgramReadsIt();
    void levelChoice_data();
    void levelChoice();
    void tempDirIsPrivate();
    void tempDirRefusesALink();
};

// Must run before a path is asked for. Test mode alone is not enough: it still places its folders
// below HOME, so HOME has to be the temporary folder too.
void TestSettings::initTestCase() {
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.path() + "/cache"));
    QStandardPaths::setTestModeEnabled(true);
}

// Qt Test calls this before every data row as well, so a row finds no settings file unless it
// writes one. Other folders made under m_home stay from test to test.
void TestSettings::init() {
    QFile::remove(settingsFilePath());
    QDir(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)).removeRecursively();
}

// WriteOnly truncates, so the file holds exactly content, and it is flushed when f goes out of
// scope. A failing QVERIFY here returns from this helper only; the calling test carries on, though
// it is recorded as failed.
void TestSettings::writeSettings(const QByteArray &content) {
    QVERIFY(QDir().mkpath(folderPart(settingsFilePath())));
    QFile f(settingsFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Gives an empty array when there is no settings file.
QByteArray TestSettings::readSettings() {
    QFile f(settingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestSettings::folderPartEndsAtTheLastSlash_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file") << "/home/u/Rings/song.m4r"
                          << "/home/u/Rings/";
    QTest::newRow("folder") << "/home/u/Rings/"
                            << "/home/u/Rings/";
    QTest::newRow("colon is a name character") << "/home/u/a:b/c:d.m4r"
                                               << "/home/u/a:b/";
    // Without a slash there is no folder part, and the answer is empty rather than "." or "/".
    QTest::newRow("no slash") << "song.m4r"
                              << "";
    QTest::newRow("root") << "/x"
                          << "/";
}

void TestSettings::folderPartEndsAtTheLastSlash() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(folderPart(path), folder);
}

void TestSettings::firstRunUsesAndCreatesTheDefaultFolder() {
    const QString folder = loadOutputFolder();
    QVERIFY(folder.endsWith("/iPhone Ringtones/"));
    // Together with the check above, this pins the default to a folder inside the music folder.
    // init() removed that folder, so loadOutputFolder() must have made it.
    QVERIFY(folder.startsWith(GetMusicFolder()));
    QVERIFY(QFileInfo(folder).isDir());
    // Reading never creates the settings file or its folder.
    QVERIFY(!QFileInfo::exists(settingsFilePath()));
}

void TestSettings::storedValue_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expectedSuffix"); // empty: the default folder
    // The value 1.1.1 stands for "no folder remembered" and must not be taken as a path.
    QTest::newRow("sentinel") << QByteArray("[path]\npathname=1.1.1\n") << QString();
    QTest::newRow("missing section") << QByteArray("[other]\npathname=/x/\n") << QString();
    QTest::newRow("missing key") << QByteArray("[path]\nother=/x/\n") << QString();
    QTest::newRow("garbage") << QByteArray("\x01\x02\xff\xfe garbage \n\n[[[") << QString();
    QTest::newRow("empty value") << QByteArray("[path]\npathname=\n") << QString();
    // Section and key are found in whatever case they are written, while the path keeps its own.
    // storedValue() replaces @HOME@ with the temporary home before writing the file.
    QTest::newRow("stored folder, case kept")
        << QByteArray("[PATH]\nPathName=@HOME@/My Rings/\n") << QString("/My Rings/");
}

void TestSettings::storedValue() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedSuffix);
    content.replace("@HOME@", QFile::encodeName(m_home.path()));
    writeSettings(content);
    const QString folder = loadOutputFolder();
    // An empty suffix cannot be compared as a path under the home folder, so it selects the
    // comparison with the default.
    if (expectedSuffix.isEmpty()) {
        QCOMPARE(folder, defaultOutputFolder());
    } else {
        QCOMPARE(folder, m_home.path() + expectedSuffix);
        QVERIFY(QFileInfo(folder).isDir());
    }
}

void TestSettings::aRememberedFolderIsMadeOnlyWhereItsParentIs_data() {
    QTest::addColumn<QString>("stored"); // under the home folder
    QTest::addColumn<bool>("made");
    QTest::newRow("removed, its parent there: made again") << "/Rings/" << true;
    // Here two levels are absent, media and stick, so the parent of Rings does not exist.
    QTest::newRow("on a drive that is gone: left alone") << "/media/stick/Rings/" << false;
}

void TestSettings::aRememberedFolderIsMadeOnlyWhereItsParentIs() {
    QFETCH(QString, stored);
    QFETCH(bool, made);
    const QString folder = m_home.path() + stored;
    // Leftovers of an earlier run would change the outcome, so both folders go first. For /Rings/
    // the parent is the home folder itself, which remains.
    QDir(m_home.path() + "/media").removeRecursively();
    QDir(folder).removeRecursively();
    writeSettings("[path]\npathname=" + QFile::encodeName(folder) + "\n");
    // The box shows it either way; a folder that cannot be had is told about when it is needed.
    QCOMPARE(loadOutputFolder(), folder);
    QCOMPARE(QFileInfo(folder).isDir(), made);
    // Loading must not build the missing parents either: an empty folder under /media would look
    // like the drive that is gone.
    QCOMPARE(QFileInfo(m_home.path() + "/media").exists(), false);
}

void TestSettings::saveKeepsOtherLines() {
    writeSettings("; remembered by Quavix\r\n[other]\r\nkey=1\r\n[path]\r\npathname=/old/\r\nextra=2\r\n");
    // The argument is a file path, and only its folder part is stored: /new/place/song.m4r becomes
    // /new/place/. The CR LF breaks and the key after pathname must survive.
    QVERIFY(saveOutputFolder("/new/place/song.m4r"));
    QCOMPARE(
        readSettings(),
        QByteArray(
            "; remembered by Quavix\r\n[other]\r\nkey=1\r\n[path]\r\npathname=/new/place/\r\nextra=2\r\n"));
}

void TestSettings::saveStoresTheFolderOfTheBox() {
    // init() has removed the settings file, so this save has to create it. The colon belongs to
    // the file name and does not affect the cut.
    QVERIFY(saveOutputFolder("/media/rings/a:b.m4r"));
    QCOMPARE(readIniText(settingsFilePath(), "path", "pathname", "-"), QString("/media/rings/"));
}

void TestSettings::roundTrip() {
    const QString rings = m_home.path() + "/Rings/";
    QVERIFY(saveOutputFolder(rings + "ringtone.m4r"));
    // The folder need not exist beforehand: its parent does, so loading may make it.
    QCOMPARE(loadOutputFolder(), rings);
}

void TestSettings::fadeLengths_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("inMs");
    QTest::addColumn<qint64>("outMs");
    QTest::newRow("an older file: no fades") << QByteArray("[path]\npathname=/music/\n") << 0LL << 0LL;
    QTest::newRow("no file at all") << QByteArray() << 0LL << 0LL;
    QTest::newRow("both") << QByteArray("[path]\npathname=/music/\nfadein=2500\nfadeout=10000\n") << 2500LL
                          << 10000LL;
    // Values are held between 0 and the limit passed to loadFadeLengths(): 99999 becomes 10000 and
    // -5 becomes 0.
    QTest::newRow("too long, negative, not a number")
        << QByteArray("[PATH]\nfadein=99999\nfadeout=-5\n") << 10000LL << 0LL;
    // 2.5 s is not a whole number and counts as 0. Its leading 2 is not used.
    QTest::newRow("junk") << QByteArray("[path]\nfadein=2.5 s\nfadeout=\n") << 0LL << 0LL;
}

void TestSettings::fadeLengths() {
    QFETCH(QByteArray, content);
    QFETCH(qint64, inMs);
    QFETCH(qint64, outMs);
    // Empty content stands for no file at all. Writing it would create an empty file, which is a
    // different case.
    if (!content.isEmpty())
        writeSettings(content);
    const FadeLengths read = loadFadeLengths(10000);
    QCOMPARE(read.inMs, inMs);
    QCOMPARE(read.outMs, outMs);
}

void TestSettings::levelChoice_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("choice");
    QTest::newRow("an older file: as recorded")
        << QByteArray("[path]\npathname=/music/\n") << int(LevelChoice::AsRecorded);
    QTest::newRow("ring-ready") << QByteArray("[path]\nlevel=ring-ready\n") << int(LevelChoice::RingReady);
    QTest::newRow("loud") << QByteArray("[path]\nlevel=loud\n") << int(LevelChoice::Loud);
    // The word must match as a whole; louder does not count as loud.
    QTest::newRow("unknown") << QByteArray("[path]\nlevel=louder\n") << int(LevelChoice::AsRecorded);
}

// The remembered level reads back as stored; an older or odd file reads as recorded. Saving keeps the
// other keys, and each choice's target is the one it names.
void TestSettings::levelChoice() {
    QFETCH(QByteArray, content);
    QFETCH(int, choice);
    writeSettings(content);
    QCOMPARE(int(loadLevelChoice()), choice);
    // The saves follow each other in one file. AsRecorded comes after Loud, so it has to replace a
    // stored level and not merely leave the key absent.
    for (const LevelChoice saved : {LevelChoice::Loud, LevelChoice::AsRecorded, LevelChoice::RingReady}) {
        QVERIFY(saveLevelChoice(saved));
        QCOMPARE(loadLevelChoice(), saved);
        // levelChoiceOf() must undo targetLufs(): -14 gives RingReady, -10 gives Loud, and no
        // value gives AsRecorded.
        QCOMPARE(levelChoiceOf(targetLufs(saved)), saved);
    }
    // Only the first row has a folder in its file to lose.
    if (content.contains("pathname"))
        QVERIFY(readSettings().contains("pathname=/music/"));
    // A missing target would show as 0 and fail the comparison, whereas value() would throw.
    QCOMPARE(targetLufs(LevelChoice::RingReady).value_or(0), -14.0);
    QCOMPARE(targetLufs(LevelChoice::Loud).value_or(0), -10.0);
    QVERIFY(!targetLufs(LevelChoice::AsRecorded));
}

void TestSettings::fadeLengthsLeaveTheFolderAsAnOlderProgramReadsIt() {
    writeSettings("; mine\r\n[path]\r\npathname=/music/rings/\r\n");
    // The order is fade-in, then fade-out. Both keys are new, so they go at the end of [path] and
    // take its CR LF.
    QVERIFY(saveFadeLengths({1500, 300}));
    QCOMPARE(readSettings(),
             QByteArray("; mine\r\n[path]\r\npathname=/music/rings/\r\nfadein=1500\r\nfadeout=300\r\n"));
    QCOMPARE(loadFadeLengths(10000).inMs, 1500);
    QCOMPARE(readIniText(settingsFilePath(), "path", "pathname", NoRememberedFolder),
             QString("/music/rings/"));
    // Saving the folder again keeps the fades.
    QVERIFY(saveOutputFolder("/music/other/a.m4r"));
    QCOMPARE(loadFadeLengths(10000).outMs, 300);
}

void TestSettings::recentFileList_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("after");
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QString("/m/%1.mp3").arg(i);
    QTest::newRow("first") << QStringList() << "/m/a.mp3" << QStringList{"/m/a.mp3"};
    QTest::newRow("most recent first")
        << QStringList{"/m/a.mp3"} << "/m/b.mp3" << QStringList{"/m/b.mp3", "/m/a.mp3"};
    QTest::newRow("again: moves up, not twice")
        << QStringList{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"} << "/m/c.mp3"
        << QStringList{"/m/c.mp3", "/m/a.mp3", "/m/b.mp3"};
    // The new name makes eleven, so /m/10.mp3 falls off and ten.mid(0, 9) is /m/1.mp3 to /m/9.mp3.
    QTest::newRow("ten: the oldest drops off")
        << ten << "/m/new.mp3" << (QStringList{"/m/new.mp3"} + ten.mid(0, 9));
    // The same nine remain, but for another reason: /m/10.mp3 moves to the front and nothing drops
    // off.
    QTest::newRow("ten, one of them again")
        << ten << "/m/10.mp3" << (QStringList{"/m/10.mp3"} + ten.mid(0, 9));
    QTest::newRow("names differing in case are two files")
        << QStringList{"/m/A.mp3"} << "/m/a.mp3" << QStringList{"/m/a.mp3", "/m/A.mp3"};
    QTest::newRow("nothing") << QStringList{"/m/a.mp3"} << "" << QStringList{"/m/a.mp3"};
    QTest::newRow("an open descriptor names nothing next time")
        << QStringList{"/m/a.mp3"} << "/proc/self/fd/7" << QStringList{"/m/a.mp3"};
}

void TestSettings::recentFileList() {
    QFETCH(QStringList, before);
    QFETCH(QString, added);
    QFETCH(QStringList, after);
    // withRecentFile() works on the list it is given and returns the new one, so these rules are
    // tested without a file.
    QCOMPARE(withRecentFile(before, added), after);
}

void TestSettings::recentFilesRoundTrip() {
    QVERIFY(loadRecentFiles().isEmpty());
    // These names contain what an INI file could misread: blanks at the ends, quotes, =, ;, # and
    // brackets, besides letters outside Latin-1. Each must come back exactly.
    const QStringList stored = {QString::fromUtf8("/música/Ωμέγα 铃声.flac"), " /m/blanks at both ends.mp3 ",
                                "\"/m/quoted.mp3\"", "/m/a=b;c#d.mp3", "/m/[section].mp3"};
    QVERIFY(saveRecentFiles(QStringList{"/m/line\nbreak.mp3"} + stored));
    // The name with a line break cannot be read back, so it is left out; the rest keep their order.
    QCOMPARE(loadRecentFiles(), stored);
    // Each add reads the file first: one another window made meanwhile stays.
    QVERIFY(rememberRecentFile("/m/new.mp3"));
    QCOMPARE(loadRecentFiles(), QStringList{"/m/new.mp3"} + stored);
    // A shorter list leaves no entries of the longer one behind.
    QVERIFY(saveRecentFiles({"/m/only.mp3"}));
    QCOMPARE(loadRecentFiles(), QStringList{"/m/only.mp3"});
    // A file edited by hand: repeats and gaps are skipped, keys past the tenth are not read.
    QByteArray text = "[recent]\nfile1=/m/x.mp3\nfile2=\nfile3=/m/x.mp3\nfile4=/m/y.mp3\n";
    // Runs to file12, two keys past the limit, to show that reading stops at file10.
    for (int i = 5; i <= 12; ++i)
        text += QString("file%1=/m/%1.mp3\n").arg(i).toUtf8();
    writeSettings(text);
    QStringList read = {"/m/x.mp3", "/m/y.mp3"};
    // Of the ten keys read, file2 is empty and file3 repeats file1. Eight names remain, and the
    // two skipped keys are not made up for with file11 and file12.
    for (int i = 5; i <= 10; ++i)
        read << QString("/m/%1.mp3").arg(i);
    QCOMPARE(loadRecentFiles(), read);
}

void TestSettings::recentFilesLeaveTheFileAsAnOlderProgramReadsIt() {
    // A file of an older program, without the section, reads as no recent files.
    const QByteArray older = "; mine\r\n[path]\r\npathname=/music/rings/\r\nfadein=1500\r\n";
    writeSettings(older);
    QVERIFY(loadRecentFiles().isEmpty());
    // The first name creates the [recent] section, which takes its CR LF from the older text.
    QVERIFY(rememberRecentFile("/m/a.mp3"));
    // The new section follows the old text, which stays byte for byte, so an older program still finds
    // its folder (and a program that knows the fades, its fades).
    QCOMPARE(readSettings(), older + "[recent]\r\nfile1=/m/a.mp3\r\n");
    QCOMPARE(readIniText(settingsFilePath(), "path", "pathname", NoRememberedFolder),
             QString("/music/rings/"));
    QCOMPARE(loadFadeLengths(10000).inMs, 1500);
    // Saving the folder keeps the recent files.
    QVERIFY(saveOutputFolder("/music/other/a.m4r"));
    QCOMPARE(loadRecentFiles(), QStringList{"/m/a.mp3"});
}

void TestSettings::saveFailsCleanlyWhenTheFileCannotBeWritten() {
    // Root is not bound by the permission bits set below, so the save would succeed and the test
    // would fail for no fault of the program.
    if (geteuid() == 0)
        QSKIP("root writes through read-only folders");
    const QString folder = folderPart(settingsFilePath());
    QVERIFY(QDir().mkpath(folder));
    // Without write permission no file can be created in the folder, and init() has removed the
    // old one, so the save has nowhere to go.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QVERIFY(!saveOutputFolder("/x/y.m4r"));
    // Later tests and the removal of the temporary home need to write here again.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSettings::tempDirIsPrivate() {
    const QString dir = privateTempDir();
    QVERIFY(dir.endsWith("/korvel/"));
    struct stat st {};
    // lstat() describes the entry itself. With stat(), a link to a folder would pass the S_ISDIR
    // check below.
    QCOMPARE(lstat(QFile::encodeName(dir).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    // The mask leaves the permission bits, and 0700 gives them to the owner alone.
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    // A folder of ours that was left open to others is closed again.
    chmod(QFile::encodeName(dir).constData(), 0755);
    // The existing folder is kept and its rights are corrected from 0755 to 0700; a different
    // folder would not satisfy this line.
    QCOMPARE(privateTempDir(), dir);
    QCOMPARE(lstat(QFile::encodeName(dir).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
}

void TestSettings::tempDirRefusesALink() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // The link's target is a real, writable folder, so code that followed the link would appear to
    // work.
    const QString planted = m_home.path() + "/planted";
    QVERIFY(QDir().mkpath(planted));
    // The name must be free, because QFile::link() fails when something already exists there.
    QDir(cache + "/korvel").removeRecursively();
    QVERIFY(QFile::link(planted, cache + "/korvel"));
    const QString dir = privateTempDir();
    QVERIFY(!dir.isEmpty());
    // The trailing slash matters: it rules out a path that goes through the link, while a sibling
    // whose name merely begins with korvel is still allowed.
    QVERIFY(!dir.startsWith(cache + "/korvel/"));
    QVERIFY(!QFileInfo(dir).isSymLink());
    // Removes the link and not the folder it points to.
    QFile::remove(cache + "/korvel");
    QDir(dir).removeRecursively();
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
