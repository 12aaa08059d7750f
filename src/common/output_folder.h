// The output folder remembered between runs in the one-key settings file.
#pragma once

#include <QString>

namespace quavix {

// The value a read gives when no folder is remembered.
inline const QString NoRememberedFolder = QStringLiteral("1.1.1");

// The folder to show at start-up: the remembered one exactly as stored, or the default output
// folder. A missing folder is created when the folder it belongs in exists (a failure is not
// reported); one whose parent is gone as well (an unplugged drive) is left as it is.
[[nodiscard]] QString loadOutputFolder();

// The folder that holds `folder` (a trailing "/" or not), ending in "/"; empty for a top folder.
[[nodiscard]] QString parentFolder(const QString &folder);

// Stores the folder part of the output path box's text. Returns false when the file could not be
// written.
[[nodiscard]] bool saveOutputFolder(const QString &outputPathText);

} // namespace quavix
