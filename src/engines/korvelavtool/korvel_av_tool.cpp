// The C interface: a table of jobs by handle. Every entry point checks its handle under the table's
// lock and then works on the job, which stays alive while a call uses it even if it is closed meanwhile.
#include "KorvelAVTool.h"

#include "audio_reader.h"
#include "converter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace korvel = quavix::korvel;

namespace {

// The state behind one handle. Setters fill in the settings under the mutex; a run copies them out
// and then works without the lock, so a setter called after that copy affects only a later run.
struct Job {
    std::mutex mutex; // guards the settings below
    std::string input;
    bool inputReady = false;
    korvel::ProbeResult probe;
    std::unique_ptr<korvel::AudioReader> reader; // opened by the probe, until a conversion uses it
    int format = 0;
    AudioAttr audio{};
    bool audioSet = false;
    // Both ends count from the start of the input, and the end is exclusive: the setters refuse an
    // end that is not beyond the first sample.
    int64_t cutFirst = 0; // samples at ConvertSettings::CutRate; an end of 0 converts to the end
    int64_t cutEnd = 0;
    int64_t fadeIn = 0; // samples at ConvertSettings::CutRate
    int64_t fadeOut = 0;
    korvel::SampleTap tap;
    bool levelled = false;
    double targetLufs = 0.0;
    bool haveReport = false; // guarded by the mutex too
    korvel::LevelReport report;
    std::string output;
    int kind = KORVEL_KIND_FORMAT;
    korvel::ConvertSettings::Tags tags; // in the order first set

    // These four are atomic rather than under the mutex, so progress and errors can be read, and a
    // cancel requested, without waiting for a call that holds the lock.
    std::atomic<int> progress{0};
    std::atomic<int> lastError{KORVEL_ERROR_NONE};
    // Set while a conversion or a measurement works on the job; the two share it, so they exclude
    // each other as well as themselves.
    std::atomic<bool> running{false};
    std::atomic<bool> cancel{false};
};

// The handful of jobs one program keeps open at once; the cap only stops a leak from growing forever.
constexpr size_t MaxJobs = 4096;

// Guards the map and the next handle. It is held only for the table's own work and never together
// with a job's mutex, so a slow call on one job does not hold up the others.
std::mutex g_tableMutex;
std::unordered_map<int32_t, std::shared_ptr<Job>> g_jobs;
int32_t g_nextHandle = 1;

// The returned pointer shares ownership, which is what keeps a job alive for its caller after
// AV_Close has taken it out of the table.
std::shared_ptr<Job> find(int32_t handle) {
    std::lock_guard lock(g_tableMutex);
    const auto it = g_jobs.find(handle);
    return it == g_jobs.end() ? nullptr : it->second;
}

// Records the code and gives back 0, the failure result of the entry points, so that a body can
// end with it directly. The code stays until another failure replaces it or a conversion or
// measurement succeeds; a successful setter does not clear it.
int32_t fail(Job &job, int code) {
    job.lastError.store(code);
    return 0;
}

// Runs a call's body; no exception (only allocation can throw here) crosses the C boundary.
template <typename Body> int32_t guarded(int32_t handle, Body body) {
    // An unknown or closed handle gives 0 with no error recorded, as there is no job to record it
    // on. In the handler the job is looked up again because the first pointer went out of scope
    // with the try block; by then unwinding has also released the locks the body held.
    try {
        const std::shared_ptr<Job> job = find(handle);
        if (!job)
            return 0;
        return body(*job);
    } catch (...) {
        if (const std::shared_ptr<Job> job = find(handle))
            job->lastError.store(KORVEL_ERROR_NO_MEMORY);
        return 0;
    }
}

} // namespace

extern "C" {

// Returns a new handle, always positive, or 0 when the table is full or memory runs out.
int32_t AV_Open(void) {
    try {
        // The job is allocated before the table is locked, so other calls do not wait for it.
        auto job = std::make_shared<Job>();
        std::lock_guard lock(g_tableMutex);
        if (g_jobs.size() >= MaxJobs)
            return 0;
        // Handles are not reused soon after a close, so a stale handle is refused rather than
        // reaching another job.
        while (g_jobs.count(g_nextHandle) != 0 || g_nextHandle <= 0)
            g_nextHandle = g_nextHandle >= std::numeric_limits<int32_t>::max() ? 1 : g_nextHandle + 1;
        const int32_t handle = g_nextHandle;
        g_nextHandle = g_nextHandle >= std::numeric_limits<int32_t>::max() ? 1 : g_nextHandle + 1;
        g_jobs.emplace(handle, std::move(job));
        return handle;
    } catch (...) {
        return 0;
    }
}

// Probes the file at once and keeps the reader that the probe opened. The job's mutex is held
// throughout, so other calls that need the settings wait until the probe is done.
int32_t AV_SetInputpath(int32_t handle, const char *path) {
    return guarded(handle, [&](Job &job) -> int32_t {
        std::lock_guard lock(job.mutex);
        // The old input is dropped before anything can fail, so after a refused path the job has
        // no input at all instead of quietly keeping the previous one.
        job.inputReady = false;
        job.input.clear();
        job.reader.reset();
        if (!path || !*path)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        korvel::ProbeResult probe;
        std::unique_ptr<korvel::AudioReader> reader;
        const int ret = korvel::probe(path, &probe, &reader);
        if (ret != 0)
            return fail(job, ret);
        job.input = path;
        job.probe = std::move(probe);
        job.reader = std::move(reader);
        // Set last: if copying the path throws, the job still counts as having no input.
        job.inputReady = true;
        return 1;
    });
}

// Either structure may be null if the caller does not want it, but not both.
int32_t AV_GetInputFileAttr(int32_t handle, InputFileAttr *file, AudioAttr *audio, void *reserved) {
    (void)reserved;
    return guarded(handle, [&](Job &job) -> int32_t {
        std::lock_guard lock(job.mutex);
        if (!job.inputReady)
            return fail(job, KORVEL_ERROR_NO_INPUT);
        if (!file && !audio)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        if (file) {
            std::memset(file, 0, sizeof *file);
            file->Duration = job.probe.durationUs;
        }
        if (audio) {
            std::memset(audio, 0, sizeof *audio);
            // A longer codec name is cut to leave room for the terminating zero, which the memset
            // above has already put there.
            const size_t n = std::min(job.probe.codecName.size(), sizeof audio->CodecName - 1);
            std::memcpy(audio->CodecName, job.probe.codecName.data(), n);
            audio->Channels = job.probe.channels;
            audio->SampleRate = job.probe.sampleRate;
            audio->BitRate = job.probe.bitRate;
        }
        return 1;
    });
}

// Goes without guarded(), so that asking for the error cannot change it. An unknown handle gives
// 0.
int32_t AV_GetLastError(int32_t handle) {
    const std::shared_ptr<Job> job = find(handle);
    return job ? job->lastError.load() : 0;
}

int32_t AV_SetOutputFormatEx(int32_t handle, int32_t format) {
    return guarded(handle, [&](Job &job) -> int32_t {
        if (format != KORVEL_FORMAT_WAV && format != KORVEL_FORMAT_M4R)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        job.format = format;
        return 1;
    });
}

// Checks the ranges only. Whether the codec name suits the output is left to AV_Convert, because
// the format and the kind may still be set after this call.
int32_t AV_SetAudioAttr(int32_t handle, AudioAttr attr) {
    return guarded(handle, [&](Job &job) -> int32_t {
        // The name comes in a fixed array that the caller may have filled to the last byte; the
        // later comparisons need it terminated.
        attr.CodecName[sizeof attr.CodecName - 1] = '\0';
        if (attr.Channels < 1 || attr.Channels > 8 || attr.SampleRate < 1000 || attr.SampleRate > 768000 ||
            attr.BitRate < 0)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        job.audio = attr;
        job.audioSet = true;
        return 1;
    });
}

// The same setting as AV_SetCutSamples, in whole seconds: a start of 30 and a length of 20 cut
// from 30 * CutRate up to 50 * CutRate. Whichever of the two is called last counts.
int32_t AV_SetCutTime(int32_t handle, int32_t startSec, int32_t lengthSec) {
    return guarded(handle, [&](Job &job) -> int32_t {
        if (startSec < 0 || lengthSec <= 0)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        job.cutFirst = int64_t{startSec} * korvel::ConvertSettings::CutRate;
        // Widened before the addition, since the sum of two large 32-bit values would overflow.
        job.cutEnd = (int64_t{startSec} + lengthSec) * korvel::ConvertSettings::CutRate;
        return 1;
    });
}

int32_t AV_SetCutSamples(int32_t handle, int64_t firstSample, int64_t endSample) {
    return guarded(handle, [&](Job &job) -> int32_t {
        if (firstSample < 0 || endSample <= firstSample)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        job.cutFirst = firstSample;
        job.cutEnd = endSample;
        return 1;
    });
}

// Only stores the path; nothing is opened or created until a conversion runs.
int32_t AV_SetOutputPath(int32_t handle, const char *path) {
    return guarded(handle, [&](Job &job) -> int32_t {
        if (!path || !*path)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        job.output = path;
        return 1;
    });
}

namespace {

// The codec names a format takes; an empty name takes the format's own.
bool codecFits(int format, const char *name) {
    // Names are compared without regard to case. A format other than WAV is taken to be M4R, which
    // AV_Convert has made sure of before it asks.
    if (!*name)
        return true;
    if (format == KORVEL_FORMAT_WAV)
        return strcasecmp(name, "pcm_s16le") == 0;
    return strcasecmp(name, "mpeg4AAc") == 0 || strcasecmp(name, "aac") == 0;
}

bool vorbisFits(const char *name) {
    return !*name || strcasecmp(name, "vorbis") == 0;
}

// A Vorbis comment's field name: printable ASCII without '=' and '~'.
bool tagKeyFits(const char *key) {
    const size_t n = std::strlen(key);
    if (n < 1 || n > 64)
        return false;
    // The upper bound 0x7D is '}', just below '~'. Bytes from 0x80 up fail whether char is signed
    // (they are negative) or unsigned (they are above the bound).
    return std::all_of(key, key + n, [](char c) { return c >= 0x20 && c <= 0x7D && c != '='; });
}

} // namespace

// Runs the whole conversion on the calling thread and returns when it is over. It checks and
// copies the settings under the lock, then converts without it, so other threads can go on using
// the handle meanwhile.
int32_t AV_Convert(int32_t handle) {
    return guarded(handle, [&](Job &job) -> int32_t {
        // The exchange tests and claims the job in one step, so of two simultaneous calls only one
        // goes on.
        if (job.running.exchange(true))
            return fail(job, KORVEL_ERROR_BUSY);
        // Gives the claim back on every way out, exceptions included. It is declared only after
        // the claim has succeeded, so a call refused as busy does not release the other call's
        // claim.
        struct Done {
            Job &job;
            ~Done() { job.running.store(false); }
        } done{job};

        // Comes after the busy check, so a refused call does not reset the progress of the one
        // running.
        job.progress.store(0);
        korvel::ConvertSettings settings;
        std::unique_ptr<korvel::AudioReader> reader;
        {
            std::lock_guard lock(job.mutex);
            if (!job.inputReady)
                return fail(job, KORVEL_ERROR_NO_INPUT);
            if (job.output.empty())
                return fail(job, KORVEL_ERROR_OPEN_OUTPUT);
            // The Ogg kind takes precedence over the format, which is then not checked and need
            // not have been set.
            const bool ogg = job.kind == KORVEL_KIND_OGG_VORBIS;
            if (!ogg && job.format != KORVEL_FORMAT_WAV && job.format != KORVEL_FORMAT_M4R)
                return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
            if (job.audioSet &&
                !(ogg ? vorbisFits(job.audio.CodecName) : codecFits(job.format, job.audio.CodecName)))
                return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
            const bool wav = !ogg && job.format == KORVEL_FORMAT_WAV;
            settings.input = job.input;
            settings.output = job.output;
            settings.format = job.format;
            settings.kind = job.kind;
            // Without AV_SetAudioAttr the output is stereo, at 44100 Hz for WAV and 48000 Hz
            // otherwise.
            settings.channels = job.audioSet ? job.audio.Channels : 2;
            settings.sampleRate = job.audioSet ? job.audio.SampleRate : (wav ? 44100 : 48000);
            // A bit rate of 0 asks for the default: 160000 for Ogg and 128000 for M4R. For WAV a
            // requested rate is ignored.
            settings.bitRate =
                job.audioSet && job.audio.BitRate > 0 && !wav ? job.audio.BitRate : (ogg ? 160000 : 128000);
            if (ogg)
                settings.tags = job.tags;
            settings.cutFirst = job.cutFirst;
            settings.cutEnd = job.cutEnd;
            settings.fadeIn = job.fadeIn;
            settings.fadeOut = job.fadeOut;
            // The tap is passed on for WAV output only, and levelling below for the other outputs
            // only; for the wrong output either setting is left out without an error.
            if (wav)
                settings.tap = job.tap;
            settings.levelled = job.levelled && !wav;
            settings.targetLufs = job.targetLufs;
            // Cleared once the settings are accepted, so a conversion that fails later or does not
            // level leaves no report from an earlier one.
            job.haveReport = false;
            reader = std::move(job.reader); // a second conversion opens the file anew
        }
        // Catches a close that came after the handle was looked up but before the work began.
        if (job.cancel.load())
            return fail(job, KORVEL_ERROR_CANCELLED);
        korvel::LevelReport report;
        const int ret = korvel::convert(settings, std::move(reader), job.progress, job.cancel, &report);
        if (ret != 0)
            return fail(job, ret);
        // The lock is taken again because it was released for the conversion and AV_GetLevelReport
        // may be reading on another thread.
        if (settings.levelled) {
            std::lock_guard lock(job.mutex);
            job.report = report;
            job.haveReport = true;
        }
        job.progress.store(100);
        job.lastError.store(KORVEL_ERROR_NONE);
        return 1;
    });
}

int32_t AV_GetProgress(int32_t handle) {
    const std::shared_ptr<Job> job = find(handle);
    return job ? job->progress.load() : 0;
}

int32_t AV_Close(int32_t handle) {
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(g_tableMutex);
        const auto it = g_jobs.find(handle);
        if (it == g_jobs.end())
            return 0;
        // Moved out so that, if this is the last owner, the job and its reader are destroyed on
        // return, after the table's lock has been released.
        job = std::move(it->second);
        g_jobs.erase(it);
    }
    // A conversion still running on another thread stops at its next frame and removes its output.
    job->cancel.store(true);
    return 1;
}

int32_t AV_SetFades(int32_t handle, int64_t fadeInSamples, int64_t fadeOutSamples) {
    return guarded(handle, [&](Job &job) -> int32_t {
        if (fadeInSamples < 0 || fadeOutSamples < 0)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        job.fadeIn = fadeInSamples;
        job.fadeOut = fadeOutSamples;
        return 1;
    });
}

int32_t AV_SetSampleTap(int32_t handle, KorvelSampleTap tap, void *user) {
    return guarded(handle, [&](Job &job) -> int32_t {
        std::lock_guard lock(job.mutex);
        job.tap = {tap, user};
        return 1;
    });
}

int32_t AV_SetTargetLoudness(int32_t handle, int32_t enabled, double targetLufs) {
    return guarded(handle, [&](Job &job) -> int32_t {
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        // When levelling is being switched off the target is not looked at.
        if (enabled && !(targetLufs >= -70.0 && targetLufs <= 0.0))
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        job.levelled = enabled != 0;
        job.targetLufs = enabled ? targetLufs : 0.0;
        return 1;
    });
}

int32_t AV_SetOutputKind(int32_t handle, int32_t kind) {
    return guarded(handle, [&](Job &job) -> int32_t {
        if (kind != KORVEL_KIND_FORMAT && kind != KORVEL_KIND_OGG_VORBIS)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        job.kind = kind;
        return 1;
    });
}

// Sets, replaces or removes one tag; a null or empty value removes it, and removing a tag that is
// not there also succeeds.
int32_t AV_SetOutputTag(int32_t handle, const char *key, const char *value) {
    return guarded(handle, [&](Job &job) -> int32_t {
        constexpr size_t MaxValueBytes = 4096;
        if (!key || !tagKeyFits(key) || (value && std::strlen(value) > MaxValueBytes))
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        // Vorbis comment names are compared without regard to case.
        auto &tags = job.tags;
        const auto same = [key](const auto &tag) { return strcasecmp(tag.first.c_str(), key) == 0; };
        const auto it = std::find_if(tags.begin(), tags.end(), same);
        if (!value || !*value) {
            if (it != tags.end())
                tags.erase(it);
        } else if (it != tags.end()) {
            // The entry keeps its place and its first spelling: setting "Title" and then "TITLE"
            // leaves one tag, named "Title", with the second value.
            it->second = value;
        } else {
            tags.emplace_back(key, value);
        }
        return 1;
    });
}

// Measures the cut with its fades, without needing an output path or format. It claims the job as
// AV_Convert does and leaves the progress alone.
int32_t AV_MeasureLoudness(int32_t handle, double *lufs, double *truePeakDb) {
    return guarded(handle, [&](Job &job) -> int32_t {
        if (!lufs)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        if (job.running.exchange(true))
            return fail(job, KORVEL_ERROR_BUSY);
        struct Done {
            Job &job;
            ~Done() { job.running.store(false); }
        } done{job};
        korvel::ConvertSettings settings;
        std::unique_ptr<korvel::AudioReader> reader;
        {
            std::lock_guard lock(job.mutex);
            if (!job.inputReady)
                return fail(job, KORVEL_ERROR_NO_INPUT);
            // A cut must have been set: an end of 0, which a conversion takes as the end of the
            // file, is refused here.
            if (job.cutEnd <= 0)
                return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
            settings.input = job.input;
            settings.format = KORVEL_FORMAT_M4R;
            settings.channels = 2;
            // The same rate the cut and fade positions are counted in.
            settings.sampleRate = korvel::ConvertSettings::CutRate;
            settings.cutFirst = job.cutFirst;
            settings.cutEnd = job.cutEnd;
            settings.fadeIn = job.fadeIn;
            settings.fadeOut = job.fadeOut;
            // Takes the probe's reader, so a conversion that follows starts without one, just as a
            // second conversion does.
            reader = std::move(job.reader);
        }
        if (job.cancel.load())
            return fail(job, KORVEL_ERROR_CANCELLED);
        const int ret = korvel::measureCut(settings, std::move(reader), job.cancel, lufs, truePeakDb);
        if (ret != 0)
            return fail(job, ret);
        job.lastError.store(KORVEL_ERROR_NONE);
        return 1;
    });
}

// Gives the figures of the last conversion if it was levelled and succeeded; otherwise it fails
// with KORVEL_ERROR_NO_INPUT.
int32_t AV_GetLevelReport(int32_t handle, KorvelLevelReport *report) {
    return guarded(handle, [&](Job &job) -> int32_t {
        if (!report)
            return fail(job, KORVEL_ERROR_BAD_ARGUMENT);
        std::lock_guard lock(job.mutex);
        if (!job.haveReport)
            return fail(job, KORVEL_ERROR_NO_INPUT);
        std::memset(report, 0, sizeof *report);
        report->MeasuredLufs = job.report.measuredLufs;
        report->GainDb = job.report.gainDb;
        report->LimitedDb = job.report.limitedDb;
        report->CeilingDb = job.report.ceilingDb;
        report->Encodes = job.report.encodes;
        report->OutputLufs = job.report.outputLufs;
        report->OutputTruePeakDb = job.report.outputTruePeakDb;
        return 1;
    });
}

} // extern "C"
