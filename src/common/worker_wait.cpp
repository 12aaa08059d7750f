#include "common/worker_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace quavix {

namespace {

// The jobs are long decodes and encodes that keep every core busy (the conversion library adds
// threads of its own, which take this thread's priority). A little below the window's priority, they
// still get all the processor time nothing else wants, but the window's thread gets a core the moment
// it wakes, so painting, the progress bar and the Cancel button never wait behind them.
constexpr int NicerBy = 5;

void lowerThisThreadsPriority() {
    const pid_t tid = ::gettid();
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0)
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::min(current + NicerBy, 19));
}

} // namespace

int runOnWorker(const std::function<int()> &job, UserInput input) {
    struct Shared {
        std::atomic<bool> done{false};
        int result = 0;
    };
    auto shared = std::make_shared<Shared>();
    QEventLoop loop;
    QObject *context = &loop;

    std::thread worker([shared, job, context] {
        lowerThisThreadsPriority();
        shared->result = job();
        shared->done = true;
        // Wakes the nested loop; a queued call to an object that is gone is dropped by Qt.
        QMetaObject::invokeMethod(context, "quit", Qt::QueuedConnection);
    });
    if (!shared->done)
        loop.exec(input == UserInput::Waits ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    worker.join();
    return shared->result;
}

} // namespace quavix
