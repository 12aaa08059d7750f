// The captions of the window's skinned buttons, drawn in the window's interface font.
#include "skin/rdvclimagebutton.h"
#include "skin/skinpresets.h"
#include "widgets/fonts.h"

#include <QFontInfo>
#include <QTest>

class TstCaptions : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void captionsSitInTheMiddleOfTheirButtons_data();
    void captionsSitInTheMiddleOfTheirButtons();
};

void TstCaptions::initTestCase() {
    quavix::registerInterfaceFonts();
}

void TstCaptions::captionsSitInTheMiddleOfTheirButtons_data() {
    QTest::addColumn<QString>("name");
    for (const char *name : {"Btn_add", "Btn_Finish", "Btn_Help", "Btn_start"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstCaptions::captionsSitInTheMiddleOfTheirButtons() {
    QFETCH(QString, name);
    if (QFontInfo(QFont(QStringLiteral("Tahoma"))).family() != u"Tahoma")
        QSKIP("the interface font Tahoma is not installed");
    TRdVclImageButton button;
    QVERIFY(skin::applyButtonSkin(&button, name));
    button.setCaption(QString());
    const QImage bare = button.picture();
    // Capitals only: their ink spans the cap height and nothing below the baseline.
    button.setCaption(QStringLiteral("HHHH"));
    const QImage captioned = button.picture();
    QRect ink;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            if (bare.pixel(x, y) != captioned.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    QVERIFY(ink.isValid());
    // The button's body: the opaque rows of the picture's middle column (a soft shadow may follow).
    int top = -1, bottom = -1;
    for (int y = 0; y < bare.height(); ++y) {
        if (qAlpha(bare.pixel(bare.width() / 2, y)) >= 200) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    const double inkMiddle = (ink.top() + ink.bottom()) / 2.0, bodyMiddle = (top + bottom) / 2.0;
    QVERIFY2(qAbs(inkMiddle - bodyMiddle) <= 1.0,
             qPrintable(QStringLiteral("caption rows %1..%2, body rows %3..%4")
                            .arg(ink.top())
                            .arg(ink.bottom())
                            .arg(top)
                            .arg(bottom)));
}

QTEST_MAIN(TstCaptions)
#include "tst_captions.moc"
