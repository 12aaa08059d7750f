// Lays the skin out at the main window's positions and saves a screenshot, to judge the skin as a
// whole. Not part of the program. Run it headless:
//   QT_QPA_PLATFORM=offscreen skinpreview out.png [--loaded] [--overlay cut|finish|fail|wait]
//                                              [--hover Btn_name] [--press Btn_name]
//                                              [--crop x,y,w,h] [--zoom n]
// QT_SCALE_FACTOR=2 gives the HiDPI rendering.
#include "skin/rdvcledit.h"
#include "skin/rdvclimagebutton.h"
#include "skin/rdvclimagebuttoncolor.h"
#include "skin/rdvclpopupmenupiclist.h"
#include "skin/rdvclprocessbar.h"
#include "skin/rdvclprocessbarpiclist.h"
#include "skin/skinpictures.h"
#include "skin/skinpresets.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>

#include <cmath>

namespace {

// Paints one named skin picture stretched over its whole area. Once constructed it holds its own
// image, so a repaint never looks the skin up again.
class Picture : public QWidget {
  public:
    Picture(QWidget *parent, const QString &name, QRect geometry)
        : QWidget(parent), m_image(skin::picture(name)) {
        setGeometry(geometry);
    }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The whole image is scaled to the widget's logical rectangle, whatever its pixel size, so
        // a 2x picture covers the same area as a 1x one.
        p.drawImage(rect(), m_image);
    }

  private:
    QImage m_image;
};

// Stands in for the waveform view: a grey panel with a waveform.
class FakeWave : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x99, 0x99, 0x99));
        const int mid = height() / 2;
        for (int x = 0; x < width(); ++x) {
            const double t = x / double(width());
            // The factor runs from 0.3 to 1.0, so no column is empty and the tallest stops 8
            // pixels short of the edge. At the 192 pixel height used below, mid is 96 and h lies
            // between 26.4 and 88; column 0 has sin(0) = 0 and gets 26.4, drawn as a bar of 2 * 26
            // = 52 pixels.
            const double h = (0.3 + 0.7 * std::fabs(std::sin(t * 23) * std::sin(t * 5.1 + 0.4))) * (mid - 8);
            // Covers 200 columns, 46 to 245. The range is fixed here and does not follow selLeft
            // and selWidth in main, so a change there leaves the wave as it is.
            const bool selected = x >= 46 && x < 246;
            if (selected)
                p.fillRect(QRect(x, 0, 1, height()), QColor(51, 51, 51));
            p.fillRect(QRect(x, mid - int(h), 1, 2 * int(h)),
                       selected ? QColor(0, 186, 1) : QColor(76, 89, 80));
        }
        // Drawn after the columns, so the centre line stays visible across them.
        p.fillRect(QRect(0, mid, width(), 1), QColor(255, 255, 255));
    }
};

// The parent owns the returned label. Text is not wrapped, so a string wider than the geometry is
// cut off. The size is in pixels rather than points, which keeps text in proportion to the pixel
// positions whatever the screen's DPI.
QLabel *label(QWidget *parent, const QString &text, QRect geometry, int pixels, bool bold,
              const QColor &colour) {
    auto *l = new QLabel(text, parent);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
    // Starts from the label's current palette so that only the text colour changes.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    l->setGeometry(geometry);
    return l;
}

} // namespace

// Builds the whole widget tree first, then shows it, sends the simulated mouse events, grabs the
// window, and crops, zooms and saves the result. Siblings stack in creation order, so the order of
// the calls below also decides what covers what. Returns 1 only when the image cannot be written.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // The window's own interface font, so that captions measure as they do there.
    quavix::registerInterfaceFonts();
    QStringList args = app.arguments().mid(1);
    // The output path is taken by position, so it has to come before the options; with no
    // arguments the default name is used.
    const QString out = args.value(0, QStringLiteral("skin-preview.png"));
    // Gives the word after the first occurrence of the option. A missing option, or one that ends
    // the command line, gives an empty string, which the callers treat as not set.
    auto option = [&args](const QString &name) {
        const int i = args.indexOf(name);
        return i >= 0 ? args.value(i + 1) : QString();
    };
    const bool loaded = args.contains(QStringLiteral("--loaded"));
    const QString overlay = option(QStringLiteral("--overlay"));

    QWidget window;
    window.setFixedSize(700, 470);
    QWidget *panel1 = new QWidget(&window);
    panel1->setGeometry(0, 0, 700, 470);
    // A plain child widget does not fill its background by default; without this the cream colour
    // would not be painted.
    panel1->setAutoFillBackground(true);
    QPalette cream;
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    panel1->setPalette(cream);
    // Created first so that it lies beneath every other child of the panel.
    new Picture(panel1, QStringLiteral("img_main"), {0, 0, 700, 470});
    label(panel1, QStringLiteral("1.25"), {367, 14, 28, 16}, 13, true, Qt::black);

    // The name does double duty: it selects the skin, and as object name it is what --hover and
    // --press search for. Only the position is given here, no size.
    auto button = [&](const QString &name, QPoint pos, bool colour) {
        TRdVclImageButton *b = colour ? new TRdVclImageButtonColor(panel1) : new TRdVclImageButton(panel1);
        b->setObjectName(name);
        skin::applyButtonSkin(b, name);
        b->move(pos);
        return b;
    };
    button(QStringLiteral("Btn_FrmMin"), {653, 7}, true);
    button(QStringLiteral("Btn_FrmClose"), {674, 7}, true);
    button(QStringLiteral("Btn_Help"), {575, 33}, false)->setCaption(QStringLiteral("Home"));
    button(QStringLiteral("Btn_add"), {39, 57}, false)->setCaption(QStringLiteral("Add File"));
    label(panel1, loaded ? QStringLiteral("/home/anna/Music/Summer Breeze - The Quiet Coast.mp3") : QString(),
          {174, 63, 483, 14}, 12, false, QColor(0x00, 0x66, 0xCC));

    // The wave is created after the cover and so sits on top of it, leaving a border of 8 pixels
    // at the sides and 2 above and below. Both always exist and are merely hidden when nothing is
    // loaded.
    Picture *cover = new Picture(panel1, QStringLiteral("img_cover"), {194, 111, 440, 196});
    FakeWave *wave = new FakeWave(panel1);
    wave->setGeometry(202, 113, 424, 192);
    cover->setVisible(loaded);
    wave->setVisible(loaded);

    label(panel1, loaded ? QStringLiteral("00:00:12") : QStringLiteral("00:00:00"), {94, 260, 52, 16}, 13,
          false, Qt::white);
    auto *play = button(QStringLiteral("Btn_Avplay"), {80, 324}, true);
    auto *stop = button(QStringLiteral("Btn_Avstop"), {127, 329}, true);

    // Unloaded, the selection spans 204 to 626; loaded, it spans 250 to 450. Each handle is placed
    // 6 pixels left of its boundary, so the loaded pair lands at x = 244 and 444.
    const int selLeft = loaded ? 250 : 204, selWidth = loaded ? 200 : 422;
    auto *bar = new Picture(panel1, QStringLiteral("img_playbar"), {selLeft, 327, selWidth, 8});
    auto *begin = button(QStringLiteral("Btn_beginslip"), {selLeft - 6, 323}, false);
    auto *end = button(QStringLiteral("Btn_endslip"), {selLeft + selWidth - 6, 323}, false);
    if (loaded)
        new Picture(panel1, QStringLiteral("img_slip"), {selLeft + 60, 328, 1, 6});
    Q_UNUSED(bar);
    label(panel1, QStringLiteral("00:00:00"), {204, 341, 52, 16}, 13, false, Qt::black);
    label(panel1, loaded ? QStringLiteral("00:03:45") : QStringLiteral("00:00:00"), {574, 341, 52, 16}, 13,
          false, Qt::black);
    new Picture(panel1, QStringLiteral("img_timeframe"), {298, 344, 69, 21});
    new Picture(panel1, QStringLiteral("img_timeframe"), {418, 344, 69, 21});
    label(panel1, loaded ? QStringLiteral("00:00:24") : QStringLiteral("00:00:00"), {313, 347, 44, 13}, 11,
          false, Qt::black);
    label(panel1, loaded ? QStringLiteral("00:01:04") : QStringLiteral("00:00:00"), {430, 347, 44, 13}, 11,
          false, Qt::black);
    // Each up and down pair starts at its time frame's right edge: 298 + 69 = 367 and 418 + 69 =
    // 487. The list lets all four be enabled or disabled together.
    QList<TRdVclImageButton *> steps{button(QStringLiteral("Btn_starttime_up"), {367, 344}, false),
                                     button(QStringLiteral("Btn_starttime_down"), {367, 354}, false),
                                     button(QStringLiteral("Btn_endtime_up"), {487, 344}, false),
                                     button(QStringLiteral("Btn_endtime_down"), {487, 354}, false)};

    auto *colours = new TRdVclPopupMenuPicList(&window);
    skin::applyVclPopupMenuPicList1(colours);
    auto *edit = new TRdVclEdit(panel1);
    // Ends at 57 + 384 = 441, exactly where the Btn_setoutpath button begins.
    edit->setGeometry(57, 421, 384, 17);
    edit->setReadOnly(true);
    edit->setPicList(colours);
    edit->setText(QStringLiteral("/home/anna/Music/iPhone Ringtones/Summer Breeze.m4r"));
    QFont editFont(QStringLiteral("Tahoma"));
    editFont.setPixelSize(11);
    edit->setFont(editFont);
    auto *setOut = button(QStringLiteral("Btn_setoutpath"), {441, 418}, false);
    auto *browse = button(QStringLiteral("Btn_broweroutpath"), {473, 422}, false);
    auto *start = button(QStringLiteral("Btn_start"), {501, 404}, false);

    // Before a file is loaded, these wait disabled.
    for (TRdVclImageButton *b : {play, stop, begin, end, setOut, browse, start})
        b->setClickable(loaded);
    for (TRdVclImageButton *b : steps)
        b->setClickable(loaded);

    // An overlay is added last, so it covers the panel's earlier children. It does not depend on
    // --loaded, and a missing or unknown value adds nothing.
    if (overlay == QLatin1String("wait")) {
        auto *waitPanel = new QWidget(panel1);
        waitPanel->setGeometry(296, 165, 233, 57);
        waitPanel->setAutoFillBackground(true);
        QPalette orange;
        orange.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x00));
        waitPanel->setPalette(orange);
        label(waitPanel, QStringLiteral("Analysing the file, please wait..."), {30, 8, 180, 13}, 11, false,
              Qt::black);
        auto *bars = new TRdVclProcessBarPicList(&window);
        skin::applyImgProcessBar(bars);
        auto *progress = new TRdVclProcessBar(waitPanel);
        progress->setGeometry(18, 31, 195, 13);
        progress->setPicImageList(bars);
        progress->setPosition(50);
    } else if (overlay == QLatin1String("cut")) {
        new Picture(panel1, QStringLiteral("img_cut"), {140, 113, 438, 228});
        label(panel1, QStringLiteral("Making the ringtone..."), {160, 129, 200, 13}, 11, true, Qt::white);
        label(panel1, QStringLiteral("Music file:"), {178, 169, 100, 13}, 11, true, Qt::black);
        label(panel1, QStringLiteral("/home/anna/Music/Summer Breeze - The Quiet Coast.mp3"),
              {178, 187, 363, 26}, 11, false, Qt::black);
        label(panel1, QStringLiteral("Output file:"), {178, 222, 100, 13}, 11, true, Qt::black);
        label(panel1, QStringLiteral("/home/anna/Music/iPhone Ringtones/Summer Breeze.m4r"),
              {178, 240, 363, 26}, 11, false, Qt::black);
        new Picture(panel1, QStringLiteral("img_cut_track"), {178, 282, 360, 10});
        // The fill shares the track's origin and height and is created after it, so it covers the
        // first 220 of the track's 360 pixels.
        new Picture(panel1, QStringLiteral("img_cut_fill"), {178, 282, 220, 10});
        // The two marks are 360 pixels apart, the width of the track.
        for (int x : {179, 539}) {
            auto *mark = new QWidget(panel1);
            mark->setGeometry(x, 282, 1, 10);
            mark->setAutoFillBackground(true);
            QPalette dark;
            dark.setColor(QPalette::Window, QColor(0x4C, 0x4C, 0x4C));
            mark->setPalette(dark);
        }
    } else if (overlay == QLatin1String("finish") || overlay == QLatin1String("fail")) {
        // Success and failure share the frame, the positions and the OK button; only the picture,
        // the text and its font size differ.
        const bool ok = overlay == QLatin1String("finish");
        new Picture(panel1, QStringLiteral("img_finish"), {152, 110, 418, 228});
        new Picture(panel1, ok ? QStringLiteral("img_success") : QStringLiteral("img_fail"),
                    {196, 179, 94, 78});
        label(panel1, ok ? QStringLiteral("Done!") : QStringLiteral("Failed!"), {300, 190, 211, 25},
              ok ? 21 : 20, true, QColor(0x80, 0, 0));
        // This button exists only with these two overlays, so --hover or --press Btn_Finish has no
        // effect without one of them.
        auto *finish = button(QStringLiteral("Btn_Finish"), {304, 259}, false);
        finish->setCaption(QStringLiteral("OK"));
    }

    // Everything must be created before this call, because a child added to a window that is
    // already visible stays hidden until it is shown itself.
    window.show();
    if (const QString hover = option(QStringLiteral("--hover")); !hover.isEmpty()) {
        if (auto *b = panel1->findChild<TRdVclImageButton *>(hover)) {
            // The event carries the same point, 2 pixels inside the button, in button, window and
            // global coordinates. It is sent directly, so no real pointer is needed in a headless
            // run. A name that matches no button is silently skipped.
            QEnterEvent enter(QPointF(2, 2), b->mapTo(&window, QPointF(2, 2)), b->mapToGlobal(QPointF(2, 2)));
            QCoreApplication::sendEvent(b, &enter);
        }
    }
    if (const QString press = option(QStringLiteral("--press")); !press.isEmpty()) {
        if (auto *b = panel1->findChild<TRdVclImageButton *>(press)) {
            // No release follows, so the grab captures the button as the press leaves it. When
            // both options name the same button, it has already received the enter event.
            QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), b->mapToGlobal(QPointF(3, 3)),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(b, &down);
        }
    }
    // Lets events still queued from showing the window and from the simulated mouse input run
    // before the picture is taken.
    QCoreApplication::processEvents();
    QImage shot = window.grab().toImage();
    // --crop x,y,w,h (logical pixels) and --zoom n to look closely at a part.
    if (const QStringList crop = option(QStringLiteral("--crop")).split(QLatin1Char(',')); crop.size() == 4) {
        // The image is measured in device pixels while the option is in logical ones. At ratio 2,
        // a crop of 10,20,100,50 becomes 20,40,200,100. Without exactly four fields the crop is
        // skipped; a field that is not a number counts as 0.
        const qreal ratio = shot.devicePixelRatio();
        const QRect r(qRound(crop[0].toInt() * ratio), qRound(crop[1].toInt() * ratio),
                      qRound(crop[2].toInt() * ratio), qRound(crop[3].toInt() * ratio));
        shot = shot.copy(r);
    }
    // A missing or non-numeric value becomes 0 and leaves the image alone. Fast transformation
    // repeats pixels without blending, so each becomes a sharp block. Zoom follows the crop, so a
    // 200x100 cut at zoom 3 is saved as 600x300.
    if (const int zoom = option(QStringLiteral("--zoom")).toInt(); zoom > 1)
        shot = shot.scaled(shot.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The image format follows from the suffix of the output name, so an unsupported suffix fails
    // here just as an unwritable path does.
    if (!shot.save(out)) {
        QTextStream(stderr) << "cannot write " << out << "\n";
        return 1;
    }
    // The size reported is in device pixels, after any crop and zoom.
    QTextStream(stdout) << "wrote " << out << " (" << shot.width() << "x" << shot.height() << ")\n";
    return 0;
}
