// How long a full fade of the Make Ringtone button takes: 65 blend-and-repaint steps of the 161 x 51
// button over the window background, driven by the event loop as in the running program.
//   bench_skin_fade [runs]
#include "skin/imageops.h"
#include "skin/rdvclimagebutton.h"
#include "skin/skinpictures.h"
#include "skin/skinpresets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

class Background : public QWidget {
  public:
    explicit Background(QWidget *parent)
        : QWidget(parent), m_image(skin::picture(QStringLiteral("img_main"))) {}

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.drawImage(rect(), m_image);
    }

  private:
    QImage m_image;
};

struct Stats {
    double median, min, max;
};

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty. With
// an even count the median is the upper of the two middle values: of 40 times, v[20], the 21st
// smallest.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // A count below 3, or an argument that is not a number (atoi gives 0), becomes 3, so the lists
    // given to stats() are never empty.
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 40;
    QTextStream out(stdout);

    QWidget window;
    window.resize(700, 470);
    // The parents own the background and the button, and the window on the stack deletes both when
    // main returns.
    auto *background = new Background(&window);
    background->setGeometry(0, 0, 700, 470);
    auto *button = new TRdVclImageButton(background);
    skin::applyButtonSkin(button, QStringLiteral("Btn_start"));
    button->move(501, 404);
    button->setEnableAnimation(true);
    window.show();
    QCoreApplication::processEvents();

    int steps = 0;
    QObject::connect(button, &TRdVclImageButton::fadeStepped, [&steps](int) { ++steps; });
    std::vector<double> fades, perStep;
    // Even rounds send an enter and odd ones a leave, so each fade starts where the one before
    // ended; 40 runs time 20 fades each way.
    for (int i = 0; i < runs + 2; ++i) {
        QEventLoop loop;
        // Connected before the event is sent, so the end of the fade can't be missed. The
        // connection goes with the loop at the end of the round.
        QObject::connect(button, &TRdVclImageButton::fadeFinished, &loop, &QEventLoop::quit);
        steps = 0;
        QElapsedTimer timer;
        timer.start();
        if (i % 2 == 0) {
            // The second point is the same spot in window coordinates: the button sits at (501,
            // 404), plus (5, 5) gives (506, 409).
            QEnterEvent enter(QPointF(5, 5), QPointF(506, 409), button->mapToGlobal(QPointF(5, 5)));
            QCoreApplication::sendEvent(button, &enter); // arms the fade and fades to the mouse-on look
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
        }
        // A quit() that comes before exec() is lost, so waiting for a fade that is not running
        // would never return.
        if (button->isFading())
            loop.exec();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (i >= 2) { // the first two warm caches and fonts
            fades.push_back(ms);
            // The step count is checked only below, so max() keeps a fade without steps from
            // dividing by zero.
            perStep.push_back(ms / std::max(steps, 1));
        }
        if (i >= 2 && steps != 65) {
            out << "unexpected step count " << steps << "\n";
            return 1;
        }
    }

    // The blending alone, without painting: 65 blends of the button's pictures.
    const QImage from = button->picNormal(), to = button->picMouseOn();
    // A deep copy, so that blending into it leaves the source picture unchanged.
    QImage target = from.copy();
    std::vector<double> blends;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        // The weights run 0, 4, ... 252, and the last, 64 * 4 = 256, is capped at 255: 65 blends.
        for (int i = 0; i <= 64; ++i)
            skin::blendImages(from, to, target, std::min(i * 4, 255));
        blends.push_back(timer.nsecsElapsed() / 1e6);
    }

    const Stats f = stats(fades), s = stats(perStep), b = stats(blends);
    out << "Make Ringtone button " << button->width() << "x" << button->height() << " (pictures "
        << from.width() << "x" << from.height() << " px, device pixel ratio " << from.devicePixelRatio()
        << "), " << QGuiApplication::platformName() << " platform, " << runs << " fades of 65 steps\n";
    out << QStringLiteral("  whole fade (event loop, blend + repaint): median %1 ms, min %2 ms, max %3 ms\n")
               .arg(f.median, 0, 'f', 2)
               .arg(f.min, 0, 'f', 2)
               .arg(f.max, 0, 'f', 2);
    out << QStringLiteral("  per step: median %1 ms\n").arg(s.median, 0, 'f', 3);
    out << QStringLiteral("  65 blends alone: median %1 ms\n").arg(b.median, 0, 'f', 3);
    return 0;
}
