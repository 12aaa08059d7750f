// Songs of a known structure made at test time by tests/common/songs/make_song.py (MIDI written
// there, rendered by fluidsynth, encoded by the ffmpeg command): what the score knows comes back as
// JSON. Several are rendered at once, two at a time, since each takes a few seconds.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace testsongs {

inline QString script() {
    return QStringLiteral(QUAVIX_SOURCE_DIR "/tests/common/songs/make_song.py");
}

// One song to make: the arguments of make_song.py after --out.
struct Order {
    QString out; // the path without extension
    QStringList args;
};

// Makes every song in `orders`, `parallel` at a time. Each result is the score's JSON (its "file" the
// encoded song), or an empty object when making it failed (with a warning).
inline std::vector<QJsonObject> make(const std::vector<Order> &orders, int parallel = 2) {
    std::vector<QJsonObject> results(orders.size());
    std::vector<std::unique_ptr<QProcess>> running(orders.size());
    size_t next = 0, finished = 0;
    while (finished < orders.size()) {
        int busy = 0;
        for (size_t i = 0; i < orders.size(); ++i)
            busy += running[i] && running[i]->state() != QProcess::NotRunning ? 1 : 0;
        while (busy < parallel && next < orders.size()) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral("python3"),
                     QStringList{script(), QStringLiteral("--out"), orders[next].out} + orders[next].args);
            running[next++] = std::move(p);
            ++busy;
        }
        for (size_t i = 0; i < next; ++i) {
            QProcess *p = running[i].get();
            if (!p || p->state() != QProcess::NotRunning)
                continue;
            p->waitForFinished();
            if (p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0)
                results[i] = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
            else
                qWarning("make_song.py %s failed: %s", qPrintable(orders[i].args.join(u' ')),
                         p->readAllStandardError().constData());
            running[i].reset();
            ++finished;
        }
        for (size_t i = 0; i < next; ++i) {
            if (running[i])
                running[i]->waitForFinished(50);
        }
    }
    return results;
}

} // namespace testsongs
