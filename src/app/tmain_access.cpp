// What a screen reader and the keyboard get of the main window: each control's accessible name and
// description from section "Main" of the language file, the roles the skin does not know (the
// segment's values, the result panel as an alert), the values of the segment, of the preview's
// position and of the export's progress, the Tab order in reading order, the focus of the panels
// that open over the window, and the announcements as values change.
#include "app/panel_focus.h"
#include "app/tmain.h"

#include "common/lang_text.h"
#include "common/quavix_limits.h"
#include "export/export_job.h"
#include "preview/preview_player.h"
#include "selection/fade_grip.h"
#include "selection/fade_grips.h"
#include "session/session.h"
#include "skin/focus_ring.h"
#include "skin/menu_arrow.h"
#include "skin/rdvclchoicebox.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "skin/rdvclprocessbar.h"
#include "skin/skin_accessible.h"
#include "source/mmwaveeditx.h"
#include "widgets/accessible_control.h"
#include "widgets/accessible_value.h"
#include "widgets/picture_widget.h"
#include "widgets/time_edit.h"

#include <QAccessible>
#include <QLabel>
#include <QTimer>

namespace quavix {

namespace {

bool usable(const TRdVclImageButton *button) {
    return button->isClickable() && !button->isHidden();
}

} // namespace

QList<Tmain::AccessibleText> Tmain::accessibleTexts() const {
    // Each control, the key of its name and the key of its description (none: no description). A
    // label that shows content (a path, a time) is named by what it shows and described by its key.
    return {
        {Btn_FrmMin, "Acc_Btn_FrmMin", nullptr},
        {Btn_FrmMax, "Acc_Btn_FrmMax", nullptr},
        {Btn_FrmClose, "Acc_Btn_FrmClose", "Btn_FrmCloseHint"},
        {Btn_Help, "Btn_Help", "Btn_HelpHint"},
        {Btn_add, "Btn_add", "Acc_Btn_addHint"},
        {Btn_add_menu, "Acc_Btn_add_menu", "Btn_add_menuHint"},
        {lbl_path, nullptr, "Acc_lbl_path"},
        {lbl_wait, "lbl_wait", nullptr},
        {Waveprocessbar, "Acc_Waveprocessbar", nullptr},
        {Btn_WaitCancel, "Btn_WaitCancel", "Acc_Btn_WaitCancelHint"},
        {lbl_playtime, "Acc_lbl_playtime", nullptr},
        {Btn_Avplay, "Acc_Btn_Avplay", "Btn_AvplayHint"},
        {Btn_AvPause, "Acc_Btn_AvPause", nullptr},
        {Btn_Avstop, "Acc_Btn_Avstop", "Btn_AvstopHint"},
        {Btn_Avbackward, "Acc_Btn_Avbackward", nullptr},
        {Btn_AvForward, "Acc_Btn_AvForward", nullptr},
        {Btn_beginslip, "Acc_Btn_beginslip", "Acc_Btn_beginslipHint"},
        {playbar, "Acc_playbar", "Acc_playbarHint"},
        {Btn_endslip, "Acc_Btn_endslip", "Acc_Btn_endslipHint"},
        {lbl_time, nullptr, "Acc_lbl_time"},
        {lbl_totaltime, nullptr, "Acc_lbl_totaltime"},
        {lbl_starttime, "Acc_lbl_starttime", nullptr},
        {Btn_starttime_up, "Acc_Btn_starttime_up", "Btn_starttime_upHint"},
        {Btn_starttime_down, "Acc_Btn_starttime_down", "Btn_starttime_downHint"},
        {lbl_endtime, "Acc_lbl_endtime", nullptr},
        {Btn_endtime_up, "Acc_Btn_endtime_up", "Btn_endtime_upHint"},
        {Btn_endtime_down, "Acc_Btn_endtime_down", "Btn_endtime_downHint"},
        {edt_outpath, "Acc_edt_outpath", nullptr},
        {Btn_setoutpath, "Acc_Btn_setoutpath", "outHint"},
        {Btn_broweroutpath, "Acc_Btn_broweroutpath", "BrowerHint"},
        {Btn_start, "Btn_start", "Btn_startHint"},
        {cb_level, "Acc_cb_level", "LevelHint"},
        {cmb_target, "Acc_TargetChoice", "TargetChoiceHint"},
        {lbl_loudness, nullptr, "Acc_lbl_loudness"},
        {Cut_lbltitle1, "Cut_lbltitle1", nullptr},
        {Cut_processbar1, "Acc_Cut_processbar", nullptr},
        {Btn_CutCancel, "Btn_WaitCancel", "Acc_Btn_CutCancelHint"},
        {Btn_Finish, "Btn_Finish", "Acc_Btn_FinishHint"},
        {MMWaveEditX, "Acc_MMWaveEditX", nullptr},
        {m_fades->inGrip(), "Acc_fadeInGrip", "FadeInHint"},
        {m_fades->outGrip(), "Acc_fadeOutGrip", "FadeOutHint"},
    };
}

void Tmain::setAccessibleTexts() {
    const QString main = QStringLiteral("Main");
    for (const AccessibleText &entry : accessibleTexts()) {
        if (entry.nameKey)
            entry.control->setAccessibleName(langText(main, QLatin1String(entry.nameKey)));
        entry.control->setAccessibleDescription(
            entry.descriptionKey ? langText(main, QLatin1String(entry.descriptionKey)) : QString());
    }
}

void Tmain::buildAccessibility() {
    setFocusPolicy(Qt::ClickFocus);
    m_focusRing = new skin::FocusRing(this);

    // The segment: the start and the end, each a slider (its handle) and a spin box (its time), and
    // the bar, whose value is the start of a part that keeps its length.
    Session *session = m_session.get();
    auto segmentOn = [this] { return usable(Btn_starttime_up); };
    auto total = [session] { return std::max(session->source().totalSec, 1); };
    AccessibleValue::Source start;
    start.value = [session] { return session->segment().startSec(); };
    start.maximum = [total] { return total() - 1; };
    start.text = accessibleTimeText;
    start.setValue = [session, segmentOn](int sec) {
        if (!segmentOn())
            return false;
        // The end keeps its samples (the true end) while it is a second after the start.
        const std::int64_t first = std::int64_t{sec} * Segment::Rate;
        session->setSegmentSamples(first, std::max(session->segment().endSample, first + Segment::Rate),
                                   Session::Change::StartReleased);
        return true;
    };
    AccessibleValue::Source end;
    end.value = [session] { return session->endSec(); };
    end.minimum = [] { return 1; };
    end.maximum = total;
    end.text = accessibleTimeText;
    end.setValue = [session, segmentOn](int sec) {
        if (!segmentOn())
            return false;
        const std::int64_t last = std::int64_t{sec} * Segment::Rate;
        session->setSegmentSamples(std::min(session->segment().startSample, last - Segment::Rate), last,
                                   Session::Change::EndReleased);
        return true;
    };
    AccessibleValue::Source bar;
    bar.value = [session] { return session->segment().startSec(); };
    bar.maximum = [session, total] {
        return total() - (session->segment().endSec() - session->segment().startSec());
    };
    bar.text = accessibleTimeText;
    bar.setValue = [session, segmentOn](int sec) {
        if (!segmentOn())
            return false;
        const std::int64_t first = std::int64_t{sec} * Segment::Rate;
        session->setSegmentSamples(first, first + session->segment().lengthSamples(),
                                   Session::Change::BarReleased);
        return true;
    };
    QList<AccessibleValue *> segmentValues = {
        AccessibleValue::attach(Btn_beginslip, start), AccessibleValue::attach(lbl_starttime, start),
        AccessibleValue::attach(Btn_endslip, end),     AccessibleValue::attach(lbl_endtime, end),
        AccessibleValue::attach(playbar, bar),
    };
    // The fades, each a slider in tenths of a second, told as "2.5 s".
    FadeGrips *fades = m_fades.get();
    for (const bool fadeIn : {true, false}) {
        AccessibleValue::Source fade;
        fade.value = [session, fadeIn] {
            const Segment &segment = session->segment();
            return int((fadeIn ? segment.fadeInSamples : segment.fadeOutSamples) / FadeGrips::StepSamples);
        };
        fade.maximum = [] { return MaxFadeTenths; };
        fade.text = [](int tenths) { return QString::number(tenths / 10.0, 'f', 1) + QStringLiteral(" s"); };
        fade.setValue = [fades, fadeIn](int tenths) { return fades->setFadeTenths(fadeIn, tenths); };
        // The fade-out's grip lengthens its fade as it moves left, as it does when dragged.
        fade.invertedArrows = !fadeIn;
        QWidget *grip = fadeIn ? static_cast<QWidget *>(fades->inGrip()) : fades->outGrip();
        segmentValues.append(AccessibleValue::attach(grip, fade));
        setAccessibleRole(grip, QAccessible::Slider);
    }
    setAccessibleRole(lbl_starttime, QAccessible::SpinBox);
    setAccessibleRole(lbl_endtime, QAccessible::SpinBox);
    playbar->setFocusPolicy(Qt::TabFocus);
    connect(session, &Session::segmentChanged, this, [segmentValues] {
        for (AccessibleValue *value : segmentValues)
            value->announce();
    });

    // The preview's position, told as it moves.
    AccessibleValue::Source played;
    PreviewPlayer *preview = m_preview.get();
    played.value = [preview] { return preview->positionSec(); };
    played.maximum = total;
    played.text = accessibleTimeText;
    AccessibleValue *position = AccessibleValue::attach(lbl_playtime, played);
    setAccessibleRole(lbl_playtime, QAccessible::ProgressBar);
    connect(preview->playTimer(), &QTimer::timeout, position, &AccessibleValue::announce);
    connect(preview, &PreviewPlayer::stateChanged, position, &AccessibleValue::announce);

    // The export's progress.
    AccessibleValue::Source done;
    done.value = [exportJob = m_export.get()] { return exportJob->progress(); };
    done.maximum = [] { return 100; };
    done.text = [](int percent) { return QStringLiteral("%1%").arg(percent); };
    AccessibleValue *progress = AccessibleValue::attach(Cut_processbar1, done);
    connect(m_export->cutTimer(), &QTimer::timeout, progress, &AccessibleValue::announce);

    // The result panel is an alert: its name is the headline shown, its description the reason.
    setAccessibleRole(Finish_main, QAccessible::AlertMessage);
    connect(m_export.get(), &ExportJob::stateChanged, this, [this](ExportJob::State state) {
        if (state != ExportJob::State::ShowingResult)
            return;
        layoutResultTexts();
        const QLabel *headline =
            lbl_success_information->isVisibleTo(this) ? lbl_success_information : lbl_fail_information;
        Finish_main->setAccessibleName(headline->text());
        Finish_main->setAccessibleDescription(lbl_Fail_reason->isVisibleTo(this) ? lbl_Fail_reason->text()
                                                                                 : QString());
        QAccessibleEvent alert(Finish_main, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    });

    // The panels that open over the window take the focus and give it back.
    new PanelFocus(
        Panel_Wait, {Panel_Wait},
        [this]() -> QWidget * {
            return Btn_WaitCancel->isClickable() ? static_cast<QWidget *>(Btn_WaitCancel) : Waveprocessbar;
        },
        this);
    new PanelFocus(
        Cut_processbar1, {Cut_processbar1, Btn_CutCancel},
        [this]() -> QWidget * {
            return Btn_CutCancel->isClickable() ? static_cast<QWidget *>(Btn_CutCancel) : Cut_processbar1;
        },
        this);
    new PanelFocus(
        Btn_Finish, {Btn_Finish}, [this] { return Btn_Finish; }, this);
    // Play and Pause take each other's place: the focus goes with them.
    Btn_AvPause->installEventFilter(this);
    Btn_Avplay->installEventFilter(this);

    // The output path is read by Tab too.
    edt_outpath->setFocusPolicy(Qt::TabFocus);

    // Reading order: the window's chrome on top, then Add File, the panels that open in the middle,
    // the player, the segment from left to right, the output and Make Ringtone.
    // The time boxes and the fade grips are Tab stops too, so that a time can be typed and a fade set
    // without a mouse.
    for (QWidget *w : {static_cast<QWidget *>(lbl_starttime), static_cast<QWidget *>(lbl_endtime)})
        w->setFocusPolicy(Qt::StrongFocus);
    for (QWidget *w : {static_cast<QWidget *>(fades->inGrip()), static_cast<QWidget *>(fades->outGrip())})
        w->setFocusPolicy(Qt::TabFocus);
    const QList<QWidget *> order = {
        Btn_FrmMin,         Btn_FrmClose,  Btn_Help,       Btn_add,          Btn_WaitCancel, Btn_CutCancel,
        Btn_Finish,         Btn_hook,      Btn_Avplay,     Btn_AvPause,      Btn_Avstop,     fades->inGrip(),
        fades->outGrip(),   Btn_beginslip, playbar,        Btn_endslip,      lbl_starttime,  Btn_starttime_up,
        Btn_starttime_down, lbl_endtime,   Btn_endtime_up, Btn_endtime_down, edt_outpath,    Btn_setoutpath,
        Btn_broweroutpath,  cb_level,      cmb_target,     Btn_start};
    // Qt leaves a control that takes no focus now (a button that is off) out of the chain: each is a
    // Tab stop while the chain is made, and then gets its own policy back.
    QList<Qt::FocusPolicy> policies;
    for (QWidget *w : order) {
        policies.append(w->focusPolicy());
        w->setFocusPolicy(Qt::TabFocus);
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i]->setFocusPolicy(policies[i]);
}

void Tmain::handOverPlayFocus(QObject *watched, QEvent *event) {
    if (watched == Btn_AvPause && event->type() == QEvent::Hide && Btn_AvPause->hasFocus()) {
        m_focusToPlay = true;
    } else if (watched == Btn_Avplay && event->type() == QEvent::Show && m_focusToPlay) {
        m_focusToPlay = false;
        Btn_Avplay->setFocus(Qt::OtherFocusReason);
    } else if (watched == Btn_Avplay && event->type() == QEvent::Hide && Btn_Avplay->hasFocus() &&
               !Btn_AvPause->isHidden()) {
        Btn_AvPause->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace quavix
