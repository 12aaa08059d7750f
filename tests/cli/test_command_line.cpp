// The command line as parsed, apart from running anything: which arguments open the window, which
// make a command, and what a time or a segment may be.
#include "cli/command_line.h"
#include "cli/time_argument.h"

#include <QtTest>

using namespace quavix::cli;

// Feeds argument texts and whole argument lists to the parsers and compares what comes back. A
// slot ending in _data fills the table for the slot it is named after, which runs once per row; in
// these tables -1 or a false ok marks input that must be refused. Single times and fades come
// first, then the choice of action, the contents of a ringtone request, its error messages and the
// raw bytes of paths. The tests share no state, so they can run in any order. Each whole command
// line starts with the program's name, as argv does.
class TestCommandLine : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The whole seconds are read as the window reads them (its table is with the time texts'); a
    // fraction of up to three digits may follow. Fades are in tenths.
    void timeArgument_data() {
        QTest::addColumn<QString>("text");
        // -1 can stand for a refusal because no accepted time is negative.
        QTest::addColumn<qint64>("ms"); // -1: refused
        QTest::newRow("seconds") << "83" << qint64(83000);
        QTest::newRow("minutes") << "1:23" << qint64(83000);
        QTest::newRow("as the window shows it") << "00:01:23" << qint64(83000);
        QTest::newRow("tenths") << "83.5" << qint64(83500);
        QTest::newRow("minutes and tenths") << "1:23.5" << qint64(83500);
        // The fraction counts by decimal place, not as a plain number of milliseconds: .025 adds
        // 25 ms, while .5 in the row above adds 500.
        QTest::newRow("milliseconds") << "00:01:23.025" << qint64(83025);
        // A fourth digit is refused rather than rounded or cut off.
        QTest::newRow("four digits") << "1.2345" << qint64(-1);
        QTest::newRow("a bare point") << "83." << qint64(-1);
        QTest::newRow("no whole part") << ".5" << qint64(-1);
        QTest::newRow("two points") << "1.2.3" << qint64(-1);
        QTest::newRow("a comma") << "1,5" << qint64(-1);
        QTest::newRow("a sign") << "-1.5" << qint64(-1);
        // Once minutes are given the seconds must stay below 60, although a bare 83 is accepted as
        // 1:23.
        QTest::newRow("60 s after minutes") << "1:60.5" << qint64(-1);
    }
    void timeArgument() {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        // An empty result becomes -1, so one comparison covers both the value and the refusal.
        QCOMPARE(parseTimeArgument(text).value_or(-1), ms);
    }
    void fadeArgument_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tenths"); // -1: refused
        QTest::newRow("none") << "0" << 0;
        QTest::newRow("whole") << "2" << 20;
        QTest::newRow("tenths") << "1.5" << 15;
        // The limit of 100 tenths that fadeArgument passes is inclusive: 10 s gives 100 and is
        // taken, 10.1 s would give 101 and is refused.
        QTest::newRow("the longest") << "10" << 100;
        QTest::newRow("longer") << "10.1" << -1;
        // 1.25 s would be 12.5 tenths, which the whole number of tenths cannot hold, so it is
        // refused instead of rounded.
        QTest::newRow("hundredths") << "1.25" << -1;
        QTest::newRow("negative") << "-1" << -1;
        // The form with a colon belongs to times; a fade is seconds only.
        QTest::newRow("a time") << "0:02" << -1;
    }
    void fadeArgument() {
        QFETCH(QString, text);
        QFETCH(int, tenths);
        QCOMPARE(parseFadeArgument(text, 100).value_or(-1), tenths);
    }
    void action_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        // Where this is false the row's action is not compared, so the action written there has no
        // effect on the test.
        QTest::addColumn<bool>("ok");
        QTest::newRow("nothing") << QStringList{} << int(Action::Window) << true;
        QTest::newRow("a file to add") << QStringList{"song.mp3"} << int(Action::Window) << true;
        // With no command given, options the parser does not know are let through. Next to a
        // command they are an error, as the "unknown option" row of the ringtone table shows.
        QTest::newRow("Qt's own options stay with the window")
            << QStringList{"-platform", "offscreen", "--style=fusion", "song.mp3"} << int(Action::Window)
            << true;
        // An option that only makes sense with a command is an error by itself; it does not fall
        // back to opening the window.
        QTest::newRow("a ringtone option alone")
            << QStringList{"--start", "5"} << int(Action::Window) << false;
        QTest::newRow("help") << QStringList{"--help"} << int(Action::Help) << true;
        QTest::newRow("short help") << QStringList{"-h"} << int(Action::Help) << true;
        // The ringtone request here lacks its output and its start, and would be refused without
        // --help.
        QTest::newRow("help wins over a command")
            << QStringList{"--make-ringtone", "a.mp3", "--help"} << int(Action::Help) << true;
        QTest::newRow("version") << QStringList{"--version"} << int(Action::Version) << true;
        QTest::newRow("language") << QStringList{"--language", "zh_CN"} << int(Action::ChooseLanguage)
                                  << true;
        QTest::newRow("language with a ringtone option")
            << QStringList{"--language", "zh_CN", "--start", "5"} << int(Action::ChooseLanguage) << false;
        // Two commands in one line are refused, whichever comes first; no order of precedence is
        // applied between them.
        QTest::newRow("language and a ringtone")
            << QStringList{"--language=zh_CN", "--make-ringtone", "a.mp3"} << int(Action::Window) << false;
        QTest::newRow("stray argument") << QStringList{"--version", "extra"} << int(Action::Window) << false;
        QTest::newRow("suggest") << QStringList{"--suggest", "a.mp3"} << int(Action::Suggest) << true;
        QTest::newRow("suggest of a length")
            << QStringList{"--suggest", "a.mp3", "--length", "25.5"} << int(Action::Suggest) << true;
        QTest::newRow("suggest and a ringtone")
            << QStringList{"--suggest", "a.mp3", "--make-ringtone", "a.mp3"} << int(Action::Window) << false;
        QTest::newRow("suggest with a start")
            << QStringList{"--suggest", "a.mp3", "--start", "5"} << int(Action::Window) << false;
        // A suggested segment has the limit of the default ringtone target, 40 s, so 41 is refused
        // here as well.
        QTest::newRow("suggest longer than a ringtone")
            << QStringList{"--suggest", "a.mp3", "--length", "41"} << int(Action::Window) << false;
        QTest::newRow("suggest without a source") << QStringList{"--suggest"} << int(Action::Window) << false;
        QTest::newRow("suggest and a language")
            << QStringList{"--suggest", "a.mp3", "--language", "en"} << int(Action::Window) << false;
    }
    void action() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(bool, ok);
        const CommandLine command = parseCommandLine(QStringList{"quavix"} + arguments);
        QCOMPARE(command.ok(), ok);
        // The action of a refused command line is left unchecked; callers have to look at ok()
        // first.
        if (ok)
            QCOMPARE(int(command.action), action);
    }

    // The segment as asked (the session fits it to the source later), and what a ringtone request
    // refuses before any file is looked at.
    void ringtone_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<qint64>("startMs");
        // In a refused row only this column counts: ringtone() returns before it reads the row's
        // start and replace values.
        QTest::addColumn<qint64>("lengthMs"); // -1: refused
        QTest::addColumn<bool>("replace");
        // Complete but for the segment. Each row built on it adds a start and a length or an end,
        // so a refusal comes from what the row adds or leaves out.
        const QStringList base{"--make-ringtone", "a.mp3", "--output", "a.m4r"};
        QTest::newRow("length") << base + QStringList{"--start", "1:05", "--length", "30"} << qint64(65000)
                                << qint64(30000) << false;
        // --end is a position in the source, not a length: 50 s - 10 s = 40 s, exactly the limit.
        // The row also covers values joined to their option with "=".
        QTest::newRow("end") << base + QStringList{"--start=00:00:10", "--end=00:00:50", "--replace"}
                             << qint64(10000) << qint64(40000) << true;
        // The argument after an option that takes a value is that value even if it begins with a
        // dash, so such file names need no escaping.
        QTest::newRow("a source that looks like an option")
            << QStringList{"--make-ringtone", "-odd.mp3", "--output", "a.m4r",
                           "--start",         "0",        "--length", "1"}
            << qint64(0) << qint64(1000) << false;
        // 1:53.25 is 113250 ms and 1:23.5 is 83500 ms, which leaves 29750 ms.
        QTest::newRow("fractions") << base + QStringList{"--start", "1:23.5", "--end", "1:53.25"}
                                   << qint64(83500) << qint64(29750) << false;
        QTest::newRow("a fractional length") << base + QStringList{"--start", "83.5", "--length", "1.5"}
                                             << qint64(83500) << qint64(1500) << false;
        QTest::newRow("40 s") << base + QStringList{"--start", "0", "--length", "40"} << qint64(0)
                              << qint64(40000) << false;
        QTest::newRow("upper case extension")
            << QStringList{"--make-ringtone", "a.mp3", "--output", "A.M4R", "--start", "0", "--length", "1"}
            << qint64(0) << qint64(1000) << false;
        // One millisecond past the limit. With the 40 s row it pins the limit as inclusive, and
        // shows that the fraction is not dropped before the check.
        QTest::newRow("just over 40 s")
            << base + QStringList{"--start", "0", "--length", "40.001"} << qint64(0) << qint64(-1) << false;
        QTest::newRow("41 s") << base + QStringList{"--start", "0", "--length", "41"} << qint64(0)
                              << qint64(-1) << false;
        QTest::newRow("0 s") << base + QStringList{"--start", "0", "--length", "0"} << qint64(0) << qint64(-1)
                             << false;
        // The shortest segment is 1000 ms; 999 ms is refused, while the rows with a length of 1
        // pass.
        QTest::newRow("under the minimum")
            << base + QStringList{"--start", "0", "--length", "0.999"} << qint64(0) << qint64(-1) << false;
        QTest::newRow("end under a second on")
            << base + QStringList{"--start", "5", "--end", "5.5"} << qint64(0) << qint64(-1) << false;
        // The limit applies to the distance from the start: 46 - 5 = 41 s.
        QTest::newRow("end 41 s on") << base + QStringList{"--start", "5", "--end", "46"} << qint64(0)
                                     << qint64(-1) << false;
        QTest::newRow("end at start")
            << base + QStringList{"--start", "5", "--end", "5"} << qint64(0) << qint64(-1) << false;
        QTest::newRow("not a ringtone's extension")
            << QStringList{"--make-ringtone", "a.mp3", "--output", "a.mp3", "--start", "0", "--length", "5"}
            << qint64(0) << qint64(-1) << false;
        // The name ends in the right extension but has nothing before it, so a check of the ending
        // alone would let it through.
        QTest::newRow("an extension alone") << QStringList{"--make-ringtone", "a.mp3", "--output", "out/.m4r",
                                                           "--start",         "0",     "--length", "5"}
                                            << qint64(0) << qint64(-1) << false;
        // The blank is part of the file name and is not trimmed, so the name does not end in .m4r.
        QTest::newRow("a blank after the extension")
            << QStringList{"--make-ringtone", "a.mp3", "--output", "a.m4r ", "--start", "0", "--length", "5"}
            << qint64(0) << qint64(-1) << false;
        QTest::newRow("a fade too long")
            << base + QStringList{"--start", "0", "--length", "5", "--fade-in", "11"} << qint64(0)
            << qint64(-1) << false;
        // Both describe the same segment, 0 to 5 s, and are refused all the same: the parser does
        // not check whether they agree.
        QTest::newRow("both length and end")
            << base + QStringList{"--start", "0", "--length", "5", "--end", "5"} << qint64(0) << qint64(-1)
            << false;
        // A numeric start has no default length; the 40 s default applies only to a start at the
        // hook.
        QTest::newRow("neither length nor end")
            << base + QStringList{"--start", "0"} << qint64(0) << qint64(-1) << false;
        QTest::newRow("no start") << base + QStringList{"--length", "5"} << qint64(0) << qint64(-1) << false;
        QTest::newRow("no output") << QStringList{"--make-ringtone", "a.mp3", "--start", "0", "--length", "5"}
                                   << qint64(0) << qint64(-1) << false;
        QTest::newRow("empty output")
            << QStringList{"--make-ringtone", "a.mp3", "--output=", "--start", "0", "--length", "5"}
            << qint64(0) << qint64(-1) << false;
        // A repeated option is an error; neither the first nor the last value wins.
        QTest::newRow("twice") << base + QStringList{"--start", "0", "--start", "1", "--length", "5"}
                               << qint64(0) << qint64(-1) << false;
        QTest::newRow("value missing at the end")
            << base + QStringList{"--length", "5", "--start"} << qint64(0) << qint64(-1) << false;
        // --replace is a plain switch, so even a value that seems to agree with it is refused.
        QTest::newRow("value on a switch")
            << base + QStringList{"--start", "0", "--length", "5", "--replace=yes"} << qint64(0) << qint64(-1)
            << false;
        // The hook's place is not known while parsing. startMs stays 0 and endMs holds the length,
        // so their difference is still 20000.
        QTest::newRow("at the hook") << base + QStringList{"--start", "hook", "--length", "20"} << qint64(0)
                                     << qint64(20000) << false;
        QTest::newRow("at the hook, 40 s")
            << base + QStringList{"--start=hook"} << qint64(0) << qint64(40000) << false;
        // With the start unknown, an end position gives no length that could be held against the
        // limits.
        QTest::newRow("at the hook to an end")
            << base + QStringList{"--start", "hook", "--end", "50"} << qint64(0) << qint64(-1) << false;
        QTest::newRow("unknown option") << base + QStringList{"--start", "0", "--length", "5", "--fast"}
                                        << qint64(0) << qint64(-1) << false;
        // Each target's limit and file kind.
        const QStringList alert{"--make-ringtone", "a.mp3", "--output", "a.m4r", "--target", "iphone-alert"};
        // Complete but for the segment, like base, with the extension this target requires and
        // --target in its "=" form.
        const QStringList android{"--make-ringtone", "a.mp3", "--output", "a.ogg", "--target=android"};
        QTest::newRow("alert tone of 30 s")
            << alert + QStringList{"--start", "0", "--length", "30"} << qint64(0) << qint64(30000) << false;
        QTest::newRow("alert tone just over 30 s")
            << alert + QStringList{"--start", "0", "--length", "30.001"} << qint64(0) << qint64(-1) << false;
        // 36 - 5 = 31 s, over this target's 30 s, though the default target would take it.
        QTest::newRow("alert tone ending 31 s on")
            << alert + QStringList{"--start", "5", "--end", "36"} << qint64(0) << qint64(-1) << false;
        QTest::newRow("Android ringtone of 40 s")
            << android + QStringList{"--start", "2", "--end", "42"} << qint64(2000) << qint64(40000) << false;
        QTest::newRow("Android ringtone of 41 s")
            << android + QStringList{"--start", "0", "--length", "41"} << qint64(0) << qint64(-1) << false;
        QTest::newRow("Android ringtone upper case")
            << QStringList{"--make-ringtone", "a.mp3",   "--output", "A.OGG",    "--target",
                           "android",         "--start", "0",        "--length", "1"}
            << qint64(0) << qint64(1000) << false;
        // The extension must match the target in both directions: .m4r is refused here, and .ogg
        // is refused for the default target below.
        QTest::newRow("Android ringtone named .m4r")
            << QStringList{"--make-ringtone", "a.mp3",   "--output", "a.m4r",    "--target",
                           "android",         "--start", "0",        "--length", "5"}
            << qint64(0) << qint64(-1) << false;
        QTest::newRow(".ogg for the default target")
            << QStringList{"--make-ringtone", "a.mp3", "--output", "a.ogg", "--start", "0", "--length", "5"}
            << qint64(0) << qint64(-1) << false;
        QTest::newRow("unknown target")
            << base + QStringList{"--start", "0", "--length", "5", "--target", "nokia"} << qint64(0)
            << qint64(-1) << false;
        QTest::newRow("target without a ringtone")
            << QStringList{"--target", "android"} << qint64(0) << qint64(-1) << false;
    }
    void ringtone() {
        QFETCH(QStringList, arguments);
        QFETCH(qint64, startMs);
        QFETCH(qint64, lengthMs);
        QFETCH(bool, replace);
        const CommandLine command = parseCommandLine(QStringList{"quavix"} + arguments);
        // A row with a length must parse and a row with -1 must not, so this one line checks both
        // kinds.
        QCOMPARE(command.ok(), lengthMs >= 0);
        if (lengthMs < 0)
            return;
        QCOMPARE(command.action, Action::MakeRingtone);
        QCOMPARE(command.ringtone.startMs, startMs);
        // The request stores an end rather than a length. Comparing the difference lets rows given
        // with --length and rows given with --end share one column.
        QCOMPARE(command.ringtone.endMs - command.ringtone.startMs, lengthMs);
        QCOMPARE(command.ringtone.replace, replace);
    }

    // What --suggest and --start hook ask for: the hook, and the length (40 s unless given).
    void hook() {
        // The blank in the name does not split it: each list entry is one argument, as the shell
        // hands it over.
        const CommandLine suggest = parseCommandLine(QStringList{"quavix", "--suggest", "a b.mp3"});
        QVERIFY(suggest.ok());
        QCOMPARE(suggest.suggest.source, QByteArray("a b.mp3"));
        QCOMPARE(suggest.suggest.lengthMs, qint64(40000));
        QCOMPARE(parseCommandLine(QStringList{"quavix", "--suggest", "a.mp3", "--length", "0:25"})
                     .suggest.lengthMs,
                 qint64(25000));
        const QStringList base{"quavix", "--make-ringtone", "a.mp3", "--output", "a.m4r", "--length", "5"};
        // A start of 0 and a start at the hook both leave startMs at 0; this flag is what tells
        // them apart.
        QVERIFY(parseCommandLine(base + QStringList{"--start", "hook"}).ringtone.startAtHook);
        QVERIFY(!parseCommandLine(base + QStringList{"--start", "0"}).ringtone.startAtHook);
        // The word is matched by case, unlike the extensions, where A.M4R is accepted.
        QVERIFY(!parseCommandLine(base + QStringList{"--start", "Hook"}).ok());
    }

    // What is refused for a target says why: the limit by its number, the extension the target wants.
    void targetMessages_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("target"); // the request's target; -1: refused
        // Part of the expected error text. It is empty in the accepted rows, where no message is
        // looked at.
        QTest::addColumn<QString>("message");
        QTest::newRow("default") << QStringList{"--output", "a.m4r", "--length", "40"}
                                 << int(quavix::RingtoneTarget::IphoneRingtone) << QString();
        QTest::newRow("alert") << QStringList{"--output", "a.m4r",    "--length",
                                              "20",       "--target", "iphone-alert"}
                               << int(quavix::RingtoneTarget::IphoneAlert) << QString();
        QTest::newRow("alert too long")
            << QStringList{"--output", "a.m4r", "--length", "31", "--target", "iphone-alert"} << -1
            << "--length can be at most 30 seconds: an iPhone alert tone is no longer";
        // targetMessages puts --start 1 in front of each row, so an end of 32 makes 31 s, one over
        // the limit. The message names --end because that is the option given.
        QTest::newRow("alert end too late")
            << QStringList{"--output", "a.m4r", "--end", "32", "--target", "iphone-alert"} << -1
            << "--end can be at most 30 seconds after --start";
        QTest::newRow("android too long")
            << QStringList{"--output", "a.ogg", "--length", "41", "--target", "android"} << -1
            << "--length can be at most 40 seconds: an Android ringtone is no longer";
        QTest::newRow("android as .m4r")
            << QStringList{"--output", "a.m4r", "--length", "5", "--target", "android"} << -1
            << "--output must name a .ogg file for an Android ringtone (--target android), not \"a.m4r\"";
        // Only the later part of the message is listed; the test looks for it anywhere in the
        // error.
        QTest::newRow(".ogg without a target")
            << QStringList{"--output", "a.ogg", "--length", "5"} << -1
            << "not \"a.ogg\" (for an Android ringtone, add --target android)";
        QTest::newRow("unknown target")
            << QStringList{"--output", "a.m4r", "--length", "5", "--target", "pager"} << -1
            << "--target takes iphone-ringtone, iphone-alert or android, not \"pager\"";
    }
    void targetMessages() {
        QFETCH(QStringList, arguments);
        QFETCH(int, target);
        QFETCH(QString, message);
        const CommandLine command =
            parseCommandLine(QStringList{"quavix", "--make-ringtone", "a.mp3", "--start", "1"} + arguments);
        QCOMPARE(command.ok(), target >= 0);
        // The error text is printed on a failure, so a changed wording can be read from the test's
        // output.
        if (target >= 0)
            QCOMPARE(int(command.ringtone.target), target);
        else
            QVERIFY2(command.error.contains(message), qPrintable(command.error));
    }

    // Fades given, one or both, or none (then the window's remembered ones apply when it runs).
    void fades() {
        const QStringList base{"quavix", "--make-ringtone", "a.mp3", "--output", "a.m4r", "--start",
                               "0",      "--length",        "5"};
        const CommandLine none = parseCommandLine(base);
        QVERIFY(none.ok());
        // Not given is an empty optional, which differs from a fade of 0: "--fade-in 0" would hold
        // the value 0 and mean no fade.
        QVERIFY(!none.ringtone.fadeInTenths && !none.ringtone.fadeOutTenths);
        // 1.5 s becomes 15 tenths and 10 s becomes 100, the longest allowed. The two options use
        // the two ways of giving a value.
        const CommandLine both = parseCommandLine(base + QStringList{"--fade-in", "1.5", "--fade-out=10"});
        QVERIFY(both.ok());
        QCOMPARE(both.ringtone.fadeInTenths.value_or(-1), 15);
        QCOMPARE(both.ringtone.fadeOutTenths.value_or(-1), 100);
    }

    // Paths keep the bytes they came in, valid in the local encoding or not; an option's own value
    // after "=" as well.
    void pathsKeepTheirBytes() {
        // The byte FF never occurs in valid UTF-8, so a path that went through QString and back
        // would come out changed. The escape ends at the n because n is not a hexadecimal digit.
        const QByteArray source("so\xffng.mp3");
        const QByteArray output("/tmp/ri\xffng.m4r");
        // The list is made of bytes here, not of QString as in the other tests; only this form can
        // carry such a path into the parser.
        const CommandLine command = parseCommandLine(QByteArrayList{
            "quavix", "--make-ringtone", source, "--output=" + output, "--start", "0", "--length", "5"});
        QVERIFY2(command.ok(), qPrintable(command.error));
        QCOMPARE(command.ringtone.source, source);
        QCOMPARE(command.ringtone.output, output);
    }
};

// Runs with a QCoreApplication and no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
