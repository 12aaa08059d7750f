#include "app/tmain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quavix"));
    QApplication::setApplicationVersion(QStringLiteral(QUAVIX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quavix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/quavix.png")));
    quavix::Tmain main;
    main.show();
    return QApplication::exec();
}
