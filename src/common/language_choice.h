// Which language's texts one user sees: a choice kept in the user's configuration folder that
// names one of the language files shipped beside the executable, so that nothing under the
// program's own folder has to change.
#pragma once

#include <QString>
#include <QStringList>

namespace quavix {

// The file that keeps the choice: the configuration folder + "/korvel/language.ini", section
// "language", key "name".
[[nodiscard]] QString languageChoicePath();

// The languages shipped beside the executable: "en" for lang/Quavix.txt, and the name of every
// folder of lang/ that holds a Quavix.txt (such as "zh_CN").
[[nodiscard]] QStringList availableLanguages();

// The language file of a shipped language, relative to the executable's folder, matched without
// regard to case; empty for a language that is not shipped.
[[nodiscard]] QString langFileOf(const QString &language);

// The language file the user chose; LangFile when there is no choice or it names a language that
// is not shipped (any more).
[[nodiscard]] QString chosenLangFile();

// Keeps language (one of availableLanguages()) as the user's choice. False when it cannot be
// written.
[[nodiscard]] bool saveLanguageChoice(const QString &language);

} // namespace quavix
