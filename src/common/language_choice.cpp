/*
 * Turns a stored language name into the relative path of a text file. The name is checked when it
 * is read, against the folders present at that moment, so a choice whose folder has gone falls
 * back to LangFile while the stored name stays.
 */
#include "common/language_choice.h"

#include "common/ini_file.h"
#include "common/lang_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quavix {

namespace {

const QString Section = QStringLiteral("language");
const QString Key = QStringLiteral("name");
const QString English = QStringLiteral("en");

QString appFolder() {
    return QCoreApplication::applicationDirPath() + u'/';
}

} // namespace

QString languageChoicePath() {
    // The generic location has no application name in it, so the path does not depend on how the
    // program names itself to Qt.
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.endsWith(u'/'))
        config += u'/';
    return config + QStringLiteral("korvel/language.ini");
}

QStringList availableLanguages() {
    QStringList languages{English};
    const QDir lang(appFolder() + QStringLiteral("lang"));
    const QStringList folders = lang.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &folder : folders) {
        if (QFileInfo(lang.filePath(folder + QStringLiteral("/Quavix.txt"))).isFile())
            languages << folder;
    }
    return languages;
}

QString langFileOf(const QString &language) {
    // English lies directly in lang/, not in a folder of its own.
    if (language.compare(English, Qt::CaseInsensitive) == 0)
        return LangFile;
    // Only a name from the list: a choice never leads out of lang/.
    for (const QString &shipped : availableLanguages()) {
        // The folder's own spelling goes into the path: "ZH_cn" finds "zh_CN", which a
        // case-sensitive file system needs.
        if (shipped.compare(language, Qt::CaseInsensitive) == 0)
            return QStringLiteral("lang/%1/Quavix.txt").arg(shipped);
    }
    return {};
}

QString chosenLangFile() {
    const QString language = readIniText(languageChoicePath(), Section, Key, QString());
    const QString file = language.isEmpty() ? QString() : langFileOf(language);
    return file.isEmpty() ? LangFile : file;
}

bool saveLanguageChoice(const QString &language) {
    const QString path = languageChoicePath();
    // The write creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeIniText(path, Section, Key, language);
}

} // namespace quavix
