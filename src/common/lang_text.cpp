#include "common/lang_text.h"

#include "common/ini_file.h"

#include <QCoreApplication>
#include <QFile>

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

namespace {
// The look-up's answer for a key the file does not have: no value can hold a NUL, since it ends the
// line it is on.
const QString &absentText() {
    static const QString absent(1, QChar(0));
    return absent;
}
} // namespace

QString builtInLangText(const QString &section, const QString &key) {
    // The English language file, compiled into the program: one source for the texts on disk and
    // these.
    static const IniFile english = [] {
        QFile file(QStringLiteral(":/lang/Quavix.txt"));
        return IniFile::fromBytes(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }();
    return english.value(section, key, MissingLangText);
}

QString langText(const QString &section, const QString &key) {
    const QString path = QCoreApplication::applicationDirPath() + u'/' + currentLangFile();
    const QString text = readIniText(path, section, key, absentText());
    return text == absentText() ? builtInLangText(section, key) : text;
}

} // namespace quavix
