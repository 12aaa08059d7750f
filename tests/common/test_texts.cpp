// Language-file look-ups and time texts.
#include "common/ini_file.h"
#include "common/lang_text.h"
#include "common/time_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace quavix;

// Checks look-ups in ini-style language files, the fall-back from a chosen language file to the
// built-in English texts, and the conversions between typed or shown times and numbers. QtTest
// runs a slot once for each row that the slot of the same name ending in _data adds, and QFETCH
// takes the columns by name and type, so both halves must agree. Look-ups run on bytes in memory
// where they can; tests that need a file write one to a temporary folder or beside the executable.
// The file chosen with setLangFile outlives the call, so the test that sets it also clears it.
class TestTexts : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void lookUp_data();
    void lookUp();
    void lookUpReadsUtf16AndBom();
    void readLangTextFindsTheFileBesideTheExecutable();
    void badLanguageFilesGiveTheDefault_data();
    void badLanguageFilesGiveTheDefault();
    void keysALanguageFileLacksAreEnglish_data();
    void keysALanguageFileLacksAreEnglish();
    void typedTime_data();
    void typedTime();
    void typedTimeWithAPartOfASecond_data();
    void typedTimeWithAPartOfASecond();
    void shownTimeWithTenths_data();
    void shownTimeWithTenths();
    void lengthText_data();
    void lengthText();
    void timeText_data();
    void timeText();
    void shippedLanguageFilesHaveEveryKey_data();
    void shippedLanguageFilesHaveEveryKey();
};

void TestTexts::lookUp_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // One text serves several rows: Btn_add has blanks on both sides of its equals sign and at the
    // end, strInfo is quoted, and the two sections let a row ask for a key in the wrong one.
    const QByteArray basic = "[Main]\nname=Quavix\nBtn_add = Add File \n[information]\nstrInfo=\"Info\"\n";
    QTest::newRow("plain value") << basic << "Main"
                                 << "name"
                                 << "Quavix";
    QTest::newRow("value trimmed") << basic << "Main"
                                   << "Btn_add"
                                   << "Add File";
    QTest::newRow("enclosing quotes dropped") << basic << "information"
                                              << "strInfo"
                                              << "Info";
    QTest::newRow("section in other case") << basic << "MAIN"
                                           << "name"
                                           << "Quavix";
    QTest::newRow("key in other case") << basic << "main"
                                       << "BTN_ADD"
                                       << "Add File";
    QTest::newRow("missing key") << basic << "Main"
                                 << "nope"
                                 << "3.5.1.1";
    QTest::newRow("missing section") << basic << "Other"
                                     << "name"
                                     << "3.5.1.1";
    // strInfo is in the file, but under [information]. A look-up that ran on past the end of its
    // section would find "Info" here.
    QTest::newRow("key of another section") << basic << "Main"
                                            << "strInfo"
                                            << "3.5.1.1";
    // A key with nothing after the equals sign counts as found, so the result is the empty text
    // and not the default.
    QTest::newRow("empty value") << QByteArray("[Main]\nname=\n") << "Main"
                                 << "name"
                                 << "";
    // Here the file has the small letters and the caller the capital, the reverse of the rows
    // above: case is ignored on both sides.
    QTest::newRow("lower-case section serves both") << QByteArray("[main]\nname=x\n") << "Main"
                                                    << "name"
                                                    << "x";
    // The value ""q"" loses its outer pair and keeps the inner one, giving "q" with its quotes.
    // Dropping quotes in a loop would give a bare q.
    QTest::newRow("only one pair of quotes") << QByteArray("[a]\nk=\"\"q\"\"\n") << "a"
                                             << "k"
                                             << "\"q\"";
    // A quote without a partner at the other end is part of the text.
    QTest::newRow("one quote stays") << QByteArray("[a]\nk=\"q\n") << "a"
                                     << "k"
                                     << "\"q";
    // The line is split at its first equals sign: k=x=y is key k with value x=y.
    QTest::newRow("equals in value") << QByteArray("[a]\nk=x=y\n") << "a"
                                     << "k"
                                     << "x=y";
    // With a key given twice, the later line is ignored and does not overwrite the earlier one.
    QTest::newRow("first key wins") << QByteArray("[a]\nk=1\nk=2\n") << "a"
                                    << "k"
                                    << "1";
    QTest::newRow("CRLF lines") << QByteArray("[a]\r\nk=v\r\n") << "a"
                                << "k"
                                << "v";
    QTest::newRow("Chinese text") << QByteArray("[Main]\nBtn_add=添加文件\n") << "Main"
                                  << "Btn_add" << QString::fromUtf8("添加文件");
    // Semicolons inside a value belong to it and start no comment. File-dialog filters need this,
    // as Qt separates them with two semicolons.
    QTest::newRow("filter with semicolons")
        << QByteArray("[information]\nstrSupportedFiles=Audio (*.mp3 *.wav);;All files (*)\n")
        << "information"
        << "strSupportedFiles"
        << "Audio (*.mp3 *.wav);;All files (*)";
    QTest::newRow("empty file") << QByteArray() << "Main"
                                << "name"
                                << "3.5.1.1";
}

void TestTexts::lookUp() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(IniFile::fromBytes(file).value(section, key, MissingLangText), expected);
}

// The same text is read once as UTF-16 and once as UTF-8, each with its byte order mark. The mark
// stands directly before "[Main]", so if it were left in, the section line would not be recognised
// and the look-up would give "-".
void TestTexts::lookUpReadsUtf16AndBom() {
    const QString text = QString::fromUtf8("[Main]\r\nlbl_wait=正在分析\r\n");
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // QStringEncoder writes no byte order mark unless asked to, so the two bytes are put in front
    // by hand.
    const QByteArray utf16Bytes = QByteArray("\xFF\xFE", 2) + QByteArray(utf16(text));
    QCOMPARE(IniFile::fromBytes(utf16Bytes).value("main", "lbl_wait", "-"), QString::fromUtf8("正在分析"));
    const QByteArray bomBytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QCOMPARE(IniFile::fromBytes(bomBytes).value("Main", "lbl_wait", "-"), QString::fromUtf8("正在分析"));
}

// The file is written to the executable's folder and looked up by a path relative to it, so the
// test needs the right to write there.
void TestTexts::readLangTextFindsTheFileBesideTheExecutable() {
    const QString dir = QCoreApplication::applicationDirPath() + "/test-lang-texts";
    // A failed QCOMPARE returns from the test at once and skips the removal at the end, so a
    // folder left by an earlier run is cleared first.
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    QFile f(dir + "/Quavix.txt");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Main]\nname=First\n");
    f.close();
    QCOMPARE(ReadLangText("test-lang-texts/Quavix.txt", "Main", "name"), QString("First"));
    // Nothing is cached: a change to the file shows in the next look-up.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Main]\nname=Second\n");
    f.close();
    QCOMPARE(ReadLangText("test-lang-texts/Quavix.txt", "Main", "name"), QString("Second"));
    // A file that does not exist gives the same text as a key that does not exist; the caller
    // cannot tell the two apart.
    QCOMPARE(ReadLangText("test-lang-texts/Missing.txt", "Main", "name"), QString("3.5.1.1"));
    QDir(dir).removeRecursively();
}

void TestTexts::badLanguageFilesGiveTheDefault_data() {
    QTest::addColumn<QByteArray>("file");
    QByteArray binary;
    // The bytes are the same on each run. 7919 is odd, so each stretch of 256 bytes holds every
    // byte value once, NUL and line feed among them. Neighbouring bytes differ by 17 modulo 256,
    // so "[Main]" cannot turn up by chance.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) & 0xFF));
    QTest::newRow("binary") << binary;
    // Five MiB without a line break, behind a section other than Main. The default is right
    // whether the reader refuses such a size or parses it all.
    QByteArray large(5 * 1024 * 1024, 'x');
    large.prepend("[Other]\n");
    QTest::newRow("very large") << large;
    // The count is given because QByteArray("\0") would stop at the terminator and be empty.
    QTest::newRow("only a NUL") << QByteArray(1, '\0');
    // Without its closing bracket the line opens no section, so name=x does not belong to Main.
    QTest::newRow("unclosed section") << QByteArray("[Main\nname=x\n");
}

void TestTexts::badLanguageFilesGiveTheDefault() {
    QFETCH(QByteArray, file);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("Quavix.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    // QFile buffers its writes, so the file must be closed before readIniText opens the same path.
    f.close();
    QCOMPARE(readIniText(path, "Main", "name", MissingLangText), QString("3.5.1.1"));
}

namespace {

// A file that cannot be opened gives an empty array and no error of its own. The callers have to
// notice that, as the check for more than 50 keys does.
QByteArray sourceFile(const char *relative) {
    QFile f(QStringLiteral(QUAVIX_SOURCE_DIR "/") + QLatin1String(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every section and key of a language file, in its order.
QList<std::pair<QString, QString>> keysOf(const QByteArray &file) {
    QList<std::pair<QString, QString>> keys;
    QString section;
    // Splitting at the line feed leaves a carriage return at the end of a CRLF line; the trimming
    // in the loop takes it off before the closing bracket is looked for.
    for (const QByteArray &raw : file.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // "[information]" has 13 characters, and mid(1, 11) leaves the name between the brackets.
        // The name then holds for the keys below it until the next such line.
        if (line.startsWith(u'[') && line.endsWith(u']'))
            section = line.mid(1, line.size() - 2);
        else if (!line.startsWith(u';') && line.contains(u'='))
            keys.append({section, line.left(line.indexOf(u'=')).trimmed()});
    }
    return keys;
}

} // namespace

// The third column says how much of the file should show through, and the test turns it into
// bounds on a count.
void TestTexts::keysALanguageFileLacksAreEnglish_data() {
    QTest::addColumn<QByteArray>("file"); // the language file's bytes
    QTest::addColumn<bool>("missing");    // no file at all
    QTest::addColumn<QString>("read");    // how many of its texts come from the file: none, some, all
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919 + 13) & 0xFF));
    const QByteArray chinese = sourceFile("lang/zh_CN/Quavix.txt");
    // Cut in the middle of a line, early in its second section.
    const QByteArray truncated = chinese.left(chinese.indexOf("\n[information]") + 30);
    // This row and the next hold the same empty bytes. The flag makes the difference between no
    // file at all and a file of length zero, and both must end in English.
    QTest::newRow("missing") << QByteArray() << true << "none";
    QTest::newRow("empty") << QByteArray() << false << "none";
    QTest::newRow("binary") << binary << false << "none";
    QTest::newRow("truncated") << truncated << false << "some";
    QTest::newRow("good Chinese") << chinese << false << "all";
}

// The expected text is worked out with IniFile alone, the given file's value with the English one
// as default, and compared with what langText gives for the chosen file. builtInLangText must give
// the English text whatever file is chosen.
void TestTexts::keysALanguageFileLacksAreEnglish() {
    QFETCH(QByteArray, file);
    QFETCH(bool, missing);
    QFETCH(QString, read);
    const QByteArray englishFile = sourceFile("lang/Quavix.txt");
    const IniFile english = IniFile::fromBytes(englishFile);
    // In the row without a file these bytes are empty, so nothing is found here and each expected
    // text becomes the English one.
    const IniFile given = IniFile::fromBytes(file);
    const QString dir = QCoreApplication::applicationDirPath() + "/test-lang-fallback";
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    if (!missing) {
        // The file object lives only in this block. Its destructor flushes and closes the file
        // before the look-ups below read it.
        QFile f(dir + "/Quavix.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    setLangFile("test-lang-fallback/Quavix.txt");
    const auto keys = keysOf(englishFile);
    // If the English file could not be read, the list would be empty and the loop would pass
    // without comparing anything.
    QVERIFY(keys.size() > 50);
    QSet<QString> names;
    int fromFile = 0;
    for (const auto &[section, key] : keys) {
        // The file's text where it has the key, the English text where it has not.
        const QString englishText = english.value(section, key, "-");
        const QString expected = given.value(section, key, englishText);
        QCOMPARE(langText(section, key), expected);
        QCOMPARE(builtInLangText(section, key), englishText);
        // Counts texts that differ from the English, not keys found: a translation that equals the
        // English text adds nothing. The limits below are therefore looser than the number of
        // keys.
        fromFile += expected != englishText ? 1 : 0;
        // Collects the texts of the accessible names without their hints. A set keeps equal texts
        // once, so its size tells how many names differ from each other.
        if (section == u"Main" && key.startsWith(QLatin1String("Acc_")) &&
            !key.endsWith(QLatin1String("Hint")))
            names.insert(langText(section, key));
    }
    // The chosen name is cleared before its folder goes, so that no later look-up is pointed at a
    // removed file.
    setLangFile(QString());
    QDir(dir).removeRecursively();
    // A good Chinese file is read whole; the truncated one up to its cut.
    if (read == u"all")
        QVERIFY2(fromFile > 80, qPrintable(QString::number(fromFile)));
    else if (read == u"some") {
        // Fewer than the whole file gives: the keys after the cut are English.
        const IniFile whole = IniFile::fromBytes(sourceFile("lang/zh_CN/Quavix.txt"));
        // Counted by the same rule as fromFile, so the two numbers can be compared.
        int fromWhole = 0;
        for (const auto &[section, key] : keys) {
            const QString englishText = english.value(section, key, "-");
            fromWhole += whole.value(section, key, englishText) != englishText ? 1 : 0;
        }
        // The margin of ten on both sides shows that the cut falls well inside the file: more than
        // ten texts come from before it, and more than ten are lost after it.
        QVERIFY2(fromFile > 10 && fromFile < fromWhole - 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(fromFile).arg(fromWhole)));
    } else
        QCOMPARE(fromFile, 0);
    // The controls' accessible names stay apart, and the version is the version.
    QVERIFY2(names.size() > 10, qPrintable(QString::number(names.size())));
    // Had the look-ups failed, the set would hold the default text.
    QVERIFY(!names.contains(MissingLangText));
    // The loop has shown that the built-in texts equal lang/Quavix.txt, so a new lbl_version there
    // needs a new number here too.
    QCOMPARE(builtInLangText("Main", "lbl_version"), QString("1.25"));
    // Behind the English texts there is one more step: a key that they lack as well gives
    // MissingLangText.
    QCOMPARE(builtInLangText("Main", "no such key"), MissingLangText);
}

// Up to three parts separated by colons are taken. The first may be as large as it likes within an
// int, while those after it must stay below 60.
void TestTexts::typedTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds"); // -1: refused
    QTest::newRow("plain seconds") << "5025" << 5025;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("minutes and seconds") << "1:23" << 83;
    // 83 minutes are 4980 seconds, and 45 more make 5025. The next rows reach the same number as
    // 3600 + 1380 + 45.
    QTest::newRow("many minutes and seconds") << "83:45" << 5025;
    QTest::newRow("hours") << "1:23:45" << 5025;
    QTest::newRow("as the window shows it") << "01:23:45" << 5025;
    QTest::newRow("many minutes alone") << "90:00" << 5400;
    QTest::newRow("hours beyond two digits") << "100:00:00" << 360000;
    QTest::newRow("seconds of 60 after minutes") << "1:60" << -1;
    QTest::newRow("minutes of 60 after hours") << "1:60:00" << -1;
    QTest::newRow("fraction") << "1.5" << -1;
    QTest::newRow("negative") << "-5" << -1;
    // QString's own number parsing accepts a plus sign and leading blanks, so this row and the
    // next need a stricter check of the characters.
    QTest::newRow("plus sign") << "+5" << -1;
    QTest::newRow("blank") << " 5" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("empty part") << "1::2" << -1;
    QTest::newRow("four parts") << "1:2:3:4" << -1;
    QTest::newRow("too large") << "99999999999" << -1;
    // 596523 hours, 14 minutes and 8 seconds are 2147483648 seconds, one more than a 32-bit int
    // holds. Each part fits by itself, so the sum has to be checked as well.
    QTest::newRow("past the largest int") << "596523:14:08" << -1;
    QTest::newRow("unit letters") << "5s" << -1;
    // These are Arabic-Indic digits. QChar::isDigit accepts them, so a check built on it would let
    // them through.
    QTest::newRow("other digits") << QString::fromUtf8("١٢") << -1;
}

// A refused text comes back as an empty optional, shown here as -1. No accepted time can be
// mistaken for it, since negative input is refused.
void TestTexts::typedTime() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(TimeTextToSec(text).value_or(-1), seconds);
}

void TestTexts::typedTimeWithAPartOfASecond_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("milliseconds"); // -1: refused
    // 2 minutes are 120000 ms and 35.5 seconds are 35500 ms, together 155500.
    QTest::newRow("as the box shows it") << "0:02:35.5" << 155500LL;
    QTest::newRow("minutes, seconds and tenths") << "2:35.5" << 155500LL;
    // The digits after the point are a decimal fraction, not a count of milliseconds: .25 is 250
    // ms, and .125 in the next row is 125 ms.
    QTest::newRow("hundredths") << "1.25" << 1250LL;
    QTest::newRow("thousandths") << "0:00:01.125" << 1125LL;
    QTest::newRow("whole seconds") << "5025" << 5025000LL;
    QTest::newRow("nothing after the point") << "2:35." << -1LL;
    QTest::newRow("nothing before it") << ".5" << -1LL;
    // A fourth digit would be finer than a millisecond; the text is refused and not rounded.
    QTest::newRow("four digits after it") << "1.2345" << -1LL;
    QTest::newRow("two points") << "1.5.5" << -1LL;
    // A fraction is accepted in the seconds, the last part, and not in a part that a colon
    // follows.
    QTest::newRow("a point before a colon") << "2.5:30" << -1LL;
    QTest::newRow("a sign after it") << "1.-5" << -1LL;
    QTest::newRow("60 seconds") << "1:60.5" << -1LL;
}

void TestTexts::typedTimeWithAPartOfASecond() {
    QFETCH(QString, text);
    QFETCH(qint64, milliseconds);
    QCOMPARE(TimeTextToMs(text).value_or(-1), milliseconds);
}

// Whole seconds are shown with two-digit hours and no fraction. Other times get one digit after
// the point and hours without a leading zero.
void TestTexts::shownTimeWithTenths_data() {
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 155000LL << "00:02:35";
    QTest::newRow("tenths, truncated") << 155510LL << "0:02:35.5";
    // The 40 ms are too few for a tenth, but the time is still not whole, so the form with a point
    // is used and shows .0.
    QTest::newRow("not whole, under a tenth") << 155040LL << "0:02:35.0";
    // Cutting off instead of rounding keeps 999 ms from being shown as a full second.
    QTest::newRow("nearly the next second") << 999LL << "0:00:00.9";
    QTest::newRow("zero") << 0LL << "00:00:00";
    QTest::newRow("hours of two digits") << 43201200LL << "12:00:01.2";
}

void TestTexts::shownTimeWithTenths() {
    QFETCH(qint64, milliseconds);
    QFETCH(QString, expected);
    QCOMPARE(MsToTimeText(milliseconds), expected);
    // The box reads back what it shows.
    QCOMPARE(TimeTextToMs(expected).value_or(-1), milliseconds / 100 * 100);
}

void TestTexts::lengthText_data() {
    QTest::addColumn<qint64>("samples");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole seconds") << 40 * 48000LL << "40";
    // 588960 / 48000 is exactly 12.27.
    QTest::newRow("the last part of a second") << 588960LL << "12.27";
    // 72000 samples are 1.5 seconds. A length that is not whole gets two decimals, hence the
    // closing zero.
    QTest::newRow("a half") << 24000LL + 48000 << "1.50";
    // 48001 samples are 1.00002 seconds. Whether a length is whole is judged after rounding to
    // hundredths, or this would read "1.00".
    QTest::newRow("rounded to the hundredth") << 48000LL + 1 << "1";
    QTest::newRow("nothing") << 0LL << "0";
}

void TestTexts::lengthText() {
    QFETCH(qint64, samples);
    QFETCH(QString, expected);
    QCOMPARE(SegmentLengthText(samples, 48000), expected);
}

void TestTexts::timeText_data() {
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << "0"
                          << "00:00:00";
    QTest::newRow("forty") << "40"
                           << "00:00:40";
    QTest::newRow("one minute") << "60"
                                << "00:01:00";
    QTest::newRow("just under an hour") << "3599"
                                        << "00:59:59";
    QTest::newRow("one hour") << "3600"
                              << "01:00:00";
    QTest::newRow("mixed") << "3723"
                           << "01:02:03";
    // Hours are not wrapped at 24 and grow past two digits.
    QTest::newRow("hundred hours") << "360000"
                                   << "100:00:00";
    QTest::newRow("not a number") << "abc"
                                  << "00:00:00";
    QTest::newRow("empty") << ""
                           << "00:00:00";
    // Reading stops at the first character that is no digit, so "75s" counts as 75. TimeTextToSec
    // is stricter and refuses such a text.
    QTest::newRow("leading number counts") << "75s"
                                           << "00:01:15";
}

void TestTexts::timeText() {
    QFETCH(QString, seconds);
    QFETCH(QString, expected);
    QCOMPARE(SecToTimeText(seconds), expected);
}

void TestTexts::shippedLanguageFilesHaveEveryKey_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("English") << QStringLiteral(QUAVIX_SOURCE_DIR "/lang/Quavix.txt");
    QTest::newRow("Simplified Chinese") << QStringLiteral(QUAVIX_SOURCE_DIR "/lang/zh_CN/Quavix.txt");
}

void TestTexts::shippedLanguageFilesHaveEveryKey() {
    QFETCH(QString, file);
    const IniFile ini = IniFile::load(file);
    // These lists are kept by hand. A key newly used by the program is checked here only after it
    // has been added to one of them.
    const QStringList mainKeys = {"name",
                                  "lbl_version",
                                  "Btn_add",
                                  "Btn_Finish",
                                  "Btn_Help",
                                  "Btn_start",
                                  "BrowerHint",
                                  "outHint",
                                  "Cut_lbltitle1",
                                  "Cut_lbltitle2",
                                  "Cut_lbltitle3",
                                  "lbl_wait",
                                  "lbl_fail_information",
                                  "lbl_success_information",
                                  "Language",
                                  "Btn_FrmMinHint",
                                  "Btn_FrmCloseHint",
                                  "Btn_HelpHint",
                                  "Btn_addHint",
                                  "Btn_AvplayHint",
                                  "Btn_AvPauseHint",
                                  "Btn_AvstopHint",
                                  "Btn_beginslipHint",
                                  "Btn_endslipHint",
                                  "Btn_starttime_upHint",
                                  "Btn_starttime_downHint",
                                  "Btn_endtime_upHint",
                                  "Btn_endtime_downHint",
                                  "Btn_startHint",
                                  "Btn_WaitCancel",
                                  "lbl_length",
                                  "TimeEditHint",
                                  "TimeEditRefused"};
    const QStringList infoKeys = {
        "strFailStopped",  "strAddDlgTitle",   "strSupportedFiles",    "strAddFail",
        "strAnalyseFail",  "strInfo",          "strLoadFail",          "strLoadFailReason",
        "strError",        "strSourceError",   "strSourceDestError",   "strDestFileExists",
        "strDeleteError",  "strSaveDlgTitle",  "strSaveFilter",        "strTooShort",
        "strNoRoom",       "strPlayFail",      "strSaveFolderMissing", "strFailSource",
        "strFailEmpty",    "strFailTempSpace", "strFailNoTempFolder",  "strFailFolder",
        "strFailReadOnly", "strFailDiskFull",  "strFailNameTaken",     "strFailOther",
        "strAddMissing",   "strAddFolder",     "strAddUnreadable",     "strLoadFailDisk",
        "strStopOnClose",  "strNoBrowser",     "strNoFileManager"};
    // Two checks are needed, because a key with an empty value is found and would not give the
    // default.
    for (const QString &key : mainKeys)
        QVERIFY2(!ini.value("Main", key, MissingLangText).isEmpty() &&
                     ini.value("Main", key, MissingLangText) != MissingLangText,
                 qPrintable(key));
    for (const QString &key : infoKeys)
        QVERIFY2(ini.value("information", key, MissingLangText) != MissingLangText, qPrintable(key));
    // Texts that follow a quoted path keep their leading blank.
    for (const char *key : {"strAddFail", "strAddMissing", "strAddFolder", "strAddUnreadable"})
        QVERIFY(ini.value("information", key, "").startsWith(u' '));
    // Values are trimmed before their quotes are dropped, so in the file such a text must stand in
    // quotes for its leading blank to survive.
    QVERIFY(ini.value("information", "strSaveFolderMissing", "").startsWith(u' '));
    QVERIFY(ini.value("information", "strPlayFail", "").startsWith(u' '));
    for (const char *key : {"strNoBrowser", "strNoFileManager"})
        QVERIFY(ini.value("information", key, "").startsWith(u' '));
    QVERIFY(ini.value("information", "strSupportedFiles", "").contains(";;"));
}

// Creates a QCoreApplication, which applicationDirPath needs, but no GUI, so the tests run without
// a display.
QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
