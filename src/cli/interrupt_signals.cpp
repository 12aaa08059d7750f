/*
 * Turns the first SIGINT, SIGTERM or SIGHUP into a number that working code polls. The number and
 * the former actions are shared by the whole process, so only one InterruptSignals may live at a
 * time.
 */
#include "cli/interrupt_signals.h"

#include <atomic>
#include <csignal>

namespace quavix::cli {

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> caughtSignal{0};
struct sigaction former[std::size(Signals)];

static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void note(int signal) {
    int none = 0;
    // Stores only while the number is still 0: after SIGINT and then SIGTERM, caught() stays 2.
    caughtSignal.compare_exchange_strong(none, signal);
}

} // namespace

InterruptSignals::InterruptSignals() {
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes carry on; the work looks at caught() between its steps.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &action, &former[i]);
}

InterruptSignals::~InterruptSignals() {
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &former[i], nullptr);
}

int InterruptSignals::caught() {
    return caughtSignal.load();
}

} // namespace quavix::cli
