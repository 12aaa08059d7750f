// The intermediate ringtone in the private temporary folder, which the conversion writes and the
// export then moves to its destination.
#pragma once

#include <QString>

namespace quavix {

// tempDir (ending in "/") + "temp.m4a"; empty when there is no private folder.
[[nodiscard]] QString intermediatePath(const QString &tempDir);

// Removes the intermediate file and any part of one that an interrupted conversion left in
// tempDir (the library writes under a hidden name first; one that a running conversion holds is
// kept). Nothing else in the folder is touched.
void removeIntermediateFiles(const QString &tempDir);

} // namespace quavix
