#include "kits/ui/plaintext.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/screenharness.h"
#include "support/colordistance.h"
#include "support/recordingdesktop.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/busyindicator.h"
#include "widgets/buttonsymbol.h"
#include "widgets/confirmationbox.h"
#include "widgets/elidedlabel.h"
#include "widgets/paintedbutton.h"
#include "widgets/segmentedcontrol.h"
#include "widgets/switchgeometry.h"
#include "widgets/toggleswitch.h"
#include "widgets/viewpieces.h"

#include "kits/ui/fonts.h"
#include "kits/ui/tokens.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tarnel;
using tarnel::testing::colorDistance;

namespace {

// A point of the track away from the knob and the rounded ends.
QColor trackColor(ToggleSwitch &toggle)
{
    const QImage image = toggle.grab().toImage();
    const QRectF track = switchTrackRect(QRectF(toggle.rect()).adjusted(1, 1, -1, -1));
    const qreal x = toggle.isChecked() ? track.left() + 7 : track.right() - 7;
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(QPointF(x * scale, track.center().y() * scale).toPoint());
}

} // namespace

TEST(ToggleSwitch, TrackTakesTheAccentOnlyWhenOn)
{
    ToggleSwitch toggle(QStringLiteral("Xcode DerivedData"));
    toggle.resize(toggle.sizeHint());
    EXPECT_GT(colorDistance(trackColor(toggle), orv::ORVColors::accent()), 20);
    EXPECT_LE(colorDistance(trackColor(toggle), orv::ORVColors::panel2), 6);
    toggle.setChecked(true);
    EXPECT_LE(colorDistance(trackColor(toggle), orv::ORVColors::accent()), 6);
}

// A switch that is off has its track outlined in the control's edge colour.
TEST(ToggleSwitch, AnOffTrackIsOutlinedInTheEdgeColour)
{
    ToggleSwitch toggle(QStringLiteral("Xcode DerivedData"));
    toggle.resize(toggle.sizeHint());
    const QImage image = toggle.grab().toImage();
    const QRectF track = switchTrackRect(QRectF(toggle.rect()).adjusted(1, 1, -1, -1));
    const qreal scale = image.devicePixelRatio();
    // Right of the knob, on the track's straight top: the pixel row just
    // above its edge holds the outer half of the outline and none of the
    // fill; the same row left of the track holds the background.
    const QColor edge = image.pixelColor(int(std::floor((track.center().x() + 4) * scale)),
                                         int(std::floor(track.top() * scale)) - 1);
    const QColor background = image.pixelColor(int(std::floor((track.left() - 4) * scale)),
                                               int(std::floor(track.top() * scale)) - 1);
    // Drawn at all, and in the edge colour: nearer it than the background is.
    EXPECT_LT(colorDistance(edge, AppTheme::controlEdge()), colorDistance(background, AppTheme::controlEdge()));
}

// The ring of a focused switch that is on was drawn in the accent around the
// accent track, one shape with it: across the track's leading edge there
// must be the ring, then something that is not the accent, then the track.
TEST(ToggleSwitch, TheFocusRingStandsApartFromTheTrackOnBothStates)
{
    QWidget window;
    auto *toggle = new ToggleSwitch(QStringLiteral("Docker"), &window);
    toggle->resize(toggle->sizeHint());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The window gave its one control the focus as it came up, which shows
    // no ring: the keyboard brings it there.
    toggle->clearFocus();
    tarnel::testing::useKeyboardIn(toggle);
    toggle->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(toggle->hasFocus());
    const QColor accent = AppTheme::controlAccent();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        toggle->setChecked(on);
        const QImage image = toggle->grab().toImage();
        const QRectF track = switchTrackRect(QRectF(toggle->rect()).adjusted(1, 1, -1, -1));
        const qreal scale = image.devicePixelRatio();
        // The pixel that starts at `x` on the track's middle line.
        const auto at = [&](qreal x) {
            return image.pixelColor(int(std::floor(x * scale)), int(std::floor(track.center().y() * scale)));
        };
        EXPECT_LE(colorDistance(at(track.left() - 1), accent), 12) << "the ring";
        EXPECT_GT(colorDistance(at(track.left()), accent), 60) << "between the ring and the track";
        if (on) {
            EXPECT_LE(colorDistance(at(track.left() + 6), accent), 12) << "the track";
        }
    }
}

TEST(ToggleSwitch, SpaceAndClicksToggleAndTheTitleNamesIt)
{
    ToggleSwitch toggle(QStringLiteral("Docker & containers"));
    toggle.resize(toggle.sizeHint());
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Docker & containers"));
    // The title never turns into a mnemonic.
    EXPECT_TRUE(toggle.text().isEmpty());
    EXPECT_EQ(toggle.focusPolicy(), Qt::StrongFocus);

    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle.isChecked());
    // A click on the title toggles too, not only one on the track.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(4, toggle.height() / 2));
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggled.count(), 2);
}

TEST(SegmentedControl, OneSegmentIsSelectedAndArrowKeysMoveWithinTheEnds)
{
    SegmentedControl control;
    control.addSegment(QStringLiteral("Treemap"), QStringLiteral("view-treemap"));
    control.addSegment(QStringLiteral("List"), QStringLiteral("view-list"));
    control.addSegment(QStringLiteral("Doughnut"), QStringLiteral("view-doughnut"));
    control.resize(control.sizeHint());
    EXPECT_EQ(control.currentIndex(), 0);
    // Each title keeps its padding on both sides and above and below.
    for (int i = 0; i < control.count(); ++i) {
        const QAbstractButton *segment = control.segment(i);
        const QFontMetrics metrics = segment->fontMetrics();
        EXPECT_EQ(segment->sizeHint(),
                  QSize(metrics.horizontalAdvance(segment->accessibleName()) + 2 * AppLayout::segmentPaddingX,
                        metrics.height() + 2 * AppLayout::segmentPaddingY))
            << segment->accessibleName().toStdString();
    }

    QSignalSpy changed(&control, &SegmentedControl::currentIndexChanged);
    struct Step {
        int key;
        int expected;
    };
    const Step steps[] = {
        {Qt::Key_Left, 0}, {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2},
        {Qt::Key_Home, 0}, {Qt::Key_End, 2},   {Qt::Key_Up, 1},    {Qt::Key_Down, 2},
    };
    for (const Step &step : steps) {
        QTest::keyClick(&control, Qt::Key(step.key));
        EXPECT_EQ(control.currentIndex(), step.expected) << "key " << step.key;
    }
    // Only real moves are announced: Left at the start and Right at the end are not.
    EXPECT_EQ(changed.count(), 6);

    auto *list = control.findChild<QAbstractButton *>(QStringLiteral("view-list"));
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list, Qt::LeftButton);
    EXPECT_EQ(control.currentIndex(), 1);
    int checked = 0;
    for (int i = 0; i < control.count(); ++i)
        checked += control.segment(i)->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    // Clicking the selected segment again keeps it selected.
    QTest::mouseClick(list, Qt::LeftButton);
    EXPECT_TRUE(list->isChecked());
    EXPECT_EQ(changed.count(), 7);
}

TEST(ElidedLabel, ShortensInTheMiddleAndKeepsTheFullTextForTooltipAndCopy)
{
    const QString path = QStringLiteral("/home/dev/<b>Work</b>/client-a/very/deep/folder/node_modules");
    ElidedLabel label(path);
    label.resize(120, label.sizeHint().height());
    const QString shown = label.displayedText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/ho"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("les"))) << shown.toStdString();
    EXPECT_EQ(label.text(), path);
    EXPECT_TRUE(label.toolTip().contains(QStringLiteral("&lt;b&gt;Work&lt;/b&gt;")));

    label.resize(label.sizeHint().width() + 10, label.height());
    EXPECT_EQ(label.displayedText(), path);

    tarnel::testing::RecordingClipboard clipboard;
    label.setClipboardWriter(&clipboard);
    auto *copy = label.findChild<QAction *>(QStringLiteral("elided-label-copy"));
    ASSERT_NE(copy, nullptr);
    label.resize(40, label.height());
    copy->trigger();
    EXPECT_EQ(clipboard.written, QStringList{path});
}

// Given the width it asks for, the label shows its whole text. Names in a
// large heading ("rusty" at 30 points) read "r…y" when the width asked for
// was rounded from the text's fractional advance and the shortening
// compared the fractional one.
TEST(ElidedLabel, AtItsOwnWidthShowsTheWholeText)
{
    const QStringList texts{QStringLiteral("rusty"),   QStringLiteral("secret-proj"),
                            QStringLiteral("api"),     QStringLiteral("web-storefront"),
                            QStringLiteral("ml-tool"), QStringLiteral("/home/dev/Projects/rusty/target")};
    for (const int pixelSize : {11, 13, 15, 17, 22, 26, 30, 34}) {
        for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
            const QFont font = orv::ORVFonts::body(pixelSize, weight);
            for (const QString &text : texts) {
                SCOPED_TRACE(::testing::Message() << text.toStdString() << " at " << pixelSize << " weight " << weight);
                ElidedLabel label(text);
                label.setFont(font);
                label.resize(label.sizeHint());
                EXPECT_EQ(label.displayedText().toStdString(), text.toStdString());
            }
        }
    }
}

// A name with a line break read "new↵…proj" with room to spare: the width
// asked for was the text's with the line feed, which Qt measures as nothing,
// while the arrow that is drawn in its place has a width.
TEST(ElidedLabel, ANameWithLineBreaksOrTabsShowsWholeAtItsOwnWidth)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("new\nline proj"), QStringLiteral("new\u21B5line proj")},
        {QStringLiteral("/home/dev/new\r\nline/node_modules"), QStringLiteral("/home/dev/new\u21B5line/node_modules")},
        {QStringLiteral("old\rmac"), QStringLiteral("old\u21B5mac")},
        {QStringLiteral("two\u2028lines"), QStringLiteral("two\u21B5lines")},
        {QStringLiteral("tab\tbed"), QStringLiteral("tab bed")},
    };
    for (const int pixelSize : {13, 30}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.shown.toStdString() << " at " << pixelSize);
            ElidedLabel label(c.text);
            label.setFont(orv::ORVFonts::body(pixelSize, QFont::DemiBold));
            label.resize(label.sizeHint());
            EXPECT_EQ(label.displayedText().toStdString(), c.shown.toStdString());
            EXPECT_EQ(label.text(), c.text) << "copied and read out as it is";
        }
    }
}

TEST(PlainText, OutsideTextIsShownAsWritten)
{
    QLabel label;
    label.setTextFormat(Qt::AutoText);
    const QString name = QStringLiteral("<i>client</i> & <b>co</b>");
    orv::setPlainText(&label, name);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), name);
    // Rendered as rich text the tags would vanish and the label be narrower.
    EXPECT_GE(label.sizeHint().width(), label.fontMetrics().horizontalAdvance(name));

    const QString tip = orv::plainTextToolTip(QStringLiteral("a <b>b</b>\nc"));
    EXPECT_TRUE(Qt::mightBeRichText(tip));
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;")));
    EXPECT_TRUE(orv::plainTextToolTip(QString()).isEmpty());
}

// Return on a focused button used to do nothing (the screens' buttons are
// never automatic defaults) or, in a dialog, to press its default instead.
TEST(ButtonKeys, ReturnAndEnterPressTheFocusedButtonBeforeAnyWindowShortcut)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    QPushButton *bordered = borderedButton(QStringLiteral("Scan Again"), QStringLiteral("bordered"),
                                           ButtonLook::padded);
    QPushButton *prominent = mainActionButton(QStringLiteral("Review"), QStringLiteral("prominent"));
    QPushButton *symbol = symbolButton(QStringLiteral("xmark"), Qt::white, 12, QStringLiteral("symbol"),
                                       QStringLiteral("Close"), QStringLiteral("Close"));
    auto *painted = new PaintedButton(orv::ORVRadius::sm);
    auto *toggle = new ToggleSwitch(QStringLiteral("Docker"));
    for (QWidget *widget : std::initializer_list<QWidget *>{bordered, prominent, symbol, painted, toggle})
        column->addWidget(widget);
    int shortcutPresses = 0;
    auto *returnShortcut = new QShortcut(QKeySequence(Qt::Key_Return), &window);
    QObject::connect(returnShortcut, &QShortcut::activated, &window, [&] { ++shortcutPresses; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{bordered, prominent, symbol, painted}) {
        SCOPED_TRACE(button->metaObject()->className());
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicked.count(), 2);
        QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(clicked.count(), 2) << "Ctrl+Return is a shortcut's, not the button's";
    }
    EXPECT_EQ(shortcutPresses, 0) << "a focused button's Return never reaches the window's shortcut";

    // A toggle keeps Space: Return goes on to the window.
    toggle->setFocus(Qt::TabFocusReason);
    const int before = shortcutPresses;
    QTest::keyClick(toggle, Qt::Key_Return);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(shortcutPresses, before + 1);
}

// A link's focus ring keeps clear of its title at every scale: the window's
// background shows between the ring and the title's nearest stroke.
TEST(LinkButton, TheFocusRingKeepsClearOfTheTitle)
{
    QWidget window;
    fillBackground(&window, AppTheme::windowFill());
    auto *column = new QVBoxLayout(&window);
    orv::ORVPlainButton *const links[] = {
        linkButton(QStringLiteral("Clear All"), QStringLiteral("clear-all"), AppTheme::accent()),
        backButton(QStringLiteral("All Projects"), QStringLiteral("all-projects")),
    };
    for (orv::ORVPlainButton *link : links)
        column->addWidget(link);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto unlike = [](QRgb one, QRgb other) {
        return std::max({std::abs(qRed(one) - qRed(other)), std::abs(qGreen(one) - qGreen(other)),
                         std::abs(qBlue(one) - qBlue(other)), std::abs(qAlpha(one) - qAlpha(other))})
               > 48;
    };
    const auto grabbed = [](QWidget *widget) {
        QCoreApplication::processEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    for (orv::ORVPlainButton *link : links) {
        SCOPED_TRACE(link->text().toStdString());
        link->clearFocus();
        const QImage without = grabbed(link);
        tarnel::testing::useKeyboardIn(link);
        link->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(link->hasFocus());
        const QImage with = grabbed(link);
        ASSERT_EQ(with.size(), without.size());
        tarnel::testing::saveScreenshot(
            link,
            QStringLiteral("link-focused-%1-x%2").arg(link->objectName(), QString::number(link->devicePixelRatioF())));

        QRect title;
        for (int y = 0; y < without.height(); ++y) {
            for (int x = 0; x < without.width(); ++x) {
                if (unlike(without.pixel(x, y), without.pixel(0, 0)))
                    title |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(title.isEmpty());
        // The clear pixels between each pixel the ring changed and the
        // title's box, the fewest of them.
        int gap = std::max(with.width(), with.height());
        int ring = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (!unlike(with.pixel(x, y), without.pixel(x, y)))
                    continue;
                ++ring;
                const int across = std::max({title.left() - x, x - title.right(), 0});
                const int down = std::max({title.top() - y, y - title.bottom(), 0});
                gap = std::min(gap, std::max(across, down) - 1);
            }
        }
        EXPECT_GT(ring, 0) << "no ring shows";
        EXPECT_GE(gap, link->devicePixelRatioF()) << "the ring comes within a point of the title";
    }
}

TEST(ConfirmationBox, OpensOnItsSafeChoiceAndReturnPressesTheButtonTabFocused)
{
    QWidget parent;
    parent.resize(600, 400);
    parent.show();
    Confirmation confirmation;
    confirmation.objectName = QStringLiteral("move-confirmation");
    confirmation.title = QStringLiteral("Move to Trash?");
    confirmation.buttons = {{QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole, QStringLiteral("move")},
                            {QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("cancel")}};
    confirmation.escapeButton = 1;

    struct Case {
        const char *name;
        int defaultButton;
        int tabs;
        Qt::Key key;
        int expected;
    };
    // No default named: the escape button is the default.
    const Case cases[] = {
        {"Return on the default", 1, 0, Qt::Key_Return, 1},  {"Return with no default named", -1, 0, Qt::Key_Return, 1},
        {"Tab, then Return", 1, 1, Qt::Key_Return, 0},       {"Tab, then Enter", 1, 1, Qt::Key_Enter, 0},
        {"Tab twice, then Return", 1, 2, Qt::Key_Return, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        confirmation.defaultButton = c.defaultButton;
        QList<int> chosen;
        QPointer<ConfirmationBox> box = openConfirmation(&parent, confirmation);
        ASSERT_TRUE(box);
        QObject::connect(box, &ConfirmationBox::chosen, &parent, [&](int index) { chosen.append(index); });
        QApplication::setActiveWindow(box);
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        auto *cancel = box->findChild<QPushButton *>(QStringLiteral("cancel"));
        EXPECT_EQ(box->defaultButton(), cancel);
        EXPECT_EQ(QApplication::focusWidget(), cancel) << "the box opens with the safe choice focused";
        for (int tab = 0; tab < c.tabs; ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(chosen, QList<int>{c.expected});
        tarnel::testing::flushDeletes();
    }
}

// A destructive confirmation, made from its texts, answers 0 only for its
// destructive button; the way out is the default and Escape's answer.
TEST(ConfirmationBox, OpensWithoutBlockingAndReportsTheButtonChosen)
{
    QWidget parent;
    parent.show();
    const DestructiveConfirmationTexts texts{
        QStringLiteral("Delete <b>the record</b>?"),
        QStringLiteral("Folder <i>x</i> stays in the Trash."),
        QStringLiteral("Delete & Forget"),
        QStringLiteral("Cancel"),
    };

    struct Answer {
        const char *name;
        std::function<void(QMessageBox *)> act;
        int expected;
    };
    const Answer answers[] = {
        {"confirm button",
         [](QMessageBox *box) {
             QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("delete-record-confirm")), Qt::LeftButton);
         },
         confirmedAnswer},
        {"cancel button",
         [](QMessageBox *box) {
             QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("delete-record-cancel")), Qt::LeftButton);
         },
         1},
        {"Escape", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }, 1},
        {"Return presses the default button", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }, 1},
    };
    for (const Answer &answer : answers) {
        SCOPED_TRACE(answer.name);
        QList<int> chosen;
        QPointer<ConfirmationBox> box = openDestructiveConfirmation(&parent, QStringLiteral("delete-record"), texts);
        QObject::connect(box, &ConfirmationBox::chosen, &parent, [&](int index) { chosen.append(index); });
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), texts.title);
        EXPECT_EQ(box->text(), texts.title);
        EXPECT_EQ(box->informativeText(), texts.message);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->objectName(), QStringLiteral("delete-record-confirmation"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(informative, nullptr);
        EXPECT_EQ(informative->textFormat(), Qt::PlainText);
        auto *confirm = box->findChild<QPushButton *>(QStringLiteral("delete-record-confirm"));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(box->buttonRole(confirm), QMessageBox::DestructiveRole);
        // "&" is the title's own, not a mnemonic.
        EXPECT_EQ(confirm->text(), QStringLiteral("Delete && Forget"));

        answer.act(box);
        EXPECT_EQ(chosen, QList<int>{answer.expected});
        tarnel::testing::flushDeletes();
        EXPECT_TRUE(box.isNull());
    }
}

// A dot chip's dot is drawn in its own colour, not in the text's; beside
// the info pills of the group's header it stands as tall as they do.
TEST(DotChip, TheDotTakesItsOwnColourAndThePillLookMatchesAnInfoPill)
{
    const QColor dotColor(220, 40, 40);
    for (DotChipLook look : {DotChipLook::pill, DotChipLook::summary}) {
        DotChip chip(QStringLiteral("Safe 1.2 GB"), dotColor, look);
        chip.resize(chip.sizeHint());
        const QImage image = chip.grab().toImage();
        const QRectF dot = chip.pillLayout().iconRect.translated(chip.capsuleRect().topLeft());
        const QPoint centre = dot.center().toPoint();
        EXPECT_LE(tarnel::testing::colorDistance(tarnel::testing::pixelAt(image, centre.x(), centre.y()), dotColor), 24)
            << "look " << int(look);
        EXPECT_EQ(chip.accessibleName(), QStringLiteral("Safe 1.2 GB"));
    }
    DotChip pill(QStringLiteral("Safe 1.2 GB"), dotColor, DotChipLook::pill);
    InfoPill info(QStringLiteral("Modified 3 days ago"), QStringLiteral("clock"));
    EXPECT_EQ(pill.sizeHint().height(), info.sizeHint().height());
}

TEST(BusyIndicator, TheArcTurnsClockwiseOneTurnPerPeriod)
{
    const struct {
        qint64 elapsedMs;
        qreal start;
    } cases[] = {{0, 90}, {225, 0}, {450, -90}, {899, 90 - 899 * 0.4}, {900, 90}, {1125, 0}, {-5, 90}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(busyArcStartDegrees(c.elapsedMs), c.start) << c.elapsedMs;
    EXPECT_DOUBLE_EQ(busyArcStartDegrees(100, 0), 90) << "no period: no turn, no division by zero";
}

TEST(BusyIndicator, MovesWhileShownAndStopsWhenHidden)
{
    QWidget window;
    auto *indicator = new BusyIndicator(&window);
    window.resize(40, 40);
    EXPECT_FALSE(indicator->isTurning());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(indicator->isTurning());
    EXPECT_EQ(indicator->size(), QSize(BusyIndicator::diameter, BusyIndicator::diameter));
    const QImage first = indicator->grab().toImage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator->grab().toImage() != first; }, 10'000))
        << "an indeterminate indicator moves; it never sits still as a full bar";

    indicator->hide();
    EXPECT_FALSE(indicator->isTurning());
    indicator->show();
    EXPECT_TRUE(indicator->isTurning());
    window.hide();
    EXPECT_FALSE(indicator->isTurning());
}

// The arc turns on a faint track, the whole ring round: where the arc is
// not, the track is, in its own colour.
TEST(BusyIndicator, TheArcTurnsOnAFaintTrack)
{
    BusyIndicator indicator;
    indicator.resize(BusyIndicator::diameter, BusyIndicator::diameter);
    const QColor background = orv::ORVColors::background;
    QImage image(indicator.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    // Not shown, it has not turned: the arc runs from twelve o'clock to
    // past three, so the left and the bottom are track alone.
    indicator.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor track = AppTheme::busyTrack();
    const float a = track.alphaF();
    const QColor trackOnBackground = QColor::fromRgbF(track.redF() * a + background.redF() * (1 - a),
                                                      track.greenF() * a + background.greenF() * (1 - a),
                                                      track.blueF() * a + background.blueF() * (1 - a));
    constexpr int antialiasing = 12;
    const int middle = BusyIndicator::diameter / 2;
    const int last = BusyIndicator::diameter - 1;
    const struct {
        const char *where;
        QPoint point;
    } trackPoints[] = {{"nine o'clock", {0, middle}}, {"six o'clock", {middle, last}}};
    for (const auto &point : trackPoints) {
        EXPECT_LE(colorDistance(image.pixelColor(point.point), trackOnBackground), antialiasing)
            << point.where << ": " << qPrintable(image.pixelColor(point.point).name()) << ", the track "
            << qPrintable(trackOnBackground.name());
    }
    EXPECT_LE(colorDistance(image.pixelColor(last, middle), AppTheme::controlAccent()), antialiasing)
        << "three o'clock is on the arc";
    EXPECT_GT(colorDistance(trackOnBackground, background), 24) << "the track is seen";
    // but faint: nearer the background than the tertiary text it is made of.
    EXPECT_LT(colorDistance(trackOnBackground, background),
              colorDistance(trackOnBackground, orv::ORVColors::textTertiary));
}

TEST(CommonControls, Screenshot)
{
    QWidget panel;
    panel.setAutoFillBackground(true);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, orv::ORVColors::background);
    panel.setPalette(palette);
    auto *column = new QVBoxLayout(&panel);
    auto *off = new ToggleSwitch(QStringLiteral("Docker"));
    auto *on = new ToggleSwitch(QStringLiteral("Xcode DerivedData"));
    on->setChecked(true);
    auto *segments = new SegmentedControl;
    segments->addSegment(QStringLiteral("Treemap"), QStringLiteral("a"));
    segments->addSegment(QStringLiteral("List"), QStringLiteral("b"));
    segments->addSegment(QStringLiteral("Doughnut"), QStringLiteral("c"));
    segments->setCurrentIndex(1);
    auto *path = new ElidedLabel(QStringLiteral("/home/dev/Work/client-a/very/deep/folder/node_modules"));
    column->addWidget(off);
    column->addWidget(on);
    column->addWidget(segments);
    column->addWidget(path);
    panel.resize(220, panel.sizeHint().height());
    const QString folder = QStringLiteral(TARNEL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(panel.grab().save(folder + QStringLiteral("/common-controls.png")));
}

// A button's symbol and title stand apart: the style alone leaves 4 pixels,
// which reads as one glyph ("⊗Clear").
TEST(ButtonSymbol, LeavesTheGapBetweenSymbolAndTitle)
{
    for (const char *symbol : {"xmark.circle", "checkmark.circle", "trash"}) {
        QPushButton button(QStringLiteral("Clear"));
        QPalette palette = button.palette();
        palette.setColor(QPalette::Button, QColor(40, 40, 40));
        palette.setColor(QPalette::ButtonText, Qt::white);
        button.setPalette(palette);
        setButtonSymbol(&button, QString::fromLatin1(symbol), Qt::white, 14);
        button.resize(button.sizeHint());
        const QImage image = button.grab().toImage();
        const qreal scale = image.devicePixelRatio();
        // Columns with light ink along the button's middle band.
        QList<bool> ink;
        for (int x = 0; x < image.width(); ++x) {
            bool any = false;
            for (int y = int(image.height() * 0.3); y < int(image.height() * 0.7) && !any; ++y)
                any = image.pixelColor(x, y).lightness() > 150;
            ink.append(any);
        }
        // The symbol is 14 points wide and may have gaps of its own (a
        // ring round a cross): it ends at its last inked column in them.
        const qsizetype iconStart = ink.indexOf(true);
        ASSERT_GE(iconStart, 0) << symbol;
        const qsizetype iconExtentEnd = std::min(ink.size(), iconStart + qsizetype(std::ceil(14 * scale)));
        qsizetype iconEnd = iconStart + 1;
        for (qsizetype x = iconStart; x < iconExtentEnd; ++x) {
            if (ink.at(x))
                iconEnd = x + 1;
        }
        const qsizetype textStart = ink.indexOf(true, iconEnd);
        ASSERT_GT(textStart, iconEnd) << symbol;
        // A point of antialiasing; on a finer grid an edge lands on any of
        // its pixels, so up to one pixel less than a point more.
        EXPECT_GE(textStart - iconEnd, (buttonSymbolGap - 1) * scale - (scale - 1)) << symbol;
        // A wider icon must not cost the title its room.
        EXPECT_GE(button.sizeHint().width(),
                  button.fontMetrics().horizontalAdvance(button.text()) + 14 + buttonSymbolGap);
    }
}

// At scale 2 every button symbol was drawn at half size in the top-left of
// its room: the glyph made at ratio 2 was painted into the icon image before
// the image's ratio was set. This runs at the process's own ratio; ctest runs
// it again with QT_SCALE_FACTOR=2 (ButtonSymbolAtScale2).
TEST(ButtonSymbol, IsDrawnWholeAndCentredAtTheScreensRatio)
{
    const QColor ink(255, 0, 0);
    QWidget panel;
    auto *column = new QVBoxLayout(&panel);
    QPushButton *button = borderedButton(QStringLiteral("Scan Again"), QStringLiteral("scan"), ButtonLook::padded,
                                         std::nullopt);
    setButtonSymbol(button, QStringLiteral("square.fill"), ink, 14);
    column->addWidget(button);
    panel.show();
    QCoreApplication::processEvents();

    // The box of the symbol's ink, in points of the button.
    auto inkBox = [&](const QImage &image) {
        const qreal ratio = image.devicePixelRatio();
        QRect pixels;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (colorDistance(image.pixelColor(x, y), ink) < 60)
                    pixels |= QRect(x, y, 1, 1);
            }
        }
        return QRectF(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio);
    };
    const QImage shown = button->grab().toImage();
    SCOPED_TRACE(shown.devicePixelRatio());
    const QRectF box = inkBox(shown);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.width(), 14, 1);
    EXPECT_NEAR(box.height(), 14, 1);
    EXPECT_NEAR(box.center().y(), button->height() / 2.0, 1.5) << "the symbol stands in the button's middle";
    EXPECT_GE(box.left(), 3) << "after the button's own padding";
    tarnel::testing::saveScreenshot(&panel, QStringLiteral("button-symbol-ratio-%1").arg(shown.devicePixelRatio()));
}

// The style pads a title only up to its least button width: "Reset
// Onboarding…" touched its border.
TEST(CompactButton, KeepsItsTitleClearOfTheBorder)
{
    QWidget panel;
    panel.setPalette(darkPalette());
    auto *column = new QVBoxLayout(&panel);
    QPushButton *button = borderedButton(QStringLiteral("Reset Onboarding\u2026"), QStringLiteral("reset"));
    column->addWidget(button);
    column->addStretch(1);
    panel.show();
    QCoreApplication::processEvents();
    button->resize(button->minimumSize());
    const QImage image = button->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    // Columns with the title's light ink along the middle band, clear of the frame.
    int first = -1;
    int last = -1;
    for (int x = int(3 * scale); x < image.width() - int(3 * scale); ++x) {
        for (int y = int(image.height() * 0.35); y < int(image.height() * 0.65); ++y) {
            if (image.pixelColor(x, y).lightness() > 170) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    ASSERT_GE(first, 0);
    EXPECT_GE(first / scale, AppLayout::buttonTitlePaddingX - 1);
    EXPECT_GE((image.width() - 1 - last) / scale, AppLayout::buttonTitlePaddingX - 1);
    tarnel::testing::saveScreenshot(&panel, QStringLiteral("compact-button-reset-onboarding"));
}

// "Clear History" was drawn as its way out is: a destructive button's title
// is drawn in the colour of what cannot be undone, whatever else it asks.
TEST(ConfirmationBox, DrawsOnlyTheDestructiveButtonsTitleInTheDestructiveColour)
{
    QWidget parent;
    parent.show();
    Confirmation confirmation;
    confirmation.objectName = QStringLiteral("alert");
    confirmation.title = QStringLiteral("Clear All History?");
    confirmation.buttons = {{QStringLiteral("Clear History"), QMessageBox::DestructiveRole, QStringLiteral("clear")},
                            {QStringLiteral("Reveal"), QMessageBox::ActionRole, QStringLiteral("reveal")},
                            {QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("cancel")}};
    confirmation.escapeButton = 2;
    QPointer<ConfirmationBox> box = openConfirmation(&parent, confirmation);
    ASSERT_TRUE(box);
    QCoreApplication::processEvents();
    for (const auto &[name, destructive] : {std::pair{"clear", true}, {"reveal", false}, {"cancel", false}}) {
        SCOPED_TRACE(name);
        auto *button = box->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        const QImage image = button->grab().toImage();
        qsizetype inColour = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inColour += colorDistance(image.pixelColor(x, y), AppTheme::protectedColor()) <= 24 ? 1 : 0;
        }
        if (destructive)
            EXPECT_GT(inColour, 20) << "the title's strokes";
        else
            EXPECT_EQ(inColour, 0);
    }
    box->close();
    tarnel::testing::flushDeletes();
}

// Alerts speak in the application's font and are wide enough for their
// title, which a window manager would otherwise cut.
TEST(ConfirmationBox, UsesTheApplicationFontAndFitsItsTitle)
{
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    Confirmation confirmation;
    confirmation.objectName = QStringLiteral("alert");
    confirmation.title = QStringLiteral("Move Selected Items to Trash?");
    confirmation.message = QStringLiteral("They can be put back from the Trash.");
    confirmation.buttons = {{QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("cancel")},
                            {QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole, QStringLiteral("move")}};
    QPointer<QMessageBox> box = openConfirmation(&parent, confirmation);
    QCoreApplication::processEvents();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->font().family(), orv::ORVFonts::display(13, QFont::Normal).family());
    const int titleWidth = QFontMetrics(box->font()).horizontalAdvance(confirmation.title);
    EXPECT_GE(box->width(), titleWidth + 120);
    box->close();
}
