#include "common/worker_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <memory>
#include <thread>

namespace quavix {

int runOnWorker(const std::function<int()> &job, UserInput input) {
    struct Shared {
        std::atomic<bool> done{false};
        int result = 0;
    };
    auto shared = std::make_shared<Shared>();
    QEventLoop loop;
    QObject *context = &loop;

    std::thread worker([shared, job, context] {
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
