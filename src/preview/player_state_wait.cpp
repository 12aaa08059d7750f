/*
 * Polls a state inside a nested event loop, which ends on the awaited state or on a deadline,
 * whichever comes first.
 */
#include "preview/player_state_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace quavix {

namespace {
constexpr int PollMs = 5;
} // namespace

bool waitForPlayerState(const std::function<int()> &state, const std::function<bool(int)> &reached,
                        int timeoutMs) {
    if (reached(state()))
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (reached(state()))
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Both timers end the loop alike, so the state is asked once more to tell success from
    // timeout.
    return reached(state());
}

} // namespace quavix
