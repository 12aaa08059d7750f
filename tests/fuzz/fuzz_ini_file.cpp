// The INI writer and reader on any bytes: a write either leaves the document exactly as it was, or
// changes the bytes of one line only (or inserts lines) and a read then gives the value back, while
// every other key reads as before. A violation aborts, so libFuzzer keeps the input.
//
// Input: the file's bytes; the last bytes choose the section, key and value (a value may also be
// taken from the front of the input).
#include "common/ini_file.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdio>
#include <cstdlib>

using quavix::IniFile;

namespace {

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// Names a read can match: a write with them and a plain value must succeed.
constexpr std::array PlainSections{"path", "PATH", "Main", "information", "a"};
constexpr std::array PlainKeys{"pathname", "PathName", "name", "Btn_add", "k"};
// Names no read can match as written.
constexpr std::array OddSections{"", " path", "a]b", "[x]", "p\nq"};
constexpr std::array OddKeys{"", "k=v", " k", "[x]", "a\rb"};
constexpr std::array Values{"/home/u/Music/iPhone Ringtones/", "",    " padded ", "\"quoted\"", "\"", "a\nb",
                            "\xE6\xB7\xBB\xE5\x8A\xA0",        "x=y", "[path]"};

// Reads looked at before and after a write; none is the key written unless chosen so.
constexpr std::array<std::array<const char *, 2>, 5> Probes{
    {{"path", "other"}, {"Main", "name"}, {"information", "strInfo"}, {"a", "k"}, {"", "k"}}};

bool hasLineBreak(const QByteArray &bytes, bool utf16, qsizetype begin, qsizetype end) {
    const qsizetype unit = utf16 ? 2 : 1;
    for (qsizetype i = begin; i + unit <= end; i += unit) {
        const int c = utf16 ? (static_cast<uchar>(bytes[i]) | static_cast<uchar>(bytes[i + 1]) << 8)
                            : static_cast<uchar>(bytes[i]);
        if (c == '\n' || c == '\r' || c == '\0')
            return true;
    }
    return false;
}

// Checks that after is before with at most one line's text replaced or text inserted: the bytes
// before differ from are one run, and that run held no line break.
void checkOnlyOneLineChanged(const QByteArray &before, const QByteArray &after) {
    const qsizetype shorter = qMin(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const bool utf16 = before.startsWith("\xFF\xFE");
    if (utf16) {
        // Whole units: the run starts on a unit, and an odd last byte stays last.
        FUZZ_CHECK((after.size() - before.size()) % 2 == 0);
        prefix = 2 + qMax<qsizetype>(0, prefix - 2) / 2 * 2;
    }
    FUZZ_CHECK(!hasLineBreak(before, utf16, prefix, before.size() - suffix));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool plainNames = input.ConsumeIntegralInRange(0, 3) != 0;
    const char *section =
        plainNames ? input.PickValueInArray(PlainSections) : input.PickValueInArray(OddSections);
    const char *key = plainNames ? input.PickValueInArray(PlainKeys) : input.PickValueInArray(OddKeys);
    QString value;
    if (input.ConsumeBool())
        value = QString::fromUtf8(input.PickValueInArray(Values));
    else
        value = QString::fromStdString(input.ConsumeRandomLengthString(64));
    const std::vector<char> rest = input.ConsumeRemainingBytes<char>();
    const QByteArray before(rest.data(), static_cast<qsizetype>(rest.size()));

    IniFile ini = IniFile::fromBytes(before);
    std::array<QString, Probes.size()> probed;
    for (std::size_t i = 0; i < Probes.size(); ++i)
        probed[i] = ini.value(Probes[i][0], Probes[i][1], QStringLiteral("\x01missing"));

    const bool written = ini.setValue(section, key, value);
    const QByteArray &after = ini.bytes();
    if (!written) {
        FUZZ_CHECK(after == before);
        // A plain write into a small file never needs refusing.
        const bool plainValue = !value.contains(u'\n') && !value.contains(u'\r') && !value.contains(QChar(0));
        FUZZ_CHECK(!(plainNames && plainValue && before.size() < IniFile::MaxReadBytes / 2));
        return 0;
    }

    FUZZ_CHECK(IniFile::fromBytes(after).value(section, key, QStringLiteral("\x01missing")) == value);
    checkOnlyOneLineChanged(before, after);
    if (qMax(before.size(), after.size()) <= IniFile::MaxReadBytes) {
        for (std::size_t i = 0; i < Probes.size(); ++i) {
            if (QString::compare(Probes[i][0], section, Qt::CaseInsensitive) == 0 &&
                QString::compare(Probes[i][1], key, Qt::CaseInsensitive) == 0)
                continue;
            FUZZ_CHECK(ini.value(Probes[i][0], Probes[i][1], QStringLiteral("\x01missing")) == probed[i]);
        }
    }
    return 0;
}
