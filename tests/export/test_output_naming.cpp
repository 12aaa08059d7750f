// The ringtone name proposed for a source.
#include "export/output_naming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quavix;

class TestOutputNaming : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void baseName_data();
    void baseName();
    void proposal_data();
    void proposal();
    void sourceUnderAnotherNameGetsAStamp();
    void timeStamp_data();
    void timeStamp();
};

void TestOutputNaming::baseName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "/music/song.mp3"
                           << "song";
    // Only the part after the last dot goes, so "song.remix.mp3" keeps "song.remix".
    QTest::newRow("last extension only") << "/music/song.remix.mp3"
                                         << "song.remix";
    // The leading dot counts as the start of an extension, which leaves an empty name; the
    // proposal then falls back to "ringtone", as its last row shows.
    QTest::newRow("only an extension") << "/music/.mp3"
                                       << "";
    QTest::newRow("no extension kept whole") << "/music/track"
                                             << "track";
    // A dot before the last slash must not count, or the cut would fall inside the folder's name.
    QTest::newRow("dot in the folder ignored") << "/my.folder/tune"
                                               << "tune";
    QTest::newRow("colon is a name character") << "/music/a:b.mp3"
                                               << "a:b";
}

void TestOutputNaming::baseName() {
    QFETCH(QString, path);
    QFETCH(QString, base);
    QCOMPARE(FileBaseName(path), base);
}

// The box holds the output path shown so far, and "@" in an expected name stands for the time
// stamp.
void TestOutputNaming::proposal_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    const QString music = "/home/u/Music/";
    QTest::newRow("default folder") << music + "iPhone Ringtones/"
                                    << "/data/song.mp3" << music + "iPhone Ringtones/song.m4r";
    // Only the folder of the box's path is kept: "a.m4r" is dropped and the new source's name
    // takes its place.
    QTest::newRow("folder of an earlier proposal") << "/rings/a.m4r"
                                                   << "/e/b.wav"
                                                   << "/rings/b.m4r";
    // The music folder is used as it stands, with no "iPhone Ringtones" folder added.
    QTest::newRow("box shows the music folder") << music << "/e/b.wav" << music + "b.m4r";
    // The plain proposal would be "/rings/a.m4r", the source itself, so an underscore and the
    // stamp follow the name.
    QTest::newRow("source is the proposal") << "/rings/"
                                            << "/rings/a.m4r"
                                            << "/rings/a_@.m4r";
    QTest::newRow("name only an extension") << "/rings/"
                                            << "/e/.mp3"
                                            << "/rings/ringtone.m4r";
}

void TestOutputNaming::proposal() {
    QFETCH(QString, box);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    // The time is passed in, so the result does not hang on the clock. The expected stamp comes
    // from TimeStampText with the same default locale, which keeps the row valid under other
    // locales.
    const QTime at(14, 5, 9);
    expected.replace("@", TimeStampText(at));
    QCOMPARE(proposeOutputName("/home/u/Music/", box, source, at), expected);
}

void TestOutputNaming::sourceUnderAnotherNameGetsAStamp() {
    // The box's folder is a link to the folder of the source, which is itself a ringtone: the plain
    // proposal would name the source.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("rings"));
    const QString source = dir.filePath("rings/a.m4r");
    // The source has to exist on disk, as two different paths can be recognised as one file only
    // by looking there.
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QFile::link(dir.filePath("rings"), dir.filePath("linked")));
    const QTime at(14, 5, 9);
    const QString stamped = "a_" + TimeStampText(at) + ".m4r";
    // "linked/a.m4r" and "rings/a.m4r" differ as text but are one file, so the stamp is needed;
    // the folder keeps the spelling from the box.
    QCOMPARE(proposeOutputName("/home/u/Music/", dir.filePath("linked/"), source, at),
             dir.filePath("linked/") + stamped);
    // The same holds for a doubled slash: "rings//a.m4r" is the source too, and both slashes stay
    // in the proposal.
    QCOMPARE(proposeOutputName("/home/u/Music/", dir.path() + "/rings//b.m4r", source, at),
             dir.path() + "/rings//" + stamped);
}

void TestOutputNaming::timeStamp_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stamp");
    // 14:05:09 in each locale's long time format, its time zone and every ":" left out.
    QTest::newRow("24-hour clock") << "de_DE"
                                   << "140509";
    // The hour has no leading zero here, so 2:05:09 becomes "20509", and the marker stays.
    QTest::newRow("12-hour clock, marker after") << "en_US"
                                                 << "20509 PM";
    QTest::newRow("12-hour clock, marker before") << "ko_KR" << QString::fromUtf8("오후 2시 5분 9초");
    QTest::newRow("zone before the time") << "zh_CN"
                                          << "140509";
    QTest::newRow("zone in brackets") << "es_ES"
                                      << "140509";
    // Only colons are left out; other separators stay, here the dots.
    QTest::newRow("dots as separators") << "fi_FI"
                                        << "14.05.09";
    // Words that the locale's format puts between the numbers are part of the stamp, blanks
    // included.
    QTest::newRow("quoted words") << "fr_CA"
                                  << "14 h 05 min 09 s";
    QTest::newRow("quoted word after the time") << "bg_BG" << QString::fromUtf8("140509 ч.");
}

void TestOutputNaming::timeStamp() {
    QFETCH(QString, locale);
    QFETCH(QString, stamp);
    // The locale is given explicitly, so the rows do not depend on the system's setting.
    QCOMPARE(TimeStampText(QTime(14, 5, 9), QLocale(locale)), stamp);
}

// Names and paths need no window system, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestOutputNaming)
#include "test_output_naming.moc"
