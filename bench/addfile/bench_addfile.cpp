// Adds one source through the real window and reports, as one line of JSON:
//  - load_ms: from confirming the dialog to the waveform on screen, less the 700 ms pause after
//    an extraction (the pause shows the full progress bar and is not work);
//  - extract_stall_ms: the longest the user-interface thread kept a 1 ms timer waiting while the
//    extraction ran (the timer measures its own lateness);
//  - extract_stall_at_ms: when that longest wait ended, counted from confirming the dialog;
//  - view_stall_ms: the same while the waveform was read and drawn, after the extraction and its
//    pause;
//  - peak_rss_mb: the process's peak resident memory.
// Usage: bench_addfile FILE [SCREENSHOT.png]   (offscreen or on a display); the screenshot is the
// window as it shows the loaded source.
#include "app/tmain.h"
#include "skin/rdvclimagebutton.h"
#include "source/source_loader.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_addfile FILE\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    quavix::Tmain window;
    window.show();
    QApplication::processEvents();
    const quavix::SourceLoader &loader = window.sourceLoader();
    auto *addButton = window.findChild<TRdVclImageButton *>(QStringLiteral("Btn_add"));
    const auto *pathLabel = window.findChild<QLabel *>(QStringLiteral("lbl_path"));

    // A 1 ms timer that notes how late each of its ticks comes.
    QElapsedTimer sinceTick;
    qint64 extractStall = 0, viewStall = 0, extractStallAt = 0;
    QElapsedTimer clock;
    bool wasExtracting = false;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 late = sinceTick.elapsed() - 1;
        const bool extracting = loader.AnalyseHandle() != 0;
        // A tick whose wait spans the end of the extraction (and the pause after it) counts for neither.
        if (extracting && wasExtracting && late > extractStall) {
            extractStall = late;
            extractStallAt = clock.elapsed();
        } else if (!extracting && !wasExtracting)
            viewStall = std::max(viewStall, late);
        wasExtracting = extracting;
        sinceTick.restart();
    });

    quavix::dialogs::setRecording(true);
    quavix::dialogs::queueFileAnswer(file);
    sinceTick.start();
    probe.start();
    clock.start();
    Q_EMIT addButton->clicked();
    const qint64 elapsed = clock.elapsed();
    probe.stop();

    const bool extracted = loader.MediaInfo().IsPlainWav == 0;
    const bool loaded = pathLabel->text() == file;
    const qint64 loadMs = elapsed - (extracted ? 700 : 0);
    std::printf("{\"file\": \"%s\", \"loaded\": %s, \"extracted\": %s, \"load_ms\": %lld, "
                "\"extract_stall_ms\": %lld, \"extract_stall_at_ms\": %lld, \"view_stall_ms\": %lld, "
                "\"peak_rss_mb\": %.1f}\n",
                qPrintable(QFileInfo(file).fileName()), loaded ? "true" : "false",
                extracted ? "true" : "false", static_cast<long long>(loadMs),
                static_cast<long long>(extractStall), static_cast<long long>(extractStallAt),
                static_cast<long long>(viewStall), peakRssMb());
    if (argc > 2)
        window.grab().save(QString::fromLocal8Bit(argv[2]));
    return loaded ? 0 : 1;
}
