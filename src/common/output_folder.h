// The output folder remembered between runs in the one-key settings file.
#pragma once

#include <QString>

namespace quavix {

// The value a read gives when no folder is remembered.
inline const QString NoRememberedFolder = QStringLiteral("1.1.1");

// The folder to show at start-up: the remembered one exactly as stored, or the default output
// folder. The folder is created with its parents when missing; a failure is not reported.
[[nodiscard]] QString loadOutputFolder();

// Stores the folder part of the output path box's text. Returns false when the file could not be
// written.
[[nodiscard]] bool saveOutputFolder(const QString &outputPathText);

} // namespace quavix
