#include "appkitfixtures.h"
#include "kits/appkit/aboutview.h"
#include "kits/appkit/supportview.h"
#include "kits/appkit/windows.h"
#include "kits/ui/pixels.h"
#include "kits/ui/presenter.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

class Windows : public KitTest {
protected:
    ORVSatelliteWindowPresenter presenter;
};

QString versionShown(QWidget *window)
{
    const auto *label = window->findChild<QLabel *>(QStringLiteral("ORVAboutView.version"));
    return label ? label->text() : QString();
}

} // namespace

TEST_F(Windows, AboutAndSupportOpenAtTheirFixedSizesAndTitles)
{
    openAbout(presenter, fullIdentity(), makeDiagnostics());
    openSupport(presenter, fullIdentity(), makeDiagnostics());
    QWidget *about = presenter.window(QStringLiteral("about-app"));
    QWidget *support = presenter.window(QStringLiteral("support"));
    ASSERT_NE(about, nullptr);
    ASSERT_NE(support, nullptr);
    EXPECT_NE(about, support);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Tarnel"));
    EXPECT_EQ(support->windowTitle(), QStringLiteral("Support"));
    // Of their one size where the screen's area holds them with their frame;
    // on a smaller area (the offscreen screen at scale 2) at what their
    // contents need, or as large as the area holds, their views scrolling:
    // never with empty room under their last row.
    for (const auto &[window, size] : {std::pair{about, kAboutAppWindowSize}, std::pair{support, kSupportWindowSize}}) {
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }));
        const QSize room = window->screen()->availableGeometry().size()
                           - (window->frameGeometry().size() - window->size());
        EXPECT_EQ(window->maximumSize(), size);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        if (room.width() >= size.width() && room.height() >= size.height()) {
            EXPECT_EQ(window->size(), size);
            EXPECT_EQ(window->minimumSize(), size);
            continue;
        }
        // The kit's scroll page the presenter wraps the view in, or the view
        // that scrolls by itself.
        auto *area = window->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(area, nullptr);
        QWidget *view = area->widget();
        const int needs = view->hasHeightForWidth() ? view->heightForWidth(view->width()) : view->sizeHint().height();
        EXPECT_EQ(window->width(), std::min(size.width(), room.width()));
        EXPECT_LE(window->height(), room.height());
        EXPECT_EQ(window->minimumSize(), window->size());
        if (window->height() < room.height()) {
            EXPECT_LE(window->height(), needs) << "room to spare under the last row";
            EXPECT_EQ(view->height(), area->viewport()->height());
        }
    }
    EXPECT_NE(about->findChild<ORVAboutView *>(), nullptr);
    EXPECT_NE(support->findChild<ORVSupportView *>(), nullptr);
    // The UI kit's own About window is a different one.
    EXPECT_EQ(presenter.window(QStringLiteral("about")), nullptr);
}

// Every stop Tab reaches in About and Support shows that it has the focus:
// the view that held the window's first focus was a Tab stop of its own and
// drew nothing, so About's first Tab seemed to go nowhere.
TEST_F(Windows, EveryTabStopOfAboutAndSupportShowsItsRing)
{
    openAbout(presenter, fullIdentity(), makeDiagnostics());
    openSupport(presenter, fullIdentity(), makeDiagnostics());
    for (const char *name : {"about-app", "support"}) {
        QWidget *window = presenter.window(QString::fromLatin1(name));
        ASSERT_NE(window, nullptr) << name;
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << name;
        QList<QWidget *> reached;
        for (int presses = 0; presses < 30; ++presses) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr) << name;
            if (reached.contains(focused))
                break;
            reached.append(focused);
            // What the focus adds to the control's look, the keyboard in use.
            const QImage with = focused->grab().toImage();
            focused->clearFocus();
            const QImage without = focused->grab().toImage();
            focused->setFocus(Qt::OtherFocusReason);
            int changed = 0;
            for (int y = 0; y < with.height(); ++y) {
                for (int x = 0; x < with.width(); ++x)
                    changed += colorDistance(with.pixelColor(x, y), without.pixelColor(x, y)) > 64;
            }
            EXPECT_GE(changed, 40) << name << ": " << focused->metaObject()->className() << " "
                                   << focused->objectName().toStdString();
        }
        EXPECT_GE(reached.size(), 2) << name;
    }
}

TEST_F(Windows, SecondOpenKeepsTheFirstWindowAndItsDiagnostics)
{
    openAbout(presenter, fullIdentity(), makeDiagnostics(QStringLiteral("1.0")));
    QWidget *first = presenter.window(QStringLiteral("about-app"));
    openAbout(presenter, fullIdentity(), makeDiagnostics(QStringLiteral("2.0")));
    EXPECT_EQ(presenter.window(QStringLiteral("about-app")), first);
    EXPECT_EQ(versionShown(first), QStringLiteral("Version 1.0 (Build 312)"));

    first->close();
    QCoreApplication::processEvents();
    openAbout(presenter, fullIdentity(), makeDiagnostics(QStringLiteral("2.0")));
    EXPECT_EQ(versionShown(presenter.window(QStringLiteral("about-app"))), QStringLiteral("Version 2.0 (Build 312)"));
}

TEST_F(Windows, AboutWindowFactoryIsNamedAfterTheSlugAndNeverSmallerThan320By280)
{
    const ORVAboutWindow scene(fullIdentity(), makeDiagnostics());
    EXPECT_EQ(scene.id(), QStringLiteral("orv.appkit.about.tarnel"));
    EXPECT_EQ(scene.title(), QStringLiteral("About Tarnel"));
    const std::unique_ptr<QWidget> window = scene.makeWindow();
    EXPECT_EQ(window->objectName(), scene.id());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About Tarnel"));
    window->resize(100, 100);
    EXPECT_GE(window->width(), 320);
    EXPECT_GE(window->height(), 280);
    EXPECT_EQ(versionShown(window.get()), QStringLiteral("Version 1.4.2 (Build 312)"));
}

// About once ignored Escape and Ctrl+W, and Support Escape: each kit window
// closes with either, whichever of its controls has the focus.
TEST_F(Windows, EscapeAndTheCloseWindowKeyCloseAboutAndSupport)
{
    const QKeySequence closeKey = QKeySequence::keyBindings(QKeySequence::Close).value(0);
    ASSERT_FALSE(closeKey.isEmpty());
    const struct {
        const char *name;
        QKeyCombination key;
    } keys[] = {{"Escape", QKeyCombination(Qt::Key_Escape)}, {"close window", closeKey[0]}};
    const struct {
        QString id;
        void (*open)(ORVSatelliteWindowPresenter &, const ORVAppIdentity &, const std::optional<ORVAppDiagnostics> &);
    } windows[] = {{QStringLiteral("about-app"), openAbout}, {QStringLiteral("support"), openSupport}};
    for (const auto &window : windows) {
        for (const auto &key : keys) {
            SCOPED_TRACE(window.id.toStdString() + ", " + key.name);
            window.open(presenter, fullIdentity(), makeDiagnostics());
            QWidget *shown = presenter.window(window.id);
            ASSERT_NE(shown, nullptr);
            QSignalSpy closed(&presenter, &ORVSatelliteWindowPresenter::windowClosed);
            // The key goes where the keyboard is: a control that takes focus
            // by Tab, else the window.
            QWidget *target = shown;
            for (QWidget *child : shown->findChildren<QWidget *>()) {
                if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(shown)) {
                    target = child;
                    break;
                }
            }
            QTest::keyClick(target, key.key.key(), key.key.keyboardModifiers());
            ASSERT_EQ(closed.count(), 1);
            EXPECT_EQ(closed.at(0).at(0).toString(), window.id);
            EXPECT_EQ(presenter.window(window.id), nullptr);
        }
    }
}
