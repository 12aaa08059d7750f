/*
 * Checks an image button that composes its look from a state picture, a small icon and a caption,
 * and that can fade from one look to the next. The tests send enter, leave and mouse events
 * straight to the button, then read the composed picture or the recorded signals. Four solid
 * colours stand for the four states, so one pixel names the current look. The fixture switches the
 * fade off so that looks change at once; the fade tests switch it on and wait for its signals. The
 * last tests cover stretching and moving.
 */
#include "skin/rdvclimagebutton.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace {

const QRgb Red = qRgb(220, 40, 40), Green = qRgb(40, 200, 60), Blue = qRgb(40, 60, 220),
           Grey = qRgb(150, 150, 150);

QImage solid(QRgb colour, QSize size = {60, 24}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Bounding box of the pixels of `picture` that differ from `background`.
QRect inkBox(const QImage &picture, QRgb background) {
    // Uniting a null rectangle with another one yields the other, so the first differing pixel
    // starts the box without a special case.
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// sendEvent delivers synchronously, so the button has already reacted when this returns. The real
// pointer is not involved.
void enter(QWidget *w) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(w, &event);
}

void leave(QWidget *w) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// A shown window holding one button with four solid state pictures.
struct Fixture {
    QWidget window;
    TRdVclImageButton *button;

    Fixture() {
        window.resize(200, 100);
        button = new TRdVclImageButton(&window);
        // Animation is on by default. Without this line the pictures read right after an event
        // could still be in the middle of a fade.
        button->setEnableAnimation(false);
        button->setPicMouseOn(solid(Green));
        button->setPicMouseDown(solid(Blue));
        button->setPicDisabled(solid(Grey));
        // The normal picture also gives the button its size of 60 x 24, which the click positions
        // in the tests rely on.
        button->setPicNormal(solid(Red));
        button->move(10, 10);
        window.show();
    }
};

// The first argument of each recorded fade step is its blend weight, so this lists the weights in
// the order they were emitted.
QList<int> weights(const QSignalSpy &spy) {
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

// Models the weights of one fade, with both ends included. From 0 to 64 with param 4 it gives 65
// values: 0, 4, 8 up to 252, and then 256 clamped to 255. At half length the loop ends at 32 and
// the factor doubles, giving 33 values: 0, 8, 16 up to 248, and then 255. A start beyond the end
// gives an empty list.
QList<int> expectedWeights(int start, int end, int param, bool half) {
    QList<int> out;
    const int last = half ? end / 2 : end;
    for (int i = start; i <= last; ++i)
        out << std::clamp((half ? 2 : 1) * i * param, 0, 255);
    return out;
}

} // namespace

// QTest calls init() before each test function and again before each data row, so the pointer is
// moved away every time.
class TstImageButton : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The pointer stays away from the test windows: only the events a test sends reach its button.
    void init() { QCursor::setPos(QPoint(-1000, -1000)); }
    void startsWithItsDefaults();
    void settingPicNormalSizesTheButton();
    void looksFollowThePointer_data();
    void looksFollowThePointer();
    void pressMovesCaptionAndIconOneStep();
    void captionLeavesTransparentPartsTransparent();
    void centredCaptionSitsInTheMiddle();
    void oneClickPerClick();
    void pressReleasedOutsideIsNoClickAndShowsMouseOn();
    void clickHandlerThatDisablesSuppressesTheButtonUp();
    void disabledButtonDeliversOnlyMouseMovesAndHints();
    void disabledLook_data();
    void disabledLook();
    void hoveringDisabledButtonLeavesArrowCursor();
    void fadeStepCounts_data();
    void fadeStepCounts();
    void clickFadesAtHalfSpeedThenFadesAgain();
    void switchingAnimationOffEndsTheFadeAtOnce();
    void needStretchKeepsEdgesOnResize();
    void moveKeepsTheLookOfAUniformMiddle();
};

void TstImageButton::startsWithItsDefaults() {
    TRdVclImageButton b;
    QVERIFY(b.isClickable());
    QCOMPARE(b.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(b.captionAlign(), TTextAlign::taCustom);
    QCOMPARE(QPoint(b.captionLeft(), b.captionTop()), QPoint(40, 8));
    QCOMPARE(QPoint(b.picSmallPosLeft(), b.picSmallPosTop()), QPoint(10, 7));
    QCOMPARE(b.animationStart(), 0);
    // With the param of 4 below, the last step reaches 64 * 4 = 256, which is clamped to 255, so
    // the default fade ends exactly on the new look.
    QCOMPARE(b.animationEnd(), 64);
    QCOMPARE(b.animationParam(), 4);
    QVERIFY(b.enableAnimation());
    QVERIFY(!b.needStretch());
    QCOMPARE(b.buttonFont().pixelSize(), 11);
    QVERIFY(b.buttonFont().bold());
    QCOMPARE(b.fontColor(), QColor(Qt::black));
    QCOMPARE(b.fontDisableColor(), QColor(0x80, 0x80, 0x80));
    QVERIFY(b.picture().isNull());
}

void TstImageButton::settingPicNormalSizesTheButton() {
    Fixture f;
    QCOMPARE(f.button->size(), QSize(60, 24));
    f.button->setPicNormal(solid(Red, {129, 29}));
    QCOMPARE(f.button->size(), QSize(129, 29));
    QCOMPARE(f.button->picture().pixel(5, 5), Red);
    // A twin picture for HiDPI screens gives the same logical size.
    QImage twin = solid(Red, {258, 58});
    // At a ratio of 2, the 258 x 58 physical pixels stand for 129 x 29 logical ones, and the
    // button has to size itself by the logical size.
    twin.setDevicePixelRatio(2);
    f.button->setPicNormal(twin);
    QCOMPARE(f.button->size(), QSize(129, 29));
}

void TstImageButton::looksFollowThePointer_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("start") << "" << Red;
    QTest::newRow("hover") << "enter" << Green;
    QTest::newRow("leave") << "enter leave" << Red;
    QTest::newRow("press") << "enter press" << Blue;
    // The pointer is still over the button here, yet the look after a click is the normal one. The
    // hover look returns only with the next enter, as the following row shows.
    QTest::newRow("click") << "enter press release" << Red;
    QTest::newRow("hover again after a click") << "enter press release leave enter" << Green;
}

void TstImageButton::looksFollowThePointer() {
    QFETCH(QString, steps);
    QFETCH(QRgb, expected);
    Fixture f;
    f.button->setCaption(QStringLiteral("Go"));
    // The steps run in order on the same button, so each row tests a whole history and not just
    // its last event.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("enter"))
            enter(f.button);
        else if (step == QLatin1String("leave"))
            leave(f.button);
        else if (step == QLatin1String("press"))
            QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
        else if (step == QLatin1String("release"))
            QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    }
    const QImage shown = f.button->picture();
    // Pixel (2, 2) lies outside the caption, which starts at (40, 8) by default, so it shows the
    // bare state picture.
    QCOMPARE(shown.pixel(2, 2), expected);
    // Every enabled look carries the caption.
    QVERIFY(inkBox(shown, expected).isValid());
}

void TstImageButton::pressMovesCaptionAndIconOneStep() {
    Fixture f;
    // The caption goes to the left and the icon to column 40, so that cutting the picture at
    // column 36 separates the two and each can be measured alone.
    f.button->setCaptionLeft(8);
    f.button->setCaptionTop(4);
    f.button->setCaption(QStringLiteral("Hi"));
    QImage icon = solid(qRgb(250, 250, 0), {4, 4});
    f.button->setPicSmallPosLeft(40);
    f.button->setPicSmallPosTop(10);
    f.button->setPicSmallNormal(icon);
    f.button->setPicMouseDown(solid(Red)); // same background in both looks
    const QImage normal = f.button->picture();
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    const QImage pressed = f.button->picture();

    // The copy starts counting at 0 again, so the box is moved back by 36 to give button
    // coordinates.
    const QRect iconNormal = inkBox(normal.copy(36, 0, 24, 24), Red).translated(36, 0);
    const QRect iconPressed = inkBox(pressed.copy(36, 0, 24, 24), Red).translated(36, 0);
    QCOMPARE(iconNormal, QRect(40, 10, 4, 4));
    QCOMPARE(iconPressed, QRect(41, 11, 4, 4));
    const QRect textNormal = inkBox(normal.copy(0, 0, 36, 24), Red);
    const QRect textPressed = inkBox(pressed.copy(0, 0, 36, 24), Red);
    QVERIFY(textNormal.isValid());
    QVERIFY(textNormal.left() >= 8 && textNormal.top() >= 4);
    // Comparing with the shifted box checks position and size together: the pressed caption moves
    // by one pixel right and down and is otherwise the same.
    QCOMPARE(textPressed, textNormal.translated(1, 1));
}

void TstImageButton::captionLeavesTransparentPartsTransparent() {
    Fixture f;
    QImage picture = solid(Red);
    // The left 30 columns get alpha 0 while keeping the red colour, and the right 30 stay opaque.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
            picture.setPixel(x, y, qRgba(220, 40, 40, 0));
    f.button->setPicNormal(picture);
    f.button->setCaptionLeft(2);
    // Long enough to start in the transparent half and run into the opaque one, so both cases are
    // covered by one caption.
    f.button->setCaption(QStringLiteral("WWWWWWWWWW"));
    const QImage shown = f.button->picture();
    QVERIFY(inkBox(shown.copy(30, 0, 30, 24), Red).isValid()); // the text shows on the opaque half
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
            QCOMPARE(qAlpha(shown.pixel(x, y)), 0);
}

void TstImageButton::centredCaptionSitsInTheMiddle() {
    Fixture f;
    f.button->setPicNormal(solid(Red, {129, 29}));
    f.button->setCaptionAlign(TTextAlign::taCenter);
    // The default offset of (40, 8) is added to centred captions too, so it has to be cleared for
    // the caption to sit in the true middle.
    f.button->setCaptionLeft(0);
    f.button->setCaptionTop(0);
    f.button->setCaption(QStringLiteral("OK OK OK"));
    // Measures with the button's own font, so that the expected cell has the size the caption
    // really takes.
    const QFontMetrics metrics(f.button->buttonFont());
    const QSize caption(metrics.horizontalAdvance(f.button->caption()), metrics.height());
    const QRect cell(TRdVclImageButton::captionPosition(TTextAlign::taCenter, {129, 29}, caption, {}, false),
                     caption);
    const QRect ink = inkBox(f.button->picture(), Red);
    // Glyph ink may overhang its advance by a pixel or two.
    QVERIFY2(
        cell.adjusted(-2, -2, 2, 2).contains(ink),
        qPrintable(
            QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    // A width of 129 has its middle at column 64, with 64 columns on each side. Two pixels are
    // allowed for uneven glyph edges.
    QVERIFY(qAbs((ink.left() + ink.right()) / 2 - 64) <= 2);
    // Centring has no pressed offset.
    f.button->setPicMouseDown(solid(Red, {129, 29}));
    // The pressed picture was set to the same red, so the ink box can be compared directly between
    // the two looks.
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(inkBox(f.button->picture(), Red), ink);
}

void TstImageButton::oneClickPerClick() {
    Fixture f;
    QSignalSpy clicks(f.button, &TRdVclImageButton::clicked);
    QSignalSpy downs(f.button, &TRdVclImageButton::mouseDown);
    QSignalSpy ups(f.button, &TRdVclImageButton::mouseUp);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(clicks.count(), 2);
    // A right click reports its press and release but is no click, which is why the downs and ups
    // reach 3 while the clicks stay at 2.
    QTest::mouseClick(f.button, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(downs.count(), 3);
    QCOMPARE(ups.count(), 3);
    QCOMPARE(downs.at(2).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    // Argument 0 of the signal is the mouse button and argument 2 the position inside the widget.
    QCOMPARE(downs.at(0).at(2).toPoint(), QPoint(5, 5));
}

void TstImageButton::pressReleasedOutsideIsNoClickAndShowsMouseOn() {
    Fixture f;
    QSignalSpy clicks(f.button, &TRdVclImageButton::clicked);
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    // Column 100 is outside the 60 pixel wide button. The release still reaches it because QTest
    // sends the event to the given widget.
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(100, 5));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(f.button->picture().pixel(2, 2), Green);
}

void TstImageButton::clickHandlerThatDisablesSuppressesTheButtonUp() {
    Fixture f;
    QSignalSpy ups(f.button, &TRdVclImageButton::mouseUp);
    // The handler runs directly inside the release handling, before mouseUp would be emitted. The
    // button therefore has to check its clickable state again after emitting clicked, or it would
    // report the button-up and replace the disabled look with the normal one.
    connect(f.button, &TRdVclImageButton::clicked, f.button, [&f] { f.button->setClickable(false); });
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(ups.count(), 0);
    QCOMPARE(f.button->picture().pixel(2, 2), Grey);
}

void TstImageButton::disabledButtonDeliversOnlyMouseMovesAndHints() {
    Fixture f;
    f.button->setToolTip(QStringLiteral("Choose the output file"));
    // This is the button's own flag and not QWidget::setEnabled. Qt withholds mouse events from a
    // disabled widget, and the moves and hints checked below would then be lost.
    f.button->setClickable(false);
    QVERIFY(!f.button->isClickable());
    QVERIFY(f.button->isEnabled()); // the widget itself stays enabled
    QSignalSpy clicks(f.button, &TRdVclImageButton::clicked);
    QSignalSpy downs(f.button, &TRdVclImageButton::mouseDown);
    QSignalSpy ups(f.button, &TRdVclImageButton::mouseUp);
    QSignalSpy enters(f.button, &TRdVclImageButton::mouseEnter);
    QSignalSpy leaves(f.button, &TRdVclImageButton::mouseLeave);
    QSignalSpy moves(f.button, &TRdVclImageButton::mouseMove);
    enter(f.button);
    QMouseEvent move(QEvent::MouseMove, QPointF(7, 7), f.button->mapToGlobal(QPointF(7, 7)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.button, &move);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    leave(f.button);
    // Counts cannot be negative, so a sum of zero means that each of the five signals stayed
    // silent.
    QCOMPARE(clicks.count() + downs.count() + ups.count() + enters.count() + leaves.count(), 0);
    QVERIFY(moves.count() >= 1);
    QCOMPARE(moves.last().at(2).toPoint(), QPoint(7, 7));
    QCOMPARE(f.button->picture().pixel(2, 2), Grey);

    // Sent by hand to avoid waiting for the tooltip delay; the hint matters here because it has to
    // work on a button that cannot be clicked.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), f.button->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(f.button, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("Choose the output file"));
    QToolTip::hideText();
}

void TstImageButton::disabledLook_data() {
    QTest::addColumn<bool>("withDisabledPicture");
    QTest::newRow("with a disabled picture") << true;
    QTest::newRow("without") << false;
}

void TstImageButton::disabledLook() {
    QFETCH(bool, withDisabledPicture);
    Fixture f;
    // A null image removes the disabled picture that the fixture set.
    if (!withDisabledPicture)
        f.button->setPicDisabled(QImage());
    // Column 20 keeps the caption clear of the small picture, which sits at its default place (10,
    // 7) and is 3 pixels wide.
    f.button->setCaptionLeft(20);
    f.button->setCaption(QStringLiteral("Add"));
    f.button->setFontDisableColor(QColor(Qt::white));
    f.button->setPicSmallDisabled(solid(qRgb(0, 0, 0), {3, 3}));
    f.button->setClickable(false);
    const QImage shown = f.button->picture();
    if (withDisabledPicture) {
        QCOMPARE(shown.pixel(2, 2), Grey);
        QCOMPARE(shown.pixel(10, 7), qRgb(0, 0, 0)); // the disabled small picture
        bool whiteText = false;
        // Starts two columns left of the caption in case a glyph overhangs. One pure white pixel
        // is enough, since neither the grey picture nor the black icon contains any.
        for (int y = 0; y < 24; ++y)
            for (int x = 18; x < 60; ++x)
                whiteText |= shown.pixel(x, y) == qRgb(255, 255, 255);
        QVERIFY(whiteText);
    } else {
        // The plain normal picture: no caption, no small picture.
        QCOMPARE(shown, f.button->picNormal());
    }
    // Turning the button on again has to restore the normal look by itself, with no pointer event
    // in between.
    f.button->setClickable(true);
    QCOMPARE(f.button->picture().pixel(2, 2), Red);
}

void TstImageButton::hoveringDisabledButtonLeavesArrowCursor() {
    Fixture f;
    enter(f.button);
    QCOMPARE(f.button->cursor().shape(), Qt::PointingHandCursor);
    f.button->setClickable(false);
    enter(f.button);
    // The cursor changes when the pointer enters and not when the button is switched off, hence
    // the second enter.
    QCOMPARE(f.button->cursor().shape(), Qt::ArrowCursor);
    f.button->setClickable(true);
    enter(f.button);
    // Switching the button on again does not bring the hand back; the arrow set during the
    // disabled hover stays.
    QCOMPARE(f.button->cursor().shape(), Qt::ArrowCursor);
}

void TstImageButton::fadeStepCounts_data() {
    QTest::addColumn<bool>("animation");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("param");
    QTest::newRow("animation off") << false << 0 << 64 << 4;
    QTest::newRow("defaults: 65 steps") << true << 0 << 64 << 4;
    QTest::newRow("end before start: none") << true << 10 << 5 << 4;
    // Steps 2 to 6 with param 10 give the weights 20, 30, 40, 50 and 60. The last one is below
    // 255, so the picture is not compared with the full hover look at the end.
    QTest::newRow("short fade stops short of 255") << true << 2 << 6 << 10;
}

void TstImageButton::fadeStepCounts() {
    QFETCH(bool, animation);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, param);
    Fixture f;
    f.button->setEnableAnimation(animation);
    f.button->setAnimationStart(start);
    f.button->setAnimationEnd(end);
    f.button->setAnimationParam(param);
    // The spies are attached after the settings are made and before the enter, so they record this
    // one fade from its first step.
    QSignalSpy steps(f.button, &TRdVclImageButton::fadeStepped);
    QSignalSpy finished(f.button, &TRdVclImageButton::fadeFinished);
    enter(f.button);
    QCOMPARE(f.button->isAnimateArmed(), animation);
    // Waits only while a fade is running. When there are no steps no fade is left to finish, and
    // the wait would just run into its timeout.
    if (animation && f.button->isFading())
        QVERIFY(finished.wait(2000));
    QVERIFY(!f.button->isFading());
    const QList<int> expected = animation ? expectedWeights(start, end, param, false) : QList<int>();
    QCOMPARE(weights(steps), expected);
    if (expected.isEmpty() && animation)
        QCOMPARE(f.button->picture().pixel(2, 2), Red); // no step: the plain normal picture stays
    else if (expected.isEmpty() || expected.last() == 255)
        QCOMPARE(f.button->picture().pixel(2, 2), Green);
    if (animation && !expected.isEmpty()) {
        // Once armed, every later enabled look fades too.
        steps.clear();
        // The leave starts a new fade with the same settings, so the same list of weights is
        // expected again.
        leave(f.button);
        QVERIFY(finished.wait(2000));
        QCOMPARE(weights(steps), expected);
    }
}

void TstImageButton::clickFadesAtHalfSpeedThenFadesAgain() {
    Fixture f;
    f.button->setEnableAnimation(true);
    QSignalSpy finished(f.button, &TRdVclImageButton::fadeFinished);
    // The first hover arms the fading. It is allowed to finish before the step spy exists, so its
    // steps are not counted below.
    enter(f.button);
    QVERIFY(finished.wait(2000));
    QSignalSpy steps(f.button, &TRdVclImageButton::fadeStepped);
    QSignalSpy clicks(f.button, &TRdVclImageButton::clicked);
    finished.clear();
    // Press and release arrive back to back before the event loop runs again, so the three fades
    // they cause have to queue up and play one after another.
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1); // delivered at once, the fades run on
    // Runs the event loop until the press, click and button-up fades have all finished, or fails
    // after three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 3000);
    // Press: 65 steps to the pressed look; click: 33 at half speed; button-up: 65 to the normal look.
    const QList<int> expected =
        expectedWeights(0, 64, 4, false) + expectedWeights(0, 64, 4, true) + expectedWeights(0, 64, 4, false);
    QCOMPARE(steps.count(), 65 + 33 + 65);
    QCOMPARE(weights(steps), expected);
    QCOMPARE(f.button->picture().pixel(2, 2), Red);
}

void TstImageButton::switchingAnimationOffEndsTheFadeAtOnce() {
    Fixture f;
    f.button->setEnableAnimation(true);
    QSignalSpy steps(f.button, &TRdVclImageButton::fadeStepped);
    enter(f.button);
    // The event loop has not run since the enter, so the fade cannot have completed yet and the
    // leave below has something to wait behind.
    QVERIFY(f.button->isFading());
    leave(f.button); // waits behind the running fade
    f.button->setEnableAnimation(false);
    QVERIFY(!f.button->isFading());
    QVERIFY(!f.button->isAnimateArmed());
    QCOMPARE(f.button->picture().pixel(2, 2), Red); // the waiting look came at once, without a fade
    // The cancelled fade may already have emitted steps, so the check is that the number stops
    // growing and not that it is zero.
    const int count = steps.count();
    enter(f.button);
    // Gives a timer left running by mistake the chance to fire and add a step.
    QTest::qWait(20);
    QCOMPARE(steps.count(), count);
    QCOMPARE(f.button->picture().pixel(2, 2), Green);
}

void TstImageButton::needStretchKeepsEdgesOnResize() {
    Fixture f;
    QImage picture(161, 51, QImage::Format_ARGB32);
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 161; ++x)
            picture.setPixel(x, y, qRgba(x, y, 100, 255));
    f.button->setPicNormal(picture);
    f.button->setPicMouseOn(picture);
    f.button->setNeedStretch(true);
    f.button->resize(201, 51);
    const QImage stretched = f.button->picNormal();
    QCOMPARE(stretched.size(), QSize(201, 51));
    QCOMPARE(f.button->picMouseOn().size(), QSize(201, 51));
    for (int x = 0; x < 201; ++x) {
        // The left 40 columns are kept, column 40 is repeated for 40 to 160, and the right 40
        // columns move outwards. Target column 161 comes from source column 121 and target column
        // 200 from 160.
        const int from = x < 40 ? x : (x <= 160 ? 40 : x - 40);
        QCOMPARE(stretched.pixel(x, 20), picture.pixel(from, 20));
    }
    QCOMPARE(f.button->picture().size(), QSize(201, 51));
}

void TstImageButton::moveKeepsTheLookOfAUniformMiddle() {
    Fixture f;
    QImage picture(161, 51, QImage::Format_ARGB32);
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 161; ++x) {
            // Columns 40 to 120 share one colour. Stretching to the unchanged width of 161 fills
            // just these columns with copies of column 40, so the picture comes out identical.
            // With a varied middle the detail there would be flattened.
            const int column = x < 40 ? x : (x > 120 ? x : 40);
            picture.setPixel(x, y, qRgba(column, y, 100, 255));
        }
    f.button->setPicNormal(picture);
    f.button->setNeedStretch(true);
    f.button->move(30, 20);
    QCOMPARE(f.button->picNormal(), picture);
}

QTEST_MAIN(TstImageButton)
#include "tst_imagebutton.moc"
