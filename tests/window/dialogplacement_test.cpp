#include "app/appstore.h"
#include "kits/appkit/linknotice.h"
#include "kits/ui/presenter.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "screens/common/commontexts.h"
#include "screens/common/ignorerulecomposer.h"
#include "screens/history/downloadsreportview.h"
#include "screens/settings/ignorerulesview.h"
#include "screens/settings/settingsview.h"
#include "shell/application.h"
#include "shell/contentview.h"
#include "shell/dialogfolders.h"
#include "shell/folderpicker.h"
#include "shell/savepanel.h"
#include "window/windowscreens.h"

#include "support/fakehome.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

using namespace tarnel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kFramingWaitMs = 20000;

QRect rectIn(const QWidget &widget, const QWidget &window)
{
    return {widget.mapTo(&window, QPoint(0, 0)), widget.size()};
}

QString nameOf(const QWidget &widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(&widget);
    const QString text = button ? button->text() : QString();
    return QString::fromLatin1(widget.metaObject()->className()) + u" \""_s + widget.objectName() + u"\" "_s + text;
}

// What a user can reach of `dialog` once the window manager has framed it:
// the frame within the screen's available area, the dialog's contents at no
// less than their own minimum, scrolling only where the area is smaller than
// the dialog would be, and each of its controls within every widget
// it lies in up to the dialog, or else within the view of a scroll area that
// lies so.
::testing::AssertionResult reachable(QWidget &dialog)
{
    const QRect available = dialog.screen()->availableGeometry();
    const auto framedWithin = [&] {
        return dialog.frameGeometry() != dialog.geometry() && available.contains(dialog.frameGeometry());
    };
    if (!QTest::qWaitFor(framedWithin, kFramingWaitMs)) {
        const QRect frame = dialog.frameGeometry();
        return ::testing::AssertionFailure()
               << frame.width() << " x " << frame.height() << " at " << frame.left() << ", " << frame.top() << "; area "
               << available.width() << " x " << available.height() << " at " << available.left() << ", "
               << available.top();
    }
    QCoreApplication::processEvents();
    if (QLayout *layout = dialog.layout()) {
        const QSize needed = layout->totalMinimumSize();
        if (needed.width() > dialog.width() || needed.height() > dialog.height())
            return ::testing::AssertionFailure()
                   << "contents squeezed: they need " << needed.width() << " x " << needed.height() << " in "
                   << dialog.width() << " x " << dialog.height();
    }
    // A page scrolls only where the area is smaller than the dialog would be:
    // the dialog then takes the area's whole height or width.
    for (const QScrollArea *page : dialog.findChildren<QScrollArea *>()) {
        if (!page->isVisibleTo(&dialog))
            continue;
        if (page->verticalScrollBar()->maximum() > 0 && dialog.frameGeometry().height() != available.height())
            return ::testing::AssertionFailure()
                   << nameOf(*page).toStdString() << " scrolls in a dialog " << dialog.frameGeometry().height()
                   << " high in an area " << available.height() << " high";
        if (page->horizontalScrollBar()->maximum() > 0 && dialog.frameGeometry().width() != available.width())
            return ::testing::AssertionFailure()
                   << nameOf(*page).toStdString() << " scrolls sideways in a dialog " << dialog.frameGeometry().width()
                   << " wide in an area " << available.width() << " wide";
    }
    const QList<QWidget *> children = dialog.findChildren<QWidget *>();
    for (QWidget *control : children) {
        if (!control->isVisibleTo(&dialog)
            || (control->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton *>(control)))
            continue;
        QRect rect = rectIn(*control, dialog);
        for (QWidget *around = control->parentWidget(); around; around = around->parentWidget()) {
            // What a scroll area shows scrolls into its view: from there on
            // the view is what must be reachable.
            const auto *area = qobject_cast<const QAbstractScrollArea *>(around->parentWidget());
            if (area && area->viewport() == around) {
                rect = rectIn(*around, dialog);
                if (rect.isEmpty())
                    return ::testing::AssertionFailure()
                           << "the view " << nameOf(*control).toStdString() << " scrolls in is empty";
            }
            if (!rectIn(*around, dialog).contains(rect))
                return ::testing::AssertionFailure()
                       << nameOf(*control).toStdString() << " is cut by " << nameOf(*around).toStdString();
            if (around == &dialog)
                break;
        }
    }
    return ::testing::AssertionSuccess();
}

template <typename T>
T *shownTopLevel(const QString &objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible() && found->objectName() == objectName)
            return found;
    }
    return nullptr;
}

void trigger(ContentView &window, const QString &actionName)
{
    auto *action = window.menuBar()->findChild<QAction *>(actionName);
    ASSERT_NE(action, nullptr) << actionName.toStdString();
    action->trigger();
}

void click(QWidget &in, const QString &buttonName)
{
    QCoreApplication::processEvents();
    auto *button = in.findChild<QAbstractButton *>(buttonName);
    ASSERT_NE(button, nullptr) << buttonName.toStdString();
    button->click();
}

// Opens the Help menu's item `actionName` as a user does: with two clicks,
// or with Alt and the menu's letter, then the item's.
void openFromHelpMenu(ContentView &window, const QString &actionName, bool byKeyboard)
{
    auto *item = window.menuBar()->findChild<QAction *>(actionName);
    ASSERT_NE(item, nullptr) << actionName.toStdString();
    auto *help = qobject_cast<QMenu *>(item->parent());
    ASSERT_NE(help, nullptr) << actionName.toStdString();
    // Keys reach the bar only in the focused window, and a menu closed by
    // its item leaves the offscreen platform with none.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    if (byKeyboard) {
        QTest::keyClick(&window, QKeySequence::mnemonic(help->menuAction()->text())[0].key(), Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([help] { return help->isVisible(); }));
        QTest::keyClick(help, QKeySequence::mnemonic(item->text())[0].key());
    } else {
        QTest::mouseClick(window.menuBar(), Qt::LeftButton, {},
                          window.menuBar()->actionGeometry(help->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([help] { return help->isVisible(); }));
        QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(item).center());
    }
    ASSERT_TRUE(QTest::qWaitFor([help] { return !help->isVisible(); }));
}

// A satellite window of the shared presenter, once shown, activated and
// framed by the window manager.
QWidget *framedSatellite(const QString &id)
{
    QWidget *shown = nullptr;
    const bool framed = QTest::qWaitFor(
        [&] {
            shown = orv::ORVSatelliteWindowPresenter::shared().window(id);
            return shown && shown->isActiveWindow() && shown->frameGeometry() != shown->geometry();
        },
        kFramingWaitMs);
    QCoreApplication::processEvents();
    return framed ? shown : nullptr;
}

void closeSatellite(QWidget *window)
{
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Satellite {
    const char *name;
    QString actionName;
    QString id;
    // What the first Tab comes to: the control, or the row holding it.
    QString firstControl;
};

const Satellite satellites[] = {
    {"About", u"aboutAction"_s, u"about-app"_s, u"ORVAboutView.link.website"_s},
    {"Support", u"supportAction"_s, u"support"_s, u"ORVSupportView.row.openSupport"_s},
};

// `opened`'s frame lies within its screen's area and stands centred over
// `over`'s in each direction the area holds it, within `slack` pixels:
// halving an odd difference leaves the centres a pixel apart, once for each
// window placed over another on the way.
::testing::AssertionResult centredOver(const QWidget &opened, const QWidget &over, int slack = 1)
{
    const QRect available = opened.screen()->availableGeometry();
    const QRect frame = opened.frameGeometry();
    const QRect under = over.frameGeometry();
    const auto described = [](const QRect &r) {
        return u"%1 x %2 at %3, %4"_s.arg(QString::number(r.width()), QString::number(r.height()),
                                          QString::number(r.left()), QString::number(r.top()));
    };
    const auto placed = [&] { return QString(described(frame) + u" over "_s + described(under)).toStdString(); };
    if (!available.contains(frame))
        return ::testing::AssertionFailure() << placed() << ", outside the area";
    if (frame.width() < available.width() && std::abs(frame.center().x() - under.center().x()) > slack)
        return ::testing::AssertionFailure() << placed() << ", not centred across";
    if (frame.height() < available.height() && std::abs(frame.center().y() - under.center().y()) > slack)
        return ::testing::AssertionFailure() << placed() << ", not centred down";
    return ::testing::AssertionSuccess();
}

// A main window shown and framed by the window manager.
std::unique_ptr<ContentView> framedMainWindow()
{
    std::unique_ptr<ContentView> window = startApplication(makeWindowScreens());
    window->show();
    if (!QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, kFramingWaitMs))
        return nullptr;
    return window;
}

// A window once shown and framed by the window manager; none if it never is.
QWidget *framed(QWidget *window)
{
    if (!window
        || !QTest::qWaitFor([window] { return window->isVisible() && window->frameGeometry() != window->geometry(); },
                            kFramingWaitMs))
        return nullptr;
    QCoreApplication::processEvents();
    return window;
}

// About and Support, opened from the main window's menu, stand centred over
// the main window in each direction the screen's area holds them, and within
// the area: at scale 2 on 1366 x 768, whose area holds them across but not
// down, and on 1024 x 768, they stood at the screen's left edge. The test
// runs on each of those screens at scale 1 and 2 as well.
TEST(SatelliteWindows, OpenCentredOverTheMainWindowInEachDirectionTheAreaHoldsThem)
{
    orv::ORVMotion::setAnimationsEnabled(false);
    const tarnel::testing::FakeHome home;
    const std::unique_ptr<ContentView> window = framedMainWindow();
    ASSERT_NE(window, nullptr);
    for (const Satellite &satellite : satellites) {
        SCOPED_TRACE(satellite.name);
        openFromHelpMenu(*window, satellite.actionName, false);
        QWidget *opened = framedSatellite(satellite.id);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(centredOver(*opened, *window));
        closeSatellite(opened);
    }
}

// Ignore Rules, opened from Settings, and Add Ignore Rule, opened from it,
// stand centred over the main window as About does: at scale 2 on
// 1366 x 768 both stood at the screen's left edge, and Add Ignore Rule on
// 1024 x 768 too, as a window with a parent was left to the window manager
// and one the area cuts went to its corner. Run on the screens and scales
// About is.
TEST(IgnoreRulesSheets, OpenCentredOverTheMainWindowInEachDirectionTheAreaHoldsThem)
{
    orv::ORVMotion::setAnimationsEnabled(false);
    const tarnel::testing::FakeHome home;
    const std::unique_ptr<ContentView> window = framedMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->store().scanActions().completeOnboarding());
    window->store().navigation().setSelectedSection(AppSection::settings);
    QCoreApplication::processEvents();
    auto *settings = window->findChild<SettingsView *>();
    ASSERT_NE(settings, nullptr);
    settings->selectCategory(SettingsCategory::ignoreRules);
    click(*settings, u"settings-manage-ignore-rules"_s);
    QWidget *rules = framed(settings->ignoreRulesSheet());
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(centredOver(*rules, *window)) << "Ignore Rules";

    click(*rules, u"ignore-rules-add"_s);
    QWidget *composer = framed(rules->findChild<IgnoreRuleComposer *>());
    ASSERT_NE(composer, nullptr);
    EXPECT_TRUE(centredOver(*composer, *rules)) << "Add Ignore Rule over Ignore Rules";
    EXPECT_TRUE(centredOver(*composer, *window, 2)) << "Add Ignore Rule";
    composer->close();
    rules->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// About and Support opened by a click show no ring, and the first Tab rings
// their first control: About's Website was never seen ringed, as the focus
// sat on it unseen and the first Tab went on to the second link. Opened by
// the keyboard alike.
TEST(SatelliteWindows, TheFirstTabRingsTheFirstControl)
{
    orv::ORVMotion::setAnimationsEnabled(false);
    const tarnel::testing::FakeHome home;
    const std::unique_ptr<ContentView> window = startApplication(makeWindowScreens());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const Satellite &satellite : satellites) {
        for (const bool byKeyboard : {false, true}) {
            SCOPED_TRACE(std::string(satellite.name) + (byKeyboard ? ", by the keyboard" : ", by a click"));
            openFromHelpMenu(*window, satellite.actionName, byKeyboard);
            QWidget *opened = framedSatellite(satellite.id);
            ASSERT_NE(opened, nullptr);
            for (QWidget *control : opened->findChildren<QWidget *>())
                EXPECT_FALSE(orv::ORVStyle::showsFocusRing(*control)) << nameOf(*control).toStdString();
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            auto *expected = opened->findChild<QWidget *>(satellite.firstControl);
            ASSERT_NE(expected, nullptr);
            EXPECT_TRUE(focused == expected || expected->isAncestorOf(focused)) << nameOf(*focused).toStdString();
            EXPECT_TRUE(orv::ORVStyle::showsFocusRing(*focused)) << nameOf(*focused).toStdString();
            closeSatellite(opened);
        }
    }
}

// Every window and dialog the application opens lies within its screen's
// available area, frame included, its contents scrolling instead of being
// cut: it runs on the offscreen screen of 800 x 600, and at scale 2 on
// screens of 1366 x 768 and 1600 x 1000, whose areas are smaller than the
// file panels, About, Support and the sheets (they opened running off
// them, their title bars or their Cancel out of reach).
TEST(EveryDialog, OpensWithinItsScreensAreaEveryControlReachable)
{
    orv::ORVMotion::setAnimationsEnabled(false);
    const tarnel::testing::FakeHome home;
    const std::unique_ptr<ContentView> window = startApplication(makeWindowScreens());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(window->store().scanActions().completeOnboarding());
    window->store().navigation().setSelectedSection(AppSection::settings);
    QCoreApplication::processEvents();
    auto *settings = window->findChild<SettingsView *>();
    ASSERT_NE(settings, nullptr);
    DialogFolders folders;

    struct Case {
        const char *name;
        std::function<QWidget *()> open;
    };
    std::unique_ptr<QFileDialog> panel;
    std::unique_ptr<QMessageBox> startProblem;
    const Case cases[] = {
        {"the folder panel",
         [&] {
             panel = makeFolderPanel(window.get(), scanFolderQuestion(), folders);
             panel->open();
             return panel.get();
         }},
        {"the save panel",
         [&] {
             panel = makeSavePanel(u"tarnel-clean-plan.json"_s, folders);
             panel->open();
             return panel.get();
         }},
        {"About",
         [&] {
             trigger(*window, u"aboutAction"_s);
             return orv::ORVSatelliteWindowPresenter::shared().window(u"about-app"_s);
         }},
        {"Support",
         [&] {
             trigger(*window, u"supportAction"_s);
             return orv::ORVSatelliteWindowPresenter::shared().window(u"support"_s);
         }},
        {"the ignore-rules sheet",
         [&]() -> QWidget * {
             settings->selectCategory(SettingsCategory::ignoreRules);
             click(*settings, u"settings-manage-ignore-rules"_s);
             return settings->ignoreRulesSheet();
         }},
        {"the ignore-rule composer",
         [&]() -> QWidget * {
             settings->selectCategory(SettingsCategory::ignoreRules);
             click(*settings, u"settings-manage-ignore-rules"_s);
             click(*settings->ignoreRulesSheet(), u"ignore-rules-add"_s);
             return settings->ignoreRulesSheet()->findChild<IgnoreRuleComposer *>();
         }},
        {"a confirmation",
         [&]() -> QWidget * {
             settings->selectCategory(SettingsCategory::firstRun);
             click(*settings, u"settings-reset-onboarding"_s);
             return settings->resetConfirmation();
         }},
        {"the Downloads sheet",
         [&]() -> QWidget * {
             // A report, so that its sections and its selection bar show.
             QDir(home.path()).mkpath(u"Downloads"_s);
             QFile archive(home.path() + u"/Downloads/project.zip"_s);
             if (!archive.open(QIODevice::WriteOnly) || archive.write("zip") != 3)
                 return nullptr;
             archive.close();
             DownloadsReportView *sheet = makeDownloadsReportView(window->store().parts(), window.get());
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->open();
             if (!QTest::qWaitFor([sheet] { return sheet->state() == DownloadsScreenState::report; }))
                 return nullptr;
             return sheet;
         }},
        {"the update check's message box",
         [&] {
             trigger(*window, u"checkForUpdatesAction"_s);
             return shownTopLevel<QMessageBox>(u"updateAlert"_s);
         }},
        {"the link notice",
         [&] {
             return orv::showLinkNotOpened(window.get(),
                                           QUrl(u"https://example.org/support/a-rather-long-address-to-copy"_s));
         }},
        {"the start problem box",
         [&] {
             startProblem = makeStartProblemBox(u"Tarnel cannot start: the data folder cannot be written."_s);
             startProblem->show();
             return startProblem.get();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_TRUE(reachable(*dialog));
        // The composer stands over the rules sheet.
        for (int open = 0; open < 3 && QApplication::activeModalWidget(); ++open)
            QApplication::activeModalWidget()->close();
        dialog->close();
        panel.reset();
        startProblem.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
