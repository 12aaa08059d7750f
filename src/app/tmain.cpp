#include "app/tmain.h"

#include "common/lang_text.h"
#include "common/level_choice.h"
#include "common/paths.h"
#include "common/suggestion_settings.h"
#include "conversion/leftover_files.h"
#include "export/export_job.h"
#include "export/level_controls.h"
#include "export/output_choice.h"
#include "export/target_choice.h"
#include "preview/preview_player.h"
#include "selection/fade_grips.h"
#include "selection/selection_controls.h"
#include "session/session.h"
#include "skin/rdvclchoicebox.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "skin/skin_accessible.h"
#include "skin/skinpresets.h"
#include "source/recent_sources.h"
#include "source/source_loader.h"
#include "suggestion/suggestions.h"
#include "widgets/accessible_control.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/picture_widget.h"
#include "widgets/time_edit.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace quavix {

namespace {

QString info(const char *key) {
    return langText(QStringLiteral("information"), QLatin1String(key));
}

} // namespace

Tmain::Tmain(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quavix"));
    setFixedSize(ClientWidth, ClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xB7, 0xAF, 0xAC));
    setPalette(pal);
    setAutoFillBackground(true);
    registerInterfaceFonts();
    setFont(interfaceFont(11));
    setAcceptDrops(true);
    // Before any control exists: a control's accessible interface is made once, when it is first
    // asked for, and some are asked for as soon as they are made.
    skin::installSkinAccessibility();
    setAccessibleRole(this, QAccessible::Window);
    buildLayout();
    buildControllers();
    wireControls();
    buildAccessibility();
    FormCreate();
    // Centred on the screen the window opens on.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tmain::~Tmain() = default;

void Tmain::FormCreate() {
    RegionWindow();
    setWindowTitle(langText(QStringLiteral("Main"), QStringLiteral("name")) + u' ' +
                   langText(QStringLiteral("Main"), QStringLiteral("lbl_version")));
}

void Tmain::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        FormShow();
    }
}

void Tmain::FormShow() {
    setStartupTexts();
    // The window holds the focus until the user moves it to a control with Tab, so that Space and
    // Enter keep their window-wide meaning until then.
    setFocus(Qt::OtherFocusReason);
    m_preview->initPlayer();
    m_selection->initHalfKnob();
    const QString tempDir = privateTempDir();
    m_export->setTempDir(tempDir);
    // An export interrupted in an earlier run (the program killed, the machine stopped) may have
    // left its intermediate file.
    m_export->removeStaleFiles();
    // Without a private folder there is nowhere safe for the temporary files: they stay unnamed,
    // and the steps that need them fail with their own messages.
    const QString tempWav = tempDir.isEmpty() ? QString() : tempDir + QStringLiteral("korvel.wav");
    m_source->setTempWavFile(tempWav);
    // What a run that was killed left behind: its temporary WAV and the conversions' part-files.
    if (!tempWav.isEmpty() && QFile::exists(tempWav))
        QFile::remove(tempWav);
    removeLeftoverPartFiles(tempDir);
    m_output->LoadOutputFolder();
    m_fades->loadRemembered();
    m_session->setPickFirstSuggestion(loadPickFirstSuggestion());
    // The level last chosen; a settings file without one keeps the ringtone as recorded.
    m_session->setTargetLoudness(targetLufs(loadLevelChoice()));
    if (!m_startSource.isEmpty())
        addSourceAtStart(std::exchange(m_startSource, QString()));
}

void Tmain::RegionWindow() {
    // A rounded rectangle from (0, 0) to (width + 1, height + 1) with 20 x 20 corner ellipses.
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 10, 10);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

QRect Tmain::selectionTrackStrip() const {
    // From the begin handle's leftmost place to the end handle's rightmost, from the handles' top
    // to the mark of the magnified view under the bar.
    const QRect track = Pn_length->geometry();
    const int top = std::min(Btn_beginslip->y(), playbar->y());
    const int bottom = std::max(
        {Btn_beginslip->geometry().bottom(), playbar->geometry().bottom(), Pn_zoomview->geometry().bottom()});
    return QRect(QPoint(track.left() - Btn_beginslip->width(), top),
                 QPoint(track.right() + Btn_endslip->width(), bottom));
}

void Tmain::Image_mainMouseDown(QMouseEvent *event) {
    // A click beside a time box being typed in leaves it (and applies what was typed).
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // The selection track is a control, even where neither its bar nor a handle lies: a press
    // that misses them there must not drag the window away.
    if (selectionTrackStrip().contains(Image_main->mapTo(Panel1, event->position().toPoint())))
        return;
    // Any button drags the window, as a caption bar would.
    QWindow *handle = windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_manualDrag = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

bool Tmain::eventFilter(QObject *watched, QEvent *event) {
    handOverPlayFocus(watched, event);
    if (watched == Image_main && m_manualDrag) {
        if (event->type() == QEvent::MouseMove) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_manualDrag = false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tmain::Btn_FrmMinClick() {
    showMinimized();
}

void Tmain::Btn_FrmCloseClick() {
    m_output->SaveOutputFolder();
    close();
}

QString Tmain::guidePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html");
}

void Tmain::Btn_HelpClick() {
    // The user's guide that comes with the program, as a local page in the desktop's browser. Its
    // place is fixed: nothing read from outside names what a click on Home opens.
    const QString guide = guidePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        return;
    dialogs::message(this, QMessageBox::Information, info("strInfo"),
                     u'"' + guide + u'"' + info("strNoBrowser"));
}

void Tmain::closeEvent(QCloseEvent *event) {
    // Closing during an export (by the close button or the desktop) asks first. Stopped, the
    // conversion ends, nothing is put at the output path, and the window closes once it has.
    if (m_export->isRunning()) {
        event->ignore();
        if (m_closeAfterExport)
            return;
        const auto answer = dialogs::message(this, QMessageBox::Question, info("strInfo"),
                                             info("strStopOnClose"), QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
        m_closeAfterExport = true;
        if (m_export->isRunning())
            m_export->stopForClose();
        else
            QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // Closing while a source loads stops its extraction; a running analysis stops too.
    m_source->stopForClose();
    m_suggestions->stop();
    m_export->stopForClose();
    QWidget::closeEvent(event);
}

void Tmain::changeEvent(QEvent *event) {
    // The output folder may have been made or removed while another window was in front.
    if (event->type() == QEvent::ActivationChange)
        m_output->updateOpenFolder();
    QWidget::changeEvent(event);
}

void Tmain::setStartupTexts() {
    const QString main = QStringLiteral("Main");
    auto text = [&main](const char *key) { return langText(main, QLatin1String(key)); };
    Lbl_version->setText(text("lbl_version"));
    Btn_add->setCaption(text("Btn_add"));
    Btn_Finish->setCaption(text("Btn_Finish"));
    Btn_WaitCancel->setCaption(text("Btn_WaitCancel"));
    Btn_CutCancel->setCaption(text("Btn_WaitCancel"));
    Btn_Help->setCaption(text("Btn_Help"));
    Btn_start->setCaption(text("Btn_start"));
    Btn_hook->setCaption(text("Btn_hook"));
    setHintTexts();
    setAccessibleTexts();
    Cut_lbltitle1->setText(text("Cut_lbltitle1"));
    Cut_lbltitle2->setText(text("Cut_lbltitle2"));
    cut_lbltitle3->setText(text("Cut_lbltitle3"));
    lbl_wait->setText(text("lbl_wait"));
    lbl_fail_information->setText(text("lbl_fail_information"));
    lbl_success_information->setText(text("lbl_success_information"));
    m_target->setTexts();
    m_selection->setLengthFormat(text("lbl_length"));
    // The level's caption takes the room its text needs (at most half the area); the box the rest.
    m_level->setTexts();
    const int caption = std::min(lbl_levelcaption->sizeHint().width() + 2, LevelChoiceArea.width() / 2);
    lbl_levelcaption->setGeometry(LevelChoiceArea.x(), LevelChoiceArea.y(), caption,
                                  LevelChoiceArea.height());
    cb_level->setGeometry(LevelChoiceArea.adjusted(caption + 4, 0, 0, 0));
    cb_level->setToolTip(text("LevelHint"));
    const int targetCaption =
        std::min(lbl_targetcaption->sizeHint().width() + 2, TargetChoiceArea.width() / 2);
    lbl_targetcaption->setGeometry(TargetChoiceArea.x(), TargetChoiceArea.y(), targetCaption,
                                   TargetChoiceArea.height());
    cmb_target->setGeometry(TargetChoiceArea.adjusted(targetCaption + 4, 0, 0, 0));
    for (TimeEdit *box : {lbl_starttime, lbl_endtime}) {
        box->setRefusalHint(text("TimeEditRefused"));
        box->setToolTip(text("TimeEditHint"));
    }
    // A caption in a wider font than the interface font, or a longer translation, steps its font
    // down until it ends clear of its button's end.
    for (TRdVclImageButton *button : std::initializer_list<TRdVclImageButton *>{
             Btn_add, Btn_Finish, Btn_WaitCancel, Btn_Help, Btn_start, Btn_hook})
        skin::fitCaption(button, button->objectName());
    // Labels grow to their text as the form's auto-sized labels do; a translation may be longer
    // than the design-time text.
    for (QLabel *label : {Lbl_version, Cut_lbltitle1, Cut_lbltitle2, cut_lbltitle3, lbl_wait,
                          lbl_fail_information, lbl_success_information})
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    // A one-line label is as tall as its font's line and a pixel more (the line's height is rounded
    // at fractional and high scales), so that no font cuts the descenders (the fallback fonts have
    // larger ascents than the interface font). The text keeps its place: the labels are aligned to
    // their top.
    for (QLabel *label : std::initializer_list<QLabel *>{
             Lbl_version, lbl_path, lbl_playtime, lbl_time, lbl_totaltime, lbl_length, lbl_loudness,
             Cut_lbltitle1, Cut_lbltitle2, cut_lbltitle3, lbl_wait})
        label->resize(label->width(),
                      std::max(label->height(), int(std::ceil(QFontMetricsF(label->font()).height())) + 1));
    // The wait text stays centred on its orange panel.
    lbl_wait->move((Panel_Wait->width() - lbl_wait->width()) / 2, lbl_wait->y());
}

} // namespace quavix
