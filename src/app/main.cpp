#include "app/tmain.h"
#include "common/paths.h"
#include "common/qt_translations.h"
#include "source/source_paths.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
    int code = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quavix"));
        QApplication::setApplicationVersion(QStringLiteral(QUAVIX_VERSION));
        QApplication::setDesktopFileName(QStringLiteral("quavix"));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/quavix.png")));
        // Dialog and message-box buttons speak the language of the interface texts.
        quavix::installQtTranslations(quavix::interfaceLanguage(), &app);
        quavix::Tmain main;
        // "Open With": a file named on the command line is added once the window is shown.
        main.addSourceAtStart(quavix::commandLineSourcePath(QCoreApplication::arguments(),
                                                            argc > 1 ? QByteArray(argv[1]) : QByteArray()));
        main.show();
        code = QApplication::exec();
    }
    // Once the window is gone, nothing uses the temporary folder any more.
    quavix::releasePrivateTempDir();
    // The process ends here, without destroying static objects: Qt Multimedia 6.4 closes its PulseAudio
    // connection there without holding its mainloop's lock, and libpulse then now and then aborts the
    // program on an assertion as it quits. Everything of ours has been closed and written by now.
    std::fflush(nullptr);
    std::_Exit(code);
}
