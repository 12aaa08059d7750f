// The main window's fixed layout: every control at its place, with its initial state. The timers
// belong to the controllers.
#include "app/tmain.h"

#include "app/result_text_layout.h"
#include "widgets/elided_label.h"
#include "widgets/fonts.h"
#include "widgets/picture_widget.h"
#include "widgets/time_edit.h"
#include "widgets/value_label.h"

#include <QLabel>

namespace quavix {

namespace {

// The times the window shows, each in one digit: whichever digit a font draws widest.
QStringList widestTimeTexts() {
    QStringList texts;
    for (char digit = '0'; digit <= '9'; ++digit)
        texts << QString(8, QLatin1Char(digit)).replace(2, 1, u':').replace(5, 1, u':');
    return texts;
}

QFont pixelFont(const QFont &base, int pixels, bool bold = false) {
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

template <typename Label = QLabel>
Label *makeLabel(QWidget *parent, const char *name, const QString &text, QRect geometry) {
    auto *label = new Label(parent);
    label->setText(text);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget *makePanel(QWidget *parent, const char *name, QRect geometry, QColor colour) {
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(geometry);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
    return panel;
}

PictureWidget *makePicture(QWidget *parent, const char *name, QRect geometry, bool stretch = false) {
    auto *picture = new PictureWidget(parent);
    picture->setObjectName(QLatin1String(name));
    picture->setGeometry(geometry);
    picture->setStretch(stretch);
    return picture;
}

void setTextColour(QLabel *label, QColor colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

TimeEdit *makeTimeEdit(QWidget *parent, const char *name, QRect geometry) {
    auto *box = new TimeEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, parent->palette().color(QPalette::WindowText));
    box->setPalette(pal);
    return box;
}

} // namespace

void Tmain::buildLayout() {
    const QFont base = font();

    Panel1 = makePanel(this, "Panel1", {0, 0, 700, 470}, QColor(0xFF, 0xFB, 0xF0));
    Image_main = makePicture(Panel1, "Image_main", {0, 0, 700, 470});

    Lbl_version = makeLabel(Panel1, "Lbl_version", QStringLiteral("1.25"), {367, 14, 28, 16});
    Lbl_version->setFont(pixelFont(base, 13, true));

    // A long path is cut in the middle, so its file name stays in view; the whole path is the hint.
    lbl_path = makeLabel<ElidedLabel>(Panel1, "lbl_path", QString(), {174, 63, 483, 14});
    lbl_path->setFont(pixelFont(base, 12));
    setTextColour(lbl_path, QColor(0x00, 0x66, 0xCC));

    Image_cover = makePicture(Panel1, "Image_cover", {194, 111, 440, 196});
    Image_cover->hide();

    lbl_playtime =
        makeLabel<ValueLabel>(Panel1, "lbl_playtime", QStringLiteral("00:00:00"), {94, 260, 52, 16});
    lbl_playtime->setFont(pixelFont(base, 13));
    setTextColour(lbl_playtime, palette().color(QPalette::HighlightedText));

    Label1 = makeLabel(Panel1, "Label1", QString(), {179, 282, 1, 10});
    Label2 = makeLabel(Panel1, "Label2", QString(), {539, 282, 1, 10});
    for (QLabel *mark : {Label1, Label2}) {
        mark->setAttribute(Qt::WA_TranslucentBackground, false);
        QPalette pal = mark->palette();
        pal.setColor(QPalette::Window, QColor(0x4C, 0x4C, 0x4C));
        mark->setPalette(pal);
        mark->setAutoFillBackground(true);
        mark->hide();
    }

    playbar = makePicture(Panel1, "playbar", {204, 327, 422, 8}, true);
    playbar->setCursor(Qt::PointingHandCursor);
    Image_slip = makePicture(Panel1, "Image_slip", {204, 328, 1, 6}, true);
    Image_slip->hide();

    lbl_time = makeLabel(Panel1, "lbl_time", QStringLiteral("00:00:00"), {204, 341, 52, 16});
    lbl_totaltime = makeLabel(Panel1, "lbl_totaltime", QStringLiteral("00:00:00"), {574, 341, 52, 16});
    for (QLabel *label : {lbl_time, lbl_totaltime})
        label->setFont(pixelFont(base, 13));
    lbl_totaltime->setAlignment(Qt::AlignRight | Qt::AlignTop);

    Image2 = makePicture(Panel1, "Image2", {298, 344, 69, 21});
    Image3 = makePicture(Panel1, "Image3", {418, 344, 69, 21});
    // The start and end boxes show the segment's ends on their pictures and take typed times.
    lbl_starttime = makeTimeEdit(Panel1, "lbl_starttime", {312, 346, 52, 15});
    lbl_endtime = makeTimeEdit(Panel1, "lbl_endtime", {429, 346, 52, 15});
    // Times keep to their boxes in any font: where the digits are wider than the interface font's,
    // the font steps down a pixel size at a time. A line edit has 2 pixels of margin each side and
    // scrolls a text that fills its room.
    const QStringList times = widestTimeTexts();
    for (QLabel *label : std::initializer_list<QLabel *>{lbl_playtime, lbl_time, lbl_totaltime})
        label->setFont(fitFontToWidth(label->font(), times, label->width(), label->font().pixelSize() - 3));
    for (TimeEdit *box : {lbl_starttime, lbl_endtime})
        box->setFont(fitFontToWidth(box->font(), times, box->width() - 5, box->font().pixelSize() - 3));
    lbl_length = makeLabel(Panel1, "lbl_length", QString(), {512, 347, 60, 13});
    // The segment's loudness, as measured, under its length.
    lbl_loudness = makeLabel<ValueLabel>(Panel1, "lbl_loudness", QString(), {512, 362, 114, 13});

    Cutimage = makePicture(Panel1, "Cutimage", {140, 113, 438, 228});
    Cut_lbltitle1 =
        makeLabel(Panel1, "Cut_lbltitle1", QString::fromUtf8("正在转换铃声..."), {160, 129, 87, 13});
    Cut_lbltitle1->setFont(pixelFont(base, 11, true));
    setTextColour(Cut_lbltitle1, QColor(Qt::white));
    Cut_lbltitle2 = makeLabel(Panel1, "Cut_lbltitle2", QString::fromUtf8("音乐文件："), {178, 169, 65, 13});
    Cut_lblInpath = makeLabel(Panel1, "Cut_lblInpath", QString(), {178, 187, 363, 26});
    cut_lbltitle3 =
        makeLabel(Panel1, "cut_lbltitle3", QString::fromUtf8("输出音乐文件："), {178, 222, 91, 13});
    Cut_lbloutpath = makeLabel(Panel1, "Cut_lbloutpath", QString(), {178, 240, 363, 26});
    for (QLabel *label : {Cut_lbltitle2, cut_lbltitle3})
        label->setFont(pixelFont(base, 11, true));
    for (QLabel *label : {Cut_lblInpath, Cut_lbloutpath})
        label->setWordWrap(true);
    Cut_processbar1 = makePicture(Panel1, "Cut_processbar1", {178, 282, 360, 10}, true);
    Cut_processbar2 = makePicture(Panel1, "Cut_processbar2", {178, 282, 18, 10}, true);

    Finish_main = makePicture(Panel1, "Finish_main", {152, 110, 418, 228});
    success_icon = makePicture(Panel1, "success_icon", {196, 179, 94, 78});
    fail_icon = makePicture(Panel1, "fail_icon", {196, 179, 94, 78});
    lbl_success_information =
        makeLabel(Panel1, "lbl_success_information", QString::fromUtf8("转换成功！"), {300, 190, 110, 25});
    lbl_success_information->setFont(pixelFont(base, SuccessHeadlinePx, true));
    // Success reads green beside its check mark, failure dark red beside its cross.
    setTextColour(lbl_success_information, SuccessColour);
    lbl_fail_information =
        makeLabel(Panel1, "lbl_fail_information", QString::fromUtf8("转换失败！"), {300, 190, 211, 24});
    lbl_fail_information->setFont(pixelFont(base, FailHeadlinePx, true));
    setTextColour(lbl_fail_information, FailColour);
    // The reason of a failure, under its headline and above OK: a few lines of wrapped text.
    lbl_Fail_reason = makeLabel(Panel1, "lbl_Fail_reason", QString(), {300, 217, 262, 40});
    lbl_Fail_reason->setWordWrap(true);
    lbl_Fail_reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QWidget *w : std::initializer_list<QWidget *>{
             Cutimage, Cut_lbltitle1, Cut_lbltitle2, Cut_lblInpath, cut_lbltitle3, Cut_lbloutpath,
             Cut_processbar1, Cut_processbar2, Finish_main, success_icon, fail_icon, lbl_success_information,
             lbl_fail_information, lbl_Fail_reason})
        w->hide();

    // The buttons, the progress bar, the output box and the waveform view are skinned controls.
    buildButtons();

    // Windowed controls lie above every picture and label.
    Panel2 = makePanel(Panel1, "Panel2", {202, 113, 424, 192}, QColor(0x99, 0x99, 0x99));
    Panel2->hide();
    pn_slip = makePanel(Panel2, "pn_slip", {1, 0, 1, 192}, QColor(Qt::red));
    pn_slip->hide();
    // The wait panel is tall enough for its Cancel button under the progress bar.
    Panel_Wait = makePanel(Panel1, "Panel_Wait", {296, 147, 233, 93}, QColor(0xFF, 0x80, 0x00));
    Panel_Wait->hide();
    lbl_wait =
        makeLabel(Panel_Wait, "lbl_wait", QString::fromUtf8("正在分析文件，请稍等..."), {49, 8, 132, 13});
    Pn_view = makePanel(Panel1, "Pn_view", {79, 282, 21, 12}, QColor(Qt::black));
    Pn_view->hide();
    Pn_length = makePanel(Panel1, "Pn_length", {204, 380, 422, 5}, QColor(Qt::gray));
    Pn_length->hide();
    // Just under the selection bar, as wide as the track's part in view.
    Pn_zoomview = makePanel(Panel1, "Pn_zoomview", {204, 336, 422, 2}, QColor(0x00, 0xBA, 0x01));
    Pn_zoomview->hide();
    buildSkinnedWidgets();
    applyPictures();
    restack();
}

void Tmain::layoutResultTexts() {
    // The white area of the result panel right of its icon.
    const bool success = lbl_success_information->isVisibleTo(this);
    QLabel *headline = success ? lbl_success_information : lbl_fail_information;
    ResultTextStyle style;
    style.headlinePx = success ? SuccessHeadlinePx : FailHeadlinePx;
    const QString reason = success ? QString() : lbl_Fail_reason->text();
    const ResultTextLayout fit = layoutResultText(font(), headline->text(), reason, ResultTextArea, style);
    headline->setFont(fit.headlineFont);
    headline->setWordWrap(true);
    // A label may wrap a line more than the metrics did: it gets the height it asks for.
    headline->setGeometry(fit.headline);
    headline->resize(fit.headline.width(),
                     std::max(fit.headline.height(), headline->heightForWidth(fit.headline.width())));
    lbl_Fail_reason->setFont(fit.reasonFont);
    if (!reason.isEmpty()) {
        lbl_Fail_reason->setGeometry(fit.reason.translated(0, headline->height() - fit.headline.height()));
        lbl_Fail_reason->resize(
            fit.reason.width(),
            std::max(fit.reason.height(), lbl_Fail_reason->heightForWidth(fit.reason.width())));
    }
}

} // namespace quavix
