// Draws every picture of the skin and writes them as PNG files, at 1x and at 2x ("<name>@2x.png").
// Usage: skinpainter [output folder]   (default: the source tree's src/skin/pictures)
#include "pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

int main(int argc, char *argv[]) {
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is picked while this object is built, so the variable above must be set
    // first. The object must also exist before any recipe works with fonts.
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QUAVIX_SKIN_PICTURES);
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "cannot create " << folder << "\n";
        return 1;
    }
    std::vector<PictureRecipe> pictures = buttonPictures();
    // The returned vector lives until the loop ends, so its recipes can be moved out instead of
    // copied.
    for (PictureRecipe &recipe : panelPictures())
        pictures.push_back(std::move(recipe));

    int written = 0;
    for (const PictureRecipe &recipe : pictures) {
        for (int scale : {1, 2}) {
            if (scale == 2 && !recipe.twin)
                continue;
            // Holds size * scale real pixels, while the ratio set below keeps recipes in logical
            // units: 700 x 470 becomes 1400 x 940 with unchanged coordinates.
            QImage image(recipe.size * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(recipe.alpha ? Qt::transparent : Qt::white);
            image.setDevicePixelRatio(scale);
            {
                // The inner block ends the painter before the image is changed and converted.
                QPainter p(&image);
                p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                 QPainter::SmoothPixmapTransform);
                recipe.draw(p);
            }
            image.setDevicePixelRatio(1);
            // Painting uses premultiplied colours. The saved copy has plain alpha, or no alpha
            // channel for opaque recipes.
            const QImage out =
                image.convertToFormat(recipe.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            const QString path = folder + QLatin1Char('/') + recipe.name +
                                 (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
            // The first failure ends the run; pictures already written stay in the folder.
            if (!out.save(path, "PNG")) {
                QTextStream(stderr) << "cannot write " << path << "\n";
                return 1;
            }
            ++written;
        }
    }
    QTextStream(stdout) << written << " pictures written to " << folder << "\n";
    return 0;
}
