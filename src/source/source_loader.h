// Adding a source: the file dialog, the probe, the extraction of its sound into the temporary WAV,
// and the waveform view with the default segment.
#pragma once

#include "common/control_hold.h"
#include "source/media_info.h"

#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

class TRdVclImageButton;
class TRdVclProcessBar;
class TKORVELMMWaveEditX;

namespace quavix {

class PreviewPort;
class SelectionPort;

// The widgets the loader acts on.
struct SourceWidgets {
    QWidget *window = nullptr; // owner of the dialogs
    TRdVclImageButton *Btn_add = nullptr;
    QLabel *lbl_path = nullptr;
    QLabel *lbl_totaltime = nullptr;
    QWidget *Panel_Wait = nullptr;
    TRdVclProcessBar *Waveprocessbar = nullptr;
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
    SourceLoader(const SourceWidgets &widgets, SelectionPort &selection, PreviewPort &preview,
                 QObject *parent = nullptr);

    // The temporary WAV the extraction writes; empty when there is no private temporary folder.
    void setTempWavFile(const QString &path) { m_tempWavFile = path; }

    [[nodiscard]] const QString &SourceFile() const { return m_sourceFile; }
    [[nodiscard]] int TotalSec() const { return m_totalSec; }
    [[nodiscard]] const MediaInfoRecord &MediaInfo() const { return m_mediaInfo; }
    // -1 while a load runs and after a successful one, 0 after a failed one.
    [[nodiscard]] int LoadState() const { return m_loadState; }
    [[nodiscard]] int AnalyseHandle() const { return m_analyseHandle; }
    [[nodiscard]] const QString &TempWavFile() const { return m_tempWavFile; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] QTimer *towaveTimer() const { return m_towaveTimer; }

    // Add File: asks for a source and loads it.
    void Btn_addClick();
    // Fills Info for the file Path. A file that is missing or that the library refuses leaves Info
    // zeroed; callers test DurationSec.
    static void GetMediaInfo(const QString &Path, MediaInfoRecord &Info);
    // Extracts the sound of Source into the WAV Dest on a worker thread. False when the conversion
    // could not be set up; a conversion that failed leaves no file, which the waveform view reports.
    bool ConvertToWav(const QString &Source, const QString &Dest);
    // Shows the extraction's progress.
    void TowaveTimerTimer();
    // Loads the waveform of the current source and shows the default segment. False, after a
    // message, when the waveform cannot be shown.
    [[nodiscard]] bool Refresh_Track();
    // Fits the whole waveform to the view's width.
    void AdjustWidth();
    // Shows waveform columns X1 .. X2 as selected.
    void SetSelectedRect(int X1, int X2);

    // The window is closing: a running extraction is stopped and the load ends without showing more.
    void stopForClose();

  Q_SIGNALS:
    // A new source is shown: its path is in lbl_path.
    void sourceShown();

  private:
    void setLoadRunning(bool running);
    void restoreSource(const QString &file, const MediaInfoRecord &mediaInfo, int totalSec);

    SourceWidgets m_w;
    SelectionPort &m_selection;
    PreviewPort &m_preview;
    ControlHold m_hold;

    QString m_sourceFile;
    int m_totalSec = 0;
    MediaInfoRecord m_mediaInfo;
    int m_loadState = 0;
    int m_analyseHandle = 0;
    QString m_tempWavFile;
    QTimer *m_towaveTimer = nullptr;
    bool m_loading = false;
    bool m_closing = false;
};

} // namespace quavix
