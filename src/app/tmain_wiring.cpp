// The controllers of the main window, each handed the widgets it acts on, and every connection
// between a control (or a timer) and its handler.
#include "app/tmain.h"

#include "export/export_job.h"
#include "export/level_controls.h"
#include "export/output_choice.h"
#include "export/target_choice.h"
#include "preview/preview_player.h"
#include "selection/fade_grip.h"
#include "selection/fade_grips.h"
#include "selection/selection_controls.h"
#include "session/session.h"
#include "skin/rdvclchoicebox.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "skin/rdvclprocessbar.h"
#include "source/mmwaveeditx.h"
#include "source/peak_cache.h"
#include "source/recent_sources.h"
#include "source/source_loader.h"
#include "source/view_on_track.h"
#include "suggestion/suggestion_marks.h"
#include "suggestion/suggestions.h"
#include "widgets/picture_widget.h"
#include "widgets/time_edit.h"

#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>

namespace quavix {

void Tmain::buildControllers() {
    m_session = std::make_unique<Session>(this);

    PreviewWidgets preview;
    preview.window = this;
    preview.Btn_Avplay = Btn_Avplay;
    preview.Btn_AvPause = Btn_AvPause;
    preview.Btn_Avstop = Btn_Avstop;
    preview.Btn_Avbackward = Btn_Avbackward;
    preview.Btn_AvForward = Btn_AvForward;
    preview.lbl_playtime = lbl_playtime;
    preview.Image_slip = Image_slip;
    preview.pn_slip = pn_slip;
    preview.Pn_view = Pn_view;
    preview.playbar = playbar;
    preview.Pn_length = Pn_length;
    preview.MMWaveEditX = MMWaveEditX;
    // Where a second lies over a magnified waveform; the preview's cursor and the fade grips follow it.
    const auto waveColumnOf = [wave = MMWaveEditX](double second) -> std::optional<double> {
        if (!wave->isZoomed())
            return std::nullopt;
        return wave->columnOfSecond(second);
    };
    preview.waveColumnOf = waveColumnOf;
    m_preview = std::make_unique<PreviewPlayer>(preview, *m_session, this);

    SelectionWidgets selection;
    selection.Pn_length = Pn_length;
    selection.playbar = playbar;
    selection.Btn_beginslip = Btn_beginslip;
    selection.Btn_endslip = Btn_endslip;
    selection.lbl_starttime = lbl_starttime;
    selection.lbl_endtime = lbl_endtime;
    selection.lbl_length = lbl_length;
    selection.resultPanel = Finish_main;
    selection.Btn_starttime_up = Btn_starttime_up;
    selection.Btn_starttime_down = Btn_starttime_down;
    selection.Btn_endtime_up = Btn_endtime_up;
    selection.Btn_endtime_down = Btn_endtime_down;
    m_selection = std::make_unique<SelectionControls>(selection, *m_session, this);
    FadeGripWidgets fadeWidgets{MMWaveEditX, MMWaveEditX->scaleHeight(), {}};
    fadeWidgets.waveColumnOf = waveColumnOf;
    m_fades = std::make_unique<FadeGrips>(fadeWidgets, *m_session, this);
    QWidget *fadeIn = m_fades->inGrip();
    QWidget *fadeOut = m_fades->outGrip();

    SourceWidgets source;
    source.window = this;
    source.Btn_add = Btn_add;
    source.lbl_path = lbl_path;
    source.lbl_totaltime = lbl_totaltime;
    source.Panel_Wait = Panel_Wait;
    source.Waveprocessbar = Waveprocessbar;
    source.Btn_WaitCancel = Btn_WaitCancel;
    source.Image_cover = Image_cover;
    source.Panel2 = Panel2;
    source.MMWaveEditX = MMWaveEditX;
    source.Btn_Avplay = Btn_Avplay;
    source.sourceControls = {Btn_start,          Btn_beginslip,  Btn_endslip,      Btn_starttime_up,
                             Btn_starttime_down, Btn_endtime_up, Btn_endtime_down, Btn_setoutpath};
    source.workControls = {
        Btn_start,      Btn_beginslip,    Btn_endslip,    Btn_starttime_up, Btn_starttime_down,
        Btn_endtime_up, Btn_endtime_down, Btn_setoutpath, playbar,          lbl_starttime,
        lbl_endtime,    fadeIn,           fadeOut};
    m_source = std::make_unique<SourceLoader>(source, *m_session, *m_preview, this);

    OutputWidgets output;
    output.window = this;
    output.edt_outpath = edt_outpath;
    output.Btn_setoutpath = Btn_setoutpath;
    output.Btn_broweroutpath = Btn_broweroutpath;
    m_output = std::make_unique<OutputChoice>(output, *m_session, this);
    m_target = std::make_unique<TargetChoice>(
        TargetWidgets{cmb_target, lbl_targetcaption, lbl_success_information}, *m_session, this);
    m_target->loadRemembered();

    LevelWidgets level;
    level.levelChoice = cb_level;
    level.levelCaption = lbl_levelcaption;
    level.lbl_loudness = lbl_loudness;
    m_level = std::make_unique<LevelControls>(level, *m_session, this);

    ExportWidgets exportWidgets;
    exportWidgets.window = this;
    exportWidgets.Btn_start = Btn_start;
    exportWidgets.Btn_Finish = Btn_Finish;
    // The close button stays on: closing asks whether to stop the export. Open folder follows
    // whether the output folder exists.
    exportWidgets.lockList = {Btn_setoutpath,     Btn_add,        Btn_Avplay,       Btn_starttime_up,
                              Btn_starttime_down, Btn_endtime_up, Btn_endtime_down, lbl_starttime,
                              lbl_endtime,        fadeIn,         fadeOut,          cb_level};
    exportWidgets.lockList.append(cmb_target);
    exportWidgets.Cutimage = Cutimage;
    exportWidgets.Cut_lbltitle1 = Cut_lbltitle1;
    exportWidgets.Cut_lbltitle2 = Cut_lbltitle2;
    exportWidgets.cut_lbltitle3 = cut_lbltitle3;
    exportWidgets.Cut_lblInpath = Cut_lblInpath;
    exportWidgets.Cut_lbloutpath = Cut_lbloutpath;
    exportWidgets.Cut_processbar1 = Cut_processbar1;
    exportWidgets.Cut_processbar2 = Cut_processbar2;
    exportWidgets.Btn_CutCancel = Btn_CutCancel;
    exportWidgets.Label1 = Label1;
    exportWidgets.Label2 = Label2;
    exportWidgets.Finish_main = Finish_main;
    exportWidgets.success_icon = success_icon;
    exportWidgets.lbl_success_information = lbl_success_information;
    exportWidgets.fail_icon = fail_icon;
    exportWidgets.lbl_fail_information = lbl_fail_information;
    exportWidgets.lbl_Fail_reason = lbl_Fail_reason;
    m_export = std::make_unique<ExportJob>(exportWidgets, *m_session, *m_preview, this);
    // From the start of an export until its result is dismissed no source may be added, and during a
    // load or an export the fades stay as they are.
    const auto exporting = [exportJob = m_export.get()] {
        return exportJob->state() != ExportJob::State::Idle;
    };
    m_source->setOtherWorkQuery(exporting);
    m_fades->setOtherWorkQuery(
        [exporting, source = m_source.get()] { return source->isLoading() || exporting(); });

    // The suggested parts, analysed once a source is loaded; none is chosen during other work. Their
    // marks lie over the track, under the panels that open over the window.
    m_suggestions = std::make_unique<Suggestions>(*m_session, this);
    m_suggestions->setOtherWorkQuery(
        [exporting, source = m_source.get()] { return source->isLoading() || exporting(); });
    suggestionMarks = new SuggestionMarks(*m_suggestions, *m_session, Panel1);
    constexpr int Margin = SuggestionMarks::BadgeSize;
    suggestionMarks->setGeometry(Pn_length->x() - Margin, Btn_beginslip->y() - 16,
                                 Pn_length->width() + 2 * Margin, 15);
    suggestionMarks->setTrack(Margin, Pn_length->width());
    suggestionMarks->stackUnder(Panel2);
}

void Tmain::wireControls() {
    // Window chrome.
    Image_main->installEventFilter(this);
    connect(Image_main, &PictureWidget::mousePressed, this, &Tmain::Image_mainMouseDown);
    connect(Btn_FrmMin, &TRdVclImageButton::clicked, this, &Tmain::Btn_FrmMinClick);
    connect(Btn_FrmClose, &TRdVclImageButton::clicked, this, &Tmain::Btn_FrmCloseClick);
    connect(Btn_Help, &TRdVclImageButton::clicked, this, &Tmain::Btn_HelpClick);
    wireHints();

    // Adding a source.
    SourceLoader *source = m_source.get();
    connect(Btn_add, &TRdVclImageButton::clicked, source, &SourceLoader::Btn_addClick);
    connect(source->towaveTimer(), &QTimer::timeout, source, &SourceLoader::TowaveTimerTimer);
    // The peaks of files read before, in the user's cache folder.
    source->setPeakCache(std::make_shared<PeakCache>(PeakCache::defaultFolder()));
    connect(source, &SourceLoader::sourceShown, m_output.get(), &OutputChoice::ProposeOutputName);
    m_recent = std::make_unique<RecentSources>(*source, Btn_add, Btn_add_menu, recentMenu, this);
    connect(Btn_WaitCancel, &TRdVclImageButton::clicked, source, &SourceLoader::cancelLoad);
    // Ctrl+O is Add File; the loader refuses it while a load or an export runs.
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, source,
            &SourceLoader::Btn_addClick);

    // The output file and the export.
    OutputChoice *output = m_output.get();
    ExportJob *exportJob = m_export.get();
    connect(Btn_setoutpath, &TRdVclImageButton::clicked, output, &OutputChoice::Btn_setoutpathClick);
    connect(Btn_broweroutpath, &TRdVclImageButton::clicked, output, &OutputChoice::Btn_broweroutpathClick);
    connect(Btn_start, &TRdVclImageButton::clicked, exportJob, &ExportJob::Btn_startClick);
    connect(exportJob->cutTimer(), &QTimer::timeout, exportJob, &ExportJob::Cut_TimerTimer);
    connect(Btn_Finish, &TRdVclImageButton::clicked, exportJob, &ExportJob::Btn_FinishClick);
    connect(Btn_CutCancel, &TRdVclImageButton::clicked, exportJob, &ExportJob::cancel);
    // A window closed during an export closes once the export has stopped.
    connect(exportJob, &ExportJob::stateChanged, this, [this](ExportJob::State state) {
        if (m_closeAfterExport && state != ExportJob::State::Converting)
            QTimer::singleShot(0, this, &QWidget::close);
    });
    // Open folder is on whenever the output folder is there: checked when the path changes, when an
    // export ends (it may have made the folder) and when the window comes back to the front.
    connect(m_session.get(), &Session::outputChanged, output, &OutputChoice::updateOpenFolder);
    connect(exportJob, &ExportJob::stateChanged, output, &OutputChoice::updateOpenFolder);
    // The export's refusals ask for another output file at once.
    connect(exportJob, &ExportJob::outputChoiceNeeded, output, &OutputChoice::Btn_setoutpathClick);

    // The selection.
    SelectionControls *sel = m_selection.get();
    // The waveform draws the segment's fades over the selection.
    connect(m_session.get(), &Session::segmentChanged, MMWaveEditX,
            [wave = MMWaveEditX, session = m_session.get()] {
                const Segment &segment = session->segment();
                wave->setFades(segment.lengthSamples(), segment.fadeInSamples, segment.fadeOutSamples);
            });
    connect(sel, &SelectionControls::waveSelectionChanged, source, &SourceLoader::SetSelectedRect);
    connect(MMWaveEditX, &TKORVELMMWaveEditX::viewChanged, this, &Tmain::showViewOnTrack);
    connect(MMWaveEditX, &TKORVELMMWaveEditX::viewChanged, m_fades.get(), &FadeGrips::viewChanged);
    connect(sel, &SelectionControls::waveSelectionChanged, m_fades.get(), &FadeGrips::waveSelectionChanged);
    connect(
        Btn_beginslip, &TRdVclImageButton::mouseDown, sel,
        [sel](Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) { sel->Btn_beginslipMouseDown(pos.x()); });
    connect(Btn_beginslip, &TRdVclImageButton::mouseMove, sel,
            [sel](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint pos) {
                sel->Btn_beginslipMouseMove(buttons, pos.x());
            });
    connect(Btn_beginslip, &TRdVclImageButton::mouseUp, sel, &SelectionControls::Btn_beginslipMouseUp);
    connect(Btn_beginslip, &TRdVclImageButton::mouseEnter, sel, &SelectionControls::Btn_beginslipMouseEnter);
    connect(
        Btn_endslip, &TRdVclImageButton::mouseDown, sel,
        [sel](Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) { sel->Btn_endslipMouseDown(pos.x()); });
    connect(Btn_endslip, &TRdVclImageButton::mouseMove, sel,
            [sel](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint pos) {
                sel->Btn_endslipMouseMove(buttons, pos.x());
            });
    connect(Btn_endslip, &TRdVclImageButton::mouseUp, sel, &SelectionControls::Btn_endslipMouseUp);
    connect(Btn_endslip, &TRdVclImageButton::mouseEnter, sel, &SelectionControls::Btn_endslipMouseEnter);
    connect(playbar, &PictureWidget::mousePressed, sel,
            [sel](QMouseEvent *event) { sel->playbarMouseDown(event->position().toPoint().x()); });
    connect(playbar, &PictureWidget::mouseMoved, sel, [sel](QMouseEvent *event) {
        sel->playbarMouseMove(event->buttons(), event->position().toPoint().x());
    });
    connect(playbar, &PictureWidget::mouseReleased, sel, &SelectionControls::playbarMouseUp);
    connect(Btn_starttime_up, &TRdVclImageButton::clicked, sel, &SelectionControls::Btn_starttime_upClick);
    connect(Btn_starttime_down, &TRdVclImageButton::clicked, sel,
            &SelectionControls::Btn_starttime_downClick);
    connect(Btn_endtime_up, &TRdVclImageButton::clicked, sel, &SelectionControls::Btn_endtime_upClick);
    connect(Btn_endtime_down, &TRdVclImageButton::clicked, sel, &SelectionControls::Btn_endtime_downClick);

    // The preview.
    PreviewPlayer *preview = m_preview.get();
    connect(Btn_Avplay, &TRdVclImageButton::clicked, preview, &PreviewPlayer::Btn_AvplayClick);
    connect(Btn_AvPause, &TRdVclImageButton::clicked, preview, &PreviewPlayer::Btn_AvPauseClick);
    connect(Btn_Avstop, &TRdVclImageButton::clicked, preview, &PreviewPlayer::Btn_AvstopClick);
    connect(Btn_Avbackward, &TRdVclImageButton::clicked, preview, &PreviewPlayer::Btn_AvbackwardClick);
    connect(Btn_AvForward, &TRdVclImageButton::clicked, preview, &PreviewPlayer::Btn_AvForwardClick);
    connect(preview->playTimer(), &QTimer::timeout, preview, &PreviewPlayer::play_TimerTimer);

    wireShortcuts();
    wireSuggestions();
}

void Tmain::wireShortcuts() {
    // Each key acts through the handler of its button, and only while that button could be clicked.
    auto usable = [](const TRdVclImageButton *button) {
        return button->isClickable() && !button->isHidden();
    };
    auto onKey = [this](const QKeySequence &key, auto action) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setObjectName(QStringLiteral("shortcut ") + key.toString());
        connect(shortcut, &QShortcut::activated, this, action);
    };
    PreviewPlayer *preview = m_preview.get();
    onKey(QKeySequence(Qt::Key_Space), [this, preview, usable] {
        if (usable(Btn_AvPause))
            preview->Btn_AvPauseClick();
        else if (usable(Btn_Avplay))
            preview->Btn_AvplayClick();
    });
    // One Escape key for all: it stops an export or cancels a load while one runs (the loader knows
    // when that may be), otherwise it stops the preview. Two shortcuts on one key would cancel each other
    // out.
    onKey(QKeySequence(Qt::Key_Escape), [this, preview, usable] {
        if (m_export->isRunning())
            m_export->cancel();
        else if (m_source->isLoading())
            m_source->cancelLoad();
        else if (usable(Btn_Avstop))
            preview->Btn_AvstopClick();
    });
    SelectionControls *sel = m_selection.get();
    const struct {
        QKeySequence key;
        TRdVclImageButton *button;
        void (SelectionControls::*click)();
    } steps[] = {
        {QKeySequence(Qt::Key_Left), Btn_starttime_down, &SelectionControls::Btn_starttime_downClick},
        {QKeySequence(Qt::Key_Right), Btn_starttime_up, &SelectionControls::Btn_starttime_upClick},
        {QKeySequence(Qt::SHIFT | Qt::Key_Left), Btn_endtime_down, &SelectionControls::Btn_endtime_downClick},
        {QKeySequence(Qt::SHIFT | Qt::Key_Right), Btn_endtime_up, &SelectionControls::Btn_endtime_upClick},
    };
    for (const auto &step : steps) {
        onKey(step.key, [sel, usable, button = step.button, click = step.click] {
            if (usable(button))
                (sel->*click)();
        });
    }
    // The fades: Ctrl with the arrows moves the fade-in's grip, Ctrl+Shift the fade-out's, each the way
    // its grip goes (inward lengthens). The grips say when they can be used.
    FadeGrips *fades = m_fades.get();
    const struct {
        QKeySequence key;
        void (FadeGrips::*act)();
    } fadeSteps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Right), &FadeGrips::fadeInLonger},
        {QKeySequence(Qt::CTRL | Qt::Key_Left), &FadeGrips::fadeInShorter},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), &FadeGrips::fadeOutLonger},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), &FadeGrips::fadeOutShorter},
    };
    for (const auto &step : fadeSteps)
        onKey(step.key, [fades, act = step.act] { (fades->*act)(); });
    // The waveform's zoom, around the segment: + (or =) closer, - farther, 0 the whole file.
    onKey(QKeySequence(Qt::Key_Plus), [this] { zoomAroundSegment(1); });
    onKey(QKeySequence(Qt::Key_Equal), [this] { zoomAroundSegment(1); });
    onKey(QKeySequence(Qt::Key_Minus), [this] { zoomAroundSegment(-1); });
    onKey(QKeySequence(Qt::Key_0), [this] { zoomAroundSegment(0); });
}

void Tmain::zoomAroundSegment(int steps) {
    if (!m_session->source().loaded() || MMWaveEditX->isLoading())
        return;
    if (steps == 0) {
        MMWaveEditX->zoomToFit();
        return;
    }
    // The segment's middle stays in the middle of the view.
    const Segment &segment = m_session->segment();
    const double middle = double(segment.startSample + segment.endSample) / 2 / Segment::Rate;
    const bool changed = steps > 0 ? MMWaveEditX->zoomIn(MMWaveEditX->columnOfSecond(middle))
                                   : MMWaveEditX->zoomOut(MMWaveEditX->columnOfSecond(middle));
    if (changed)
        MMWaveEditX->scrollToSecond(middle - MMWaveEditX->visibleSeconds() / 2);
}

void Tmain::showViewOnTrack() {
    if (!MMWaveEditX->isZoomed()) {
        Pn_zoomview->hide();
        return;
    }
    const ViewOnTrack::Mark mark =
        ViewOnTrack::mark(MMWaveEditX->firstVisibleSecond(), MMWaveEditX->visibleSeconds(),
                          MMWaveEditX->peaks().durationSeconds(), Pn_length->x(), Pn_length->width());
    Pn_zoomview->setGeometry(mark.left, Pn_zoomview->y(), mark.width, Pn_zoomview->height());
    Pn_zoomview->show();
}

} // namespace quavix
