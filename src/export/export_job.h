// The export job: checks the output path, converts the segment into a ringtone on a worker thread
// with its progress shown on an overlay, puts the ringtone at the output path and reports the
// result.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QLabel;
class QTimer;
class QWidget;

class TRdVclEdit;
class TRdVclImageButton;

namespace quavix {

class PreviewPort;
class ConversionJob;
struct Segment;

// The widgets the export acts on.
struct ExportWidgets {
    QWidget *window = nullptr;         // owner of the export's message boxes
    QLabel *lbl_path = nullptr;        // path of the loaded source
    TRdVclEdit *edt_outpath = nullptr; // where the ringtone goes
    TRdVclImageButton *Btn_start = nullptr;
    TRdVclImageButton *Btn_broweroutpath = nullptr;
    TRdVclImageButton *Btn_Finish = nullptr;
    QWidget *Btn_FrmClose = nullptr;
    // Off from the start of an export until its result is dismissed, in this order: the close
    // button, the two output buttons, Add File, Play and the four step buttons.
    QList<QWidget *> lockList;
    // The export overlay over the waveform.
    QWidget *Cutimage = nullptr;
    QWidget *Cut_lbltitle1 = nullptr;
    QWidget *Cut_lbltitle2 = nullptr;
    QWidget *cut_lbltitle3 = nullptr;
    QLabel *Cut_lblInpath = nullptr;
    QLabel *Cut_lbloutpath = nullptr;
    QWidget *Cut_processbar1 = nullptr; // the progress track
    QWidget *Cut_processbar2 = nullptr; // the fill; its width shows the progress
    QWidget *Label1 = nullptr;
    QWidget *Label2 = nullptr;
    // The waveform and its frame, hidden while the overlay or the result is shown.
    QWidget *Panel2 = nullptr;
    QWidget *Image_cover = nullptr;
    // The result panel.
    QWidget *Finish_main = nullptr;
    QWidget *success_icon = nullptr;
    QWidget *lbl_success_information = nullptr;
    QWidget *fail_icon = nullptr;
    QWidget *lbl_fail_information = nullptr;
    QLabel *lbl_Fail_reason = nullptr;
};

class ExportJob : public QObject {
    Q_OBJECT
  public:
    // How long the full progress bar stays on screen after the work is done.
    static constexpr int FullBarPauseMs = 200;

    // segment is read when an export starts (and the selection controls own it).
    ExportJob(const ExportWidgets &widgets, PreviewPort &preview, const Segment &segment,
              QObject *parent = nullptr);
    ~ExportJob() override;

    // The folder of the export's intermediate file, ending in "/"; empty when there is no private
    // temporary folder.
    void setTempDir(const QString &dir) { m_tempDir = dir; }
    [[nodiscard]] const QString &TempDir() const { return m_tempDir; }
    // Removes what an export that was interrupted (the program killed, the machine stopped) left
    // in the temporary folder. Called once at start-up.
    void removeStaleFiles();

    // The conversion library's handle of the running export; 0 when none runs.
    [[nodiscard]] int ExportHandle() const;
    [[nodiscard]] QTimer *cutTimer() const { return m_cutTimer; }
    [[nodiscard]] bool isRunning() const { return m_running; }

    // Make Ringtone: checks the output path, then runs StartM4R.
    void Btn_startClick();
    // Runs one export from the current state: the conversion on a worker thread with the overlay,
    // the move to the output path, and the result panel.
    void StartM4R();
    // Tick of Cut_Timer: the progress bar follows the conversion's progress.
    void Cut_TimerTimer();
    // OK on the result panel: back to the waveform, the controls enabled again.
    void Btn_FinishClick();

    // The window is closing: a running conversion is cancelled, and the export ends without
    // putting anything at the output path or showing a result.
    void stopForClose();

  Q_SIGNALS:
    // The output path cannot be used as it is: the user is asked for another (the save dialog).
    void outputChoiceNeeded();

  private:
    void showOverlay(bool on);
    void showResult(bool success, const QString &reason);
    // Waits ms milliseconds while the window keeps handling its events.
    static void pauseResponsive(int ms);

    ExportWidgets m_w;
    PreviewPort &m_preview;
    const Segment &m_segment;
    QString m_tempDir;
    QTimer *m_cutTimer = nullptr;
    std::unique_ptr<ConversionJob> m_conversion;
    // Whether the ringtone may replace the file at the output path (the user said so).
    bool m_replaceExisting = false;
    bool m_running = false;
    bool m_closing = false;
};

} // namespace quavix
