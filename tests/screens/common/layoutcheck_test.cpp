#include "screens/support/layoutcheck.h"

#include "widgets/elidedlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tarnel::testing;
using tarnel::ElidedLabel;
using namespace Qt::StringLiterals;

namespace {

bool anyFaultHas(const QStringList &faults, const QString &part)
{
    for (const QString &fault : faults) {
        if (fault.contains(part))
            return true;
    }
    return false;
}

} // namespace

// The check is what keeps every screen's geometry honest: each kind of fault
// is found on a small fixture, and named so it can be found in the screen.
TEST(LayoutCheck, NamesOverlapsEscapesAndSqueezedWidgets)
{
    QWidget root;
    root.resize(300, 200);
    auto *title = new QLabel(QStringLiteral("Clean Plan"), &root);
    title->setObjectName(QStringLiteral("planTitle"));
    title->setGeometry(10, 10, 120, 20);
    auto *size = new QLabel(QStringLiteral("1.2 GB"), &root);
    size->setObjectName(QStringLiteral("planSize"));
    size->setGeometry(60, 15, 80, 20);
    auto *button = new QPushButton(QStringLiteral("Move 1 Item to Trash"), &root);
    button->setObjectName(QStringLiteral("moveButton"));
    button->setGeometry(10, 100, button->minimumSizeHint().width(), 5);
    auto *outside = new QLabel(QStringLiteral("Stray"), &root);
    outside->setObjectName(QStringLiteral("stray"));
    outside->setGeometry(250, 180, 100, 40);
    root.show();

    const QStringList faults = layoutFaults(&root, QStringLiteral("review"), QStringLiteral("rows"));
    EXPECT_TRUE(anyFaultHas(faults, QStringLiteral("review / rows at 300\u00D7200: planTitle \"Clean Plan\" overlaps "
                                                   "planSize \"1.2 GB\"")))
        << qPrintable(faults.join(u'\n'));
    EXPECT_TRUE(anyFaultHas(faults, QStringLiteral("moveButton \"Move 1 Item to Trash\" is ")));
    EXPECT_TRUE(anyFaultHas(faults, QStringLiteral("stray \"Stray\" at (250,180 100\u00D740) lies outside")));

    // Laid out, the same widgets hold.
    auto *layout = new QVBoxLayout(&root);
    for (QWidget *widget : {static_cast<QWidget *>(title), static_cast<QWidget *>(size), static_cast<QWidget *>(button),
                            static_cast<QWidget *>(outside)})
        layout->addWidget(widget);
    EXPECT_EQ(layoutFaults(&root, QStringLiteral("review"), QStringLiteral("rows")), QStringList());
}

// A resizable scroll area scrolls a content widget that keeps its minimum;
// one whose content was squeezed (an explicit minimum height on the widget
// around it) cuts the last rows off.
TEST(LayoutCheck, FindsAScrollAreaThatSqueezesItsContentAndAListThatCannotReachItsEnd)
{
    QWidget root;
    auto *layout = new QVBoxLayout(&root);
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("storageScroll"));
    scroll->setWidgetResizable(true);
    auto *content = new QWidget();
    auto *rows = new QVBoxLayout(content);
    for (int i = 0; i < 20; ++i)
        rows->addWidget(new QLabel(QStringLiteral("Row %1").arg(i)));
    scroll->setWidget(content);
    layout->addWidget(scroll);
    root.resize(300, 200);
    root.show();
    EXPECT_EQ(layoutFaults(&root, QStringLiteral("overview"), QStringLiteral("list")), QStringList());

    content->setMaximumHeight(150);
    const QStringList faults = layoutFaults(&root, QStringLiteral("overview"), QStringLiteral("list"));
    EXPECT_TRUE(anyFaultHas(faults, QStringLiteral("less than its minimum"))) << qPrintable(faults.join(u'\n'));

    // A list cut off by its parent: it neither fits nor scrolls to its end.
    QWidget clipped;
    clipped.resize(200, 100);
    auto *list = new QListWidget(&clipped);
    list->setObjectName(QStringLiteral("cards"));
    for (int i = 0; i < 10; ++i)
        list->addItem(QStringLiteral("Card %1").arg(i));
    list->setGeometry(0, 0, 200, 400);
    clipped.show();
    const QStringList cut = layoutFaults(&clipped, QStringLiteral("overview"), QStringLiteral("list"));
    EXPECT_TRUE(anyFaultHas(cut, QStringLiteral("cards at (0,0 200\u00D7400) lies outside")))
        << qPrintable(cut.join(u'\n'));
    EXPECT_TRUE(anyFaultHas(cut, QStringLiteral("cards: the last row"))) << qPrintable(cut.join(u'\n'));
}

// Content wider than the viewport of a scroll area that does not scroll
// sideways cannot be reached; with the sideways bar on it can.
TEST(LayoutCheck, FindsContentWiderThanAScrollAreaThatDoesNotScrollSideways)
{
    QWidget root;
    auto *layout = new QVBoxLayout(&root);
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("groupScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("groupContent"));
    auto *row = new QHBoxLayout(content);
    auto *move = new QPushButton(QStringLiteral("Move to Trash"));
    row->addWidget(new QLabel(QStringLiteral("Nothing selected")));
    row->addWidget(move);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    root.resize(400, 200);
    root.show();
    EXPECT_EQ(layoutFaults(&root, QStringLiteral("group"), QStringLiteral("bar")), QStringList());

    move->setMinimumWidth(600);
    const QStringList faults = layoutFaults(&root, QStringLiteral("group"), QStringLiteral("bar"));
    EXPECT_TRUE(anyFaultHas(faults, QStringLiteral("groupScroll does not scroll sideways, yet its content groupContent "
                                                   "is ")))
        << qPrintable(faults.join(u'\n'));

    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EXPECT_FALSE(anyFaultHas(layoutFaults(&root, QStringLiteral("group"), QStringLiteral("bar")),
                             QStringLiteral("does not scroll sideways")));
}

TEST(LayoutCheck, PaintedRowTextsStayInsideTheRowAndApart)
{
    const QRect row(0, 100, 400, 40);
    struct Case {
        const char *name;
        QList<RowText> texts;
        int faults;
    };
    const Case cases[] = {
        {"side by side", {{u"web"_s, QRect(8, 108, 100, 20)}, {u"1.2 GB"_s, QRect(300, 108, 90, 20)}}, 0},
        {"overlapping", {{u"web"_s, QRect(8, 108, 300, 20)}, {u"1.2 GB"_s, QRect(300, 108, 90, 20)}}, 1},
        {"below the row", {{u"web"_s, QRect(8, 130, 100, 20)}}, 1},
        {"right of the row", {{u"1.2 GB"_s, QRect(350, 108, 60, 20)}}, 1},
        {"empty row", {}, 0},
        {"a name with a line break", {{u"new\nline proj"_s, QRect(8, 108, 100, 20)}}, 1},
        {"a name with a tab", {{u"new\tproj"_s, QRect(8, 108, 100, 20)}}, 1},
        {"a name as one line shows it", {{u"new\u21B5line proj"_s, QRect(8, 108, 100, 20)}}, 0},
        // A control's title drawn shortened reads wrong ("De" for
        // "Details"), where a shortened name still names its artefact.
        {"a control drawn whole", {{u"Details"_s, QRect(300, 108, 60, 20), u"Details"_s}}, 0},
        {"a control's title cut", {{u"De\u2026"_s, QRect(300, 108, 30, 20), u"Details"_s}}, 1},
        {"a shortened name", {{u"Gradle b\u2026"_s, QRect(8, 108, 60, 20)}}, 0},
    };
    for (const Case &c : cases) {
        const QStringList faults = rowTextFaults(row, c.texts, QStringLiteral("plan row"));
        EXPECT_EQ(faults.size(), c.faults) << c.name << ": " << qPrintable(faults.join(u'\n'));
    }
}

// A name drawn as it stands: a label breaks the line at its line feed, an
// elided label or a button draws it on one line as a space, where it was
// measured as nothing.
TEST(LayoutCheck, FindsANameDrawnWithItsLineBreakOrTab)
{
    QWidget root;
    auto *layout = new QVBoxLayout(&root);
    auto *wrapped = new QLabel(u"new\nline proj"_s);
    wrapped->setObjectName(u"repository"_s);
    wrapped->setWordWrap(true);
    auto *elided = new ElidedLabel(u"/home/dev/new\tproj"_s);
    elided->setObjectName(u"path"_s);
    auto *button = new QPushButton(u"Open new\nline"_s);
    button->setObjectName(u"open"_s);
    auto *shown = new QLabel(u"new\u21B5line proj"_s);
    shown->setObjectName(u"shown"_s);
    for (QWidget *widget : {static_cast<QWidget *>(wrapped), static_cast<QWidget *>(elided),
                            static_cast<QWidget *>(button), static_cast<QWidget *>(shown)})
        layout->addWidget(widget);
    root.resize(400, 300);
    root.show();

    const QStringList faults = layoutFaults(&root, u"review"_s, u"names"_s);
    EXPECT_TRUE(anyFaultHas(faults, u"repository \"new line proj\" draws a line break"_s))
        << qPrintable(faults.join(u'\n'));
    EXPECT_TRUE(anyFaultHas(faults, u"open \"Open new line\" draws a line break"_s));
    EXPECT_FALSE(anyFaultHas(faults, u"path"_s)) << "an elided label shows its one-line text";
    EXPECT_FALSE(anyFaultHas(faults, u"shown"_s));
}
