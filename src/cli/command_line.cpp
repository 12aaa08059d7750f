#include "cli/command_line.h"

#include "cli/time_argument.h"
#include "common/quavix_limits.h"

#include <optional>

namespace quavix::cli {

namespace {

// What the options have said so far; checked as a whole once every argument is read.
struct Given {
    bool help = false;
    bool version = false;
    std::optional<QString> language;
    std::optional<QString> source;
    std::optional<QString> output;
    std::optional<int> start;
    std::optional<int> length;
    std::optional<int> end;
    bool replace = false;
};

using Handler = QString (*)(Given &, const QString &option, const QString &value);

struct Option {
    const char *name;
    bool takesValue;
    // Only meaningful together with --make-ringtone.
    bool ringtoneOnly;
    Handler handle;
};

QString timeValue(std::optional<int> &into, const QString &option, const QString &value) {
    into = parseTimeArgument(value);
    if (!into)
        return QStringLiteral("%1 takes a time in whole seconds, such as 83, 1:23 or 00:01:23, not \"%2\"")
            .arg(option, value);
    return {};
}

QString pathValue(std::optional<QString> &into, const QString &option, const QString &value) {
    if (value.isEmpty())
        return QStringLiteral("%1 needs a file name").arg(option);
    into = value;
    return {};
}

// Fades and any later option of the command join this table; the checks below read Given.
constexpr Option Options[] = {
    {"--help", false, false,
     [](Given &g, const QString &, const QString &) { return g.help = true, QString(); }},
    {"-h", false, false, [](Given &g, const QString &, const QString &) { return g.help = true, QString(); }},
    {"--version", false, false,
     [](Given &g, const QString &, const QString &) { return g.version = true, QString(); }},
    {"--language", true, false,
     [](Given &g, const QString &option, const QString &value) {
         if (value.isEmpty())
             return QStringLiteral("%1 needs a language, such as zh_CN or en").arg(option);
         g.language = value;
         return QString();
     }},
    {"--make-ringtone", true, false,
     [](Given &g, const QString &option, const QString &value) {
         return pathValue(g.source, option, value);
     }},
    {"--output", true, true,
     [](Given &g, const QString &option, const QString &value) {
         return pathValue(g.output, option, value);
     }},
    {"--start", true, true,
     [](Given &g, const QString &option, const QString &value) { return timeValue(g.start, option, value); }},
    {"--length", true, true,
     [](Given &g, const QString &option, const QString &value) {
         return timeValue(g.length, option, value);
     }},
    {"--end", true, true,
     [](Given &g, const QString &option, const QString &value) { return timeValue(g.end, option, value); }},
    {"--replace", false, true,
     [](Given &g, const QString &, const QString &) { return g.replace = true, QString(); }},
};

const Option *findOption(const QString &name) {
    for (const Option &option : Options) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

// The option an argument names: "--start" and "--start=10" both name --start.
QString optionName(const QString &argument) {
    if (!argument.startsWith(QLatin1String("--")))
        return argument;
    const qsizetype equals = argument.indexOf(u'=');
    return equals < 0 ? argument : argument.left(equals);
}

// Checks the segment and the output of --make-ringtone and fills the request.
QString ringtoneRequest(const Given &g, RingtoneRequest *request) {
    if (!g.output)
        return QStringLiteral("--make-ringtone needs --output PATH");
    if (!g.start)
        return QStringLiteral("--make-ringtone needs --start TIME");
    if (g.length && g.end)
        return QStringLiteral("give either --length or --end, not both");
    if (!g.length && !g.end)
        return QStringLiteral("--make-ringtone needs --length SECONDS or --end TIME");
    int length = 0;
    if (g.length) {
        length = *g.length;
        if (length < 1)
            return QStringLiteral("--length must be at least 1 second");
        if (length > MaxRingtoneSec)
            return QStringLiteral("--length can be at most %1 seconds: a ringtone is no longer")
                .arg(MaxRingtoneSec);
    } else {
        if (*g.end <= *g.start)
            return QStringLiteral("--end must come after --start");
        length = *g.end - *g.start;
        if (length > MaxRingtoneSec)
            return QStringLiteral("--end can be at most %1 seconds after --start: a ringtone is no longer")
                .arg(MaxRingtoneSec);
    }
    request->source = *g.source;
    request->output = *g.output;
    request->startSec = *g.start;
    request->lengthSec = length;
    request->replace = g.replace;
    return {};
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments) {
    CommandLine result;
    const QStringList args = arguments.mid(1);

    // The window, unless the program's own options are asked for: Qt's options and a file to add
    // stay for the window.
    bool command = false;
    for (const QString &argument : args) {
        if (const Option *option = findOption(optionName(argument)); option && !option->ringtoneOnly)
            command = true;
    }
    if (!command) {
        for (const QString &argument : args) {
            if (const Option *option = findOption(optionName(argument)))
                result.error =
                    QStringLiteral("%1 needs --make-ringtone SOURCE").arg(QLatin1String(option->name));
        }
        return result;
    }

    Given given;
    QStringList seen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &argument = args[i];
        const QString name = optionName(argument);
        const Option *option = findOption(name);
        if (!option) {
            result.error = argument.startsWith(u'-')
                               ? QStringLiteral("unknown option %1").arg(argument)
                               : QStringLiteral("unexpected argument \"%1\"").arg(argument);
            return result;
        }
        if (seen.contains(name)) {
            result.error = QStringLiteral("%1 is given twice").arg(name);
            return result;
        }
        seen << name;
        QString value;
        if (name.size() < argument.size()) {
            if (!option->takesValue) {
                result.error = QStringLiteral("%1 takes no value").arg(name);
                return result;
            }
            value = argument.mid(name.size() + 1);
        } else if (option->takesValue) {
            // The next argument is the value, whatever it looks like: a file may start with "-".
            if (i + 1 >= args.size()) {
                result.error = QStringLiteral("%1 needs a value").arg(name);
                return result;
            }
            value = args[++i];
        }
        if (const QString error = option->handle(given, name, value); !error.isEmpty()) {
            result.error = error;
            return result;
        }
    }

    if (given.help) {
        result.action = Action::Help;
    } else if (given.version) {
        result.action = Action::Version;
    } else if (given.language && given.source) {
        result.error = QStringLiteral("--language and --make-ringtone are separate commands");
    } else if (given.language) {
        result.action = Action::ChooseLanguage;
        result.language = *given.language;
        for (const QString &name : seen) {
            if (findOption(name)->ringtoneOnly)
                result.error = QStringLiteral("%1 needs --make-ringtone SOURCE").arg(name);
        }
    } else {
        result.action = Action::MakeRingtone;
        result.error = ringtoneRequest(given, &result.ringtone);
    }
    return result;
}

QString helpText(const QString &program) {
    return QStringLiteral(
               "Usage: %1 [FILE]\n"
               "       %1 --make-ringtone SOURCE --start TIME (--length SECONDS | --end TIME)\n"
               "              --output PATH [--replace]\n"
               "       %1 --language NAME\n"
               "\n"
               "Turns a piece of a music or video file into an iPhone ringtone (.m4r: AAC, stereo,\n"
               "48 kHz, 128 kbit/s). Without options the window opens, with FILE added when given.\n"
               "\n"
               "Options:\n"
               "  --make-ringtone SOURCE  make a ringtone from SOURCE without a window\n"
               "  --start TIME            where the ringtone starts in the source\n"
               "  --length SECONDS        how long it is: 1 to %2 seconds\n"
               "  --end TIME              or where it ends, at most %2 seconds after the start\n"
               "  --output PATH           the ringtone file to write\n"
               "  --replace               replace a file already at PATH (never the source)\n"
               "  --language NAME         show the window's texts in language NAME (such as zh_CN,\n"
               "                          or en for English) from now on, for this user\n"
               "  -h, --help              show this text\n"
               "  --version               show the version\n"
               "\n"
               "TIME is whole seconds (83), minutes and seconds (1:23), or hours, minutes and\n"
               "seconds as the window shows them (00:01:23).\n"
               "\n"
               "Exit status: 0 made, 1 conversion failed, 2 bad arguments, 3 unreadable source,\n"
               "4 no sound, 5 output not writable, 6 output exists (no --replace),\n"
               "130 interrupted (143 on SIGTERM).\n"
               "\n"
               "Example:\n"
               "  %1 --make-ringtone song.mp3 --start 1:05 --length 30 --output song.m4r\n"
               "\n"
               "See man quavix for more.\n")
        .arg(program)
        .arg(MaxRingtoneSec);
}

} // namespace quavix::cli
