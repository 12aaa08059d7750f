#include "common/lang_text.h"

#include "common/ini_file.h"

#include <QCoreApplication>

namespace quavix {

QString ReadLangText(const QString &FileName, const QString &Section, const QString &Key) {
    const QString path = QCoreApplication::applicationDirPath() + u'/' + FileName;
    return readIniText(path, Section, Key, MissingLangText);
}

} // namespace quavix
