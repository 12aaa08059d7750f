// Showing a ringtone in the desktop's file manager.
#pragma once

#include <QString>

#include <functional>

namespace quavix {

// Shows path in the file manager: when a file is there, the file manager opens its folder with the
// file selected (org.freedesktop.FileManager1.ShowItems on the session bus); otherwise, or when no
// file manager answers that call, the folder part of path is opened as a URL by the desktop. No
// command line is ever built from the path. Returns at once; when nothing could be started to show
// the folder, failed is called with it (at once, or later once the bus has answered).
void showInFileManager(const QString &path, const std::function<void(const QString &folder)> &failed = {});

} // namespace quavix
