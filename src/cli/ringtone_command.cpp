#include "cli/ringtone_command.h"

#include "KorvelAVTool.h"
#include "cli/exit_status.h"
#include "cli/interrupt_signals.h"
#include "common/paths.h"
#include "common/time_text.h"
#include "common/trimmed_text.h"
#include "conversion/conversion_job.h"
#include "export/intermediate_file.h"
#include "export/ringtone_publisher.h"
#include "export/same_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quavix::cli {

namespace {

struct Failure {
    int status;
    QString message;
};

void say(std::FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

QString quoted(const QString &path) {
    return u'"' + path + u'"';
}

QString timeText(int64_t seconds) {
    return SecToTimeText(qint64(seconds));
}

// What the worker found; read by the waiting thread once the worker has ended.
struct Outcome {
    bool usable = false;
    int64_t durationUs = -1;
    bool converted = false;
    int error = 0;
    bool publishTried = false;
    PublishResult published{PublishFailure::Other, QString(), 0};
};

Failure sourceFailure(const QString &source, int error) {
    if (error == KORVEL_ERROR_NO_AUDIO)
        return {NoSound, QStringLiteral("%1 has no sound to make a ringtone of").arg(quoted(source))};
    return {UnreadableSource,
            QStringLiteral("%1 cannot be read as a music or video file").arg(quoted(source))};
}

Failure conversionFailure(const QString &source, const RingtoneRequest &request, const QString &tempDir,
                          int error) {
    switch (error) {
    case KORVEL_ERROR_NO_AUDIO:
    case KORVEL_ERROR_EMPTY:
        return {NoSound,
                QStringLiteral("%1 has no sound from %2 on").arg(quoted(source), timeText(request.startSec))};
    case KORVEL_ERROR_NO_INPUT:
    case KORVEL_ERROR_OPEN_INPUT:
    case KORVEL_ERROR_DECODE:
        return {UnreadableSource,
                QStringLiteral("%1 is damaged: it could not be decoded").arg(quoted(source))};
    case KORVEL_ERROR_OPEN_OUTPUT:
    case KORVEL_ERROR_WRITE:
        return {OutputNotWritable,
                QStringLiteral("the ringtone could not be written in %1: is the disk full?").arg(tempDir)};
    default:
        return {OtherFailure, QStringLiteral("the conversion failed (error %1)").arg(error)};
    }
}

Failure publishFailure(const QString &output, const PublishResult &published) {
    const QString reason = QString::fromLocal8Bit(std::strerror(published.error));
    switch (published.failure) {
    case PublishFailure::NameTaken:
        return {OutputExists, QStringLiteral("%1 appeared while the ringtone was made; it was left as it is")
                                  .arg(quoted(output))};
    case PublishFailure::NoRingtone:
        return {
            OtherFailure,
            QStringLiteral("the converted ringtone went missing before it reached %1").arg(quoted(output))};
    case PublishFailure::FolderNotCreated:
        return {OutputNotWritable,
                QStringLiteral("the folder of %1 could not be created: %2").arg(quoted(output), reason)};
    case PublishFailure::DiskFull:
    case PublishFailure::NotWritable:
    case PublishFailure::Other:
    case PublishFailure::None:
        break;
    }
    return {OutputNotWritable, QStringLiteral("%1 could not be written: %2").arg(quoted(output), reason)};
}

// True when something other than a folder (a file, or a link even if it leads nowhere) holds path.
bool occupiedByFile(const QString &path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The checks the window makes before it converts: the source is there, the output is neither the
// source nor a folder, and a file at the output is replaced only when asked to.
std::optional<Failure> checkPaths(const QString &source, const QString &output,
                                  const RingtoneRequest &request) {
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists())
        return Failure{UnreadableSource, QStringLiteral("%1: no such file").arg(quoted(source))};
    if (sourceInfo.isDir())
        return Failure{UnreadableSource,
                       QStringLiteral("%1 is a folder, not a music or video file").arg(quoted(source))};
    if (!sourceInfo.isReadable())
        return Failure{UnreadableSource,
                       QStringLiteral("%1 cannot be read: permission denied").arg(quoted(source))};
    if (trimmedText(output) == trimmedText(source) || sameFile(output, source))
        return Failure{BadArguments,
                       QStringLiteral("the output %1 is the source; the source is never written over")
                           .arg(quoted(output))};
    if (request.output.endsWith(u'/') || QFileInfo(output).isDir())
        return Failure{
            BadArguments,
            QStringLiteral("the output %1 is a folder; name the ringtone file").arg(quoted(output))};
    if (occupiedByFile(output) && !request.replace)
        return Failure{OutputExists,
                       QStringLiteral("%1 already exists; add --replace to replace it").arg(quoted(output))};
    return std::nullopt;
}

} // namespace

int makeRingtone(const RingtoneRequest &request, std::FILE *progress, std::FILE *errors) {
    // From here on a signal stops the work in order instead of ending the process wherever it is.
    const InterruptSignals interrupts;
    const QString source = QFileInfo(request.source).absoluteFilePath();
    const QString output = QFileInfo(request.output).absoluteFilePath();
    auto fail = [errors](const Failure &failure) {
        say(errors, QStringLiteral("quavix: %1\n").arg(failure.message));
        return failure.status;
    };
    if (const auto failure = checkPaths(source, output, request))
        return fail(*failure);

    const QString tempDir = privateTempDir();
    const QString intermediate = intermediatePath(tempDir);
    if (intermediate.isEmpty())
        return fail(
            {OtherFailure, QStringLiteral("no private temporary folder could be made in the cache folder")});

    ConversionJob conversion;
    Outcome outcome;
    std::atomic<bool> converting{false};
    std::atomic<bool> done{false};
    removeIntermediateFiles(tempDir);

    std::thread worker([&] {
        outcome.usable = conversion.setInput(source);
        if (!outcome.usable) {
            outcome.error = conversion.error();
        } else {
            InputFileAttr file{};
            AudioAttr audio{};
            if (conversion.probe(file, audio))
                outcome.durationUs = file.Duration;
        }
        // A start past the end of the source has nothing to convert.
        const bool pastEnd =
            outcome.durationUs >= 0 && int64_t(request.startSec) * 1000000 >= outcome.durationUs;
        if (outcome.usable && !pastEnd) {
            conversion.prepareRingtone(intermediate, request.startSec, request.lengthSec);
            converting = true;
            if (InterruptSignals::caught() == 0) {
                outcome.converted = conversion.run();
                outcome.error = conversion.error();
            }
            // The ringtone appears at the output in one rename, or not at all.
            if (outcome.converted && InterruptSignals::caught() == 0) {
                outcome.publishTried = true;
                outcome.published = publishRingtone(intermediate, output, request.replace, QString());
            }
        }
        done = true;
    });

    int shownPercent = -1;
    bool cancelled = false;
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (InterruptSignals::caught() != 0 && converting && !cancelled) {
            // The conversion stops at its next frame and removes what it wrote.
            conversion.close();
            cancelled = true;
        }
        if (progress && converting && !cancelled) {
            const int percent = std::clamp(conversion.progress(), 0, 100);
            if (percent != shownPercent) {
                shownPercent = percent;
                say(progress, QStringLiteral("\rMaking the ringtone: %1%").arg(percent, 3));
            }
        }
    }
    worker.join();
    // Whatever happened, nothing of the intermediate file stays behind.
    removeIntermediateFiles(tempDir);
    if (progress && shownPercent >= 0)
        say(progress, QStringLiteral("\n"));

    const bool published = outcome.publishTried && outcome.published.ok();
    if (const int signal = InterruptSignals::caught(); signal != 0 && !published)
        return fail({InterruptedBase + signal, QStringLiteral("interrupted; no ringtone was written")});
    if (!outcome.usable)
        return fail(sourceFailure(source, outcome.error));
    if (!outcome.converted && outcome.durationUs >= 0 &&
        int64_t(request.startSec) * 1000000 >= outcome.durationUs)
        return fail({NoSound, QStringLiteral("%1 is only %2 long; --start %3 is past its end")
                                  .arg(quoted(source), timeText(int(outcome.durationUs / 1000000)),
                                       timeText(request.startSec))});
    if (!outcome.converted)
        return fail(conversionFailure(source, request, tempDir, outcome.error));
    if (!published)
        return fail(publishFailure(output, outcome.published));
    if (progress) {
        // A cut that reaches past the end of the source ends where the source does.
        int64_t endSec = request.startSec + request.lengthSec;
        if (outcome.durationUs >= 0)
            endSec = std::min(endSec, (outcome.durationUs + 999999) / 1000000);
        say(progress, QStringLiteral("Made %1 from %2 to %3 of %4\n")
                          .arg(quoted(output), timeText(request.startSec), timeText(endSec), quoted(source)));
    }
    return Success;
}

} // namespace quavix::cli
