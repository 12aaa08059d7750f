/*
 * Finds the parts of a song worth making a ringtone of, and prints them as start and end seconds.
 * findHooks checks the file, analyses it on a worker thread while the calling thread shows
 * progress, and then asks for suggestions of the wanted length. printSuggestions runs findHooks on
 * a further thread, so that its own can watch for signals and pass them on through a cancel flag.
 * Results are read only after the thread that wrote them is joined.
 */
#include "cli/suggest_command.h"

#include "cli/exit_status.h"
#include "cli/interrupt_signals.h"
#include "hook_finder.h"
#include "session/segment.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quavix::cli {

namespace {

constexpr std::int64_t Rate = Segment::Rate;

void say(std::FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

QString quoted(const QByteArray &path) {
    return u'"' + QFile::decodeName(path) + u'"';
}

// Samples at Segment::Rate as seconds with three decimals.
QString seconds(std::int64_t samples) {
    // Adding half of Rate rounds to the nearest millisecond. The remainder is padded to three
    // digits: 65050 ms gives "65.050", not "65.50".
    const std::int64_t ms = (samples * 1000 + Rate / 2) / Rate;
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

struct Progress {
    // Atomic because the analysis writes it while findHooks reads it from another thread.
    std::atomic<int> percent{0};
    static void update(double fraction, void *context) {
        static_cast<Progress *>(context)->percent = int(std::lround(fraction * 100));
    }
};

} // namespace

// Blocks until the analysis ends, even when cancelled. A cancelled search comes back without a
// reason; an unreadable source, or one with no parts, comes with a reason the caller can print.
HookSearch findHooks(const QByteArray &source, std::int64_t lengthSamples, const std::atomic<bool> *cancel,
                     std::FILE *progress) {
    HookSearch search;
    struct stat st {};
    // stat follows links, so a link to a regular file passes, while a folder or a named pipe is
    // turned away before the analysis opens it.
    if (stat(source.constData(), &st) != 0 || !S_ISREG(st.st_mode) || access(source.constData(), R_OK) != 0) {
        search.unreadable = true;
        search.reason = QStringLiteral("%1 is not a file that can be read").arg(quoted(source));
        return search;
    }

    Progress shown;
    std::atomic<bool> done{false};
    hooks::SongAnalysis song;
    // The worker holds references to song, done and shown, so it must be joined before this
    // function returns. done is set last, once song is complete.
    std::thread worker([&] {
        song = hooks::analyseSong(source.toStdString(), cancel, &Progress::update, &shown);
        done = true;
    });
    int lastShown = -1;
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (progress && shown.percent != lastShown) {
            lastShown = shown.percent;
            say(progress, QStringLiteral("\rFinding the hook: %1%").arg(lastShown, 3));
        }
    }
    worker.join();
    // Ends the line that "\r" kept redrawing, if a percentage was ever shown.
    if (progress && lastShown >= 0)
        say(progress, QStringLiteral("\n"));

    // Comes before the test of ok, so that a stop asked for is not reported as an unreadable file.
    if (song.cancelled) {
        search.cancelled = true;
        return search;
    }
    if (!song.ok) {
        search.unreadable = true;
        search.reason = QStringLiteral("%1 cannot be read as a music or video file (%2)")
                            .arg(quoted(source), QString::fromStdString(song.error));
        return search;
    }
    // The length asked for, no longer than the source, as the session holds a segment.
    const auto sourceSamples = std::int64_t(std::floor(song.durationSec * double(Rate)));
    search.lengthSamples = std::min(lengthSamples, sourceSamples);
    // Equal lengths stop here too: 30 s asked of a 30 s source leaves only one place for the
    // segment.
    if (sourceSamples <= lengthSamples) {
        search.reason = QStringLiteral("%1 is no longer than the segment (%2 s): there is no part to choose")
                            .arg(quoted(source), seconds(sourceSamples));
        return search;
    }
    // The order of the suggestions is kept, because makeRingtone takes the first part.
    for (const hooks::Suggestion &s : hooks::suggest(song, search.lengthSamples, int(Rate), 3))
        search.parts.push_back({s.startSample, s.endSample});
    if (search.parts.empty()) {
        search.reason = song.tempoBpm <= 0
                            ? QStringLiteral("%1 has no steady beat (speech, noise or silence?): no part to "
                                             "suggest")
                                  .arg(quoted(source))
                            : QStringLiteral("nothing in %1 comes back as a chorus does: no part to suggest")
                                  .arg(quoted(source));
    }
    return search;
}

int printSuggestions(const SuggestRequest &request, std::FILE *out, std::FILE *progress, std::FILE *errors) {
    const InterruptSignals interrupts;
    std::atomic<bool> cancel{false};
    HookSearch search;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Multiplying before dividing keeps the fraction of a second: 1500 ms gives one and a half
        // times Rate, not once Rate.
        search = findHooks(request.source, request.lengthMs * Rate / 1000, &cancel, progress);
        done = true;
    });
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (InterruptSignals::caught() != 0)
            cancel = true;
    }
    worker.join();
    // Tested before the result, so a signal that arrives just as the search finishes still drops
    // its parts.
    if (const int signal = InterruptSignals::caught(); signal != 0) {
        say(errors, QStringLiteral("quavix: interrupted\n"));
        return InterruptedBase + signal;
    }
    if (search.unreadable) {
        say(errors, QStringLiteral("quavix: %1\n").arg(search.reason));
        return UnreadableSource;
    }
    if (search.parts.empty()) {
        say(errors, QStringLiteral("quavix: %1\n").arg(search.reason));
        // Finding nothing counts as an answer here: stdout stays empty, the reason goes to errors
        // and the status is 0. makeRingtone returns NoHook for the same empty list.
        return Success;
    }
    for (const HookSearch::Part &part : search.parts)
        say(out, QStringLiteral("%1 %2\n").arg(seconds(part.startSample), seconds(part.endSample)));
    return Success;
}

} // namespace quavix::cli
