// Adding a source: from the file dialog, a drop or the command line; the probe, the extraction of its
// sound into the temporary WAV, and the waveform view with the default segment.
#pragma once

#include "conversion/conversion_job.h"
#include "session/session.h"
#include "skin/control_hold.h"
#include "source/media_info.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTimer;
class QWidget;

class TRdVclImageButton;
class TRdVclProcessBar;
class TKORVELMMWaveEditX;
class LivePeaks;
class PeakCache;
class WavePeaks;

namespace quavix {

class PreviewPort;

// The widgets the loader acts on.
struct SourceWidgets {
    QWidget *window = nullptr; // owner of the dialogs
    TRdVclImageButton *Btn_add = nullptr;
    QLabel *lbl_path = nullptr;
    QLabel *lbl_totaltime = nullptr;
    QWidget *Panel_Wait = nullptr;
    TRdVclProcessBar *Waveprocessbar = nullptr;
    TRdVclImageButton *Btn_WaitCancel = nullptr; // on the wait panel: stops the load
    QWidget *Image_cover = nullptr;
    QWidget *Panel2 = nullptr;
    TKORVELMMWaveEditX *MMWaveEditX = nullptr;
    TRdVclImageButton *Btn_Avplay = nullptr;
    // Enabled once a source is loaded: Make Ringtone, the handles, the step buttons, the output choice.
    QList<TRdVclImageButton *> sourceControls;
    // Off while a load runs, so that no other work starts inside it; Btn_Avplay is added to them.
    QList<QWidget *> workControls;
};

class SourceLoader : public QObject {
    Q_OBJECT
  public:
    // The loaded source is the session's: a successful load sets it there (with its default segment).
    SourceLoader(const SourceWidgets &widgets, Session &session, PreviewPort &preview,
                 QObject *parent = nullptr);
    ~SourceLoader() override;

    // The temporary WAV the extraction writes; empty when there is no private temporary folder.
    void setTempWavFile(const QString &path) { m_tempWavFile = path; }

    // The loaded source, as the session holds it.
    [[nodiscard]] const QString &SourceFile() const { return m_session.source().path; }
    [[nodiscard]] int TotalSec() const { return m_session.source().totalSec; }
    [[nodiscard]] const MediaInfoRecord &MediaInfo() const { return m_session.source().probe; }
    // -1 while a load runs and after a successful one, 0 after a failed one.
    [[nodiscard]] int LoadState() const { return m_loadState; }
    // The conversion library's handle of the running extraction; 0 when none runs.
    [[nodiscard]] int AnalyseHandle() const;
    [[nodiscard]] const QString &TempWavFile() const { return m_tempWavFile; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    // Why the last extraction failed; None when it did not.
    [[nodiscard]] ConversionJob::Failure lastExtractionFailure() const { return m_extractionFailure; }
    [[nodiscard]] QTimer *towaveTimer() const { return m_towaveTimer; }

    // Where the extraction's free disk room is read: bytes available to this user in a folder, or -1
    // when unknown. Tests put a fixed figure here.
    using FreeSpaceQuery = std::function<qint64(const QString &folder)>;
    void setFreeSpaceQuery(FreeSpaceQuery query) { m_freeSpace = std::move(query); }
    // Where the peaks of read files are kept, so a file opened again shows at once; null keeps none.
    void setPeakCache(std::shared_ptr<const PeakCache> cache) { m_peakCache = std::move(cache); }
    // Whether the last source shown came from the kept peaks, without reading it.
    [[nodiscard]] bool lastLoadFromCache() const { return m_lastFromCache; }
    // Other work during which no source may be added (an export, until its result is dismissed);
    // asked before every add.
    void setOtherWorkQuery(std::function<bool()> running) { m_otherWork = std::move(running); }

    // Add File: asks for a source and loads it.
    void Btn_addClick();
    // True when a source may be added now: no load runs, the window is not closing and the other work
    // query says no.
    [[nodiscard]] bool canAddSource() const;
    // Loads path as the dialog's choice would be loaded (a drop, the command line). Returns true when
    // its waveform is shown; false, after its message, when it is refused or cancelled, and at once,
    // without a message, when no source may be added now.
    bool addSource(const QString &path);
    // Cancel on the wait panel, or Escape: stops the probe's wait or the extraction, removes the
    // temporary WAV and leaves the earlier source as it was. Does nothing once the extraction is over.
    void cancelLoad();

    // Fills Info for the file Path. False, with Info left zeroed, when the file is missing or the
    // library refuses it. Its duration is the container's claim, only a first guess of the length.
    static bool GetMediaInfo(const QString &Path, MediaInfoRecord &Info);
    // Extracts the sound of Source into the WAV Dest on a worker thread. False when the conversion
    // could not be set up; a conversion that failed leaves no file, which the waveform view reports.
    bool ConvertToWav(const QString &Source, const QString &Dest);
    // Shows the extraction's progress, and the waveform as far as it is read.
    void TowaveTimerTimer();
    // Loads the waveform of the source being added and makes it the session's source, with its
    // default segment. False, after a message, when the waveform cannot be shown.
    [[nodiscard]] bool Refresh_Track();
    // Fits the whole waveform to the view's width.
    void AdjustWidth();
    // Shows waveform columns X1 .. X2 as selected.
    void SetSelectedRect(int X1, int X2);

    // The window is closing: a running extraction is stopped and the load ends without showing more.
    void stopForClose();

  Q_SIGNALS:
    // A new source is shown: the session holds it, and lbl_path shows its path.
    void sourceShown();
    // A load began or ended.
    void loadingChanged(bool loading);
    // The progress of a read was shown, with the waveform as far as it is known.
    void readProgressShown(int percent);

  private:
    // How a load ended; only a shown source, a cancel and a failed waveform load finish the flow.
    enum class LoadEnd { Shown, WaveformFailed, Cancelled, Refused, Closing };
    LoadEnd load(const QString &chosen);
    // The flow's last step: the controls of a loaded source come on and the temporary WAV goes.
    void finishAdd();
    // Runs the probe on a worker thread while the window stays responsive.
    bool probeInBackground(const QString &path, MediaInfoRecord &info);
    // False, after a message, when the temporary folder has no room for the source's extraction.
    bool roomForExtraction(const QString &source, const MediaInfoRecord &probe);
    void refuse(const QString &text);
    void removeTempWav();
    void setCancellable(bool on);
    void setLoadRunning(bool running);
    // The view shows the source as it is read, the wait panel out of its way; and back.
    void beginLiveRead(const QString &source, const MediaInfoRecord &probe);
    void endLiveRead(bool shown);

    SourceWidgets m_w;
    Session &m_session;
    PreviewPort &m_preview;
    ControlHold m_hold;

    // The file being added and its probe, while a load runs: the session's source until it succeeds.
    QString m_adding;
    MediaInfoRecord m_addingInfo;
    int m_loadState = 0;
    std::unique_ptr<ConversionJob> m_extraction;
    // Why the last extraction failed (WriteFailed: writing its WAV, as on a full disk; Cancelled: Cancel
    // or closing the window stopped it); None when it did not.
    ConversionJob::Failure m_extractionFailure = ConversionJob::Failure::None;
    QString m_tempWavFile;
    QTimer *m_towaveTimer = nullptr;
    bool m_loading = false;
    bool m_closing = false;
    bool m_cancellable = false;
    bool m_cancelled = false;
    FreeSpaceQuery m_freeSpace;
    std::function<bool()> m_otherWork;
    std::shared_ptr<const PeakCache> m_peakCache;
    std::unique_ptr<WavePeaks> m_cachedPeaks; // the kept peaks of the source being added
    bool m_lastFromCache = false;
    std::unique_ptr<LivePeaks> m_live; // what is known of the source being read
    // The wait panel's place and the view's before a live read moved them.
    QRect m_waitGeometry;
    QList<QPair<QPointer<QWidget>, QPoint>> m_waitChildren;
    bool m_viewWasShown = false;
};

} // namespace quavix
