/*
 * Takes symbol names through lookup, resource path, rendering and painting, and checks what comes
 * out at each step. Names in the table must lead to an existing resource that parses as SVG and
 * leaves visible pixels, and the rendered image must follow the requested tint, size and scale. An
 * unknown name must end quietly: no entry, an empty path, a null image and an untouched canvas.
 */
#include "platform/symbols/symbols.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using namespace tarnel::platform;

TEST(Symbols, EveryNameInTheTableResolvesToABundledIconThatDraws)
{
    // An empty table would let the loop below pass without checking anything.
    ASSERT_GT(symbolTable().size(), 0u);
    for (const SymbolEntry &entry : symbolTable()) {
        const QString name = QString::fromLatin1(entry.name);
        SCOPED_TRACE(name.toStdString());
        const QString path = symbolResourcePath(name);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_TRUE(QSvgRenderer(path).isValid());
        const QImage image = renderSymbol(name, Qt::red, QSize(16, 16));
        ASSERT_FALSE(image.isNull());
        // A valid SVG can still render fully transparent, so the test counts pixels with some
        // alpha.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(inked, 0);
    }
}

TEST(Symbols, TheNamesTheKitDrawsAreInTheTable)
{
    for (const char *name : {"magnifyingglass", "xmark.circle.fill", "folder", "trash", "hammer", "shippingbox",
                             "square.fill", "checkmark.seal", "lock.fill", "eye", "gearshape", "sparkles"})
        EXPECT_TRUE(hasSymbol(QString::fromLatin1(name))) << name;
}

TEST(Symbols, RenderingTintsOpaquePartsInTheGivenColourAtTheGivenSize)
{
    const QColor tint(0x5E, 0x7A, 0x9C);
    const QImage image = renderSymbol(u"square.fill", tint, QSize(24, 24), 2.0);
    ASSERT_FALSE(image.isNull());
    // 24 points at scale 2 make 48 pixels a side, so pixel (24, 24) below lies in the middle of
    // the square.
    EXPECT_EQ(image.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
    const QColor centre = image.pixelColor(24, 24);
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_EQ(centre.rgb(), tint.rgb());
}

TEST(Symbols, AnUnknownNameDrawsNothing)
{
    EXPECT_FALSE(hasSymbol(u"no.such.symbol"));
    EXPECT_TRUE(symbolResourcePath(u"no.such.symbol").isEmpty());
    EXPECT_TRUE(renderSymbol(u"no.such.symbol", Qt::red, QSize(16, 16)).isNull());

    QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    // QImage copies share their data until one is painted on, so this copy keeps the white canvas.
    const QImage before = canvas;
    QPainter painter(&canvas);
    paintSymbol(painter, QRectF(0, 0, 20, 20), u"no.such.symbol", Qt::red);
    painter.end();
    EXPECT_EQ(canvas, before);
}
