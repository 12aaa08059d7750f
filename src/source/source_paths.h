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
// path (a "file:" URL is taken as the file it names). Empty when there is none.
[[nodiscard]] QString commandLineSourcePath(const QStringList &arguments);

} // namespace quavix
