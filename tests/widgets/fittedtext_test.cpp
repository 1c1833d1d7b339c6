#include "widgets/fittedtext.h"

#include "kits/ui/fonts.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnel;

namespace {

// The rightmost column `text` inks when drawn on one line, as the screens
// draw it, or -1 when it inks none.
int inkedRight(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 400, metrics.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.end();
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return x;
        }
    }
    return -1;
}

} // namespace

// A name with a line break and a tab was measured without them and drawn
// with a space for each, or measured with a tab stop and drawn with a space:
// cut off at its end, or set apart from what follows it. Its one-line text
// inks where its measure ends, and shows each break as an arrow.
TEST(OneLineText, ANameWithLineBreaksAndTabsIsDrawnAsWideAsItIsMeasured)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("new\nline\tproj"), QStringLiteral("new\u21B5line proj")},
        {QStringLiteral("\tnew\r\nline proj\t"), QStringLiteral(" new\u21B5line proj ")},
        {QStringLiteral("old\rmac\u2028two\u2029par"), QStringLiteral("old\u21B5mac\u21B5two\u21B5par")},
        {QStringLiteral("form\ffeed\vtab\u0085next"), QStringLiteral("form\u21B5feed\u21B5tab\u21B5next")},
        {QStringLiteral("\n\n"), QStringLiteral("\u21B5\u21B5")},
    };
    // Large enough that a space is wider than the antialiased edge.
    const QFont font = orv::ORVFonts::body(40, QFont::Normal);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        const QString shown = oneLineText(c.text);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        // The last glyph inks up to its advance, give or take its bearing.
        // A letter after it inks where its measure puts it.
        const int measured = int(std::lround(QFontMetricsF(font).horizontalAdvance(shown)));
        EXPECT_NEAR(inkedRight(font, shown + u'x'), measured + inkedRight(font, QStringLiteral("x")), 2);
    }
}

// A selection of the shown text copies the text it stands for, a carriage
// return and line feed included.
TEST(OneLineText, AShownSpanCopiesTheTextItStandsFor)
{
    const QString text = QStringLiteral("/home/a\r\nb/c\nd\te");
    const QString shown = oneLineText(text);
    ASSERT_EQ(shown, QStringLiteral("/home/a\u21B5b/c\u21B5d e"));
    EXPECT_EQ(textShownBetween(text, 0, shown.size()), text);
    EXPECT_EQ(textShownBetween(text, 6, 10), QStringLiteral("a\r\nb/"));
    EXPECT_EQ(textShownBetween(text, 8, 12), QStringLiteral("b/c\n"));
    EXPECT_EQ(textShownBetween(text, 12, shown.size()), QStringLiteral("d\te"));
    EXPECT_EQ(textShownBetween(text, 3, 3), QString());
    EXPECT_EQ(textShownBetween(QString(), 0, 0), QString());
}

// Two lines of a path and a message: the whole text while it takes no more,
// else shortened in the middle, so that its start and its end both show
// and nothing beyond the second line is cut.
TEST(FittedLines, TextBeyondItsLinesIsShortenedInTheMiddleToFitThem)
{
    const QFont font = orv::ORVFonts::body(13, QFont::Normal);
    const QString names = QStringLiteral(
        "/home/dev/archive: 7 folders here have names that are not valid UTF-8 (\u201Ccaf\u00E9\u201D, "
        "\u201Cna\u00EFve\u201D, \u201Cr\u00E9sum\u00E9\u201D, \u201Cd\u00E9j\u00E0\u201D, "
        "\u201Cfa\u00E7ade\u201D and 2 more); they were not scanned.");
    const int whole = QFontMetrics(font).horizontalAdvance(names);
    for (const int room : {whole + 10, whole / 2 + 40, whole / 3, 120, 20}) {
        SCOPED_TRACE(room);
        const QString fitted = fittedLines(font, names, room, 2);
        EXPECT_LE(wrappedLines(font, fitted, room).size(), 2);
        if (wrappedLines(font, names, room).size() <= 2) {
            EXPECT_EQ(fitted, names);
            continue;
        }
        ASSERT_TRUE(fitted.contains(QChar(0x2026))) << fitted.toStdString();
        const QString head = fitted.section(QChar(0x2026), 0, 0);
        const QString tail = fitted.section(QChar(0x2026), 1);
        EXPECT_TRUE(names.startsWith(head));
        EXPECT_TRUE(names.endsWith(tail));
        // Both lines are used, where a line holds more than a few letters.
        if (room >= 120) {
            EXPECT_EQ(wrappedLines(font, fitted, room).size(), 2) << fitted.toStdString();
        }
    }
    // The lines drawn are the text, in order.
    EXPECT_EQ(wrappedLines(font, names, 200).join(QString()), names);
}

TEST(FittedLines, AShortenedTextKeepsEveryCharacterWhole)
{
    const QFont font = orv::ORVFonts::body(13, QFont::Normal);
    QString emoji;
    for (int i = 0; i < 60; ++i)
        emoji += QString::fromUcs4(U"\U0001F4E6");
    const QString fitted = fittedLines(font, emoji, 60, 2);
    ASSERT_LT(fitted.size(), emoji.size());
    for (qsizetype i = 0; i < fitted.size(); ++i) {
        if (fitted.at(i).isHighSurrogate()) {
            EXPECT_TRUE(i + 1 < fitted.size() && fitted.at(i + 1).isLowSurrogate()) << i;
        }
        if (fitted.at(i).isLowSurrogate()) {
            EXPECT_TRUE(i > 0 && fitted.at(i - 1).isHighSurrogate()) << i;
        }
    }
}
