// What the command line asks for. Pure parsing: nothing here touches a file or the screen.
//
// Without any of the program's own options the window opens, and the arguments are left to Qt
// and to "Open With" (a file to add). One of --help, --version, --language or --make-ringtone
// makes it a command that runs without a window; its arguments must then all be understood.
#pragma once

#include <QString>
#include <QStringList>

namespace quavix::cli {

enum class Action {
    Window,
    Help,
    Version,
    ChooseLanguage,
    MakeRingtone,
};

// One ringtone to make: the segment in whole seconds, as the window would hold it.
struct RingtoneRequest {
    QString source;
    QString output;
    int startSec = 0;
    int lengthSec = 0;
    bool replace = false;
};

struct CommandLine {
    Action action = Action::Window;
    RingtoneRequest ringtone;
    // --language: a language's name, such as zh_CN or en.
    QString language;
    // Set when the arguments cannot be run; the command then ends with BadArguments.
    QString error;

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// Parses the arguments, the program's name first (as argv has them).
[[nodiscard]] CommandLine parseCommandLine(const QStringList &arguments);

// The text of --help; `program` is the name the program was started by.
[[nodiscard]] QString helpText(const QString &program);

} // namespace quavix::cli
