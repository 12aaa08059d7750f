/*
 * Carries out one parsed command line and turns its outcome into an exit status. runCommand sets
 * up the Qt application, reports a parse error before it looks at the action, and then hands over:
 * help and version are printed here, a language choice goes to chooseLanguage, and the longer work
 * runs in makeRingtone and printSuggestions. Errors and progress go to stderr, so stdout holds
 * only what was asked for.
 */
#include "cli/command_runner.h"

#include "cli/exit_status.h"
#include "cli/ringtone_command.h"
#include "cli/suggest_command.h"
#include "common/language_choice.h"
#include "common/paths.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace quavix::cli {

namespace {

void say(std::FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

// The name is looked up before anything is saved, so an unknown one ends in BadArguments with
// nothing stored.
int chooseLanguage(const QString &language) {
    const QString file = langFileOf(language);
    if (file.isEmpty()) {
        say(stderr, QStringLiteral("quavix: no texts in \"%1\"; there are: %2\n")
                        .arg(language, availableLanguages().join(QStringLiteral(", "))));
        return BadArguments;
    }
    // The name as shipped (zh_cn names zh_CN).
    QString name = language;
    for (const QString &shipped : availableLanguages()) {
        if (shipped.compare(language, Qt::CaseInsensitive) == 0)
            name = shipped;
    }
    if (!saveLanguageChoice(name)) {
        say(stderr,
            QStringLiteral("quavix: the choice could not be saved in %1\n").arg(languageChoicePath()));
        return OutputNotWritable;
    }
    say(stdout, QStringLiteral("The window now shows the texts of %1 (%2); the choice is kept in %3.\n")
                    .arg(name, QCoreApplication::applicationDirPath() + u'/' + file, languageChoicePath()));
    return Success;
}

} // namespace

int runCommand(const CommandLine &command, int &argc, char **argv) {
    // Must exist before the dispatch, because chooseLanguage asks for applicationDirPath. argc is
    // passed on by reference since Qt refers to it for as long as the object lives.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quavix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUAVIX_VERSION));
    const QString program =
        argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QStringLiteral("quavix");

    if (!command.ok()) {
        say(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more.\n").arg(program, command.error));
        return BadArguments;
    }
    switch (command.action) {
    case Action::Help:
        say(stdout, helpText(program));
        return Success;
    case Action::Version:
        say(stdout, QStringLiteral("Quavix %1\n").arg(QStringLiteral(QUAVIX_VERSION)));
        return Success;
    case Action::ChooseLanguage:
        return chooseLanguage(command.language);
    case Action::MakeRingtone: {
        // Progress and the result on a terminal; a script that reads the output gets nothing but
        // the failures.
        std::FILE *progress = isatty(STDERR_FILENO) ? stderr : nullptr;
        const int status = makeRingtone(command.ringtone, progress, stderr);
        // Waits until makeRingtone has returned: by then its worker thread is joined and has no
        // more use for the folder.
        releasePrivateTempDir();
        return status;
    }
    case Action::Suggest: {
        std::FILE *progress = isatty(STDERR_FILENO) ? stderr : nullptr;
        return printSuggestions(command.suggest, stdout, progress, stderr);
    }
    case Action::Window:
        // Window has no work here and ends as BadArguments below.
        break;
    }
    return BadArguments;
}

} // namespace quavix::cli
