// Sources that come from outside the file dialog: a file dropped onto the window, or one named on the
// command line ("Open With" in a file manager).
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace quavix {

// The local file a drop offers as a source: the first of its URLs, when that names an existing regular
// file on this machine. Empty for a folder, a missing file, a remote address or a drop without URLs.
[[nodiscard]] QString droppedSourcePath(const QMimeData *data);

// The source named on the command line: the first argument after the program's name, as an absolute
// path (a "file:" URL is taken as the file it names). Empty when there is none. `raw` is that argument's
// bytes as the system gave them: a name that is not valid UTF-8 has no QString of its own, so the file
// is opened by its bytes here and named by its open descriptor ("/proc/self/fd/N", kept open).
[[nodiscard]] QString commandLineSourcePath(const QStringList &arguments, const QByteArray &raw = {});

// Why a chosen path cannot be a source before anything is read from it.
enum class SourceProblem {
    None,
    Missing,    // nothing at the path
    Folder,     // a folder
    Unreadable, // there, but it cannot be opened (permissions, a name the system refuses)
};
[[nodiscard]] SourceProblem sourceProblem(const QString &path);

} // namespace quavix
