#include "common/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace quavix {

namespace {

// A section header "[name]" gives the trimmed name; any other line gives a null string.
QString sectionName(const QString &line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return {};
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return {};
    return t.mid(1, close - 1).trimmed();
}

// Splits "key = value" into its trimmed key and trimmed, unquoted value.
bool splitKeyLine(const QString &line, QString *key, QString *value) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (key->isEmpty())
        return false;
    QString v = line.mid(eq + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    *value = v;
    return true;
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

IniFile IniFile::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.read(MaxReadBytes));
}

IniFile IniFile::fromBytes(const QByteArray &bytes) {
    IniFile ini;
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        ini.m_encoding = Encoding::Utf16LeBom;
        QStringDecoder decode(QStringDecoder::Utf16LE);
        text = decode(bytes.mid(2));
    } else {
        QByteArray body = bytes;
        if (body.startsWith("\xEF\xBB\xBF")) {
            ini.m_encoding = Encoding::Utf8Bom;
            body.remove(0, 3);
        }
        QStringDecoder decode(QStringDecoder::Utf8);
        text = decode(body);
    }
    if (text.contains(QStringLiteral("\r\n")))
        ini.m_newline = QStringLiteral("\r\n");
    // A NUL ends a line like a line break does: binary junk never merges into a value.
    text.replace(QChar(u'\0'), u'\n');
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    ini.m_lines = text.split(u'\n');
    if (!ini.m_lines.isEmpty() && ini.m_lines.last().isEmpty())
        ini.m_lines.removeLast();
    return ini;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const {
    bool inSection = false;
    for (const QString &line : m_lines) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        if (splitKeyLine(line, &k, &v) && sameName(k, key))
            return v;
    }
    return defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) {
    const QString newLine = key + u'=' + value;
    bool inSection = false;
    qsizetype sectionEnd = -1; // index after the last key line of the matching section
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = sectionName(m_lines[i]);
        if (!name.isNull()) {
            if (inSection)
                break;
            inSection = sameName(name, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        if (splitKeyLine(m_lines[i], &k, &v)) {
            if (sameName(k, key)) {
                m_lines[i] = newLine;
                return;
            }
            sectionEnd = i + 1;
        }
    }
    if (sectionEnd >= 0) {
        m_lines.insert(sectionEnd, newLine);
        return;
    }
    m_lines.append(u'[' + section + u']');
    m_lines.append(newLine);
}

bool IniFile::save(const QString &path) const {
    QString text = m_lines.join(m_newline);
    text += m_newline;
    QByteArray bytes;
    switch (m_encoding) {
    case Encoding::Utf16LeBom: {
        QStringEncoder encode(QStringEncoder::Utf16LE);
        bytes = QByteArray("\xFF\xFE", 2) + QByteArray(encode(text));
        break;
    }
    case Encoding::Utf8Bom:
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    case Encoding::Utf8:
        bytes = text.toUtf8();
        break;
    }
    // Written to a temporary file and renamed over the old one, so a failed write never leaves
    // a truncated settings file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString readIniText(const QString &path, const QString &section, const QString &key, const QString &defaultValue) {
    return IniFile::load(path).value(section, key, defaultValue);
}

bool writeIniText(const QString &path, const QString &section, const QString &key, const QString &value) {
    IniFile ini;
    if (QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // The whole file is kept on a write, however long, so that nothing of it is lost.
        ini = IniFile::fromBytes(file.readAll());
    }
    ini.setValue(section, key, value);
    return ini.save(path);
}

} // namespace quavix
