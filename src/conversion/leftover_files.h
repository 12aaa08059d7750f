// Clean-up of the working files a run that was killed left behind: in the private temporary folder, and
// the staged copies of ringtones in an output folder.
#pragma once

#include <QString>

namespace quavix {

// Removes the conversion library's part-files (its prefix and eight hexadecimal digits) in folder that no
// running conversion holds locked. Anything else in the folder, and anything that is not a regular file
// of this user, stays. Returns the number of files removed.
int removeLeftoverPartFiles(const QString &folder);

// The prefix of the hidden copy a ringtone is staged under in an output folder on another file system
// (followed by eight hexadecimal digits); the copy is held locked until it has its final name.
inline constexpr char StagedCopyPrefix[] = ".korvel-copy-";

// Removes staged copies (StagedCopyPrefix and eight hexadecimal digits) in folder that no running copy
// holds locked, as for the part-files above. Returns the number of files removed.
int removeLeftoverStagedCopies(const QString &folder);

} // namespace quavix
