// Interface texts, looked up by section and key in the language file beside the executable.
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

// Shorthand for the language file's texts.
[[nodiscard]] inline QString langText(const QString &section, const QString &key) {
    return ReadLangText(currentLangFile(), section, key);
}

// The language file's text, or `fallback` where the file has none for the key (a file made for an
// earlier version of the program).
[[nodiscard]] inline QString langTextOr(const QString &section, const QString &key, const QString &fallback) {
    const QString text = langText(section, key);
    return text == MissingLangText ? fallback : text;
}

} // namespace quavix
