// tarnel-mark-export FOLDER ICON-NAME: writes the application mark as a
// hicolor icon theme tree (scalable/apps/ICON-NAME.svg and
// NxN/apps/ICON-NAME.png) for the install. The mark is painted in code, so
// the files are drawn from that code at build time rather than kept beside it.

#include "shell/branding.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

// Corner radius as a share of the side, as the window icon has it.
constexpr qreal kCornerShare = 0.225;
constexpr int kPixelSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
constexpr int kScalableSide = 256;

bool writePng(const QString &path, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    tarnel::paintAppMark(painter, QRectF(0, 0, side, side), side * kCornerShare);
    painter.end();
    return image.save(path, "PNG");
}

bool writeSvg(const QString &path)
{
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(kScalableSide, kScalableSide));
    generator.setViewBox(QRect(0, 0, kScalableSide, kScalableSide));
    generator.setTitle(QStringLiteral("Tarnel"));
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    tarnel::paintAppMark(painter, QRectF(0, 0, kScalableSide, kScalableSide), kScalableSide * kCornerShare);
    return painter.end();
}

} // namespace

int main(int argc, char *argv[])
{
    // Painting needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: tarnel-mark-export FOLDER ICON-NAME\n", stderr);
        return 2;
    }
    const QString folder = arguments.at(1);
    const QString name = arguments.at(2);
    const auto fail = [](const QString &path) {
        std::fprintf(stderr, "tarnel-mark-export: cannot write %s\n", qPrintable(path));
        return 1;
    };
    const QString scalable = folder + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(scalable) || !writeSvg(scalable + u'/' + name + QStringLiteral(".svg")))
        return fail(scalable);
    for (const int side : kPixelSizes) {
        const QString sized = folder + QStringLiteral("/%1x%1/apps").arg(side);
        if (!QDir().mkpath(sized) || !writePng(sized + u'/' + name + QStringLiteral(".png"), side))
            return fail(sized);
    }
    return 0;
}
