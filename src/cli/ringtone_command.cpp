#include "cli/ringtone_command.h"

#include "cli/exit_status.h"
#include "cli/interrupt_signals.h"
#include "cli/suggest_command.h"
#include "common/fade_settings.h"
#include "common/paths.h"
#include "common/time_text.h"
#include "conversion/conversion_job.h"
#include "conversion/leftover_files.h"
#include "export/intermediate_file.h"
#include "export/ringtone_publisher.h"
#include "session/session.h"
#include "source/wave_file_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quavix::cli {

namespace {

constexpr std::int64_t Rate = Segment::Rate;

struct Failure {
    int status;
    QString message;
};

void say(std::FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

// A path as the messages show it: its bytes as far as the local encoding reads them.
QString quoted(const QByteArray &path) {
    return u'"' + QFile::decodeName(path) + u'"';
}

// A place in the source as "00:03:15.55", to the hundredth.
QString preciseTime(std::int64_t samples) {
    const std::int64_t hundredths = (samples * 100 + Rate / 2) / Rate;
    return SecToTimeText(qint64(hundredths / 100)) + u'.' +
           QString::number(hundredths % 100).rightJustified(2, u'0');
}

QByteArray absolutePath(const QByteArray &path) {
    if (path.startsWith('/'))
        return path;
    char *cwd = getcwd(nullptr, 0);
    if (!cwd)
        return path;
    QByteArray absolute(cwd);
    std::free(cwd);
    if (!absolute.endsWith('/'))
        absolute += '/';
    return absolute + path;
}

// Everything up to and including the last "/".
QByteArray folderOf(const QByteArray &path) {
    return path.left(path.lastIndexOf('/') + 1);
}

bool isFolder(const QByteArray &path) {
    struct stat st {};
    return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The real path of a folder that exists; empty when it does not.
QByteArray realFolder(const QByteArray &path) {
    char *real = realpath(path.constData(), nullptr);
    if (!real)
        return {};
    QByteArray result(real);
    std::free(real);
    return result.endsWith('/') ? result : result + '/';
}

// True when the output's folder is, or would be made, inside one of the program's own folders: the
// cache folder where the ringtone is made and the sources' WAVs are kept, and the settings folder.
bool insidePrivateFolder(const QByteArray &output) {
    QByteArray folder = folderOf(output);
    QByteArray real = realFolder(folder);
    if (real.isEmpty()) {
        // A folder still to be made: it is made where the folder it belongs in is.
        const QByteArray parent = folderOf(folder.left(folder.size() - 1));
        const QByteArray parentReal = realFolder(parent);
        if (parentReal.isEmpty())
            return false;
        real = parentReal + folder.mid(parent.size());
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QByteArrayList privateFolders{QFile::encodeName(folderPart(settingsFilePath())),
                                  QFile::encodeName(privateTempDir())};
    if (!cache.isEmpty())
        privateFolders << QFile::encodeName(cache + QStringLiteral("/korvel"));
    for (const QByteArray &privateFolder : privateFolders) {
        const QByteArray privateReal = privateFolder.isEmpty() ? QByteArray() : realFolder(privateFolder);
        if (!privateReal.isEmpty() && real.startsWith(privateReal))
            return true;
    }
    return false;
}

QString kindOfFile(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a file");
}

std::optional<Failure> checkSource(const QByteArray &source) {
    struct stat st {};
    if (stat(source.constData(), &st) != 0) {
        if (errno == EACCES)
            return Failure{UnreadableSource,
                           QStringLiteral("%1 cannot be read: permission denied").arg(quoted(source))};
        return Failure{UnreadableSource, QStringLiteral("%1: no such file").arg(quoted(source))};
    }
    if (S_ISDIR(st.st_mode))
        return Failure{UnreadableSource,
                       QStringLiteral("%1 is a folder, not a music or video file").arg(quoted(source))};
    if (access(source.constData(), R_OK) != 0)
        return Failure{UnreadableSource,
                       QStringLiteral("%1 cannot be read: permission denied").arg(quoted(source))};
    return std::nullopt;
}

// The checks the window makes before it converts, once the source is known to be usable: the output is
// neither the source nor a folder nor one of the program's own files, only a file there is replaced and
// only when asked to, and its folder is there or can be made where the folder it belongs in is.
std::optional<Failure> checkOutput(const QByteArray &source, const QByteArray &output,
                                   const RingtoneRequest &request) {
    // Names are compared as given ("song.mp3 " is another file than "song.mp3"), and then the files
    // they lead to: a link, another spelling of a folder, a hard link.
    struct stat a {
    }, b{};
    const bool sameFile = stat(output.constData(), &a) == 0 && stat(source.constData(), &b) == 0 &&
                          a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (output == source || sameFile)
        return Failure{BadArguments,
                       QStringLiteral("the output %1 is the source; the source is never written over")
                           .arg(quoted(output))};
    if (request.output.endsWith('/') || isFolder(output))
        return Failure{
            BadArguments,
            QStringLiteral("the output %1 is a folder; name the ringtone file").arg(quoted(output))};
    if (insidePrivateFolder(output))
        return Failure{BadArguments, QStringLiteral("the output %1 is in a folder the program keeps its own "
                                                    "files in; choose another place for the ringtone")
                                         .arg(quoted(output))};
    struct stat st {};
    if (lstat(output.constData(), &st) == 0) {
        const bool link = S_ISLNK(st.st_mode);
        if (link && stat(output.constData(), &st) != 0)
            return Failure{BadArguments, QStringLiteral("the output %1 is a link that leads to no file; "
                                                        "only a file is replaced")
                                             .arg(quoted(output))};
        if (!S_ISREG(st.st_mode))
            return Failure{BadArguments,
                           QStringLiteral("the output %1 is %2%3; only a file is ever replaced")
                               .arg(quoted(output), link ? QStringLiteral("a link to ") : QString(),
                                    kindOfFile(st.st_mode))};
        if (!request.replace)
            return Failure{
                OutputExists,
                QStringLiteral("%1 already exists; add --replace to replace it").arg(quoted(output))};
    }
    // The window's rule: a missing folder is made where the folder it belongs in is there, never on
    // the disk beneath a drive that is gone.
    const QByteArray folder = folderOf(output);
    if (!isFolder(folder)) {
        const QByteArray parent = folderOf(folder.left(folder.size() - 1));
        struct stat parentSt {};
        if (parent.size() > 1 && lstat(parent.left(parent.size() - 1).constData(), &parentSt) != 0)
            return Failure{OutputNotWritable,
                           QStringLiteral("the folder %1 cannot be made: %2 is not there either (only a "
                                          "missing folder whose own folder is there is made)")
                               .arg(quoted(folder), quoted(parent))};
    }
    return std::nullopt;
}

Failure conversionFailure(const QByteArray &source, ConversionJob::Failure failure, std::int64_t startSample,
                          const QString &tempDir) {
    using F = ConversionJob::Failure;
    switch (failure) {
    case F::NoAudio:
        return {NoSound, QStringLiteral("%1 has no sound to make a ringtone of").arg(quoted(source))};
    case F::NoSound:
        return {NoSound,
                QStringLiteral("%1 has no sound from %2 on").arg(quoted(source), preciseTime(startSample))};
    case F::Unreadable:
        return {UnreadableSource,
                QStringLiteral("%1 cannot be read as a music or video file").arg(quoted(source))};
    case F::Damaged:
        return {UnreadableSource,
                QStringLiteral("%1 is damaged: it could not be decoded").arg(quoted(source))};
    case F::OutputNotCreated:
    case F::WriteFailed:
        return {OutputNotWritable,
                QStringLiteral("the ringtone could not be written in %1: is the disk full?").arg(tempDir)};
    case F::TooQuiet:
        return {NoSound,
                QStringLiteral("the ringtone's part of %1 is silent or nearly so: reaching the loudness "
                               "asked for would raise it by more than %2 dB")
                    .arg(quoted(source))
                    .arg(ConversionJob::MaxLevelGainDb)};
    case F::None:
    case F::Cancelled:
    case F::Other:
        break;
    }
    return {OtherFailure, QStringLiteral("the conversion failed")};
}

Failure publishFailure(const QByteArray &output, const PublishResult &published) {
    const QString reason = QString::fromLocal8Bit(std::strerror(published.error));
    switch (published.failure) {
    case PublishFailure::NameTaken:
        return {OutputExists, QStringLiteral("%1 appeared while the ringtone was made; it was left as it is")
                                  .arg(quoted(output))};
    case PublishFailure::NotAFile:
        return {BadArguments,
                QStringLiteral("%1 is not a file (a device, a pipe or a link to none); it was left as it is")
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

// The number of sample frames in a WAV file the conversion wrote, read as the waveform view reads
// it. -1 when the file cannot be read as one.
std::int64_t wavFrames(const QString &path) {
    WaveFileReader reader;
    if (!reader.open(path))
        return -1;
    return std::int64_t(reader.info().expectedFrames());
}

// What the worker found; read by the waiting thread once the worker has ended.
struct Outcome {
    std::optional<Failure> failure;
    bool cancelled = false;
    Segment made;
    bool adjusted = false;            // the session made another segment than the one asked for
    std::int64_t sourceEndSample = 0; // the source's true end, as the session holds it
    bool published = false;
};

} // namespace

int makeRingtone(const RingtoneRequest &request, std::FILE *progress, std::FILE *errors) {
    // From here on a signal stops the work in order instead of ending the process wherever it is.
    const InterruptSignals interrupts;
    const QByteArray source = absolutePath(request.source);
    const QByteArray output = absolutePath(request.output);
    auto fail = [errors](const Failure &failure) {
        say(errors, QStringLiteral("quavix: %1\n").arg(failure.message));
        return failure.status;
    };
    if (const auto failure = checkSource(source))
        return fail(*failure);
    // Copies that a killed run left while it copied a ringtone to this folder from another disk.
    if (isFolder(folderOf(output)))
        removeLeftoverStagedCopies(QFile::decodeName(folderOf(output)));

    const QString tempDir = privateTempDir();
    const QString intermediate = intermediatePath(tempDir);
    if (intermediate.isEmpty())
        return fail(
            {OtherFailure, QStringLiteral("no private temporary folder could be made in the cache folder")});
    const QString measure = tempDir + QStringLiteral("measure.wav");

    // The fades asked for; without either, the ones the window remembers.
    std::int64_t fadeIn = 0;
    std::int64_t fadeOut = 0;
    if (request.fadeInTenths || request.fadeOutTenths) {
        fadeIn = std::int64_t{request.fadeInTenths.value_or(0)} * Rate / 10;
        fadeOut = std::int64_t{request.fadeOutTenths.value_or(0)} * Rate / 10;
    } else {
        const FadeLengths remembered = loadFadeLengths(Session::MaxFadeSamples * 1000 / Rate);
        fadeIn = remembered.inMs * Rate / 1000;
        fadeOut = remembered.outMs * Rate / 1000;
    }
    // With --start hook these become the first suggestion's, once the source is analysed.
    std::int64_t askedStart = request.startMs * Rate / 1000;
    std::int64_t askedEnd = request.endMs * Rate / 1000;
    std::atomic<bool> hookCancel{false};

    ConversionJob conversion;
    Outcome outcome;
    std::atomic<bool> converting{false};
    std::atomic<bool> done{false};
    removeIntermediateFiles(tempDir);

    std::thread worker([&] {
        auto stopped = [&] { return InterruptSignals::caught() != 0 || conversion.closed(); };
        auto finish = [&](std::optional<Failure> failure) {
            outcome.failure = std::move(failure);
            done = true;
        };
        if (!conversion.setInput(source))
            return finish(conversionFailure(source, conversion.error(), 0, tempDir));
        InputFileAttr file{};
        AudioAttr audio{};
        const double probedSeconds = conversion.probe(file, audio) ? double(file.Duration) / 1e6 : 0;
        if (const auto failure = checkOutput(source, output, request))
            return finish(failure);

        if (request.startAtHook) {
            const HookSearch search = findHooks(source, askedEnd - askedStart, &hookCancel, progress);
            if (search.cancelled || stopped())
                return finish(std::nullopt);
            if (search.unreadable)
                return finish(Failure{UnreadableSource, search.reason});
            if (search.parts.empty())
                return finish(Failure{NoHook, search.reason + QStringLiteral("; give --start TIME instead")});
            askedStart = search.parts.front().startSample;
            askedEnd = search.parts.front().endSample;
        }

        // How much sound the source has from the start asked for to a second past the end asked for:
        // the session's rules need its length there, and a header may tell it wrong (a truncated file).
        // The sound is decoded as the window decodes it for its waveform.
        if (stopped())
            return finish(std::nullopt);
        conversion.prepareWaveformPart(measure, askedStart, askedEnd + Rate);
        const bool measured = conversion.run();
        const std::int64_t frames = measured ? wavFrames(measure) : -1;
        QFile::remove(measure);
        if (stopped())
            return finish(std::nullopt);
        if (!measured && conversion.error() == ConversionJob::Failure::NoSound && askedStart > 0)
            return finish(
                Failure{BadArguments,
                        QStringLiteral("--start %1 is at or past the end of %2%3; a ringtone starts "
                                       "inside the source")
                            .arg(preciseTime(askedStart), quoted(source),
                                 probedSeconds > 0 ? QStringLiteral(" (%1 long)")
                                                         .arg(preciseTime(std::int64_t(probedSeconds * Rate)))
                                                   : QString())});
        if (!measured || frames <= 0)
            return finish(conversionFailure(source,
                                            measured ? ConversionJob::Failure::NoSound : conversion.error(),
                                            askedStart, tempDir));
        const int waveRate = ConversionJob::WaveformSampleRate;
        const std::int64_t wanted = (askedEnd + Rate - askedStart) * waveRate / Rate;
        // A source that goes on past a second after the end asked for holds the segment whole;
        // otherwise its sound ends where the decoding did.
        const double decodedSeconds = frames >= wanted
                                          ? std::max(probedSeconds, double(askedEnd + Rate) / Rate)
                                          : double(askedStart) / Rate + double(frames) / waveRate;

        // The window's session, driven as the window's own controls drive it: the fades first (as the
        // remembered ones are set at start-up), then the source, then the segment typed.
        Session session;
        (void)session.setTarget(request.target);
        (void)session.setFades(fadeIn, fadeOut);
        if (request.loudnessLufs)
            session.setTargetLoudness(double(*request.loudnessLufs));
        session.setSource(QFile::decodeName(source), MediaInfoRecord{}, decodedSeconds);
        (void)session.setSegmentSamples(
            askedStart, askedEnd, request.endGiven ? Session::Change::EndTyped : Session::Change::StartTyped);
        const Segment segment = session.segment();
        outcome.made = segment;
        outcome.adjusted = segment.startSample != askedStart || segment.endSample != askedEnd;
        outcome.sourceEndSample = session.source().totalSamples;

        if (stopped())
            return finish(std::nullopt);
        conversion.prepareTargetSamples(session.target(), intermediate, segment.startSample,
                                        segment.endSample,
                                        QFileInfo(QFile::decodeName(output)).completeBaseName());
        conversion.setFades(segment.fadeInSamples, segment.fadeOutSamples);
        conversion.setTargetLoudness(session.targetLoudness());
        converting = true;
        if (!conversion.run()) {
            if (stopped())
                return finish(std::nullopt);
            return finish(conversionFailure(source, conversion.error(), segment.startSample, tempDir));
        }
        // The ringtone appears at the output in one rename, or not at all.
        if (stopped())
            return finish(std::nullopt);
        const PublishResult published = publishRingtone(intermediate, output, request.replace, QString());
        if (!published.ok())
            return finish(publishFailure(output, published));
        outcome.published = true;
        finish(std::nullopt);
    });

    int shownPercent = -1;
    bool cancelled = false;
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (InterruptSignals::caught() != 0 && !cancelled) {
            // The conversion stops at its next frame and removes what it wrote.
            conversion.close();
            hookCancel = true;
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
    // Whatever happened, nothing of the intermediate files stays behind.
    QFile::remove(measure);
    removeIntermediateFiles(tempDir);
    if (progress && shownPercent >= 0)
        say(progress, QStringLiteral("\n"));

    if (const int signal = InterruptSignals::caught(); signal != 0 && !outcome.published)
        return fail({InterruptedBase + signal, QStringLiteral("interrupted; no ringtone was written")});
    if (outcome.failure)
        return fail(*outcome.failure);

    const Segment &made = outcome.made;
    const QString what =
        QStringLiteral("%1 from %2 to %3 of %4 (%5 s")
            .arg(quoted(request.output), preciseTime(made.startSample), preciseTime(made.endSample),
                 quoted(request.source), SegmentLengthText(made.lengthSamples(), Rate));
    QString fades;
    if (made.fadeInSamples > 0)
        fades += QStringLiteral(", fading in over %1 s").arg(SegmentLengthText(made.fadeInSamples, Rate));
    if (made.fadeOutSamples > 0)
        fades += QStringLiteral(", fading out over %1 s").arg(SegmentLengthText(made.fadeOutSamples, Rate));
    const QString asked =
        QStringLiteral("; %1 to %2 was asked, and the source ends at %3")
            .arg(preciseTime(askedStart), preciseTime(askedEnd), preciseTime(outcome.sourceEndSample));
    if (progress)
        say(progress,
            QStringLiteral("Made %1%2)%3\n").arg(what, fades, outcome.adjusted ? asked : QString()));
    else if (outcome.adjusted)
        say(errors, QStringLiteral("quavix: note: made %1)%2\n").arg(what, asked));
    return Success;
}

} // namespace quavix::cli
