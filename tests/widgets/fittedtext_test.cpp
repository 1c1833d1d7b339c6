#include "widgets/fittedtext.h"

#include "kits/ui/fonts.h"

#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>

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

// A name shortened in the middle kept half an emoji or an accented letter
// beside the ellipsis: a lone surrogate, a family split at its joiner, a flag
// cut between its two letters, an accent left to sit on the ellipsis. At
// every width from the whole text down to the ellipsis alone, on one line and
// on two, the text is cut only between the graphemes a reader sees.
TEST(FittedText, ATextShortenedInTheMiddleIsCutOnlyBetweenGraphemes)
{
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    const QString coder = QString::fromUcs4(U"\U0001F469\U0001F3FD\u200D\U0001F4BB");
    const QString flags = QString::fromUcs4(U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EF\U0001F1F5");
    const QString keycap = QStringLiteral("1\uFE0F\u20E3");
    const QString decomposed = QStringLiteral("Cafe\u0301 a\u0308\u0301 Re\u0301sume\u0301 n\u0303");
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"packages, outside the first plane", QString::fromUcs4(U"\U0001F4E6").repeated(30)},
        {"families joined by zero-width joiners", family.repeated(12)},
        {"a skin tone and a joiner", QStringLiteral("notes-") + coder.repeated(10) + QStringLiteral("-done")},
        {"flags, each two regional letters", flags.repeated(6)},
        {"keycaps", keycap.repeated(16)},
        {"letters with combining accents", decomposed.repeated(3)},
        {"all of them in one path", QStringLiteral("/home/dev/") + family + flags + QStringLiteral("/") + decomposed
                                        + keycap + coder + QStringLiteral("/node_modules")},
    };
    const QFont font = orv::ORVFonts::body(13, QFont::Normal);
    const QFontMetrics metrics(font);
    const QChar ellipsis(0x2026);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, c.text);
        const auto atGraphemeBoundary = [&graphemes](qsizetype position) {
            graphemes.setPosition(position);
            return graphemes.isAtBoundary();
        };
        // The text itself, or a start and an end of it around one ellipsis,
        // each ending or starting between two graphemes.
        const auto cutBetweenGraphemes = [&](const QString &shown) {
            if (shown == c.text)
                return true;
            const qsizetype at = shown.indexOf(ellipsis);
            const QString head = shown.left(std::max<qsizetype>(at, 0));
            const QString tail = shown.mid(at + 1);
            return at >= 0 && c.text.startsWith(head) && c.text.endsWith(tail)
                   && head.size() + tail.size() < c.text.size() && atGraphemeBoundary(head.size())
                   && atGraphemeBoundary(c.text.size() - tail.size());
        };
        const auto graphemeCount = [](const QString &text) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            qsizetype count = 0;
            while (finder.toNextBoundary() > 0)
                ++count;
            return count;
        };
        // Our own shortening keeps as much of the end as of the start, or
        // one grapheme less.
        const auto balanced = [&](const QString &shown) {
            const qsizetype at = shown.indexOf(ellipsis);
            if (at < 0)
                return shown == c.text;
            const qsizetype lead = graphemeCount(shown.left(at)) - graphemeCount(shown.mid(at + 1));
            return lead == 0 || lead == 1;
        };
        // The first width that cuts wrongly is enough to tell.
        for (int room = metrics.horizontalAdvance(c.text); room >= metrics.horizontalAdvance(ellipsis); --room) {
            const QString oneLine = fittedText(metrics, c.text, Qt::ElideMiddle, room);
            const QString twoLines = fittedLines(font, c.text, room, 2);
            if (!cutBetweenGraphemes(oneLine) || !cutBetweenGraphemes(twoLines) || !balanced(twoLines)) {
                ADD_FAILURE() << "at " << room << " px: \"" << oneLine.toStdString() << "\" on one line, \""
                              << twoLines.toStdString() << "\" on two";
                break;
            }
        }
    }
}

// A text shortened in the middle showed one grapheme fewer than its lines
// hold. At every width from the whole text down to a few letters, on one
// line and on two, one grapheme more, taken from the side the rule takes it
// from next, no longer fits.
TEST(FittedLines, AShortenedTextKeepsAsManyGraphemesAsItsLinesHold)
{
    const QFont font = orv::ORVFonts::body(13, QFont::Normal);
    const QString path = QStringLiteral("/home/dev/\u00E9t\u00E9/projects/\U0001F468\u200D\U0001F469\u200D"
                                        "\U0001F467/node_modules/.cache/webpack-build");
    QList<qsizetype> cuts{0};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, path);
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary())
        cuts.append(next);
    const qsizetype count = cuts.size() - 1;
    // `kept` graphemes around the ellipsis, the start's half the larger.
    const auto shortened = [&](qsizetype kept) {
        QString shown = path.left(cuts.at(kept - kept / 2));
        shown.append(QChar(0x2026));
        shown.append(path.mid(cuts.at(count - kept / 2)));
        return shown;
    };
    const int whole = QFontMetrics(font).horizontalAdvance(path);
    for (const int lines : {1, 2}) {
        for (int room = whole / lines; room >= 40; room -= 7) {
            SCOPED_TRACE(::testing::Message() << lines << " lines of " << room);
            const QString fitted = fittedLines(font, path, room, lines);
            if (fitted == path)
                continue;
            qsizetype kept = -1;
            for (qsizetype candidate = 0; candidate < count; ++candidate) {
                if (shortened(candidate) == fitted)
                    kept = candidate;
            }
            ASSERT_GE(kept, 0) << fitted.toStdString();
            EXPECT_LE(wrappedLines(font, fitted, room).size(), lines);
            const QString oneMore = kept + 1 < count ? shortened(kept + 1) : path;
            EXPECT_GT(wrappedLines(font, oneMore, room).size(), lines) << oneMore.toStdString();
        }
    }
}
