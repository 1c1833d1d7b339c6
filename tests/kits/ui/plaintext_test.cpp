#include "kits/ui/plaintext.h"

#include "kits/ui/fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orv;

namespace {

// The lines a word-wrapping label makes of `text` at `width`.
QStringList wrappedLines(const QString &text, int width)
{
    QTextLayout layout(text, ORVFonts::display(13, QFont::Normal));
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

bool breaksAfterAHomeSlash(const QString &text, int width)
{
    const QStringList lines = wrappedLines(text, width);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i).endsWith(QLatin1String("~/")) || lines.at(i).endsWith(QStringLiteral("~/\u2060")))
            return true;
    }
    return false;
}

} // namespace

// A home path in a wrapping text moves to the next line whole: "~/" is never
// left at the end of one line with "Projects" on the next. The label's line
// breaking does that; its text carries no invisible character, which a
// screen reader would read and a copy would take along.
TEST(PlainTextLabel, KeepsAHomePathWholeWithoutACharacterInItsText)
{
    const QString text = QStringLiteral("Pick the development roots to map, like ~/Developer or ~/Projects.");
    bool plainBreaks = false;
    for (int width = 60; width <= 480; ++width) {
        plainBreaks = plainBreaks || breaksAfterAHomeSlash(text, width);
        EXPECT_FALSE(breaksAfterAHomeSlash(homePathsKeptWhole(text), width)) << width;
    }
    EXPECT_TRUE(plainBreaks) << "some width breaks a plain path";
    EXPECT_EQ(homePathsKeptWhole(QStringLiteral("~/a and ~/ and /b/c")), QStringLiteral("~/\u2060a and ~/ and /b/c"));
    EXPECT_EQ(homePathsKeptWhole(QString()), QString());

    const std::unique_ptr<QLabel> label(plainTextLabel(text));
    label->setFont(ORVFonts::display(13, QFont::Normal));
    label->setWordWrap(true);
    EXPECT_EQ(label->text(), text);
    EXPECT_FALSE(label->text().contains(QChar(0x2060)));
    // Never narrower than the path it keeps whole.
    EXPECT_GE(label->minimumSizeHint().width(), label->fontMetrics().horizontalAdvance(QStringLiteral("~/Developer")));
    EXPECT_GE(label->heightForWidth(label->minimumSizeHint().width()), 3 * label->fontMetrics().lineSpacing());
}

// A label keeps the heights it measured; whatever changes what it shows or
// how, it must still answer as a label made afresh would.
TEST(PlainTextLabel, WrappedHeightFollowsEveryChangeAsAFreshLabelWould)
{
    const std::unique_ptr<QLabel> kept(plainTextLabel(QStringLiteral("A few words that wrap")));
    const std::unique_ptr<QLabel> fresh(new QLabel);
    fresh->setTextFormat(Qt::PlainText);
    fresh->setText(kept->text());
    const auto both = [&](const std::function<void(QLabel *)> &change) {
        change(kept.get());
        change(fresh.get());
    };
    both([](QLabel *label) { label->setWordWrap(true); });

    const struct {
        const char *change;
        std::function<void(QLabel *)> apply;
    } steps[] = {
        {"as made", [](QLabel *) {}},
        {"longer text",
         [](QLabel *label) { label->setText(QStringLiteral("A much longer sentence that wraps over several lines")); }},
        {"larger font",
         [](QLabel *label) {
             QFont font = label->font();
             font.setPixelSize(28);
             label->setFont(font);
         }},
        {"contents margins", [](QLabel *label) { label->setContentsMargins(10, 12, 10, 14); }},
        {"margin", [](QLabel *label) { label->setMargin(9); }},
        {"indent", [](QLabel *label) { label->setIndent(30); }},
        {"shorter text", [](QLabel *label) { label->setText(QStringLiteral("Short")); }},
        {"no wrapping", [](QLabel *label) { label->setWordWrap(false); }},
        {"wrapping again, empty",
         [](QLabel *label) {
             label->setWordWrap(true);
             label->setText(QString());
         }},
    };
    for (const auto &step : steps) {
        both(step.apply);
        // Asked twice, in another order the second time: the kept answers.
        for (const int width : {60, 140, 400, 60, 900, 140, 400})
            EXPECT_EQ(kept->heightForWidth(width), fresh->heightForWidth(width)) << step.change << " at " << width;
    }
}
