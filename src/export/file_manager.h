// Showing a ringtone in the desktop's file manager.
#pragma once

#include <QString>

namespace quavix {

// Shows path in the file manager: when a file is there, the file manager opens its folder with the
// file selected (org.freedesktop.FileManager1.ShowItems on the session bus); otherwise, or when no
// file manager answers that call, the folder part of path is opened as a URL by the desktop. No
// command line is ever built from the path. Returns at once; nothing is reported.
void showInFileManager(const QString &path);

} // namespace quavix
