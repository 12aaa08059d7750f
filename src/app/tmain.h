// The main window: its fixed layout, its stacking and its chrome. The work of each part of the
// program is done by that part's controller, which the window owns and hands the widgets it acts on.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <utility>

class QLabel;
class QMimeData;
class QShortcut;

class TRdVclImageButton;
class TRdVclImageButtonColor;
class TRdVclProcessBar;
class TRdVclProcessBarPicList;
class TRdVclEdit;
class TRdVclPopupMenuPicList;
class TRdVclChoiceBox;
class TKORVELMMWaveEditX;

namespace quavix {

class PictureWidget;
class TimeEdit;
class SourceLoader;
class SelectionControls;
class FadeGrips;
class PreviewPlayer;
class ExportJob;
class OutputChoice;
class TargetChoice;
class LevelControls;
class Session;
class Suggestions;
class SuggestionMarks;
class RecentSources;
namespace skin {
class MenuArrow;
class PopupMenu;
} // namespace skin

class Tmain : public QWidget {
    Q_OBJECT
  public:
    explicit Tmain(QWidget *parent = nullptr);
    ~Tmain() override;

    static constexpr int ClientWidth = 700;
    static constexpr int ClientHeight = 470;
    // The result panel's headlines at their designed size, and the white area right of its icon
    // that holds the headline and the reason of a failure.
    static constexpr int SuccessHeadlinePx = 21;
    static constexpr int FailHeadlinePx = 20;
    static constexpr QRect ResultTextArea{300, 122, 256, 124};
    // The headlines' colours: a green for a ringtone made, a dark red for one that was not (each
    // at least 4.5:1 on the panel's white).
    static constexpr QColor SuccessColour{0x1B, 0x7A, 0x2B};
    static constexpr QColor FailColour{0x80, 0x00, 0x00};
    // The level choice (its caption and its box) under the output box.
    static constexpr QRect LevelChoiceArea{55, 447, 200, 18};
    static constexpr QRect TargetChoiceArea{290, 447, 200, 18};

    [[nodiscard]] Session &session() const { return *m_session; }
    [[nodiscard]] SourceLoader &sourceLoader() const { return *m_source; }
    [[nodiscard]] SelectionControls &selection() const { return *m_selection; }
    [[nodiscard]] FadeGrips &fadeGrips() const { return *m_fades; }
    [[nodiscard]] PreviewPlayer &preview() const { return *m_preview; }
    [[nodiscard]] ExportJob &exportJob() const { return *m_export; }
    [[nodiscard]] OutputChoice &outputChoice() const { return *m_output; }
    [[nodiscard]] Suggestions &suggestions() const { return *m_suggestions; }
    [[nodiscard]] LevelControls &levelControls() const { return *m_level; }

    // Window chrome.
    void RegionWindow();
    void Btn_FrmMinClick();
    void Btn_FrmCloseClick();
    void Btn_HelpClick();
    // A press on the window's background drags the window; one on the selection track does not.
    void Image_mainMouseDown(QMouseEvent *event);

    // The user's guide that Home opens: help/index.html beside the program, in the build and once
    // installed.
    [[nodiscard]] static QString guidePath();

    // True once the window has been shown and its start-up steps have run.
    [[nodiscard]] bool started() const { return m_started; }

    // A source named on the command line: added as if chosen in the dialog once the window is shown.
    void addSourceAtStart(const QString &path);
    // A later start of the program handed over its file (none: it named no file) and the desktop's
    // permission to take the focus: the window comes to the front and adds the file.
    void openHandedOver(const QString &path, const QByteArray &activationToken);

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A file dropped onto the window is added as a source.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    void buildLayout();
    void buildButtons();
    void buildSkinnedWidgets();
    void restack();
    void applyPictures();
    void buildControllers();
    void wireControls();
    // Space plays or pauses, Escape stops, Left and Right move the start, Shift with them the end;
    // Ctrl with them lengthens and shortens the fade-in, Ctrl+Shift the fade-out.
    void wireShortcuts();
    // The waveform's zoom: the mark of the view on the track, and the zoom keys around the segment.
    void showViewOnTrack();
    void zoomAroundSegment(int steps);
    // The suggested parts (tmain_suggestions.cpp): the button, its key H, its menu with the choice to
    // take the first part of a new file, the marks on the waveform, and what a screen reader hears.
    void wireSuggestions();
    void refreshSuggestionControls();
    void showSuggestionMenu(const QPoint &globalPos);
    void FormCreate();
    void FormShow();
    void setStartupTexts();
    // Accessibility: names and descriptions from the language file, values, roles, the focus of the
    // panels and the Tab order (tmain_access.cpp).
    struct AccessibleText {
        QWidget *control;
        const char *nameKey;        // none: the text the control shows
        const char *descriptionKey; // none: no description
    };
    [[nodiscard]] QList<AccessibleText> accessibleTexts() const;
    void setAccessibleTexts();
    void buildAccessibility();
    // Fits the shown result's headline and reason into the result panel (tmain_layout.cpp).
    void layoutResultTexts();
    // Play and Pause take each other's place; the focus goes with them.
    void handOverPlayFocus(QObject *watched, QEvent *event);
    // Each button with a hint and the key of its hint text.
    [[nodiscard]] QList<std::pair<TRdVclImageButton *, const char *>> hintKeys() const;
    void setHintTexts();
    void wireHints();
    // The action a drop of mime gets: a copy (or a link) of a source that may be added now, else none.
    [[nodiscard]] Qt::DropAction dropActionFor(const QMimeData *mime, Qt::DropActions possible) const;

    // The strip the selection's bar and handles move along, in Panel1's coordinates: a part of the
    // background that is not the window's to drag.
    [[nodiscard]] QRect selectionTrackStrip() const;

    bool m_started = false;
    QString m_startSource;
    // Fallback drag where the window system refuses a system move.
    bool m_manualDrag = false;
    // Pause had the focus as it hid: Play takes it when it shows.
    bool m_focusToPlay = false;
    QWidget *m_focusRing = nullptr;
    QPoint m_dragOffset;
    // The user chose to close during an export: the window closes once the export has stopped.
    bool m_closeAfterExport = false;

    // Controls, in the stacking order of the layout.
    QWidget *Panel1 = nullptr;
    PictureWidget *Image_main = nullptr;
    QLabel *Lbl_version = nullptr;
    TRdVclImageButtonColor *Btn_FrmMin = nullptr;
    TRdVclImageButtonColor *Btn_FrmMax = nullptr;
    TRdVclImageButtonColor *Btn_FrmClose = nullptr;
    TRdVclImageButton *Btn_Help = nullptr;
    TRdVclImageButton *Btn_add = nullptr;
    skin::MenuArrow *Btn_add_menu = nullptr; // the Add File button's arrow part: its menu
    skin::PopupMenu *recentMenu = nullptr;   // the recent files
    QLabel *lbl_path = nullptr;
    PictureWidget *Image_cover = nullptr;
    QWidget *Panel2 = nullptr;
    TKORVELMMWaveEditX *MMWaveEditX = nullptr;
    QWidget *pn_slip = nullptr;
    QWidget *Panel_Wait = nullptr;
    QLabel *lbl_wait = nullptr;
    TRdVclProcessBar *Waveprocessbar = nullptr;
    TRdVclImageButton *Btn_WaitCancel = nullptr;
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
    TimeEdit *lbl_starttime = nullptr;
    TimeEdit *lbl_endtime = nullptr;
    QLabel *lbl_length = nullptr; // the segment's length, beside the end box
    TRdVclImageButton *Btn_starttime_up = nullptr;
    TRdVclImageButton *Btn_starttime_down = nullptr;
    TRdVclImageButton *Btn_endtime_up = nullptr;
    TRdVclImageButton *Btn_endtime_down = nullptr;
    QWidget *Pn_length = nullptr;
    // The part of the file a magnified waveform shows, marked on the track; hidden at the whole file.
    QWidget *Pn_zoomview = nullptr;
    TRdVclEdit *edt_outpath = nullptr;
    QLabel *lbl_targetcaption = nullptr;
    TRdVclChoiceBox *cmb_target = nullptr; // what the ringtone is for
    TRdVclImageButton *Btn_setoutpath = nullptr;
    TRdVclImageButton *Btn_broweroutpath = nullptr;
    TRdVclImageButton *Btn_start = nullptr;
    // The ringtone's level under the output box, and the segment's measured loudness under its length.
    QLabel *lbl_levelcaption = nullptr;
    TRdVclChoiceBox *cb_level = nullptr;
    QLabel *lbl_loudness = nullptr;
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
    TRdVclImageButton *Btn_CutCancel = nullptr; // the progress panel's Cancel
    // Moves the selection to the next suggested part; under the preview clock.
    TRdVclImageButton *Btn_hook = nullptr;
    // The suggested parts' numbered marks over the selection track.
    SuggestionMarks *suggestionMarks = nullptr;
    TRdVclPopupMenuPicList *VclPopupMenuPicList1 = nullptr;
    TRdVclProcessBarPicList *ImgProcessBar = nullptr;

    // Controllers, built after the layout. They are also children of the window, so that
    // findChild() reaches their timers.
    // What the user has chosen; every controller works on it.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<PreviewPlayer> m_preview;
    std::unique_ptr<SelectionControls> m_selection;
    std::unique_ptr<FadeGrips> m_fades;
    std::unique_ptr<SourceLoader> m_source;
    std::unique_ptr<OutputChoice> m_output;
    std::unique_ptr<LevelControls> m_level;
    std::unique_ptr<ExportJob> m_export;
    std::unique_ptr<Suggestions> m_suggestions;
    std::unique_ptr<RecentSources> m_recent;
    std::unique_ptr<TargetChoice> m_target;
};

} // namespace quavix
