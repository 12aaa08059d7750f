// Ctrl+C (SIGINT), SIGTERM and a closed terminal (SIGHUP) while a command works: instead of ending
// the process at once, the signal is noted, so that the command can stop its work and remove what
// it wrote before it exits.
#pragma once

namespace quavix::cli {

class InterruptSignals {
  public:
    // Catches the signals until destroyed; then their former handling is back.
    InterruptSignals();
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals &) = delete;
    InterruptSignals &operator=(const InterruptSignals &) = delete;

    // The number of the first signal caught, 0 while none was.
    [[nodiscard]] static int caught();
};

} // namespace quavix::cli
