#include "widgets/tabchain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

// The focus of a step that has just appeared goes to the first control the
// keyboard can use: laid out first, not made first, and neither hidden nor
// disabled.
TEST(TabChain, TheFirstTabStopIsTheFirstLaidOutThatCanTakeTheFocus)
{
    QWidget root;
    auto *column = new QVBoxLayout(&root);
    auto *later = new QPushButton(QStringLiteral("later"));
    auto *hidden = new QPushButton(QStringLiteral("hidden"));
    auto *disabled = new QPushButton(QStringLiteral("disabled"));
    auto *usable = new QPushButton(QStringLiteral("usable"));
    hidden->hide();
    disabled->setEnabled(false);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("no stop")));
    row->addWidget(hidden);
    row->addWidget(disabled);
    row->addWidget(usable);
    column->addLayout(row);
    column->addWidget(later);
    EXPECT_EQ(firstTabStop(&root), usable);

    usable->setEnabled(false);
    EXPECT_EQ(firstTabStop(&root), later);
    later->hide();
    EXPECT_EQ(firstTabStop(&root), nullptr);
}

} // namespace
