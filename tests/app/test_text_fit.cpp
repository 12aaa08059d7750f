// Every text of the window fits its place with each font the window may be laid out in: the
// interface font and the fallback fonts of Debian's desktops, in English and in Chinese. Each text
// is measured with the font its widget actually has (the family resolved by fontconfig, reported
// in the log) against the widget's rectangle, or for a button's caption against the body of its
// picture. CTest runs this again at a device pixel ratio of 2. With QUAVIX_SCREENSHOT_DIR set, the
// window is saved there for each font and language.
#include "app/tmain.h"
#include "common/lang_text.h"
#include "export/export_job.h"
#include "media_tools.h"
#include "skin/captioncell.h"
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "skin/skinpresets.h"
#include "sound_test_main.h"
#include "source/source_loader.h"
#include "test_home.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/fonts.h"
#include "widgets/time_edit.h"

#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace quavix;

namespace {

// Where paint puts ink (logical pixels) when it draws into a widget of size at the given device
// pixel ratio, unclipped: what a widget would cut off lies outside its rectangle. Faint edges of
// antialiased glyphs are not counted.
QRect paintedInk(QSize size, qreal dpr, const QFont &font, const std::function<void(QPainter &)> &paint) {
    const int margin = 24;
    QImage canvas(((size + QSize(2 * margin, 2 * margin)) * dpr), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.translate(margin, margin);
        p.setFont(font);
        p.setPen(Qt::black);
        paint(p);
    }
    int left = canvas.width(), top = canvas.height(), right = -1, bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(line[x]) >= 64) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(int(std::floor(left / dpr)), int(std::floor(top / dpr))),
                 QPoint(int(std::ceil((right + 1) / dpr)) - 1, int(std::ceil((bottom + 1) / dpr)) - 1))
        .translated(-margin, -margin);
}

// The opaque columns of a button's picture in its row y (logical pixels).
std::pair<int, int> bodyColumns(const QImage &picture, int y) {
    const qreal dpr = picture.devicePixelRatio();
    const int row = std::clamp(int(y * dpr), 0, picture.height() - 1);
    int first = -1, last = -1;
    for (int x = 0; x < picture.width(); ++x) {
        if (qAlpha(picture.pixel(x, row)) >= 200) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {int(std::ceil(first / dpr)), int((last + 1) / dpr) - 1};
}

QString describe(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

    TestHome m_home;
    QTemporaryDir m_media;
    QString m_song;

    // What does not fit in the window as it is now.
    static QStringList cutTexts(Tmain *w);

  private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void everyTextFits_data();
    void everyTextFits();
};

void TestTextFit::initTestCase() {
    QCOMPARE(qgetenv("QUAVIX_PLAYER_SILENT"), QByteArray("1"));
    QVERIFY(m_media.isValid());
    m_song = m_media.filePath("song.mp3");
    QVERIFY(mediatools::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=100",
                                "-ac", "2", "-b:a", "64k", m_song}));
    registerInterfaceFonts();
}

void TestTextFit::cleanup() {
    setInterfaceFontFamily(QString());
    setLangFile(QString());
}

void TestTextFit::everyTextFits_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("package"); // the Debian package that brings the family
    QTest::addColumn<QString>("languageFile");
    const struct {
        const char *family, *package;
    } fonts[] = {{"Tahoma", "fonts-wine"},
                 {"DejaVu Sans", "fonts-dejavu-core"},
                 {"Noto Sans", "fonts-noto-core"},
                 {"WenQuanYi Micro Hei", "fonts-wqy-microhei"}};
    for (const auto &font : fonts) {
        for (const char *language : {"en", "zh_CN"}) {
            const QString file = QStringLiteral(QUAVIX_SOURCE_DIR "/lang/") +
                                 (qstrcmp(language, "en") == 0 ? QString() : QLatin1String(language) + u'/') +
                                 QStringLiteral("Quavix.txt");
            QTest::addRow("%s, %s", font.family, language)
                << QString::fromLatin1(font.family) << QString::fromLatin1(font.package) << file;
        }
    }
}

QStringList TestTextFit::cutTexts(Tmain *w) {
    QStringList cut;
    const qreal dpr = w->devicePixelRatioF();
    auto check = [&cut](QWidget *widget, const QString &text, QRect ink, QRect room) {
        if (!room.contains(ink))
            cut << QStringLiteral("%1 \"%2\": ink %3 in %4 (%5)")
                       .arg(widget->objectName(), text, describe(ink), describe(room),
                            QFontInfo(widget->font()).family());
    };
    // Labels, painted as a label paints its text; a path is cut in the middle by the label itself.
    for (QLabel *label : w->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(w))
            continue;
        const auto *path = qobject_cast<ElidedLabel *>(label);
        const QString text = path ? path->shownText() : label->text();
        const int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
                          (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextDontClip;
        const QRect ink = paintedInk(label->size(), dpr, label->font(), [&](QPainter &p) {
            label->style()->drawItemText(&p, label->contentsRect(), flags, label->palette(), true, text);
        });
        check(label, text, ink, label->rect());
        // A label that grew to its text stays on its panel.
        check(label, text, label->geometry(), label->parentWidget()->rect());
    }
    // The typed times: a line edit scrolls a text wider than its room (the first digits go), and
    // centres it in its height.
    for (TimeEdit *box : w->findChildren<TimeEdit *>()) {
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QRect room = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .marginsRemoved(box->textMargins());
        const QFontMetrics metrics(box->font());
        const QRect line = room.adjusted(2, 0, -2, 0); // the edit's own margin
        const int top = room.y() + (room.height() - metrics.height() + 1) / 2;
        if (metrics.horizontalAdvance(box->text()) >= line.width())
            check(box, box->text(), QRect(line.topLeft(), QSize(metrics.horizontalAdvance(box->text()), 1)),
                  line);
        const QRect ink = paintedInk(box->size(), dpr, box->font(), [&](QPainter &p) {
            p.drawText(QPoint(line.x(), top + metrics.ascent()), box->text());
        });
        check(box, box->text(), ink, room);
    }
    // The output path: cut at its ends by design, but drawn on its line inside the edit's frame of
    // two rings, as a line edit centres its line.
    for (TRdVclEdit *edit : w->findChildren<TRdVclEdit *>()) {
        if (edit->text().isEmpty() || !edit->isVisibleTo(w))
            continue;
        const QFontMetrics metrics(edit->font());
        const int top = (edit->height() - metrics.height() + 1) / 2;
        QRect ink = paintedInk(edit->size(), dpr, edit->font(), [&](QPainter &p) {
            p.drawText(QPoint(4, top + metrics.ascent()), edit->shownText());
        });
        ink.setLeft(2);
        ink.setWidth(1);
        check(edit, edit->shownText(), ink, edit->rect().adjusted(2, 2, -2, -2));
    }
    // Captions: on the body of the button's picture, clear of its rounded ends, drawn as the
    // button draws them.
    for (TRdVclImageButton *button : w->findChildren<TRdVclImageButton *>()) {
        if (button->caption().isEmpty() || !button->isVisibleTo(w))
            continue;
        const QFont font = button->isClickable() ? button->buttonFont() : button->fontDisable();
        const skin::CaptionCell cell = skin::captionCell(font);
        const QSize size(QFontMetrics(font).horizontalAdvance(button->caption()), cell.height);
        const QPoint at =
            TRdVclImageButton::captionPosition(button->captionAlign(), button->size(), size,
                                               {button->captionLeft(), button->captionTop()}, false);
        const QRect ink = paintedInk(button->size(), dpr, font, [&](QPainter &p) {
            p.drawText(at + QPoint(0, cell.ascent), button->caption());
        });
        const auto [first, last] = bodyColumns(button->picture(), at.y() + cell.height / 2);
        check(button, button->caption(), ink,
              QRect(QPoint(first + skin::CaptionClearance, 0),
                    QPoint(last - skin::CaptionClearance, button->height() - 1)));
    }
    return cut;
}

void TestTextFit::everyTextFits() {
    QFETCH(QString, family);
    QFETCH(QString, package);
    QFETCH(QString, languageFile);
    setInterfaceFontFamily(family);
    const QString resolved = QFontInfo(interfaceFont(13)).family();
    qInfo("%s resolves to %s at a device pixel ratio of %.2f", qPrintable(family), qPrintable(resolved),
          qApp->devicePixelRatio());
    QVERIFY2(resolved == family, qPrintable(family + " is not installed; scripts/install-deps.sh installs " +
                                            package + " that brings it"));

    // The window reads its texts from a language file beside the executable.
    const QString dir = QCoreApplication::applicationDirPath() + "/test-fit-lang";
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QFile::copy(languageFile, dir + "/Quavix.txt"));
    setLangFile("test-fit-lang/Quavix.txt");
    dialogs::clearHooks();
    auto w = std::make_unique<Tmain>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    dialogs::queueFileAnswer(m_song);
    w->findChild<TRdVclImageButton *>("Btn_add")->click();
    QTRY_COMPARE(w->sourceLoader().TotalSec(), 100);

    auto show = [&w](std::initializer_list<const char *> names, bool on) {
        for (const char *name : names)
            w->findChild<QWidget *>(QLatin1String(name))->setVisible(on);
    };
    QStringList cut;
    const QString shots = qEnvironmentVariable("QUAVIX_SCREENSHOT_DIR");
    const QString shotName = QString(QTest::currentDataTag()).replace(", ", "-").replace(' ', '_') +
                             QStringLiteral("@%1x").arg(w->devicePixelRatioF());
    auto check = [&](const char *state) {
        // Each text is reported once, with the first state it was cut in.
        for (const QString &c : cutTexts(w.get())) {
            if (std::none_of(cut.cbegin(), cut.cend(),
                             [&c](const QString &seen) { return seen.endsWith(c); })) {
                cut << QString::fromLatin1(state) + QStringLiteral(": ") + c;
                qWarning("cut: %s", qPrintable(cut.last()));
            }
        }
        if (!shots.isEmpty())
            w->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, shotName, QLatin1String(state)));
    };
    check("loaded");
    // The wait panel, the export's panel and the result panels, shown as the program shows them.
    show({"Panel_Wait"}, true);
    check("wait");
    show({"Panel_Wait"}, false);
    const std::initializer_list<const char *> overlay = {
        "Cutimage",      "Cut_lbltitle1",  "Cut_lbltitle2",   "cut_lbltitle3",
        "Cut_lblInpath", "Cut_lbloutpath", "Cut_processbar1", "Cut_processbar2"};
    w->findChild<QLabel *>("Cut_lblInpath")->setText(m_song);
    w->findChild<QLabel *>("Cut_lbloutpath")->setText(w->session().outputPath());
    show({"Panel2", "Image_cover"}, false);
    show(overlay, true);
    check("export");
    show(overlay, false);
    show({"Finish_main", "success_icon", "lbl_success_information", "Btn_Finish"}, true);
    Q_EMIT w->exportJob().stateChanged(ExportJob::State::ShowingResult);
    check("made");
    show({"success_icon", "lbl_success_information"}, false);
    w->findChild<QLabel *>("lbl_Fail_reason")->setText(langText("information", "strFailSource"));
    show({"fail_icon", "lbl_fail_information", "lbl_Fail_reason"}, true);
    Q_EMIT w->exportJob().stateChanged(ExportJob::State::ShowingResult);
    check("failed");
    QDir(dir).removeRecursively();
    QVERIFY2(cut.isEmpty(), qPrintable(QString::number(cut.size()) + " texts are cut (above)"));
}

QUAVIX_SOUND_TEST_MAIN(TestTextFit)
#include "test_text_fit.moc"
