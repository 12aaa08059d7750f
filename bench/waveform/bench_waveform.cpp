// Adds one source through the real window and reports, as one line of JSON:
//  - first_draw_ms: from confirming the dialog to the first time the view shows part of the waveform
//    while the source is still being read (-1 when it never did: a source shown from its kept peaks);
//  - ready_ms: from confirming the dialog to the source loaded, less the 700 ms pause after an
//    extraction (the pause shows the full progress bar and is not work);
//  - from_cache: whether the waveform came from the peaks kept when it was read before.
// Usage: bench_waveform FILE [SCREENSHOT.png]; the screenshot is the window at the first partial draw.
// The cache folder is the user's ($XDG_CACHE_HOME): a first run reads, a second run with the same
// folder opens from the kept peaks.
#include "app/tmain.h"
#include "skin/rdvclimagebutton.h"
#include "source/mmwaveeditx.h"
#include "source/source_loader.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>

#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_waveform FILE [SCREENSHOT.png]\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString shot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    quavix::Tmain window;
    window.show();
    QApplication::processEvents();
    quavix::SourceLoader &loader = window.sourceLoader();
    auto *addButton = window.findChild<TRdVclImageButton *>(QStringLiteral("Btn_add"));
    auto *view = window.findChild<TKORVELMMWaveEditX *>(QStringLiteral("MMWaveEditX"));
    const auto *pathLabel = window.findChild<QLabel *>(QStringLiteral("lbl_path"));

    QElapsedTimer clock;
    qint64 firstDraw = -1;
    QObject::connect(&loader, &quavix::SourceLoader::readProgressShown, [&] {
        if (firstDraw >= 0 || !view->isReading() || view->readingKnownFrames() == 0)
            return;
        // Counted once the view has painted it.
        view->repaint();
        firstDraw = clock.elapsed();
        if (!shot.isEmpty())
            window.grab().save(shot);
    });

    quavix::dialogs::setRecording(true);
    quavix::dialogs::queueFileAnswer(file);
    clock.start();
    Q_EMIT addButton->clicked();
    const qint64 elapsed = clock.elapsed();

    const bool fromCache = loader.lastLoadFromCache();
    const bool extracted = !fromCache && loader.MediaInfo().IsPlainWav == 0;
    const bool loaded = pathLabel->text() == file;
    std::printf("{\"file\": \"%s\", \"loaded\": %s, \"from_cache\": %s, \"first_draw_ms\": %lld, "
                "\"ready_ms\": %lld}\n",
                qPrintable(QFileInfo(file).fileName()), loaded ? "true" : "false",
                fromCache ? "true" : "false", static_cast<long long>(firstDraw),
                static_cast<long long>(elapsed - (extracted ? 700 : 0)));
    return loaded ? 0 : 1;
}
