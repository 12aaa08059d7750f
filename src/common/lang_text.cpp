#include "common/lang_text.h"

#include "common/ini_file.h"

#include <QCoreApplication>

namespace quavix {

namespace {
QString &langFileName() {
    static QString name;
    return name;
}
} // namespace

QString currentLangFile() {
    return langFileName().isEmpty() ? LangFile : langFileName();
}

void setLangFile(const QString &fileName) {
    langFileName() = fileName;
}

QString ReadLangText(const QString &FileName, const QString &Section, const QString &Key) {
    const QString path = QCoreApplication::applicationDirPath() + u'/' + FileName;
    return readIniText(path, Section, Key, MissingLangText);
}

} // namespace quavix
