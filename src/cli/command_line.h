// What the command line asks for. Pure parsing: nothing here touches a file or the screen.
//
// Without any of the program's own options the window opens, and the arguments are left to Qt
// and to "Open With" (a file to add). One of --help, --version, --language, --make-ringtone or
// --suggest makes it a command that runs without a window; its arguments must then all be understood.
#pragma once

#include "common/ringtone_target.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quavix::cli {

enum class Action {
    Window,
    Help,
    Version,
    ChooseLanguage,
    MakeRingtone,
    Suggest,
};

// One ringtone to make, as asked: the session then fits the segment to the source as the window does.
struct RingtoneRequest {
    // The paths as the system's bytes, exactly as given: a name need not be valid in the local
    // encoding.
    QByteArray source;
    QByteArray output;
    // The segment asked for, in milliseconds from the source's start: 1 s to the target's longest.
    qint64 startMs = 0;
    qint64 endMs = 0;
    // Given by --end rather than --length: the end is what the user placed.
    bool endGiven = false;
    // --fade-in and --fade-out in tenths of a second; none given: the window's remembered fades.
    std::optional<int> fadeInTenths;
    std::optional<int> fadeOutTenths;
    // --loudness in LUFS; none given: the ringtone is kept as recorded.
    std::optional<int> loudnessLufs;
    bool replace = false;
    // --start hook: the segment starts where the first suggestion does (startMs is then 0, and
    // endMs the length asked for, 40 s when none was).
    bool startAtHook = false;
    // --target: what the ringtone is for, which sets its longest length and its file's kind.
    RingtoneTarget target = RingtoneTarget::IphoneRingtone;
};

// --suggest: the parts of a song worth ringing, of the length asked for (40 s when none was).
struct SuggestRequest {
    QByteArray source;
    qint64 lengthMs = 0;
};

struct CommandLine {
    Action action = Action::Window;
    RingtoneRequest ringtone;
    SuggestRequest suggest;
    // --language: a language's name, such as zh_CN or en.
    QString language;
    // Set when the arguments cannot be run; the command then ends with BadArguments.
    QString error;

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// Parses the arguments, the program's name first, as argv has them: paths keep their bytes.
[[nodiscard]] CommandLine parseCommandLine(const QByteArrayList &arguments);
// The same for arguments as text, each in the file names' encoding.
[[nodiscard]] CommandLine parseCommandLine(const QStringList &arguments);

// The text of --help; `program` is the name the program was started by.
[[nodiscard]] QString helpText(const QString &program);

} // namespace quavix::cli
