// Writing one value into an INI file edits the file in place: only the bytes of the value's own line
// change, or its line (and section) is inserted; every other byte stays.
#include "common/ini_file.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace quavix;

namespace {

// Encodes text as UTF-16LE without a byte order mark, since QStringEncoder writes one only when
// asked. Rows that need a marked file put Utf16Bom in front themselves.
QByteArray utf16(const QString &text) {
    QStringEncoder encode(QStringEncoder::Utf16LE);
    return encode(text);
}

// FF FE is the mark of little-endian UTF-16, so it has to agree with the encoder in utf16().
const QByteArray Utf16Bom("\xFF\xFE", 2);

// Comment lines up to a little over size bytes.
QByteArray filler(qsizetype size) {
    // The line is 58 bytes with its break and starts with a semicolon, so it adds bulk without
    // adding a section or key.
    QByteArray line("; padding padding padding padding padding padding padding\n");
    QByteArray bytes;
    // The test is <=, so the result is longer than size by 1 to 58 bytes: size 0 gives one line,
    // size 58 gives two (116 bytes). The size tests rely on the result exceeding the limit, not
    // just reaching it.
    while (bytes.size() <= size)
        bytes += line;
    return bytes;
}

} // namespace

// Each test puts known bytes into a file in a temporary folder, writes one value through
// writeIniText() or IniFile, and compares the whole file with the expected bytes. Accepted writes
// are also read back with readIniText(), and refused ones must leave the file as it was. The
// _data() functions supply the rows, which the function of the same name fetches by column name.
class TestIniFile : public QObject {
    Q_OBJECT

  private:
    // Lives as long as the test object and is deleted with it. The rows share one path.ini in it,
    // each overwriting the last.
    QTemporaryDir m_dir;
    QString writeFile(const QByteArray &bytes);
    QByteArray readFile(const QString &path);

  private Q_SLOTS:
    void writeChangesOnlyItsLine_data();
    void writeChangesOnlyItsLine();
    void writeThatCannotBeReadBackIsRefused_data();
    void writeThatCannotBeReadBackIsRefused();
    void writeCreatesAMissingFile();
    void documentCutShortIsNeverSaved();
};

// Truncates, so a shorter row keeps nothing of a longer one before it. The file is closed on
// return, so the code under test sees the bytes on disk. A failure ends the process through
// qFatal(), because QVERIFY returns without a value and cannot be used in a function that returns
// one.
QString TestIniFile::writeFile(const QByteArray &bytes) {
    const QString path = m_dir.filePath(QStringLiteral("path.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A file that cannot be opened gives an empty array. The expected contents are not empty, so that
// still fails the comparison.
QByteArray TestIniFile::readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestIniFile::writeChangesOnlyItsLine_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("Latin-1 bytes stay")
        << QByteArray("; caf\xE9 cr\xE8me\n[path]\npathname=/old/\n") << "/new/"
        << QByteArray("; caf\xE9 cr\xE8me\n[path]\npathname=/new/\n");
    // QByteArrayLiteral takes its size from the literal. A QByteArray made from a plain char
    // pointer would end at the NUL, and the row would lose everything after it.
    QTest::newRow("NUL stays") << QByteArrayLiteral("[a]\nx=1\0junk\n[path]\npathname=/old/\n") << "/new/"
                               << QByteArrayLiteral("[a]\nx=1\0junk\n[path]\npathname=/new/\n");
    QTest::newRow("lone CRs stay") << QByteArray("[a]\rx=1\r[path]\rpathname=/old/\r") << "/new/"
                                   << QByteArray("[a]\rx=1\r[path]\rpathname=/new/\r");
    QTest::newRow("mixed line breaks stay") << QByteArray("[a]\r\nx=1\n[path]\r\npathname=/old/\n") << "/new/"
                                            << QByteArray("[a]\r\nx=1\n[path]\r\npathname=/new/\n");
    // The key goes after the last key of its section and before the comment that leads to the next
    // one. It takes CR LF from other=1, although the file's first lines end in LF.
    QTest::newRow("inserted key ends like the line it follows")
        << QByteArray("[a]\nx=1\n[path]\r\nother=1\r\n; note\n[b]\ny=2\n") << "/new/"
        << QByteArray("[a]\nx=1\n[path]\r\nother=1\r\npathname=/new/\r\n; note\n[b]\ny=2\n");
    // The header has no break, so one must come before the key or both would share a line. The
    // file still ends without a break afterwards.
    QTest::newRow("key after a last header without a break")
        << QByteArray("[a]\r\nx=1\r\n[path]") << "/new/"
        << QByteArray("[a]\r\nx=1\r\n[path]\r\npathname=/new/");
    QTest::newRow("section appended with the file's break")
        << QByteArray("[a]\r\nx=1") << "/new/" << QByteArray("[a]\r\nx=1\r\n[path]\r\npathname=/new/\r\n");
    // The spelling PathName and the blank after = stay, while the two blanks behind the old value
    // go with it.
    QTest::newRow("key written as found, blanks after = kept")
        << QByteArray("[Path]\nPathName = /old/  \n") << "/new/" << QByteArray("[Path]\nPathName = /new/\n");
    QTest::newRow("first of two keys") << QByteArray("[path]\npathname=/a/\npathname=/b/\n") << "/new/"
                                       << QByteArray("[path]\npathname=/new/\npathname=/b/\n");
    // Without the quotes, the blanks at both ends would be lost in reading.
    QTest::newRow("value with blanks goes in quotes") << QByteArray("[path]\npathname=/old/\n") << " /a b/ "
                                                      << QByteArray("[path]\npathname=\" /a b/ \"\n");
    // A reader takes one pair of quotes off, so a value that has its own pair needs a second one
    // around it to come back unchanged.
    QTest::newRow("quoted value keeps its quotes") << QByteArray("[path]\npathname=/old/\n") << "\"/q/\""
                                                   << QByteArray("[path]\npathname=\"\"/q/\"\"\n");
    // A UTF-16 file without BOM reads as bytes: it is left whole, and the key goes after it.
    const QByteArray noBom = utf16("[path]\r\npathname=/old/\r\n");
    // Seen as bytes, the file's breaks are 0D 00 0A 00, where CR is not directly followed by LF.
    // The added lines accordingly end in a lone CR.
    QTest::newRow("UTF-16 without BOM stays") << noBom << "/new/" << noBom + "[path]\rpathname=/new/\r";
    QTest::newRow("UTF-16 odd last byte stays last")
        << Utf16Bom + utf16("[path]\r\npathname=/old/\r\n") + "A"
        << "/new/" << Utf16Bom + utf16("[path]\r\npathname=/new/\r\n") + "A";
    // Text added after the odd byte would be shifted by one byte and no longer form the same
    // UTF-16 units.
    QTest::newRow("UTF-16 section goes before the odd byte")
        << Utf16Bom + utf16("[a]\r\nx=1\r\n") + "A" << QString::fromUtf8("/音乐/")
        << Utf16Bom + utf16(QString::fromUtf8("[a]\r\nx=1\r\n[path]\r\npathname=/音乐/\r\n")) + "A";
    // U+0A0D is the bytes 0D 0A: a CR LF only to a reader of bytes.
    QTest::newRow("UTF-16 edited in units")
        << Utf16Bom + utf16(QString::fromUtf8("; \u0A0D\u0A0A\n[path]\npathname=/old/\n")) << "/new/"
        << Utf16Bom + utf16(QString::fromUtf8("; \u0A0D\u0A0A\n[path]\npathname=/new/\n"));
    // Twice the read limit puts the end of the file well outside what is read, so those bytes must
    // be carried over without having been parsed.
    const QByteArray tail = filler(2 * IniFile::MaxReadBytes);
    QTest::newRow("tail beyond what a read reads stays") << "[path]\npathname=/old/\n" + tail << "/new/"
                                                         << "[path]\npathname=/new/\n" + tail;
    // The end of [path] lies beyond the read limit, yet the key can be placed directly under its
    // header, within reach of a later read.
    QTest::newRow("key inserted early in a long file") << "[path]\n" + tail + "[b]\ny=1\n"
                                                       << "/new/"
                                                       << "[path]\npathname=/new/\n" + tail + "[b]\ny=1\n";
}

void TestIniFile::writeChangesOnlyItsLine() {
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    const QString path = writeFile(before);
    QVERIFY(writeIniText(path, "path", "pathname", value));
    QCOMPARE(readFile(path), after);
    // Section and key are asked for in another case, so the lookup must ignore case. The default
    // "-" is no row's value, so a key that is not found cannot pass for a match.
    QCOMPARE(readIniText(path, "PATH", "PathName", "-"), value);
}

void TestIniFile::writeThatCannotBeReadBackIsRefused_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QByteArray small("[path]\npathname=/old/\n");
    // Written as it is, this value would end at /a and the rest would become a section x with a
    // key y.
    QTest::newRow("line break in the value") << small << "path"
                                             << "pathname"
                                             << "/a\n[x]\ny=/";
    QTest::newRow("CR in the value") << small << "path"
                                     << "pathname"
                                     << "/a\r/";
    // The NUL is joined on as a QChar, because a string literal converted to QString would end
    // there.
    QTest::newRow("NUL in the value") << small << "path"
                                      << "pathname" << QString("/a") + QChar(0) + "/";
    // The line would be a=b=/x/, which reads as key a with the value b=/x/.
    QTest::newRow("= in the key") << small << "path"
                                  << "a=b"
                                  << "/x/";
    QTest::newRow("] in the section") << small << "a]b"
                                      << "pathname"
                                      << "/x/";
    QTest::newRow("blank around the key") << small << "path"
                                          << " pathname"
                                          << "/x/";
    QTest::newRow("empty key") << small << "path"
                               << ""
                               << "/x/";
    // The new section would have to go at the end, past the read limit, where readIniText() would
    // not find it.
    const QByteArray tail = filler(2 * IniFile::MaxReadBytes);
    QTest::newRow("new section beyond what a read reads") << tail << "path"
                                                          << "pathname"
                                                          << "/x/";
    QTest::newRow("key beyond what a read reads") << tail + "[path]\npathname=/old/\n"
                                                  << "path"
                                                  << "pathname"
                                                  << "/x/";
}

// A refusal has two parts: writeIniText() returns false, and the file keeps its bytes, so the
// check has to come before anything is written.
void TestIniFile::writeThatCannotBeReadBackIsRefused() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = writeFile(before);
    QVERIFY(!writeIniText(path, section, key, value));
    QCOMPARE(readFile(path), before);
}

// With no existing line to copy a break from, LF is used. The second write then appends its
// section and leaves the first alone.
void TestIniFile::writeCreatesAMissingFile() {
    const QString path = m_dir.filePath(QStringLiteral("new.ini"));
    QVERIFY(writeIniText(path, "path", "pathname", "/a/"));
    QCOMPARE(readFile(path), QByteArray("[path]\npathname=/a/\n"));
    QVERIFY(writeIniText(path, "other", "k", "v"));
    QCOMPARE(readFile(path), QByteArray("[path]\npathname=/a/\n[other]\nk=v\n"));
}

void TestIniFile::documentCutShortIsNeverSaved() {
    // One line or less over the limit is enough for load() to hold only the start of the file.
    const QByteArray big = "[path]\npathname=/old/\n" + filler(IniFile::MaxReadBytes);
    const QString path = writeFile(big);
    IniFile ini = IniFile::load(path);
    QCOMPARE(ini.value("path", "pathname", "-"), QString("/old/"));
    // Changing the value in memory succeeds, since the key is in the part that was read. Only
    // save() must fail: writing the shortened document would drop the rest of the file.
    QVERIFY(ini.setValue("path", "pathname", "/new/"));
    QVERIFY(!ini.save(path));
    QCOMPARE(readFile(path), big);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
