#include "app/single_instance.h"
#include "app/tmain.h"
#include "app/window_scale.h"
#include "cli/command_line.h"
#include "cli/command_runner.h"
#include "common/lang_text.h"
#include "common/language_choice.h"
#include "common/paths.h"
#include "common/qt_translations.h"
#include "source/source_paths.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <optional>

int main(int argc, char *argv[]) {
    // The program's own options run as commands without a window, and so without a display. The
    // arguments keep their bytes: a file's name need not be valid in the local encoding.
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const quavix::cli::CommandLine command = quavix::cli::parseCommandLine(arguments);
    if (command.action != quavix::cli::Action::Window || !command.ok())
        return quavix::cli::runCommand(command, argc, argv);

    // The desktop's permission for a window to take the focus, meant for this start's window: read
    // before Qt reads (and clears) it, since the window that shows may be another start's.
    QByteArray activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    if (activationToken.isEmpty())
        activationToken = qgetenv("DESKTOP_STARTUP_ID");

    int code = 0;
    {
        std::optional<QApplication> app(std::in_place, argc, argv);
        // On a screen too small for the window at the desktop's scale (2x on 1024 x 768), the program
        // runs at the largest scale that shows the whole window. Qt takes its scale factor when the
        // application starts, so the application starts again with the fitted one.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const qreal ratio = screen->devicePixelRatio();
            const qreal scale =
                quavix::fittedScale(QSizeF(screen->availableGeometry().size()) * ratio,
                                    {quavix::Tmain::ClientWidth, quavix::Tmain::ClientHeight}, ratio);
            if (scale < ratio) {
                bool set = false;
                qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&set);
                if (!set || factor <= 0)
                    factor = 1;
                app.reset();
                qputenv("QT_SCALE_FACTOR", QByteArray::number(factor * scale / ratio));
                app.emplace(argc, argv);
            }
        }
        QApplication::setApplicationName(QStringLiteral("Quavix"));
        QApplication::setApplicationVersion(QStringLiteral(QUAVIX_VERSION));
        // The desktop matches the window to its entry (and so to its icon) by this name.
        QApplication::setDesktopFileName(QStringLiteral(QUAVIX_APP_ID));
        QApplication::setWindowIcon(
            QIcon::fromTheme(QStringLiteral(QUAVIX_APP_ID), QIcon(QStringLiteral(":/skin/quavix.png"))));
        // One window per user and display: when one runs, it gets this start's file and comes to
        // the front, and this start ends.
        quavix::SingleInstance instance;
        const QByteArray handOver = quavix::SingleInstance::handOverPath(
            QCoreApplication::arguments(), argc > 1 ? QByteArray(argv[1]) : QByteArray());
        if (instance.start(handOver, activationToken) == quavix::SingleInstance::Role::HandedOver) {
            std::printf(handOver.isEmpty() ? "Quavix already runs on this display: its window was brought "
                                             "to the front.\n"
                                           : "Quavix already runs on this display: the file was handed to "
                                             "its window.\n");
            std::fflush(nullptr);
            std::_Exit(0);
        }
        // The texts of the language this user chose, if any.
        quavix::setLangFile(quavix::chosenLangFile());
        // Dialog and message-box buttons speak the language of the interface texts.
        quavix::installQtTranslations(quavix::interfaceLanguage(), &*app);
        quavix::Tmain main;
        // "Open With": a file named on the command line is added once the window is shown.
        main.addSourceAtStart(quavix::commandLineSourcePath(QCoreApplication::arguments(),
                                                            argc > 1 ? QByteArray(argv[1]) : QByteArray()));
        QObject::connect(&instance, &quavix::SingleInstance::handedOver, &main,
                         &quavix::Tmain::openHandedOver);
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
