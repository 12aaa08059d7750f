// The main window: its fixed layout, its chrome and the state every part of the program shares.
// The event handlers of each subsystem are defined in that subsystem's folder.
#pragma once

#include "source/media_info.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

class TRdVclImageButton;
class TRdVclImageButtonColor;
class TRdVclImageButtonPicList;
class TRdVclProcessBar;
class TRdVclProcessBarPicList;
class TRdVclEdit;
class TRdVclPopupMenuPicList;
class TKORVELMMWaveEditX;

namespace quavix {

class PictureWidget;

class Tmain : public QWidget {
    Q_OBJECT
public:
    explicit Tmain(QWidget *parent = nullptr);
    ~Tmain() override;

    static constexpr int MaxRingtoneSec = 40;
    static constexpr int ClientWidth = 700;
    static constexpr int ClientHeight = 470;

    // Main-window state.
    QString SourceFile;
    int TotalSec = 0;
    int StartSec = 0;
    int EndSec = 0;
    QString TempWavFile;
    QString TempDir;
    MediaInfoRecord MediaInfo;
    int AnalyseHandle = 0;
    int ExportHandle = 0;
    int PlayerHandle = 0;
    int PlaySec = 0;
    int LoadState = 0;
    int HalfKnob = 0;
    int MaxSpanPx = 0;

    // Controls, in the stacking order of the layout.
    QWidget *Panel1 = nullptr;
    PictureWidget *Image_main = nullptr;
    QLabel *Lbl_version = nullptr;
    TRdVclImageButtonColor *Btn_FrmMin = nullptr;
    TRdVclImageButtonColor *Btn_FrmMax = nullptr;
    TRdVclImageButtonColor *Btn_FrmClose = nullptr;
    TRdVclImageButton *Btn_Help = nullptr;
    TRdVclImageButton *Btn_add = nullptr;
    QLabel *lbl_path = nullptr;
    PictureWidget *Image_cover = nullptr;
    QWidget *Panel2 = nullptr;
    TKORVELMMWaveEditX *MMWaveEditX = nullptr;
    QWidget *pn_slip = nullptr;
    QWidget *Panel_Wait = nullptr;
    QLabel *lbl_wait = nullptr;
    TRdVclProcessBar *Waveprocessbar = nullptr;
    QLabel *lbl_playtime = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QWidget *Pn_view = nullptr;
    TRdVclImageButtonColor *Btn_Avplay = nullptr;
    TRdVclImageButtonColor *Btn_AvPause = nullptr;
    TRdVclImageButtonColor *Btn_Avstop = nullptr;
    TRdVclImageButtonColor *Btn_Avbackward = nullptr;
    TRdVclImageButtonColor *Btn_AvForward = nullptr;
    TRdVclImageButton *Btn_beginslip = nullptr;
    TRdVclImageButton *Btn_endslip = nullptr;
    PictureWidget *playbar = nullptr;
    PictureWidget *Image_slip = nullptr;
    QLabel *lbl_time = nullptr;
    QLabel *lbl_totaltime = nullptr;
    PictureWidget *Image2 = nullptr;
    PictureWidget *Image3 = nullptr;
    QLabel *lbl_starttime = nullptr;
    QLabel *lbl_endtime = nullptr;
    TRdVclImageButton *Btn_starttime_up = nullptr;
    TRdVclImageButton *Btn_starttime_down = nullptr;
    TRdVclImageButton *Btn_endtime_up = nullptr;
    TRdVclImageButton *Btn_endtime_down = nullptr;
    QWidget *Pn_length = nullptr;
    TRdVclEdit *edt_outpath = nullptr;
    TRdVclImageButton *Btn_setoutpath = nullptr;
    TRdVclImageButton *Btn_broweroutpath = nullptr;
    TRdVclImageButton *Btn_start = nullptr;
    PictureWidget *Cutimage = nullptr;
    QLabel *Cut_lbltitle1 = nullptr;
    QLabel *Cut_lbltitle2 = nullptr;
    QLabel *Cut_lblInpath = nullptr;
    QLabel *cut_lbltitle3 = nullptr;
    QLabel *Cut_lbloutpath = nullptr;
    PictureWidget *Cut_processbar1 = nullptr;
    PictureWidget *Cut_processbar2 = nullptr;
    PictureWidget *Finish_main = nullptr;
    PictureWidget *success_icon = nullptr;
    PictureWidget *fail_icon = nullptr;
    QLabel *lbl_success_information = nullptr;
    QLabel *lbl_fail_information = nullptr;
    QLabel *lbl_Fail_reason = nullptr;
    TRdVclImageButton *Btn_Finish = nullptr;
    TRdVclPopupMenuPicList *VclPopupMenuPicList1 = nullptr;
    TRdVclProcessBarPicList *ImgProcessBar = nullptr;
    TRdVclImageButtonPicList *ButtonPicList = nullptr;
    QTimer *TowaveTimer = nullptr;
    QTimer *play_Timer = nullptr;
    QTimer *Cut_Timer = nullptr;

    // Window chrome.
    void RegionWindow();
    void Btn_FrmMinClick();
    void Btn_FrmCloseClick();
    void Btn_HelpClick();
    void Image_mainMouseDown(QMouseEvent *event);

    // Output folder.
    void LoadOutputFolder();
    void SaveOutputFolder();

    // Adding a source.
    void Btn_addClick();
    bool ConvertToWav(const QString &Source, const QString &Dest);
    void TowaveTimerTimer();

    // The waveform and the selection.
    void Refresh_Track();
    void AdjustWidth();
    void SetSelectedRect(int X1, int X2);
    void timechang(int Start, int End);

    // True once the window has been shown and its start-up steps have run.
    [[nodiscard]] bool started() const { return m_started; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void buildButtons();
    void buildSkinnedWidgets();
    void restack();
    void applyPictures();
    void FormCreate();
    void FormShow();
    void setStartupTexts();
    void setSourceControlsEnabled(bool on);
    void setLoadRunning(bool running);
    void ProposeOutputName();

    bool m_started = false;
    bool m_loading = false;
    bool m_closing = false;
    // Fallback drag where the window system refuses a system move.
    bool m_manualDrag = false;
    QPoint m_dragOffset;
};

} // namespace quavix
