// Clean-up of the working files a run that was killed left in the private temporary folder.
#pragma once

#include <QString>

namespace quavix {

// Removes the conversion library's part-files (its prefix and eight hexadecimal digits) in folder that no
// running conversion holds locked. Anything else in the folder, and anything that is not a regular file
// of this user, stays. Returns the number of files removed.
int removeLeftoverPartFiles(const QString &folder);

} // namespace quavix
