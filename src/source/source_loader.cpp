// Adding a source: choose it (or take it from a drop or the command line), probe it, extract its sound
// when needed and show its waveform.
#include "source/source_loader.h"

#include "source/mmwaveeditx.h"
#include "source/source_paths.h"

#include "common/lang_text.h"
#include "common/paths.h"
#include "common/shown_path.h"
#include "common/time_text.h"
#include "common/trimmed_text.h"
#include "common/worker_wait.h"
#include "conversion/conversion_job.h"
#include "session/preview_port.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclprocessbar.h"
#include "source/extraction_room.h"
#include "source/live_peaks.h"
#include "source/peak_cache.h"
#include "source/wav_duration.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

namespace quavix {

namespace {

QString info(const char *key) {
    return langText(QStringLiteral("information"), QLatin1String(key));
}

// Messages about a file begin with its path in double quotes.
QString quoted(const QString &path) {
    return u'"' + shownPath(path) + u'"';
}

QString dataSize(qint64 bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// Room between the wait panel's lines while it lies under the view.
constexpr int WaitGap = 4;

qint64 availableBytes(const QString &folder) {
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

} // namespace

SourceLoader::SourceLoader(const SourceWidgets &widgets, Session &session, PreviewPort &preview,
                           QObject *parent)
    : QObject(parent), m_w(widgets), m_session(session), m_preview(preview), m_freeSpace(availableBytes) {
    setObjectName(QStringLiteral("sourceLoader"));
    m_towaveTimer = new QTimer(this);
    m_towaveTimer->setObjectName(QStringLiteral("TowaveTimer"));
    // A few times a second: the waveform grows as the source is read.
    m_towaveTimer->setInterval(250);
    setCancellable(false);
}

SourceLoader::~SourceLoader() = default;

int SourceLoader::AnalyseHandle() const {
    return m_extraction ? m_extraction->handle() : 0;
}

bool SourceLoader::canAddSource() const {
    // One load at a time: there is one temporary WAV and one extraction handle. Nor may a source be
    // added while other work (an export) says so.
    return !m_loading && !m_closing && !(m_otherWork && m_otherWork());
}

void SourceLoader::Btn_addClick() {
    if (!canAddSource())
        return;
    const QString &loaded = m_session.source().path;
    const QString folder = loaded.isEmpty() ? GetMusicFolder() : loaded;
    const QString chosen =
        dialogs::openFile(m_w.window, info("strAddDlgTitle"), folder, info("strSupportedFiles"));
    if (chosen.isEmpty())
        finishAdd();
    else
        addSource(chosen);
}

bool SourceLoader::addSource(const QString &path) {
    if (path.isEmpty() || !canAddSource())
        return false;
    const LoadEnd end = load(path);
    // A refused file ends the flow at once; every other end leaves a source to work on.
    if (end == LoadEnd::Shown || end == LoadEnd::WaveformFailed || end == LoadEnd::Cancelled)
        finishAdd();
    return end == LoadEnd::Shown;
}

SourceLoader::LoadEnd SourceLoader::load(const QString &chosen) {
    if (m_preview.isActive())
        m_preview.stop();
    const int previousLoadState = m_loadState;
    m_loadState = -1;
    setLoadRunning(true);
    struct Release {
        SourceLoader *loader;
        ~Release() { loader->setLoadRunning(false); }
    } release{this};
    m_w.Waveprocessbar->setPosition(0);
    m_w.Panel_Wait->show();

    // A missing file, a folder or one that cannot be opened is named as such, not as one without sound.
    switch (sourceProblem(chosen)) {
    case SourceProblem::None:
        break;
    case SourceProblem::Missing:
        refuse(quoted(chosen) + info("strAddMissing"));
        return LoadEnd::Refused;
    case SourceProblem::Folder:
        refuse(quoted(chosen) + info("strAddFolder"));
        return LoadEnd::Refused;
    case SourceProblem::Unreadable:
        refuse(quoted(chosen) + info("strAddUnreadable"));
        return LoadEnd::Refused;
    }
    MediaInfoRecord probe;
    const bool probed = probeInBackground(chosen, probe);
    if (m_closing)
        return LoadEnd::Closing;
    if (m_cancelled) {
        m_w.Panel_Wait->hide();
        m_loadState = previousLoadState;
        return LoadEnd::Cancelled;
    }
    // A failed probe leaves the earlier source's values in place, so the selection arithmetic never
    // divides by a duration below one second.
    if (!probed) {
        refuse(quoted(chosen) + info("strAddFail"));
        return LoadEnd::Refused;
    }
    // Until the waveform is shown the earlier source stays the session's.
    m_adding = chosen;
    m_addingInfo = probe;
    struct Forget {
        SourceLoader *loader;
        ~Forget() {
            loader->m_adding.clear();
            loader->m_addingInfo = MediaInfoRecord{};
        }
    } forget{this};

    // The file as it is now: kept peaks for this very state show at once; a file changed since is read.
    // Both read the disk (the file's ends, the entry), so they run on a worker as the probe does.
    PeakCache::Key key;
    m_cachedPeaks.reset();
    if (m_peakCache) {
        std::optional<WavePeaks> kept;
        (void)runOnWorker(
            [&chosen, &key, &kept, cache = m_peakCache] {
                key = PeakCache::keyOf(chosen);
                kept = cache->find(key);
                return 0;
            },
            UserInput::Passes);
        if (kept)
            m_cachedPeaks = std::make_unique<WavePeaks>(std::move(*kept));
    }
    if (m_closing)
        return LoadEnd::Closing;
    if (m_cancelled) {
        m_w.Panel_Wait->hide();
        m_loadState = previousLoadState;
        return LoadEnd::Cancelled;
    }
    struct DropKept {
        SourceLoader *loader;
        ~DropKept() { loader->m_cachedPeaks.reset(); }
    } dropKept{this};

    const bool plainWav = probe.IsPlainWav != 0;
    if (m_cachedPeaks) {
        if (m_cachedPeaks->durationSeconds() < 1.0) {
            refuse(quoted(chosen) + info("strTooShort"));
            return LoadEnd::Refused;
        }
    } else if (!plainWav) {
        if (!roomForExtraction(chosen, probe))
            return LoadEnd::Refused;
        beginLiveRead(chosen, probe);
        m_towaveTimer->start();
        const bool extracted = ConvertToWav(chosen, m_tempWavFile);
        setCancellable(false);
        if (m_closing) {
            // The window was closed during the extraction: nothing more to show.
            removeTempWav();
            return LoadEnd::Closing;
        }
        if (m_cancelled) {
            removeTempWav();
            endLiveRead(false);
            m_w.Panel_Wait->hide();
            m_loadState = previousLoadState;
            return LoadEnd::Cancelled;
        }
        if (!extracted) {
            endLiveRead(false);
            refuse(quoted(chosen) + info("strAnalyseFail"));
            return LoadEnd::Refused;
        }
    }
    setCancellable(false);

    // The probe's duration is what the file's headers claim; what counts is the sound that was
    // decoded, and less than a second of it is too little for a ringtone.
    const std::optional<double> decoded =
        m_cachedPeaks ? std::nullopt : wavDurationSeconds(plainWav ? chosen : m_tempWavFile);
    if (decoded && *decoded < 1.0) {
        removeTempWav();
        endLiveRead(false);
        refuse(quoted(chosen) + info("strTooShort"));
        return LoadEnd::Refused;
    }

    const bool fromCache = m_cachedPeaks != nullptr;
    if (!Refresh_Track()) {
        // The waveform of the new file could not be shown: the earlier source stays loaded.
        endLiveRead(false);
        m_loadState = 0;
        return LoadEnd::WaveformFailed;
    }
    endLiveRead(true);
    m_lastFromCache = fromCache;
    // Kept for the next time; a cache folder that cannot be written only means reading it again then.
    if (!fromCache && m_peakCache)
        (void)m_peakCache->store(key, m_w.MMWaveEditX->peaks());
    m_w.lbl_path->setText(shownPath(m_session.source().path));
    m_w.lbl_totaltime->setText(SecToTimeText(m_session.source().totalSec));
    m_w.Panel_Wait->hide();
    Q_EMIT sourceShown();
    QCoreApplication::processEvents();
    return LoadEnd::Shown;
}

void SourceLoader::beginLiveRead(const QString &source, const MediaInfoRecord &probe) {
    // The length the headers claim, cut to what the file can hold (a header can claim years); without
    // one the waveform shows once it is read.
    const qint64 claimed =
        std::min<qint64>(probe.DurationSec, QFileInfo(source).size() / MinSourceBytesPerSecond);
    if (claimed < 1 || !m_w.MMWaveEditX)
        return;
    m_live = std::make_unique<LivePeaks>(ConversionJob::WaveformChannels, ConversionJob::WaveformSampleRate,
                                         quint64(claimed) * ConversionJob::WaveformSampleRate);
    const LivePeaks::Snapshot empty = m_live->snapshot();
    m_w.MMWaveEditX->showReading(empty.peaks, empty.known);
    m_viewWasShown = !m_w.Panel2->isHidden();
    m_w.Image_cover->show();
    m_w.Panel2->show();
    // The wait panel goes under the view, over the selection's controls (off while a load runs), so
    // the whole waveform shows as it grows.
    // Its text, bar and Cancel close up to fit the room between the view and the card's edge.
    m_waitGeometry = m_w.Panel_Wait->geometry();
    m_waitChildren.clear();
    QList<QWidget *> children = m_w.Panel_Wait->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    std::sort(children.begin(), children.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    int top = WaitGap;
    for (QWidget *child : children) {
        m_waitChildren.append({child, child->pos()});
        child->move(child->x(), top);
        top += child->height() + WaitGap;
    }
    const QRect view = m_w.Panel2->geometry();
    m_w.Panel_Wait->setGeometry(m_waitGeometry.x(), view.bottom() + 2, m_waitGeometry.width(),
                                std::min(top, m_waitGeometry.height()));
    m_w.Panel_Wait->raise();
}

void SourceLoader::endLiveRead(bool shown) {
    if (!m_live)
        return;
    m_live.reset();
    m_w.Panel_Wait->setGeometry(m_waitGeometry);
    for (const auto &[child, place] : m_waitChildren) {
        if (child)
            child->move(place);
    }
    m_waitChildren.clear();
    if (shown)
        return;
    // The read was given up: the earlier waveform (or none) is back.
    m_w.MMWaveEditX->endReading();
    if (!m_viewWasShown) {
        m_w.Panel2->hide();
        m_w.Image_cover->hide();
    }
}

void SourceLoader::finishAdd() {
    if (!trimmedText(m_session.source().path).isEmpty()) {
        for (TRdVclImageButton *control : m_w.sourceControls)
            control->setClickable(true);
        removeTempWav();
    }
}

bool SourceLoader::probeInBackground(const QString &path, MediaInfoRecord &info) {
    // A file on a stalled network folder can take long to open; the window keeps painting and Cancel
    // and Close are seen meanwhile. The worker fills its own record, handed over once it has ended.
    MediaInfoRecord probed;
    bool ok = false;
    (void)runOnWorker(
        [&path, &probed, &ok] {
            ok = GetMediaInfo(path, probed);
            return 0;
        },
        UserInput::Passes);
    info = probed;
    return ok;
}

bool SourceLoader::roomForExtraction(const QString &source, const MediaInfoRecord &probe) {
    // Without a private folder there is no extraction; ConvertToWav refuses it on its own.
    const QString folder = folderPart(m_tempWavFile);
    if (folder.isEmpty())
        return true;
    const qint64 available = m_freeSpace ? m_freeSpace(folder) : -1;
    if (available < 0)
        return true;
    const qint64 needed = extractionBytesNeeded(probe.DurationSec, QFileInfo(source).size());
    if (available >= needed)
        return true;
    refuse(quoted(source) + info("strNoRoom").arg(dataSize(needed), folder, dataSize(available)));
    return false;
}

void SourceLoader::refuse(const QString &text) {
    m_w.Panel_Wait->hide();
    dialogs::message(m_w.window, QMessageBox::Warning, info("strInfo"), text);
    m_loadState = 0;
}

void SourceLoader::removeTempWav() {
    if (!m_tempWavFile.isEmpty() && QFile::exists(m_tempWavFile))
        QFile::remove(m_tempWavFile);
}

void SourceLoader::cancelLoad() {
    if (!m_cancellable)
        return;
    m_cancelled = true;
    setCancellable(false);
    // Closing the handle stops the conversion at its next frame; it removes what it had written.
    if (m_extraction)
        m_extraction->close();
}

void SourceLoader::stopForClose() {
    // The conversion ends at its next frame and removes what it had written, so the program quits
    // promptly and leaves nothing behind.
    m_closing = true;
    if (m_extraction)
        m_extraction->close();
}

void SourceLoader::setCancellable(bool on) {
    m_cancellable = on;
    if (m_w.Btn_WaitCancel)
        m_w.Btn_WaitCancel->setClickable(on);
}

void SourceLoader::setLoadRunning(bool running) {
    // While a source loads, Add File and every control that starts other work are off: there is one
    // temporary WAV and one extraction, and an export or a preview must not start inside the load.
    m_loading = running;
    m_cancelled = false;
    setCancellable(running);
    if (running)
        m_hold.hold(QList<QWidget *>{m_w.Btn_add, m_w.Btn_Avplay} + m_w.workControls);
    else
        m_hold.release();
    Q_EMIT loadingChanged(running);
}

} // namespace quavix
