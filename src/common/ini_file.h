// A small INI reader and writer with the lenient rules of classic profile files:
// section and key names match without regard to case, values are trimmed and lose one pair of
// enclosing double quotes, the first of two equal keys wins, and a NUL ends a line like a line
// break does. UTF-8 with or without BOM and UTF-16 LE with BOM are read; any other bytes read as
// UTF-8.
//
// A write edits the file's bytes in place: it changes only the bytes of its own line, or inserts
// its line (and its section, when missing) with the file's own line break. Every other byte stays
// exactly as it was: text in other encodings, odd or mixed line breaks, binary junk, an odd last
// byte. A UTF-16 file is edited in whole 16-bit units.
#pragma once

#include <QString>
#include <QStringList>

namespace quavix {

class IniFile {
  public:
    // Reads look at no more than this many bytes of a file: a real INI file is a few kilobytes,
    // and texts are looked up on every use. A write never puts its key beyond it.
    static constexpr qint64 MaxReadBytes = qint64{1024} * 1024;

    // Reads the first MaxReadBytes of the file, for reading only (a document cut short is never
    // saved); a missing or unreadable file gives an empty document.
    [[nodiscard]] static IniFile load(const QString &path);
    [[nodiscard]] static IniFile fromBytes(const QByteArray &bytes);

    // The value of key in section, or defaultValue when the section or key is missing.
    [[nodiscard]] QString value(const QString &section, const QString &key,
                                const QString &defaultValue) const;

    // Sets key in section: replaces the value of the first key line a read would find, or inserts
    // the key after the last key of the section, or appends the section at the end of the text.
    // A value with blanks at either end, or enclosed in quotes, is written in quotes so that it
    // reads back as given. Returns false, leaving the document as it was, when a read would not
    // give the value back: a line break or NUL in a name or the value, a name a read cannot match
    // (a key with "=", a section with "]", blanks around a name), or the key beyond MaxReadBytes.
    [[nodiscard]] bool setValue(const QString &section, const QString &key, const QString &value);

    // Writes the document's bytes atomically. False for a document that load() cut short, and
    // when the file cannot be written.
    [[nodiscard]] bool save(const QString &path) const;

    [[nodiscard]] const QByteArray &bytes() const { return m_bytes; }

  private:
    bool find(const QString &section, const QString &key, QString *value) const;

    QByteArray m_bytes;
    bool m_cutShort = false;
};

// Reads one value from an INI file; the file is opened and closed on every call.
[[nodiscard]] QString readIniText(const QString &path, const QString &section, const QString &key,
                                  const QString &defaultValue);

// Writes one value into an INI file, creating the file when it is missing, and changing nothing
// else in it. Returns false, leaving the file as it was, when the value cannot be written so that
// a read gives it back (see IniFile::setValue) or the file could not be read or written.
[[nodiscard]] bool writeIniText(const QString &path, const QString &section, const QString &key,
                                const QString &value);

} // namespace quavix
