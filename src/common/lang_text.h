// Interface texts, looked up by section and key in the language file beside the executable, with the
// English texts built into the program for any key that file lacks.
#pragma once

#include <QString>

namespace quavix {

// The language file every caller passes, relative to the executable's folder.
inline const QString LangFile = QStringLiteral("lang/Quavix.txt");

// The text given for a missing language file, section or key.
inline const QString MissingLangText = QStringLiteral("3.5.1.1");

// Reads Key in Section of FileName (relative to the executable's folder). The file is read on
// every call, so a change to it shows in texts read afterwards. Missing file, section or key
// give "3.5.1.1"; a key with an empty value gives the empty text.
[[nodiscard]] QString ReadLangText(const QString &FileName, const QString &Section, const QString &Key);

// The language file the program's texts come from: LangFile, unless a test has pointed the program
// at another file (relative to the executable's folder as well). An empty name restores LangFile.
[[nodiscard]] QString currentLangFile();
void setLangFile(const QString &fileName);

// The program's own English text of Key in Section, built in from the English language file; "3.5.1.1"
// for a key that file does not have.
[[nodiscard]] QString builtInLangText(const QString &section, const QString &key);

// The language file's text, or the built-in English text where the file has none for the key (the
// file is missing, empty, damaged, cut short, or made for an earlier version of the program). A key
// with an empty value in the file gives the empty text.
[[nodiscard]] QString langText(const QString &section, const QString &key);

// The language file's text, or the built-in English one, or `fallback` where neither has the key.
[[nodiscard]] inline QString langTextOr(const QString &section, const QString &key, const QString &fallback) {
    const QString text = langText(section, key);
    return text == MissingLangText ? fallback : text;
}

} // namespace quavix
