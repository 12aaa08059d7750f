// Makes one ringtone without a window, through the same conversion and the same publishing as
// the window's Make Ringtone: the source is never written over, no half-written ringtone appears
// at the output, and a file there is replaced only when the request says so.
#pragma once

#include "cli/command_line.h"

#include <cstdio>

namespace quavix::cli {

// Runs the request and returns its exit status (ExitStatus). Failures are told on `errors`;
// progress and the result only when `progress` is not null (a terminal). A signal caught by
// InterruptSignals stops the work, removes what it wrote, and gives 128 + the signal's number.
[[nodiscard]] int makeRingtone(const RingtoneRequest &request, std::FILE *progress, std::FILE *errors);

} // namespace quavix::cli
