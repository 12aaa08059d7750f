#include "app/tmain.h"
#include "source/source_paths.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quavix"));
    QApplication::setApplicationVersion(QStringLiteral(QUAVIX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quavix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/quavix.png")));
    quavix::Tmain main;
    // "Open With": a file named on the command line is added once the window is shown.
    main.addSourceAtStart(quavix::commandLineSourcePath(QCoreApplication::arguments()));
    main.show();
    return QApplication::exec();
}
