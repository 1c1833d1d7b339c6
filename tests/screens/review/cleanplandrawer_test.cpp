/*
 * Puts the drawer into a shown window, hands it complete states and reads back its labels, buttons
 * and signals. A new state replaces the previous one as a whole, and the keys are sent to the
 * window, not the drawer, so the shortcuts are tested along with the buttons' enabling.
 */
#include "screens/review/cleanplandrawer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

// A missing label gives a visible marker, so the comparison fails with a readable text and no null
// pointer is followed.
QString drawerLabelText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : u"<missing>"_s;
}

} // namespace

TEST(CleanPlanDrawer, ShowsTheStateItIsGivenAndSignalsOnlyEnabledActions)
{
    QWidget window;
    // The window owns the drawer and deletes it at the end of the test.
    auto *drawer = new CleanPlanDrawer(&window);
    QSignalSpy primary(drawer, &CleanPlanDrawer::primaryActionRequested);
    QSignalSpy exports(drawer, &CleanPlanDrawer::exportPlanRequested);
    window.resize(360, 640);
    drawer->resize(320, 600);

    CleanPlanDrawerState empty;
    empty.planCaption = u"selected \u00B7 reclaimable"_s;
    empty.plan.protectedCount = 1;
    empty.fixedWidth = 320;
    drawer->setState(empty);
    window.show();
    window.activateWindow();
    // Shortcuts answer only in an active window. Without activation and a pass of the event loop,
    // the check that nothing was signalled would hold for the wrong reason.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    EXPECT_EQ(drawerLabelText(drawer, u"drawer-size"_s), u"0 bytes"_s);
    EXPECT_EQ(drawerLabelText(drawer, u"drawer-count"_s), u"0 items selected \u00B7 reclaimable"_s);
    EXPECT_EQ(drawerLabelText(drawer, u"drawer-none"_s), u"None"_s);
    EXPECT_EQ(drawerLabelText(drawer, u"drawer-protected-note"_s),
              u"1 protected item is excluded and can never be selected."_s);
    EXPECT_EQ(drawer->primaryButton()->text(), u"Move Plan to Trash"_s);
    EXPECT_FALSE(drawer->primaryButton()->isEnabled());
    EXPECT_FALSE(drawer->exportButton()->isEnabled());
    EXPECT_EQ(drawer->width(), 320);
    QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(primary.count() + exports.count(), 0);

    // The copy keeps the caption, the protected count and the width. The primary button gets its
    // flag and title here, whereas export has no flag of its own set and comes alive with the
    // plan's new contents.
    CleanPlanDrawerState ready = empty;
    ready.plan.selectedCount = 2;
    ready.plan.reviewCount = 2;
    ready.plan.totalBytes = 1500;
    ready.primaryEnabled = true;
    ready.primaryTitle = u"Move Group"_s;
    drawer->setState(ready);
    EXPECT_EQ(drawer->primaryButton()->text(), u"Move Group"_s);
    // No event loop pass lies between, so the label must have left the drawer's children when
    // setState returns; a bare deleteLater would still let it be found.
    EXPECT_EQ(drawer->findChild<QLabel *>(u"drawer-none"_s), nullptr);
    EXPECT_NE(drawer->findChild<QWidget *>(u"drawer-safety-reviewFirst"_s), nullptr);
    QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(primary.count(), 1);
    EXPECT_EQ(exports.count(), 1);

    // Without the export button, Ctrl+E does nothing.
    ready.showsExport = false;
    drawer->setState(ready);
    EXPECT_FALSE(drawer->exportButton()->isVisible());
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    // Still the one signal from the previous state.
    EXPECT_EQ(exports.count(), 1);
}
