// Whether two paths name one file, however each is spelled.
#pragma once

#include <QString>

namespace quavix {

// True when both paths name the same existing file: the same device and inode. Links (symbolic or
// hard), "./", a doubled "/" and any other spelling of a folder all name the file they lead to.
// False when either path names nothing.
[[nodiscard]] bool sameFile(const QString &a, const QString &b);

} // namespace quavix
