#include "screens/common/pathtext.h"

#include "kits/ui/fonts.h"

#include <QTextLayout>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The lines a word-wrapping label makes of `text` at `width`.
QStringList wrappedLines(const QString &text, int width)
{
    QTextLayout layout(text, orv::ORVFonts::display(13, QFont::Normal));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

bool breaksInsideAPath(const QString &text, int width)
{
    const QStringList lines = wrappedLines(text, width);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i).endsWith(QLatin1Char('/')) || lines.at(i).endsWith(QChar(0x2060)))
            return true;
    }
    return false;
}

} // namespace

// A path in a wrapping text moves to the next line whole: "~/" is never left
// at the end of one line with "Projects" on the next.
TEST(PathText, AWrappedPathIsNeverBrokenAfterItsSlash)
{
    const QString plain = QStringLiteral("Pick the development roots to map, like ~/Developer or ~/Projects.");
    const QString joined = QStringLiteral("Pick the development roots to map, like %1 or %2.")
                               .arg(unbreakablePath(QStringLiteral("~/Developer")),
                                    unbreakablePath(QStringLiteral("~/Projects")));
    bool plainBreaks = false;
    for (int width = 60; width <= 480; ++width) {
        plainBreaks = plainBreaks || breaksInsideAPath(plain, width);
        EXPECT_FALSE(breaksInsideAPath(joined, width)) << width;
    }
    // Without the joiners, some width does break a path.
    EXPECT_TRUE(plainBreaks);
    EXPECT_EQ(unbreakablePath(QStringLiteral("/a/b/")), QStringLiteral("/\u2060a/\u2060b/"));
    EXPECT_EQ(unbreakablePath(QString()), QString());
}
