// Makes one ringtone through the real window and reports, as one line of JSON:
//  - export_ms: from the click on Make Ringtone to the result panel on screen, less the 200 ms
//    during which the full progress bar is shown (a pause for the eye, not work);
//  - stall_ms: the longest the user-interface thread kept a 1 ms timer waiting during the export
//    (the timer measures its own lateness);
//  - to_conversion_ms, conversion_and_move_ms: from the click until the conversion starts (the
//    source has been probed and the overlay shown), and from then until the ringtone is in place;
//  - stall_phase: where the longest stall happened (start, conversion or result);
//  - success: whether the success panel was shown.
// Usage: bench_export SOURCE START_SEC LENGTH_SEC OUTPUT.m4r   (offscreen or on a display)
#include "app/tmain.h"
#include "export/export_job.h"
#include "selection/selection_controls.h"
#include "session/session.h"
#include "skin/rdvcledit.h"
#include "source/source_loader.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_export SOURCE START_SEC LENGTH_SEC OUTPUT.m4r\n");
        return 2;
    }
    const QString source = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int start = QByteArray(argv[2]).toInt();
    const int length = QByteArray(argv[3]).toInt();
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath();
    QFile::remove(output);

    quavix::Tmain window;
    window.show();
    QApplication::processEvents();
    quavix::dialogs::setRecording(true);
    quavix::dialogs::queueFileAnswer(source);
    window.sourceLoader().Btn_addClick();
    if (window.sourceLoader().SourceFile() != source) {
        std::fprintf(stderr, "the source could not be loaded\n");
        return 1;
    }
    // The segment and the output, as a drag and the save dialog would set them.
    (void)window.session().setSegment(start, start + length, quavix::Session::Change::BarReleased);
    window.session().setOutputPath(output);
    QApplication::processEvents();

    // A 1 ms timer that notes how late each of its ticks comes while the export runs, and when the
    // conversion starts (the source has been probed) and ends (the ringtone is in place).
    quavix::ExportJob &job = window.exportJob();
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 stall = 0, converting = -1, converted = -1;
    const char *stallPhase = "none";
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 late = sinceTick.elapsed() - 1;
        sinceTick.restart();
        if (!job.isRunning())
            return;
        const bool working = job.ExportHandle() != 0;
        if (working && converting < 0)
            converting = clock.elapsed();
        if (!working && converting >= 0 && converted < 0)
            converted = clock.elapsed();
        if (late > stall) {
            stall = late;
            stallPhase = working ? "conversion" : (converted < 0 ? "start" : "result");
        }
    });

    sinceTick.start();
    probe.start();
    clock.start();
    job.Btn_startClick();
    const qint64 elapsed = clock.elapsed();
    probe.stop();

    const bool success = !window.findChild<QWidget *>(QStringLiteral("success_icon"))->isHidden();
    std::printf("{\"file\": \"%s\", \"start\": %d, \"success\": %s, \"export_ms\": %lld, "
                "\"to_conversion_ms\": %lld, \"conversion_and_move_ms\": %lld, \"stall_ms\": %lld, "
                "\"stall_phase\": \"%s\"}\n",
                qPrintable(QFileInfo(source).fileName()), start, success ? "true" : "false",
                static_cast<long long>(elapsed - quavix::ExportJob::FullBarPauseMs),
                static_cast<long long>(converting), static_cast<long long>(converted - converting),
                static_cast<long long>(stall), stallPhase);
    return success ? 0 : 1;
}
