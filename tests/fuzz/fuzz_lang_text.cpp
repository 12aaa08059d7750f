// The language-text lookup on any language file: every text the program reads is looked up in the
// file beside the executable, as the program does, and must match the same look-up in memory and
// the look-up with the section and key in other letter cases. A violation aborts.
#include "common/ini_file.h"
#include "common/lang_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Prints the failed condition with its place and aborts, which libFuzzer treats as a crash. The
// do-while wrapper makes a use of it one statement, so it can stand after an if without braces.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace {

struct Text {
    const char *section;
    const char *key;
};

// Every section and key the program reads.
constexpr Text Texts[] = {
    {"Main", "name"},
    {"Main", "lbl_version"},
    {"Main", "Btn_add"},
    {"Main", "Btn_Finish"},
    {"Main", "Btn_Help"},
    {"Main", "Btn_start"},
    {"Main", "BrowerHint"},
    {"Main", "outHint"},
    {"Main", "Cut_lbltitle1"},
    {"Main", "Cut_lbltitle2"},
    {"Main", "Cut_lbltitle3"},
    {"Main", "lbl_wait"},
    {"Main", "lbl_fail_information"},
    {"Main", "lbl_success_information"},
    {"information", "HelpUrl"},
    {"information", "strAddDlgTitle"},
    {"information", "strSupportedFiles"},
    {"information", "strAddFail"},
    {"information", "strAnalyseFail"},
    {"information", "strInfo"},
    {"information", "strLoadFail"},
    {"information", "strLoadFailReason"},
    {"information", "strError"},
    {"information", "strSourceError"},
    {"information", "strSourceDestError"},
    {"information", "strDestFileExists"},
    {"information", "strDeleteError"},
    {"information", "strSaveDlgTitle"},
    {"information", "strSaveFilter"},
};

// Plain pointers, so the objects can be made in LLVMFuzzerInitialize once the application object
// exists. They stay alive for the whole process and are shared by all inputs.
QTemporaryDir *folder = nullptr;
QString *fileName = nullptr; // relative to the executable's folder, as the program passes it

} // namespace

// libFuzzer calls this once before the first input. The application object is static so that it
// outlives the call, and it must exist before applicationDirPath() is asked for.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    if (!folder->isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        std::abort();
    }
    // With the executable in /build/fuzz and the folder at /tmp/x, this gives
    // ../../tmp/x/Quavix.txt.
    fileName = new QString(
        QDir(QCoreApplication::applicationDirPath()).relativeFilePath(folder->filePath("Quavix.txt")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The same file is rewritten for each input; truncating keeps the tail of a longer earlier
    // input out of a shorter one.
    QFile file(folder->filePath("Quavix.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the language file\n");
        std::abort();
    }
    // Closing writes out the buffered bytes; without it the look-ups below could read an
    // incomplete file.
    file.close();

    const quavix::IniFile inMemory = quavix::IniFile::fromBytes(bytes);
    for (const Text &text : Texts) {
        const QString found = quavix::ReadLangText(*fileName, text.section, text.key);
        // The in-memory side uses MissingLangText as its default, so a text absent from the input
        // must come back as that same value from the file look-up.
        FUZZ_CHECK(found == inMemory.value(text.section, text.key, quavix::MissingLangText));
        const QString section = QString::fromLatin1(text.section);
        const QString key = QString::fromLatin1(text.key);
        // For example Main and Btn_add are looked up again as MAIN and btn_add, and must give the
        // same text, or the same missing value.
        FUZZ_CHECK(found == quavix::ReadLangText(*fileName, section.toUpper(), key.toLower()));
    }
    return 0;
}
