// Runs the commands of the command line that need no window: help, version, the language choice
// and making a ringtone.
#pragma once

#include "cli/command_line.h"

namespace quavix::cli {

// Runs `command` (any action but Window) with a QCoreApplication of its own, so that it needs no
// display. Returns the exit status.
[[nodiscard]] int runCommand(const CommandLine &command, int &argc, char **argv);

} // namespace quavix::cli
