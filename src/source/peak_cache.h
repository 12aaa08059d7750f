// The peaks of files read before, kept in the user's cache folder so that a file opened again shows its
// waveform at once. An entry is keyed by the file's path, size, modification time, inode and a checksum
// of its first and last blocks, and carries a checksum of its own: an entry that is damaged, foreign
// or for another state of the file is never trusted, only replaced when the file is read again. Entries
// are written whole under a temporary name and renamed, so another window never sees half of one. The
// folder is kept under a size bound, the least recently used entries going first.
//
// Other results of reading a file can be kept beside its peaks under the same name with another
// suffix (entryPath).
#pragma once

#include "source/wave_peaks.h"

#include <QByteArray>
#include <QString>

#include <optional>

class PeakCache {
  public:
    static constexpr qint64 DefaultMaxBytes = 200LL * 1024 * 1024;

    // The folder of the program's own in the user's cache folder.
    [[nodiscard]] static QString defaultFolder();

    explicit PeakCache(QString folder, qint64 maxBytes = DefaultMaxBytes);

    // What identifies a file's state; `valid` is false when the file cannot be looked at.
    struct Key {
        bool valid = false;
        QByteArray path; // the file's path in the system's bytes
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        QByteArray ends; // a checksum of the file's first and last blocks
        friend bool operator==(const Key &, const Key &) = default;
    };
    [[nodiscard]] static Key keyOf(const QString &path);

    // The peaks kept for the file in this state; nothing when there are none or the entry is damaged,
    // foreign or for another state. A hit counts as a use for the size bound.
    [[nodiscard]] std::optional<WavePeaks> find(const Key &key) const;
    // Keeps the peaks for the file; false (and nothing changed) when the folder cannot be written.
    bool store(const Key &key, const WavePeaks &peaks) const;

    // Where the entry of a file's results with `suffix` (".peaks" for the peaks) lies.
    [[nodiscard]] QString entryPath(const QByteArray &path, const QString &suffix) const;
    [[nodiscard]] const QString &folder() const { return m_folder; }

  private:
    void trim(const QString &keep) const;

    QString m_folder;
    qint64 m_maxBytes;
};
