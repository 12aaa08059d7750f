/*
 * Turns the argument list into a CommandLine in two passes. The first looks for an option not
 * marked ringtoneOnly; without one the result stays the window action. Otherwise the second pass
 * looks each argument up in the Options table, whose handlers store values in one shared Given and
 * return an error text, or an empty string when all is well. Rules that join several options are
 * checked after that, since options may come in any order, and ringtoneRequest or suggestRequest
 * then fills its request. The action can be set together with an error, so a caller has to look at
 * ok() before acting on it.
 */
#include "cli/command_line.h"

#include "cli/time_argument.h"
#include "common/level_choice.h"
#include "common/quavix_limits.h"

#include <QFile>

#include <optional>

namespace quavix::cli {

namespace {

// What the options have said so far; checked as a whole once every argument is read.
struct Given {
    bool help = false;
    bool version = false;
    std::optional<QString> language;
    std::optional<QByteArray> source;
    std::optional<QByteArray> output;
    std::optional<QByteArray> suggest;
    // Milliseconds, like length and end: the range checks compare them with MinMs and maxMsOf.
    std::optional<qint64> start;
    // --start hook: where the first suggestion starts.
    bool startHook = false;
    std::optional<qint64> length;
    std::optional<qint64> end;
    // Tenths of a second. Unset and 0 differ: "--fade-in 0" asks for no fade, while an absent
    // option is handed on as unset.
    std::optional<int> fadeIn;
    std::optional<int> fadeOut;
    std::optional<int> loudness;
    bool replace = false;
    // Stays unset when --target is absent, although a default then applies: ringtoneRequest needs
    // the difference to decide whether to suggest adding --target.
    std::optional<RingtoneTarget> target;
};

// An option's value: as text, and as the bytes it came in (which a path keeps).
struct Value {
    QString text;
    QByteArray bytes;
};

using Handler = QString (*)(Given &, const QString &option, const Value &value);

// One row of the option table. The name includes its dashes and is matched exactly, so a second
// spelling such as -h needs a row of its own.
struct Option {
    const char *name;
    // Decides whether the parser takes the next argument as the value, and whether "--name=value"
    // is accepted at all.
    bool takesValue;
    // Only meaningful together with --make-ringtone.
    bool ringtoneOnly;
    // Stores the value in Given and returns an empty string, or returns the message to show, which
    // stops the parsing. It is a plain function pointer, so a lambda in the table cannot capture
    // anything.
    Handler handle;
};

// Shared by --start, --length and --end, which is why the option's name is passed in for the
// message. On a failed parse the field is left unset, and the returned error ends the parsing
// before anyone reads it.
QString timeValue(std::optional<qint64> &into, const QString &option, const Value &value) {
    into = parseTimeArgument(value.text);
    if (!into)
        return QStringLiteral("%1 takes a time such as 83, 83.5, 1:23, 1:23.5 or 00:01:23 (at most three "
                              "digits after the point), not \"%2\"")
            .arg(option, value.text);
    return {};
}

QString loudnessValue(std::optional<int> &into, const QString &option, const Value &value) {
    bool ok = false;
    // Spaces around the number are accepted, fractions are not: "-14" passes, "-14.5" leaves ok
    // false. The text is shown untrimmed in the message.
    const int lufs = value.text.trimmed().toInt(&ok);
    // Both limits are themselves allowed. The user's text is filled in by the last arg() call, so
    // a "%1" typed by the user is not taken for a placeholder.
    if (!ok || lufs < MinLoudnessLufs || lufs > MaxLoudnessLufs)
        return QStringLiteral("%1 takes a whole number of LUFS from %2 to %3, such as -14, not \"%4\"")
            .arg(option)
            .arg(MinLoudnessLufs)
            .arg(MaxLoudnessLufs)
            .arg(value.text);
    into = lufs;
    return {};
}

// The limit is handed over in tenths and shown in seconds. The division is a whole-number one, so
// a MaxFadeTenths that is not a multiple of ten would be shown rounded down.
QString fadeValue(std::optional<int> &into, const QString &option, const Value &value) {
    into = parseFadeArgument(value.text, MaxFadeTenths);
    if (!into)
        return QStringLiteral("%1 takes 0 to %2 seconds in tenths, such as 2 or 1.5, not \"%3\"")
            .arg(option)
            .arg(MaxFadeTenths / 10)
            .arg(value.text);
    return {};
}

QString pathValue(std::optional<QByteArray> &into, const QString &option, const Value &value) {
    // Catches "--output=" and an empty argument alike, so a path that is set in Given is not
    // empty.
    if (value.bytes.isEmpty())
        return QStringLiteral("%1 needs a file name").arg(option);
    // The bytes are stored rather than the text, because decoding a name that is not valid in the
    // local encoding can lose bytes, and the path would then name another file.
    into = value.bytes;
    return {};
}

// True when the name ends in the target's extension (".m4r" or ".ogg"), in any case: the extension a
// phone takes that kind of file by.
bool ringtoneName(const QByteArray &path, RingtoneTarget target) {
    const QByteArray extension = '.' + extensionOf(target).toLatin1();
    const qsizetype n = extension.size();
    // Something must stand before the extension within the last path part. "a.M4R" has 5 bytes,
    // more than the 4 of ".m4r", and 'a' before the dot, so it passes; ".m4r" fails on its size
    // and "dir/.m4r" on the slash. Only the end of the path is lowered, so extensionOf has to give
    // lower case.
    return path.size() > n && path.right(n).toLower() == extension && path.at(path.size() - n - 1) != '/';
}

// What the target is called in messages.
QString targetWords(RingtoneTarget target) {
    switch (target) {
    case RingtoneTarget::IphoneAlert:
        return QStringLiteral("an iPhone alert tone");
    case RingtoneTarget::Android:
        return QStringLiteral("an Android ringtone");
    case RingtoneTarget::IphoneRingtone:
        // Leaves the switch for the return below, which also gives the function a result for a
        // value outside the enum. With no default label, compilers can warn when a new target is
        // not handled here.
        break;
    }
    return QStringLiteral("an iPhone ringtone");
}

// Fades and any later option of the command join this table; the checks below read Given.
constexpr Option Options[] = {
    {"--help", false, false,
     [](Given &g, const QString &, const Value &) { return g.help = true, QString(); }},
    {"-h", false, false, [](Given &g, const QString &, const Value &) { return g.help = true, QString(); }},
    {"--version", false, false,
     [](Given &g, const QString &, const Value &) { return g.version = true, QString(); }},
    {"--language", true, false,
     [](Given &g, const QString &option, const Value &value) {
         // Reached by "--language=" or an empty argument. Whether the language exists is not
         // checked here.
         if (value.text.isEmpty())
             return QStringLiteral("%1 needs a language, such as zh_CN or en").arg(option);
         g.language = value.text;
         return QString();
     }},
    {"--make-ringtone", true, false,
     [](Given &g, const QString &option, const Value &value) { return pathValue(g.source, option, value); }},
    {"--suggest", true, false,
     [](Given &g, const QString &option, const Value &value) { return pathValue(g.suggest, option, value); }},
    {"--output", true, true,
     [](Given &g, const QString &option, const Value &value) { return pathValue(g.output, option, value); }},
    {"--start", true, true,
     [](Given &g, const QString &option, const Value &value) {
         // The word is matched exactly, in lower case; anything else, "Hook" included, goes on to
         // the time parser.
         if (value.text == QLatin1String("hook")) {
             g.startHook = true;
             // A placeholder that satisfies the check for a missing --start and makes endMs equal
             // to the length. The real start is unknown at this point, and startHook tells that
             // the 0 is not a position.
             g.start = 0;
             return QString();
         }
         return timeValue(g.start, option, value);
     }},
    {"--length", true, true,
     [](Given &g, const QString &option, const Value &value) { return timeValue(g.length, option, value); }},
    {"--end", true, true,
     [](Given &g, const QString &option, const Value &value) { return timeValue(g.end, option, value); }},
    {"--fade-in", true, true,
     [](Given &g, const QString &option, const Value &value) { return fadeValue(g.fadeIn, option, value); }},
    {"--fade-out", true, true,
     [](Given &g, const QString &option, const Value &value) { return fadeValue(g.fadeOut, option, value); }},
    {"--loudness", true, true,
     [](Given &g, const QString &option, const Value &value) {
         return loudnessValue(g.loudness, option, value);
     }},
    {"--replace", false, true,
     [](Given &g, const QString &, const Value &) { return g.replace = true, QString(); }},
    {"--target", true, true,
     [](Given &g, const QString &option, const Value &value) {
         // An unknown name gives an empty optional, which the next line turns into an error, so a
         // mistyped target does not fall back to the default.
         g.target = targetNamed(value.text);
         if (!g.target)
             return QStringLiteral("%1 takes iphone-ringtone, iphone-alert or android, not \"%2\"")
                 .arg(option, value.text);
         return QString();
     }},
};

// Returns a pointer into the constant table, valid for the whole run, or null for an unknown name.
// Pass it the result of optionName, since "--start=10" as a whole matches no row.
const Option *findOption(const QString &name) {
    for (const Option &option : Options) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

// The option an argument names: "--start" and "--start=10" both name --start.
QString optionName(const QString &argument) {
    // Single-dash arguments and plain words come back whole, so "-h=1" is not read as -h with a
    // value.
    if (!argument.startsWith(QLatin1String("--")))
        return argument;
    // The first "=" splits, so a value may hold more of them: "--output=a=b.m4r" gives the name
    // --output and the value "a=b.m4r".
    const qsizetype equals = argument.indexOf(u'=');
    return equals < 0 ? argument : argument.left(equals);
}

// Widened to 64 bits before the multiplication, so the product is not computed in int.
constexpr qint64 MinMs = qint64{MinSegmentSec} * 1000;

// The longest segment of a target, in milliseconds.
qint64 maxMsOf(RingtoneTarget target) {
    return qint64{maxSecondsOf(target)} * 1000;
}

// What is wrong with a --length for a target, if anything.
QString lengthError(qint64 length, RingtoneTarget target) {
    // Both ends of the range are allowed: exactly MinMs and exactly the target's longest pass. The
    // messages name --length, which is why the --end case in ringtoneRequest makes its own checks.
    if (length < MinMs)
        return QStringLiteral("--length must be at least %1 second").arg(MinSegmentSec);
    if (length > maxMsOf(target))
        return QStringLiteral("--length can be at most %1 seconds: %2 is no longer")
            .arg(maxSecondsOf(target))
            .arg(targetWords(target));
    return {};
}

// Checks the segment and the output of --make-ringtone and fills the request.
QString ringtoneRequest(const Given &g, RingtoneRequest *request) {
    // The checks run in a fixed order and the first failure is the one reported. The request is
    // written only after the last check, so on an error it keeps its defaults.
    if (!g.output)
        return QStringLiteral("--make-ringtone needs --output PATH");
    // A name that ends in "/" is a folder, which the run tells as such.
    const RingtoneTarget target = g.target.value_or(RingtoneTarget::IphoneRingtone);
    if (!g.output->endsWith('/') && !ringtoneName(*g.output, target)) {
        // A name of another target's kind would be a file of the wrong kind under that name.
        QString hint;
        for (const RingtoneTarget other : AllRingtoneTargets) {
            // The hint is given only when --target was left out. For example, "song.ogg" without
            // --target fails as an iPhone ringtone but fits Android, so the message adds "--target
            // android"; with an explicit target the user's choice is not questioned.
            if (!g.target && other != target && ringtoneName(*g.output, other))
                hint = QStringLiteral(" (for %1, add --target %2)").arg(targetWords(other), nameOf(other));
        }
        // All texts go into one arg() call, which fills them in a single step, so a "%1" inside
        // the file name stays as typed. The hint brings its own leading space, or is empty.
        return QStringLiteral("--output must name a .%1 file for %2 (--target %3), not \"%4\"%5")
            .arg(extensionOf(target), targetWords(target), nameOf(target), QFile::decodeName(*g.output),
                 hint);
    }
    if (!g.start)
        return QStringLiteral("--make-ringtone needs --start TIME");
    if (g.length && g.end)
        return QStringLiteral("give either --length or --end, not both");
    if (g.startHook && g.end)
        return QStringLiteral("--start hook takes --length SECONDS, not --end: the end follows the start");
    // Only --start hook may come without a length or an end; it then gets the longest length the
    // target allows.
    if (!g.length && !g.end && !g.startHook)
        return QStringLiteral("--make-ringtone needs --length SECONDS or --end TIME");
    const int maxSec = maxSecondsOf(target);
    const qint64 MaxMs = maxMsOf(target);
    // This default survives only for --start hook without --length, since the check above has
    // turned away the other case without a length or an end.
    qint64 length = MaxMs;
    if (g.length) {
        length = *g.length;
        if (const QString error = lengthError(length, target); !error.isEmpty())
            return error;
    } else if (g.end) {
        // Tested before the subtraction, so an end at or before the start gets its own message
        // instead of the one about the minimum length.
        if (*g.end <= *g.start)
            return QStringLiteral("--end must come after --start");
        // With --start 1:05 --end 1:35 this is 95000 - 65000 = 30000 ms, the same segment as
        // --length 30.
        length = *g.end - *g.start;
        if (length < MinMs)
            return QStringLiteral("--end must be at least %1 second after --start").arg(MinSegmentSec);
        if (length > MaxMs)
            return QStringLiteral("--end can be at most %1 seconds after --start: %2 is no longer")
                .arg(maxSec)
                .arg(targetWords(target));
    }
    request->source = *g.source;
    request->output = *g.output;
    request->startMs = *g.start;
    // The end is stored as a position, not a length: start 65000 plus length 30000 gives 95000.
    request->endMs = *g.start + length;
    request->endGiven = g.end.has_value();
    // Handed on still optional, as are the fade-out and the loudness, so that "not given" reaches
    // the code that knows the remembered settings.
    request->fadeInTenths = g.fadeIn;
    request->fadeOutTenths = g.fadeOut;
    request->loudnessLufs = g.loudness;
    request->replace = g.replace;
    request->startAtHook = g.startHook;
    request->target = target;
    return {};
}

// Checks the options of --suggest and fills the request.
QString suggestRequest(const Given &g, const QStringList &seen, SuggestRequest *request) {
    // Goes by the names seen, so a newly added ringtoneOnly option is refused here without further
    // work. --length carries that mark in the table but is shared with --suggest, hence the
    // exception. Each name in seen was found in the table before, so findOption does not return
    // null.
    for (const QString &name : seen) {
        if (findOption(name)->ringtoneOnly && name != QLatin1String("--length"))
            return QStringLiteral("%1 needs --make-ringtone SOURCE; --suggest takes only --length").arg(name);
    }
    // The iPhone ringtone's limit is used throughout, as --target is refused above.
    const qint64 length = g.length.value_or(maxMsOf(RingtoneTarget::IphoneRingtone));
    if (const QString error = lengthError(length, RingtoneTarget::IphoneRingtone); !error.isEmpty())
        return error;
    request->source = *g.suggest;
    request->lengthMs = length;
    return {};
}

} // namespace

// Encodes the text back to file name bytes and hands it to the byte version, so both overloads
// follow the same rules.
CommandLine parseCommandLine(const QStringList &arguments) {
    QByteArrayList bytes;
    for (const QString &argument : arguments)
        bytes << QFile::encodeName(argument);
    return parseCommandLine(bytes);
}

CommandLine parseCommandLine(const QByteArrayList &arguments) {
    CommandLine result;
    // Option names and the values that are not paths as text; paths keep their bytes.
    QStringList args;
    // Starts at 1 to leave out the program's name. args and rawArgs drop the same first element
    // and so share their indexes: args[i] and rawArgs[i] are one argument in two forms, which the
    // value handling below relies on.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args << QString::fromLocal8Bit(arguments[i]);
    const QByteArrayList rawArgs = arguments.mid(1);

    // The window, unless the program's own options are asked for: Qt's options and a file to add
    // stay for the window.
    bool command = false;
    for (const QString &argument : args) {
        // A ringtoneOnly option does not make a command by itself: "--start 10" alone ends in the
        // window branch, which reports what it needs.
        if (const Option *option = findOption(optionName(argument)); option && !option->ringtoneOnly)
            command = true;
    }
    // Unknown arguments are passed over without an error here, unlike in the strict loop below.
    // The action stays Window even when an error is set, and with several misplaced options the
    // last one is named.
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
            // The leading dash only chooses the wording. A command takes no free-standing file
            // name, so "song.mp3" without an option before it is an error as well.
            result.error = argument.startsWith(u'-')
                               ? QStringLiteral("unknown option %1").arg(argument)
                               : QStringLiteral("unexpected argument \"%1\"").arg(argument);
            return result;
        }
        // Compares names without their values, so "--start=1 --start 2" is caught. Without this
        // the later value would silently replace the earlier one.
        if (seen.contains(name)) {
            result.error = QStringLiteral("%1 is given twice").arg(name);
            return result;
        }
        seen << name;
        Value value;
        // The name is shorter than the argument only when optionName cut it at an "=". For
        // "--start=10" the name has 7 characters, and the value begins after the "=", at index 8:
        // "10". "--start=" gives an empty value, which is left to the handler to judge.
        if (name.size() < argument.size()) {
            if (!option->takesValue) {
                result.error = QStringLiteral("%1 takes no value").arg(name);
                return result;
            }
            // The name is ASCII: its length in bytes is its length in characters.
            value = {argument.mid(name.size() + 1), rawArgs[i].mid(name.size() + 1)};
        } else if (option->takesValue) {
            // The next argument is the value, whatever it looks like: a file may start with "-".
            if (i + 1 >= args.size()) {
                result.error = QStringLiteral("%1 needs a value").arg(name);
                return result;
            }
            // Steps over the value so that the loop does not read it as an option. This is what
            // lets "--loudness -14" work.
            ++i;
            value = {args[i], rawArgs[i]};
        }
        // The handler gets the name without "=value", so its messages show the plain option.
        if (const QString error = option->handle(given, name, value); !error.isEmpty()) {
            result.error = error;
            return result;
        }
    }

    // Help comes before version, and both before the checks on combinations, so "--help --language
    // en" shows the help. Errors in single arguments have already returned above: "--help --bogus"
    // is still an error.
    if (given.help) {
        result.action = Action::Help;
    } else if (given.version) {
        result.action = Action::Version;
    } else if (given.language && given.source) {
        // The pairs of commands are refused before any single command is chosen; otherwise the
        // order of the branches below would decide which one ran and the other would be dropped
        // without a word.
        result.error = QStringLiteral("--language and --make-ringtone are separate commands");
    } else if (given.suggest && given.source) {
        result.error = QStringLiteral("--suggest and --make-ringtone are separate commands");
    } else if (given.suggest && given.language) {
        result.error = QStringLiteral("--language and --suggest are separate commands");
    } else if (given.suggest) {
        result.action = Action::Suggest;
        result.error = suggestRequest(given, seen, &result.suggest);
    } else if (given.language) {
        result.action = Action::ChooseLanguage;
        result.language = *given.language;
        // Refuses ringtone options next to --language, such as "--language en --start 3". The loop
        // runs to its end, so the last such option is the one named.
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

// Each arg() call fills every place of the lowest number left: %1 the program, %2 the longest
// ringtone, %3 the longest fade in seconds, %4 the longest alert tone. Keep the calls in that
// order. The LUFS range, the 1 second minimum and the exit statuses are written out in the text,
// so they have to be edited by hand when the constants or codes change.
QString helpText(const QString &program) {
    return QStringLiteral(
               "Usage: %1 [FILE]\n"
               "       %1 --make-ringtone SOURCE --start TIME (--length SECONDS | --end TIME)\n"
               "              [--fade-in SECONDS] [--fade-out SECONDS] [--target TARGET]\n"
               "              [--loudness LUFS] --output PATH.m4r|PATH.ogg [--replace]\n"
               "       %1 --make-ringtone SOURCE --start hook [--length SECONDS] [--target TARGET]\n"
               "              [--loudness LUFS] --output PATH.m4r|PATH.ogg\n"
               "       %1 --suggest SOURCE [--length SECONDS]\n"
               "       %1 --language NAME\n"
               "\n"
               "Turns a piece of a music or video file into an iPhone ringtone or alert tone (.m4r:\n"
               "AAC, stereo, 48 kHz, 128 kbit/s) or an Android ringtone (.ogg). Without options the\n"
               "window opens, with FILE added when given.\n"
               "\n"
               "Options:\n"
               "  --make-ringtone SOURCE  make a ringtone from SOURCE without a window\n"
               "  --start TIME            where the ringtone starts in the source; \"hook\": where the\n"
               "                          first suggestion starts (--length then %2 s unless given)\n"
               "  --length SECONDS        how long it is: 1 to %2 seconds, %4 for an alert tone\n"
               "                          (a TIME too)\n"
               "  --end TIME              or where it ends, 1 to %2 (%4) seconds after the start\n"
               "  --fade-in SECONDS       fade in over the first 0 to %3 seconds, in tenths (1.5)\n"
               "  --fade-out SECONDS      fade out over the last 0 to %3 seconds, in tenths\n"
               "                          Without either, the fades last set in the window are used.\n"
               "  --loudness LUFS         bring the ringtone to this loudness, -30 to -6 LUFS (-14 is\n"
               "                          ring-ready, -10 loud), its peaks held at -1 dBTP; without\n"
               "                          it the ringtone keeps the level of the recording\n"
               "  --target TARGET         what it is for: iphone-ringtone (the default; .m4r, at most\n"
               "                          %2 s), iphone-alert (a text or alert tone; .m4r, at most\n"
               "                          %4 s) or android (.ogg: Vorbis, stereo, 48 kHz, about\n"
               "                          160 kbit/s, looped while it rings; at most %2 s)\n"
               "  --output PATH           the ringtone file to write; its name ends in .m4r, or in\n"
               "                          .ogg for --target android\n"
               "  --replace               replace a file already at PATH (only a file: never the\n"
               "                          source, a folder, a device or a pipe)\n"
               "  --suggest SOURCE        print the parts of SOURCE worth ringing, best first: up to\n"
               "                          three lines \"START END\" in seconds, each starting on a\n"
               "                          bar line, --length SECONDS long (%2 s unless given, and no\n"
               "                          longer than SOURCE); none: no line, and a note on stderr\n"
               "  --language NAME         show the window's texts in language NAME (such as zh_CN,\n"
               "                          or en for English) from now on, for this user\n"
               "  -h, --help              show this text\n"
               "  --version               show the version\n"
               "\n"
               "TIME is seconds (83), minutes and seconds (1:23), or hours, minutes and seconds as\n"
               "the window shows them (00:01:23), each with a fraction of up to three digits when\n"
               "wanted (83.5, 1:23.25): the cut is made to the sample.\n"
               "\n"
               "The segment follows the window's rules. One that runs past the end of the source\n"
               "ends at its last sample; one that would then be shorter than 1 second starts\n"
               "earlier, 1 second before that last sample; an end in the source's last part of a\n"
               "second is its true end. The \"Made\" line (or a note, in a pipe) tells the times made.\n"
               "A --start at or past the end of the source is refused (status 2).\n"
               "The output's folder is made when missing, if the folder it belongs in is there.\n"
               "\n"
               "Exit status: 0 made, 1 conversion failed, 2 bad arguments, 3 unreadable source,\n"
               "4 no sound, 5 output not writable, 6 output exists (no --replace),\n"
               "7 no suggestion to start at (--start hook),\n"
               "130 interrupted (143 on SIGTERM).\n"
               "\n"
               "Example:\n"
               "  %1 --make-ringtone song.mp3 --start 1:05 --length 30 --output song.m4r\n"
               "  %1 --suggest song.mp3 --length 30\n"
               "  %1 --make-ringtone song.mp3 --start 1:05 --length 30 --target android \\\n"
               "      --output song.ogg\n"
               "\n"
               "See man quavix for more.\n")
        .arg(program)
        .arg(MaxRingtoneSec)
        .arg(MaxFadeTenths / 10)
        .arg(maxSecondsOf(RingtoneTarget::IphoneAlert));
}

} // namespace quavix::cli
