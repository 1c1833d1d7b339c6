/*
 * Drives the sheet for adding an ignore rule through its widgets and checks what it shows, stores
 * and draws. A ScreenHarness supplies the store, the scan result and the folder answers;
 * OpenComposer opens the sheet on that store and finds its children by object name. The tests
 * choose a kind, enter a value and press a button or key, then read the rules and the scan result
 * back from the same store. The harness has to be declared before the sheet so that it outlives
 * it. The last test compares pixels, with over() and between() giving the expected colours.
 */
#include "screens/common/ignorerulecomposer.h"

#include "config/ignorerulestore.h"
#include "platform/platformwords.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/colordistance.h"
#include "support/namedchild.h"
#include "widgets/apptheme.h"
#include "widgets/segmentedcontrol.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnel;
using namespace tarnel::testing;
using Kind = IgnoreRule::Kind;

namespace {

// A shown window for the sheet to be modal over, and the sheet, opened.
struct OpenComposer {
    // Parent of the sheet: a sheet still alive at the end of a test is deleted along with this
    // window.
    QWidget window;
    // The sheet can be deleted before this struct is, so a QPointer is held: it turns null then,
    // where a plain pointer would dangle.
    QPointer<IgnoreRuleComposer> composer;

    // Without a prefill the sheet starts empty; with one it starts from that artefact.
    OpenComposer(AppStore &store, const std::optional<ArtefactItem> &prefill = std::nullopt)
    {
        window.resize(900, 700);
        window.show();
        composer = new IgnoreRuleComposer(new IgnoreRuleComposerPresenter(store.ignoreRules(), store.scanSession(),
                                                                          store.ignoreActions(), prefill,
                                                                          QDir::homePath()),
                                          store.folderAsker(), &window);
        // open() returns at once, where exec() would block in this constructor and leave the test
        // no chance to drive the sheet.
        composer->open();
    }

    template <typename T>
    T *find(const char *name) const
    {
        return tarnel::testing::namedChild<T>(composer, QString::fromLatin1(name));
    }
    QPushButton *addButton() const { return find<QPushButton>("composer-add"); }
    QLineEdit *value() const { return find<QLineEdit>("composer-value"); }
    // Sends a real press and release to the segment, so a change of kind runs the same handling as
    // a user's click. Setting an index directly could skip that.
    void chooseKind(const char *segment) const { QTest::mouseClick(find<QAbstractButton>(segment), Qt::LeftButton); }
};

} // namespace

TEST(IgnoreRuleComposer, OpensAsAnEmptyPathPatternUntilSomethingIsTyped)
{
    ScreenHarness harness;
    OpenComposer sheet(harness.store());
    // The segment's index is compared with the enum's number, so the segments must stand in the
    // same order as the values of Kind.
    EXPECT_EQ(sheet.find<SegmentedControl>("composer-kind")->currentIndex(), int(Kind::pathPattern));
    EXPECT_EQ(sheet.value()->text(), QString());
    EXPECT_EQ(sheet.value()->placeholderText(), QStringLiteral("**/node_modules"));
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    saveScreenshot(sheet.composer, QStringLiteral("composer-path-pattern"));
    expectLayoutHoldsAsShown(sheet.composer, QStringLiteral("composer"), QStringLiteral("path pattern"));

    // Blanks alone do not count as a value. Nothing clears the field before "release" is typed, so
    // the button has to turn on for text with blanks in front of it.
    QTest::keyClicks(sheet.value(), QStringLiteral(" \t "));
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    QTest::keyClicks(sheet.value(), QStringLiteral("release"));
    EXPECT_TRUE(sheet.addButton()->isEnabled());

    // The type menu keeps node_modules until changed and needs no text.
    sheet.value()->clear();
    sheet.chooseKind("composer-kind-artefact-type");
    auto *types = sheet.find<QComboBox>("composer-type");
    EXPECT_TRUE(types->isVisible());
    EXPECT_FALSE(sheet.value()->isVisible());
    EXPECT_EQ(types->currentText(), QStringLiteral("node_modules"));
    // It offers the types a scan of this system can find.
    QStringList offered;
    // Compares the raw values kept as item data, not the titles on show. List equality also covers
    // the order, so a menu with the right types in another order fails.
    for (int index = 0; index < types->count(); ++index)
        offered.append(types->itemData(index).toString());
    QStringList expected;
    for (ArtefactType type : ignoreRuleTypes(ArtefactType::nodeModules))
        expected.append(rawValue(type));
    EXPECT_EQ(offered, expected);
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    saveScreenshot(sheet.composer, QStringLiteral("composer-artefact-type"));
    expectLayoutHoldsAsShown(sheet.composer, QStringLiteral("composer"), QStringLiteral("artefact type"));

    sheet.chooseKind("composer-kind-folder");
    EXPECT_EQ(sheet.value()->placeholderText(), platform::platformWords().exampleFolder);

    sheet.chooseKind("composer-kind-project");
    EXPECT_EQ(sheet.value()->placeholderText(), QStringLiteral("Project name or path"));
    // The field is still empty from the clear() further up. The button was enabled for the
    // artefact type, so this also shows that it is judged afresh when the kind changes.
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    saveScreenshot(sheet.composer, QStringLiteral("composer-project"));
    expectLayoutHoldsAsShown(sheet.composer, QStringLiteral("composer"), QStringLiteral("project"));
}

// The type picked from the menu, by keyboard, is the type the rule ignores.
TEST(IgnoreRuleComposer, TheTypePickedFromTheMenuIsTheOneTheRuleIgnores)
{
    ScreenHarness harness;
    OpenComposer sheet(harness.store());
    sheet.chooseKind("composer-kind-artefact-type");
    auto *types = sheet.find<QComboBox>("composer-type");
    ASSERT_EQ(types->currentText(), QStringLiteral("node_modules"));
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    const QString picked = types->currentText();
    // Stops here if the key did not move the choice: the checks below would then pass or fail for
    // the default type and say nothing about picking.
    ASSERT_NE(picked, QStringLiteral("node_modules"));
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    const QList<IgnoreRule> rules = harness.store().ignoreRules().rules();
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules.first().kind(), Kind::artefactType);
    // Reads the menu after the sheet has closed. That works because the closed sheet waits for its
    // deferred delete, so flushDeletes() must not run before this line.
    EXPECT_EQ(rules.first().value(), types->currentData().toString());
    // Goes from the stored raw value back to the enum and on to its title, which must be the text
    // the user saw. A raw value that names no type has no value() to give and fails the test.
    EXPECT_EQ(title(enumFromRawValue<ArtefactType>(rules.first().value()).value()), picked);
    EXPECT_NE(rules.first().value(), rawValue(ArtefactType::nodeModules));
}

TEST(IgnoreRuleComposer, PrefilledFromAnArtefactAddsItsFolderAndTakesItOutOfTheResult)
{
    ScreenHarness harness;
    const ArtefactItem ignored = harness.folderItem(QStringLiteral("shop/node_modules"));
    const ArtefactItem kept = harness.folderItem(QStringLiteral("blog/node_modules"));
    // Both artefacts have to be in the result before the sheet opens, as the end of the test
    // counts what the new rule leaves of it.
    harness.showScan(ScreenHarness::resultOf({ignored, kept}));

    OpenComposer sheet(harness.store(), ignored);
    EXPECT_EQ(sheet.find<SegmentedControl>("composer-kind")->currentIndex(), int(Kind::folder));
    EXPECT_EQ(sheet.value()->text(), ignored.path);
    EXPECT_TRUE(sheet.find<QPushButton>("composer-choose-folder")->isVisible());
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    saveScreenshot(sheet.composer, QStringLiteral("composer-folder"));
    expectLayoutHoldsAsShown(sheet.composer, QStringLiteral("composer"), QStringLiteral("folder"));

    // Switching kinds keeps the text; the type stays the artefact's.
    sheet.chooseKind("composer-kind-path-pattern");
    EXPECT_EQ(sheet.value()->text(), ignored.path);
    sheet.chooseKind("composer-kind-folder");

    // The spy has to be connected before the click that closes the sheet. The signal carries the
    // dialog's result code, so at(0).at(0) is the first argument of the first emission.
    QSignalSpy finished(sheet.composer.data(), &QDialog::finished);
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));

    const QList<IgnoreRule> &rules = harness.store().ignoreRules().rules();
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules.at(0).kind(), Kind::folder);
    EXPECT_EQ(rules.at(0).value(), ignored.path);
    EXPECT_EQ(rules.at(0).label(), QStringLiteral("node_modules"));
    EXPECT_TRUE(rules.at(0).enabled());
    // No second scan is run: storing the rule alone takes the artefact out of the current result,
    // from two items down to the one in the other project.
    const QList<ArtefactItem> &left = harness.store().scanSession().result().artefacts;
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).id, kept.id);

    // Runs the deferred delete that closing the sheet has queued; the QPointer is null from then
    // on.
    flushDeletes();
    EXPECT_TRUE(sheet.composer.isNull()) << "the sheet deletes itself once closed";
}

TEST(IgnoreRuleComposer, ReturnAddsOnlyWhileEnabledAndEscapeClosesWithoutAdding)
{
    ScreenHarness harness;
    {
        // The block destroys this sheet and its window before the second one opens. The store
        // belongs to the harness outside, so the rule added here is still there for the later
        // count.
        OpenComposer sheet(harness.store());
        QSignalSpy finished(sheet.composer.data(), &QDialog::finished);
        // The field is empty, so "Add Rule" is disabled and Return must neither add a rule nor
        // close the sheet.
        QTest::keyClick(sheet.value(), Qt::Key_Return);
        EXPECT_EQ(finished.count(), 0) << "Return while \"Add Rule\" is disabled";
        QTest::keyClicks(sheet.value(), QStringLiteral("**/dist"));
        QTest::keyClicks(sheet.find<QLineEdit>("composer-label"), QStringLiteral("Builds"));
        // Return is pressed in the label field this time, which shows that it adds the rule from
        // there too and not just from the value field.
        QTest::keyClick(sheet.find<QLineEdit>("composer-label"), Qt::Key_Return);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    }
    ASSERT_EQ(harness.store().ignoreRules().rules().size(), 1);
    EXPECT_EQ(harness.store().ignoreRules().rules().at(0).label(), QStringLiteral("Builds"));

    OpenComposer sheet(harness.store());
    QSignalSpy finished(sheet.composer.data(), &QDialog::finished);
    QTest::keyClicks(sheet.value(), QStringLiteral("**/other"));
    QTest::keyClick(sheet.value(), Qt::Key_Escape);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    EXPECT_EQ(harness.store().ignoreRules().rules().size(), 1);
}

TEST(IgnoreRuleComposer, OnlyAddRuleIsTheDefaultButtonAndReturnOnAFocusedButtonPressesThatButton)
{
    ScreenHarness harness;
    // The prefill makes "Add Rule" enabled. On an empty sheet the default button could not answer
    // Return, and the key press on Cancel below would prove less.
    OpenComposer sheet(harness.store(), harness.folderItem(QStringLiteral("shop/node_modules")));
    for (QPushButton *button : sheet.composer->findChildren<QPushButton *>()) {
        const bool isAdd = button == sheet.addButton();
        EXPECT_EQ(button->isDefault(), isAdd) << button->objectName().toStdString();
        // Push buttons in a dialog have autoDefault on unless told otherwise, and one with it on
        // takes over as default while it has the focus. Every button but "Add Rule" therefore
        // needs it off.
        if (!isAdd) {
            EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
        }
    }
    // Return on the focused Cancel does what the ring is on: it cancels.
    sheet.find<QPushButton>("composer-cancel")->setFocus();
    QSignalSpy finished(sheet.composer.data(), &QDialog::finished);
    QTest::keyClick(sheet.find<QPushButton>("composer-cancel"), Qt::Key_Return);
    ASSERT_EQ(finished.count(), 1);
    // With autoDefault off, Return can pass from a focused button to the dialog's default one.
    // Rejected shows that Cancel took the key; Accepted would mean that "Add Rule" did.
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

TEST(IgnoreRuleComposer, FolderTypedUnderTildeIsStoredInTheHomeFolderAndARelativeOneCannotBeAdded)
{
    ScreenHarness harness;
    OpenComposer sheet(harness.store());
    sheet.chooseKind("composer-kind-folder");
    QTest::keyClicks(sheet.value(), QStringLiteral("Work/ClientA"));
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    // keyClicks() adds to what is there, so without this the field would read
    // "Work/ClientA~/Work/ClientA".
    sheet.value()->clear();
    QTest::keyClicks(sheet.value(), QStringLiteral("~/Work/ClientA"));
    ASSERT_TRUE(sheet.addButton()->isEnabled());
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    ASSERT_EQ(harness.store().ignoreRules().rules().size(), 1);
    // The tilde is replaced before storing, so the rule holds a full path. The sheet was given
    // QDir::homePath() while this expects harness.home(), so the harness has to make the two the
    // same folder.
    EXPECT_EQ(harness.store().ignoreRules().rules().at(0).value(),
              harness.home().path() + QStringLiteral("/Work/ClientA"));
}

TEST(IgnoreRuleComposer, ChooseFolderStandardizesTheChoiceAndACancelKeepsTheTypedPath)
{
    ScreenHarness harness;
    OpenComposer sheet(harness.store());
    sheet.chooseKind("composer-kind-folder");
    QTest::keyClicks(sheet.value(), QStringLiteral("/typed/path"));
    // An empty optional stands for a cancelled folder dialog. The answer has to be in place before
    // the click, because the question is asked while the click is handled.
    harness.answerFolderQuestions(
        [](QWidget *, const FolderQuestion &) -> std::optional<QString> { return std::nullopt; });
    QTest::mouseClick(sheet.find<QPushButton>("composer-choose-folder"), Qt::LeftButton);
    EXPECT_EQ(sheet.value()->text(), QStringLiteral("/typed/path"));
    harness.answerFolderQuestions(
        [](QWidget *, const FolderQuestion &) -> std::optional<QString> { return QStringLiteral("/srv/a/../b/"); });
    QTest::mouseClick(sheet.find<QPushButton>("composer-choose-folder"), Qt::LeftButton);
    // "/srv/a/../b/" loses "a/.." and the trailing slash, which leaves "/srv/b". The draft is
    // checked as well, since the rule is made from it and not just the field shown.
    EXPECT_EQ(sheet.value()->text(), QStringLiteral("/srv/b"));
    EXPECT_EQ(sheet.composer->draft().value, QStringLiteral("/srv/b"));
    EXPECT_EQ(sheet.find<SegmentedControl>("composer-kind")->currentIndex(), int(Kind::folder));
}

// "Choose…" once opened the scan panel ("Scan", at the home folder): it asks
// for the rule's folder, where the field points or as near to it as exists.
TEST(IgnoreRuleComposer, ChooseAsksForTheRulesFolderWhereTheFieldPoints)
{
    ScreenHarness harness;
    // Makes the one folder the cases below rely on; the deeper paths they type are missing on
    // purpose.
    makeHomeFolders(harness, {QStringLiteral("Work/ClientA")});
    const QString home = harness.home().path();
    OpenComposer sheet(harness.store());
    sheet.chooseKind("composer-kind-folder");
    struct Case {
        QString typed;
        QString opensIn;
    };
    // An empty field opens at home. ".../Work/ClientA/gone/deeper/" climbs past two missing
    // folders to ClientA. The relative "Work/ClientA" also opens at home, although that folder
    // exists there, because it is not resolved against home. "/no-such-top-folder/a" climbs as far
    // as the root.
    const QList<Case> cases{
        {QString(), home},
        {QStringLiteral("~/Work/ClientA"), home + QStringLiteral("/Work/ClientA")},
        {home + QStringLiteral("/Work/ClientA/gone/deeper/"), home + QStringLiteral("/Work/ClientA")},
        {home + QStringLiteral("/Work/ClientA/../ClientA"), home + QStringLiteral("/Work/ClientA")},
        {QStringLiteral("Work/ClientA"), home},
        {QStringLiteral("/no-such-top-folder/a"), QStringLiteral("/")},
    };
    for (const Case &entry : cases) {
        sheet.value()->clear();
        QTest::keyClicks(sheet.value(), entry.typed);
        // Starts empty on each pass, so a click that asks nothing fails instead of passing on the
        // last question. The handler refers to this variable and must be replaced before another
        // click once the pass is over.
        std::optional<FolderQuestion> asked;
        harness.answerFolderQuestions([&asked](QWidget *, const FolderQuestion &question) -> std::optional<QString> {
            asked = question;
            return std::nullopt;
        });
        QTest::mouseClick(sheet.find<QPushButton>("composer-choose-folder"), Qt::LeftButton);
        ASSERT_TRUE(asked) << qPrintable(entry.typed);
        EXPECT_EQ(asked->title, QStringLiteral("Choose the Folder to Ignore"));
        EXPECT_EQ(asked->acceptTitle, QStringLiteral("Use Folder"));
        EXPECT_EQ(asked->startFolder, entry.opensIn) << qPrintable(entry.typed);
    }
}

// Opened from an artefact, a folder chosen with "Choose…" or typed used to
// give way to the artefact's folder again as soon as the kind changed.
TEST(IgnoreRuleComposer, AFolderChosenOrTypedOverTheArtefactsStaysWhenTheKindChanges)
{
    ScreenHarness harness;
    const ArtefactItem modules = harness.folderItem(QStringLiteral("shop/node_modules"));
    harness.showScan(ScreenHarness::resultOf({modules}));
    OpenComposer sheet(harness.store(), modules);
    QLabel *refusal = sheet.find<QLabel>("composer-refusal");
    harness.answerFolderQuestions(
        [](QWidget *, const FolderQuestion &) -> std::optional<QString> { return QStringLiteral("/srv/b"); });
    QTest::mouseClick(sheet.find<QPushButton>("composer-choose-folder"), Qt::LeftButton);
    sheet.chooseKind("composer-kind-path-pattern");
    // The field was prefilled with the artefact's folder, so this path can only come from the
    // answer given to the folder question.
    EXPECT_EQ(sheet.value()->text(), QStringLiteral("/srv/b"));
    EXPECT_FALSE(refusal->isVisible());
    sheet.chooseKind("composer-kind-project");
    // With an untouched prefill this kind would put in the project's folder. A value the user has
    // changed wins over that.
    EXPECT_EQ(sheet.value()->text(), QStringLiteral("/srv/b"));

    sheet.value()->clear();
    QTest::keyClicks(sheet.value(), QStringLiteral("Work/ClientA"));
    sheet.chooseKind("composer-kind-folder");
    // The same text can be entered under the project kind and is refused here for being relative.
    // The sheet keeps it and gives the reason instead of clearing or replacing it.
    EXPECT_EQ(sheet.value()->text(), QStringLiteral("Work/ClientA"));
    ASSERT_TRUE(refusal->isVisible());
    EXPECT_EQ(refusal->text(), QStringLiteral("A folder rule needs a full path that starts with / or ~/."));
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    saveScreenshot(sheet.composer, QStringLiteral("composer-typed-kept-as-folder"));
}

// A refusal makes the page longer. Near its screen's bottom the sheet does
// not grow past it for the reason's lines: its page scrolls to them instead.
TEST(IgnoreRuleComposer, NearItsScreensBottomARefusalScrollsThePageInsteadOfGrowingPastIt)
{
    ScreenHarness harness;
    OpenComposer sheet(harness.store());
    IgnoreRuleComposer &composer = *sheet.composer;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&composer));
    // Until the window system has put its frame around the sheet, both rectangles are equal and
    // the height taken below would be too small. Where windows get no frame, the wait runs out and
    // the test fails here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return composer.frameGeometry() != composer.geometry(); }));
    sheet.chooseKind("composer-kind-folder");
    const QRect available = composer.screen()->availableGeometry();
    const int height = composer.frameGeometry().height();
    // Its frame's bottom four pixels above the area's, or at the top where
    // the sheet takes the screen's whole height.
    const int top = std::max(available.top(), available.bottom() - 4 - height + 1);
    // In an area from 0 to 799 with a frame 500 high, top is 799 - 4 - 500 + 1 = 296 and the frame
    // ends at 795. The + 1 is there because QRect::bottom() is the last row inside. move() places
    // the frame's corner, so both values come from the frame.
    composer.move(composer.frameGeometry().left(), top);
    // The window system may carry out the move later, so the position is awaited before the sheet
    // is made to grow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return composer.frameGeometry().top() == top; }));
    ASSERT_TRUE(available.contains(composer.frameGeometry()));

    QTest::keyClicks(sheet.value(), QStringLiteral("Work/ClientA"));
    ASSERT_TRUE(sheet.find<QLabel>("composer-refusal")->isVisible());
    // Lets pending layout and resize events run, so that the geometry is read after the sheet has
    // reacted to the refusal.
    QCoreApplication::processEvents();
    EXPECT_TRUE(available.contains(composer.frameGeometry()))
        << composer.frameGeometry().bottom() << " below " << available.bottom();
    // A maximum above zero means the page is taller than its viewport. Without this check the test
    // would also pass if the refusal had needed no extra room.
    EXPECT_GT(sheet.find<QScrollArea>("composer-page")->verticalScrollBar()->maximum(), 0);
    saveScreenshot(sheet.composer, QStringLiteral("composer-refused-near-the-bottom"));
}

TEST(IgnoreRuleComposer, ARuleAlreadyStoredIsNotAddedTwiceAndTheSheetStillCloses)
{
    ScreenHarness harness;
    // Stored directly, before the sheet opens, so that the sheet meets a rule with the same kind
    // and value.
    harness.store().ignoreRules().add(IgnoreRule(Kind::pathPattern, QStringLiteral("**/dist")));
    OpenComposer sheet(harness.store());
    QSignalSpy finished(sheet.composer.data(), &QDialog::finished);
    QTest::keyClicks(sheet.value(), QStringLiteral("**/dist"));
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    // The sheet closes although nothing is added; the user is not left in front of a button that
    // seems to do nothing.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(harness.store().ignoreRules().rules().size(), 1);
}

// Opened from a card, "Project" puts in the project root as "Ignore this
// project" does, and the stored rule takes every artefact of the project out
// of the result; the artefact's own folder, typed back, is refused with its
// reason and "Add Rule" stays disabled.
TEST(IgnoreRuleComposer, ProjectFromAnArtefactIsItsProjectFolderAndAnArtefactFolderIsRefused)
{
    ScreenHarness harness;
    const ArtefactItem modules = harness.folderItem(QStringLiteral("webshop/node_modules"));
    const ArtefactItem dist = harness.folderItem(QStringLiteral("webshop/dist"));
    const ArtefactItem kept = harness.folderItem(QStringLiteral("blog/node_modules"));
    // Two artefacts of one project and one of another: a project rule must take out the first two,
    // where a folder rule would take out just one.
    harness.showScan(ScreenHarness::resultOf({modules, dist, kept}));

    OpenComposer sheet(harness.store(), modules);
    QLabel *refusal = sheet.find<QLabel>("composer-refusal");
    EXPECT_FALSE(refusal->isVisible());

    sheet.chooseKind("composer-kind-project");
    EXPECT_EQ(sheet.value()->text(), harness.tree().path(QStringLiteral("webshop")));
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    EXPECT_FALSE(refusal->isVisible());

    // setText() emits textChanged but not textEdited, so the sheet has to judge the field's
    // content however it got there, and not just keystrokes.
    sheet.value()->setText(modules.path);
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    ASSERT_TRUE(refusal->isVisible());
    EXPECT_EQ(refusal->text(), QStringLiteral("\u201Cnode_modules\u201D is an artefact, not a project. Use the "
                                              "project\u2019s folder or its name."));
    saveScreenshot(sheet.composer, QStringLiteral("composer-project-refused"));
    expectLayoutHoldsAsShown(sheet.composer, QStringLiteral("composer"), QStringLiteral("project refused"));
    // The sheet grew with the reason's lines: its page scrolls only where
    // the sheet already takes its screen's whole height (the offscreen
    // screen at scale 2).
    const auto *page = sheet.find<QScrollArea>("composer-page");
    EXPECT_TRUE(page->verticalScrollBar()->maximum() == 0
                || sheet.composer->frameGeometry().height() == sheet.composer->screen()->availableGeometry().height())
        << sheet.composer->frameGeometry().height();
    QTest::keyClick(sheet.value(), Qt::Key_Return);
    EXPECT_TRUE(harness.store().ignoreRules().rules().isEmpty()) << "Return while refused";

    // The type segment puts back the artefact's type, whatever the menu held.
    sheet.chooseKind("composer-kind-artefact-type");
    auto *types = sheet.find<QComboBox>("composer-type");
    // Moves the menu off node_modules first. Finding that type again after a trip through another
    // kind shows that the segment put it back, not that it was left alone.
    types->setCurrentIndex(types->findData(rawValue(ArtefactType::rustTarget)));
    sheet.chooseKind("composer-kind-folder");
    sheet.chooseKind("composer-kind-artefact-type");
    EXPECT_EQ(types->currentText(), QStringLiteral("node_modules"));

    // What the user typed stays through the kinds, refused again as a project.
    sheet.chooseKind("composer-kind-project");
    // The project's folder came up here earlier, while the prefill was untouched. The field has
    // been changed since, so its text stays, and the refusal returns with the kind.
    EXPECT_EQ(sheet.value()->text(), modules.path);
    EXPECT_TRUE(refusal->isVisible());
    sheet.value()->setText(harness.tree().path(QStringLiteral("webshop")));
    EXPECT_FALSE(refusal->isVisible());
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    const QList<IgnoreRule> &rules = harness.store().ignoreRules().rules();
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules.at(0).kind(), Kind::project);
    EXPECT_EQ(rules.at(0).value(), harness.tree().path(QStringLiteral("webshop")));
    const QList<ArtefactItem> &left = harness.store().scanSession().result().artefacts;
    // Three artefacts went in; both under "webshop" are gone, "dist" included, though the sheet
    // was opened from "node_modules".
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).id, kept.id);
}

namespace {

// `over` at its own opacity on an opaque `under`, as the sheet's field
// blends its translucent fill and edge over the sheet.
QColor over(const QColor &top, const QColor &under)
{
    const float a = top.alphaF();
    // An upper value of 1 at alpha 0.25 over a lower one of 0.2 gives 0.25 + 0.15 = 0.4. The
    // result is opaque, so it can serve as `under` for a further layer, as the edge over the fill
    // does below.
    auto channel = [a](float upper, float lower) { return upper * a + lower * (1 - a); };
    return QColor::fromRgbF(channel(top.redF(), under.redF()), channel(top.greenF(), under.greenF()),
                            channel(top.blueF(), under.blueF()));
}

// Whether each channel of `color` lies from `low` to `high`, give or take
// one step of rounding.
bool between(const QColor &color, const QColor &low, const QColor &high)
{
    // The two bounds may come in either order, as one blend can be darker than the other in one
    // channel and lighter in the next. Bounds of 200 and 180 accept 179 to 201.
    auto within = [](int value, int a, int b) { return value >= std::min(a, b) - 1 && value <= std::max(a, b) + 1; };
    return within(color.red(), low.red(), high.red()) && within(color.green(), low.green(), high.green())
           && within(color.blue(), low.blue(), high.blue());
}

} // namespace

// The text field is the sheet's own: a one-pixel edge in the field-edge
// colour around the inset fill, its corners rounded. Without its style the
// application's style draws a frame of its own, in other colours.
TEST(IgnoreRuleComposer, TheTextFieldHasTheSheetsEdgeAroundItsInsetFill)
{
    ScreenHarness harness;
    OpenComposer sheet(harness.store());
    QLineEdit *field = sheet.value();
    ASSERT_TRUE(field->isVisible());
    const QImage image = sheet.composer->grab().toImage();
    const QRect rect(field->mapTo(sheet.composer.data(), QPoint(0, 0)), field->size());
    // Taken two pixels left of the field, where the sheet itself shows. The expected colours are
    // built on this measured one, so they hold whatever fill the sheet has.
    const QColor sheetFill = pixelAt(image, rect.left() - 2, rect.center().y());
    const QColor fill = over(AppTheme::insetFill(), sheetFill);
    // The style sheet's fill reaches partly under the edge: the edge's
    // pixel lies from the edge colour over the sheet to it over the fill.
    const QColor edgeOverSheet = over(AppTheme::fieldEdge(), sheetFill);
    const QColor edgeOverFill = over(AppTheme::fieldEdge(), fill);
    // If edge and fill looked almost the same, a field with no edge at all could pass the probes
    // below.
    ASSERT_GT(colorDistance(edgeOverSheet, fill), 3) << "the edge stands out from the fill";
    const int middleY = rect.center().y();
    // Forty pixels in, the top and bottom probes stay clear of the rounded corners.
    const int middleX = rect.left() + 40;
    struct Probe {
        const char *where;
        QPoint edge;
        QPoint inside;
    };
    // QRect's right() and bottom() are the last pixels inside the field, so the edge is probed
    // there with no offset and the fill one step further in.
    const Probe probes[] = {
        {"left", {rect.left(), middleY}, {rect.left() + 1, middleY}},
        {"right", {rect.right(), middleY}, {rect.right() - 1, middleY}},
        {"top", {middleX, rect.top()}, {middleX, rect.top() + 1}},
        {"bottom", {middleX, rect.bottom()}, {middleX, rect.bottom() - 1}},
    };
    constexpr int tolerance = 1;
    for (const Probe &probe : probes) {
        const QColor atEdge = pixelAt(image, probe.edge.x(), probe.edge.y());
        const QColor inside = pixelAt(image, probe.inside.x(), probe.inside.y());
        EXPECT_TRUE(between(atEdge, edgeOverSheet, edgeOverFill))
            << probe.where << " edge " << qPrintable(atEdge.name()) << ", expected from "
            << qPrintable(edgeOverSheet.name()) << " to " << qPrintable(edgeOverFill.name());
        // One pixel wide: the next one in is the fill.
        EXPECT_LE(colorDistance(inside, fill), tolerance)
            << probe.where << " inside " << qPrintable(inside.name()) << ", expected " << qPrintable(fill.name());
    }
    // The corner is rounded: its outermost pixel is the sheet's.
    EXPECT_LE(colorDistance(pixelAt(image, rect.left(), rect.top()), sheetFill), tolerance);
}
