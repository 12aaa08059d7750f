// A small INI reader and writer with the lenient rules of classic profile files:
// section and key names match without regard to case, values are trimmed and lose one pair of
// enclosing double quotes, and a write changes only its own line (comments and every other
// line stay as they were). UTF-8 with or without BOM and UTF-16 LE with BOM are read.
#pragma once

#include <QString>
#include <QStringList>

namespace quavix {

class IniFile {
public:
    // Files larger than this are read only up to this size: a real INI file is a few kilobytes,
    // and texts are looked up on every use.
    static constexpr qint64 MaxReadBytes = 1024 * 1024;

    // Reads the whole file; a missing or unreadable file gives an empty document.
    [[nodiscard]] static IniFile load(const QString &path);
    [[nodiscard]] static IniFile fromBytes(const QByteArray &bytes);

    // The value of key in section, or defaultValue when the section or key is missing.
    [[nodiscard]] QString value(const QString &section, const QString &key, const QString &defaultValue) const;

    // Sets key in section: replaces the first matching key line, or appends the key to the section,
    // or appends the section at the end of the document.
    void setValue(const QString &section, const QString &key, const QString &value);

    // Writes the document atomically in the encoding it was read in (UTF-8 for a new file).
    [[nodiscard]] bool save(const QString &path) const;

    [[nodiscard]] const QStringList &lines() const { return m_lines; }

private:
    enum class Encoding { Utf8, Utf8Bom, Utf16LeBom };

    QStringList m_lines;
    Encoding m_encoding = Encoding::Utf8;
    QString m_newline = QStringLiteral("\n");
};

// Reads one value from an INI file; the file is opened and closed on every call.
[[nodiscard]] QString readIniText(const QString &path, const QString &section, const QString &key,
                                  const QString &defaultValue);

// Writes one value into an INI file, creating the file when it is missing. Returns false when the
// file could not be written.
[[nodiscard]] bool writeIniText(const QString &path, const QString &section, const QString &key,
                                const QString &value);

} // namespace quavix
