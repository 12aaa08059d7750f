// The files added last, most recent first, remembered between runs in the settings file beside the
// output folder. They are kept in a section of their own, "[recent]", one key per file ("file1" is
// the most recent): a program that knows only the folder never reads that section, and a file
// without it reads as an empty list.
#pragma once

#include <QString>
#include <QStringList>

namespace quavix {

inline constexpr int MaxRecentFiles = 10;

// The list with path in front: an earlier entry of the same path moves up rather than repeating, and
// the oldest entries beyond MaxRecentFiles drop off. An empty path, and one that names an open
// descriptor ("/proc/self/fd/N", a file whose name is not UTF-8), leave the list as it is.
[[nodiscard]] QStringList withRecentFile(QStringList files, const QString &path);

// The remembered files, most recent first, at most MaxRecentFiles, without repeats or empty values.
// Read afresh on every call, so that a file another window added is in it.
[[nodiscard]] QStringList loadRecentFiles();

// Stores the list (at most MaxRecentFiles of it) and empties the keys of entries beyond it. A path
// that cannot be stored so that it reads back (one with a line break) is left out. Returns false
// when the file could not be written.
[[nodiscard]] bool saveRecentFiles(const QStringList &files);

// Puts path in front of the remembered list, read from the file just before, so that files added in
// other windows meanwhile stay in it.
bool rememberRecentFile(const QString &path);

} // namespace quavix
