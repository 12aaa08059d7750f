#include "common/qt_translations.h"

#include "common/lang_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quavix {

QString interfaceLanguage() {
    const QString language = langText(QStringLiteral("Main"), QStringLiteral("Language"));
    if (language.isEmpty() || language == MissingLangText)
        return QStringLiteral("en");
    return language;
}

QTranslator *installQtTranslations(const QString &language, QObject *owner) {
    // The file name is built from the parsed locale, never from the text itself, so a language
    // file cannot point the program at a file of its choosing.
    const QLocale locale(language);
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        return nullptr;
    auto *translator = new QTranslator(owner);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace quavix
