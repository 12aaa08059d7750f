#include "app/tmain.h"
#include "common/qt_translations.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quavix"));
    QApplication::setApplicationVersion(QStringLiteral(QUAVIX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quavix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/quavix.png")));
    // Dialog and message-box buttons speak the language of the interface texts.
    quavix::installQtTranslations(quavix::interfaceLanguage(), &app);
    quavix::Tmain main;
    main.show();
    return QApplication::exec();
}
