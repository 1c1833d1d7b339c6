#include "kits/ui/plaintext.h"

#include <QFont>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orv;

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
