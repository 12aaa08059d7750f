// The text that names a source to the user.
#pragma once

#include <QString>

namespace quavix {

// A file whose name is not valid UTF-8 is opened by its bytes and then known by its open descriptor,
// "/proc/self/fd/N". Shown to the user, or used to name a ringtone, that says nothing: this gives the
// name the descriptor stands for instead, with each byte that is not UTF-8 as U+FFFD. Any other path is
// returned as it is.
[[nodiscard]] QString shownPath(const QString &path);

} // namespace quavix
