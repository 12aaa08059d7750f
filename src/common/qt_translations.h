// Qt's own texts (the buttons of file dialogs and message boxes, among others) in the language of
// the interface texts.
#pragma once

#include <QString>

class QObject;
class QTranslator;

namespace quavix {

// The language of the language file: key "Language" of section "Main", such as "zh_CN"; "en" when
// the key is missing or empty.
[[nodiscard]] QString interfaceLanguage();

// Installs Qt's translations for `language` (a locale name such as "zh_CN") from Qt's translation
// folder into the application, owned by `owner`. Returns the translator, or null for English, for a
// text that names no language, and when Qt has no translation for it (Qt's texts stay English).
QTranslator *installQtTranslations(const QString &language, QObject *owner);

} // namespace quavix
