#include "common/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace quavix {

namespace {

// Where the text of the file lies, and in which units it is written.
struct TextLayout {
    bool utf16 = false;  // UTF-16 LE with BOM: two-byte units; otherwise bytes read as UTF-8
    qsizetype begin = 0; // after the BOM
    qsizetype end = 0;   // after the last whole unit: an odd last byte of UTF-16 is not text
    [[nodiscard]] qsizetype unit() const { return utf16 ? 2 : 1; }
};

TextLayout layoutOf(const QByteArray &bytes, qsizetype size) {
    TextLayout layout;
    if (bytes.startsWith("\xFF\xFE")) {
        layout.utf16 = true;
        layout.begin = 2;
        layout.end = layout.begin + (size - layout.begin) / 2 * 2;
    } else {
        layout.begin = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        layout.end = size;
    }
    return layout;
}

char16_t unitAt(const QByteArray &bytes, const TextLayout &layout, qsizetype pos) {
    const auto byte = [&](qsizetype i) { return static_cast<char16_t>(static_cast<uchar>(bytes[i])); };
    return layout.utf16 ? static_cast<char16_t>(byte(pos) | byte(pos + 1) << 8) : byte(pos);
}

// One line of the text as byte offsets: its text is [begin, end), its line break [end, next).
// The last line of a text without a final break has end == next.
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    [[nodiscard]] bool hasBreak() const { return next > end; }
};

// The line that starts at begin. CR LF, a lone CR, a lone LF and a NUL each end a line, as they do
// for a read: a NUL never lets binary junk run into a value.
Line lineAt(const QByteArray &bytes, const TextLayout &layout, qsizetype begin) {
    const qsizetype unit = layout.unit();
    for (qsizetype pos = begin; pos < layout.end; pos += unit) {
        const char16_t c = unitAt(bytes, layout, pos);
        if (c > u'\r')
            continue;
        if (c == u'\n' || c == u'\0')
            return {begin, pos, pos + unit};
        if (c == u'\r') {
            const qsizetype after = pos + unit;
            const bool crlf = after < layout.end && unitAt(bytes, layout, after) == u'\n';
            return {begin, pos, crlf ? after + unit : after};
        }
    }
    return {begin, layout.end, layout.end};
}

// The text of a line. A BOM right at the start of the text is skipped, as a decoder skips it at
// the start of a stream; anywhere else it is a character of the line.
QString lineText(const QByteArray &bytes, const TextLayout &layout, const Line &line) {
    if (line.end == line.begin)
        return {};
    QStringDecoder::Flags flags = QStringDecoder::Flag::Stateless;
    if (line.begin != layout.begin)
        flags |= QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder decode(layout.utf16 ? QStringDecoder::Utf16LE : QStringDecoder::Utf8, flags);
    return decode(QByteArrayView(bytes).sliced(line.begin, line.end - line.begin));
}

QByteArray encodeText(const QString &text, const TextLayout &layout) {
    if (!layout.utf16)
        return text.toUtf8();
    QStringEncoder encode(QStringEncoder::Utf16LE);
    return encode(text);
}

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

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The value as it goes after "=": in quotes when a read would otherwise trim it or drop its quotes.
QString writtenValue(const QString &value) {
    const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    if (quoted || value != value.trimmed())
        return u'"' + value + u'"';
    return value;
}

// What a write found in the text: the key line a read would find; else the line of the section's
// first block after which the key goes (its last key line, or its header), the text's last line
// and its first line break.
struct EditPlace {
    bool haveKey = false;
    Line keyLine;
    bool haveSection = false;
    Line sectionLastLine;
    Line lastLine;
    bool haveBreak = false;
    QByteArray firstBreak; // the first CR, LF or CR LF of the text
};

EditPlace findEditPlace(const QByteArray &bytes, const TextLayout &layout, const QString &section,
                        const QString &key) {
    EditPlace place;
    bool inSection = false;
    bool sectionClosed = false; // past the end of the first block of the section
    for (qsizetype pos = layout.begin; pos < layout.end;) {
        const Line line = lineAt(bytes, layout, pos);
        pos = line.next;
        place.lastLine = line;
        if (!place.haveBreak && line.hasBreak() && unitAt(bytes, layout, line.end) != u'\0') {
            place.haveBreak = true;
            place.firstBreak = bytes.mid(line.end, line.next - line.end);
        }
        const QString text = lineText(bytes, layout, line);
        const QString name = sectionName(text);
        if (!name.isNull()) {
            if (inSection)
                sectionClosed = true;
            inSection = sameName(name, section);
            if (inSection && !place.haveSection) {
                place.haveSection = true;
                place.sectionLastLine = line;
            }
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        if (!splitKeyLine(text, &k, &v))
            continue;
        if (sameName(k, key)) {
            place.haveKey = true;
            place.keyLine = line;
            break;
        }
        if (!sectionClosed)
            place.sectionLastLine = line;
    }
    return place;
}

} // namespace

IniFile IniFile::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A buffer the size of the file, not of the limit: texts are read on every use.
    const qint64 size = file.size();
    IniFile ini = fromBytes(file.read(size > 0 ? qMin(size, MaxReadBytes) : MaxReadBytes));
    ini.m_cutShort = !file.atEnd();
    return ini;
}

IniFile IniFile::fromBytes(const QByteArray &bytes) {
    IniFile ini;
    ini.m_bytes = bytes;
    return ini;
}

bool IniFile::find(const QString &section, const QString &key, QString *value) const {
    const TextLayout layout = layoutOf(m_bytes, qMin<qsizetype>(m_bytes.size(), MaxReadBytes));
    bool inSection = false;
    for (qsizetype pos = layout.begin; pos < layout.end;) {
        const Line line = lineAt(m_bytes, layout, pos);
        pos = line.next;
        const QString text = lineText(m_bytes, layout, line);
        const QString name = sectionName(text);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        if (splitKeyLine(text, &k, &v) && sameName(k, key)) {
            *value = v;
            return true;
        }
    }
    return false;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const {
    QString v;
    return find(section, key, &v) ? v : defaultValue;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value) {
    const TextLayout layout = layoutOf(m_bytes, m_bytes.size());
    const EditPlace place = findEditPlace(m_bytes, layout, section, key);
    // New lines end like the line they follow, else like the text's first line, else with LF.
    const auto breakAfter = [&](const Line &line) {
        if (line.hasBreak() && unitAt(m_bytes, layout, line.end) != u'\0')
            return m_bytes.mid(line.end, line.next - line.end);
        return place.haveBreak ? place.firstBreak : encodeText(QStringLiteral("\n"), layout);
    };
    const QByteArray keyLine = encodeText(key + u'=' + writtenValue(value), layout);

    QByteArray edited = m_bytes;
    if (place.haveKey) {
        // The key as it is written and the blanks after "=" stay; the rest of the line is the value.
        const Line &line = place.keyLine;
        qsizetype pos = line.begin;
        while (unitAt(m_bytes, layout, pos) != u'=')
            pos += layout.unit();
        pos += layout.unit();
        while (pos < line.end &&
               (unitAt(m_bytes, layout, pos) == u' ' || unitAt(m_bytes, layout, pos) == u'\t'))
            pos += layout.unit();
        edited.replace(pos, line.end - pos, encodeText(writtenValue(value), layout));
    } else if (place.haveSection) {
        const Line &after = place.sectionLastLine;
        const QByteArray lineBreak = breakAfter(after);
        if (after.hasBreak())
            edited.insert(after.next, keyLine + lineBreak);
        else
            edited.insert(after.end, lineBreak + keyLine);
    } else {
        const bool empty = layout.end == layout.begin;
        const QByteArray lineBreak = empty ? breakAfter(Line()) : breakAfter(place.lastLine);
        QByteArray added;
        if (!empty && !place.lastLine.hasBreak())
            added += lineBreak;
        added += encodeText(u'[' + section + u']', layout) + lineBreak + keyLine + lineBreak;
        edited.insert(layout.end, added);
    }

    // Whatever the names and the value hold, the write stands only if a read gives the value back.
    QString readBack;
    if (!fromBytes(edited).find(section, key, &readBack) || readBack != value)
        return false;
    m_bytes = edited;
    return true;
}

bool IniFile::save(const QString &path) const {
    if (m_cutShort)
        return false;
    // Written to a temporary file and renamed over the old one, so a failed write never leaves
    // a truncated settings file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(m_bytes) != m_bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString readIniText(const QString &path, const QString &section, const QString &key,
                    const QString &defaultValue) {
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
    return ini.setValue(section, key, value) && ini.save(path);
}

} // namespace quavix
