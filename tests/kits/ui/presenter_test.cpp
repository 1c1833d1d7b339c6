/*
 * Drives the satellite window presenter through its public calls and reads the results back from
 * the real widgets: a window is presented under an id with a title, size and builder, then looked
 * up by that id. The fixture supplies builders that count their runs, which tells a reused window
 * from a rebuilt one, and a hand-stepped clock, so the copied panel's timeout needs no waiting.
 * Placement tests derive their sizes from the available screen area so that they hold at scale 1
 * and 2. The last test uses the shared presenter instead of the fixture's, so it has to close what
 * it opens.
 */
#include "kits/ui/presenter.h"
#include "pixels.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace orv;
using orv::testing::KitTest;

namespace {

// Time for the presenter's single shots, stepped by the test.
struct SteppedTime {
    // One waiting shot. `due` is an absolute time on the stepped clock, not a delay, and `context`
    // turns null by itself when its object is destroyed, which cancels the action.
    struct Pending {
        qint64 due = 0;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    qint64 now = 0;
    std::vector<Pending> pending;

    // The returned function keeps a pointer to this object, so the clock must stay in place and
    // outlive whoever holds the function.
    ORVSingleShot singleShot()
    {
        return [this](int milliseconds, QObject *context, std::function<void()> action) {
            // The delay becomes an absolute time here: a shot of 1500 ms asked for when `now` is
            // 800 falls due at 2300, however the steps up to there are divided.
            pending.push_back(Pending{now + milliseconds, context, std::move(action)});
        };
    }

    // Runs what fell due, in order, skipping those whose context is gone.
    void advance(qint64 milliseconds)
    {
        now += milliseconds;
        // What fell due is taken out of `pending` before any action runs. An action may therefore
        // ask for a new shot, which appends to `pending`, without disturbing the loop below; even
        // one with no delay then waits for the next advance.
        std::vector<Pending> due;
        std::erase_if(pending, [&](Pending &p) {
            if (p.due > now)
                return false;
            due.push_back(std::move(p));
            return true;
        });
        // A stable sort keeps shots with the same due time in the order they were asked for.
        std::stable_sort(due.begin(), due.end(), [](const Pending &a, const Pending &b) { return a.due < b.due; });
        for (Pending &p : due) {
            // The context is tested right before its own action, not when the list is collected,
            // so an action that destroys a later shot's context also stops that later shot.
            if (p.context)
                p.action();
        }
    }
};

class Presenter : public KitTest {
protected:
    // The stepped clock goes in before any test body runs, so no test of the fixture's presenter
    // depends on real time for its single shots.
    Presenter() { presenter.setSingleShot(time.singleShot()); }

    // Builds a labelled view and counts how often it was asked for.
    std::function<QWidget *()> content(const QString &text)
    {
        // The text is captured by value because the builder may run after the caller's string is
        // gone. The label is made without a parent; the tests later find it as a child of the
        // window it was built for.
        return [this, text] {
            ++builds;
            return new QLabel(text);
        };
    }
    // Counts runs of the builder, not calls to present(): presenting an id that is already open
    // must leave it unchanged.
    int builds = 0;
    // Declared before the presenter, hence destroyed after it: the presenter holds a function that
    // points into this clock.
    SteppedTime time;
    ORVSatelliteWindowPresenter presenter;
};

// The angle brackets look like markup on purpose, so a label that interpreted its text as rich
// text would not show the name as given.
struct Identity final : ORVSatelliteIdentity {
    QString displayName() const override { return QStringLiteral("Tarnel <beta>"); }
};

} // namespace

TEST_F(Presenter, OneWindowPerIdAndPresentingAgainBringsItToTheFront)
{
    presenter.present(QStringLiteral("support"), QStringLiteral("Support"), QSize(540, 480), false,
                      content(QStringLiteral("first")));
    QWidget *window = presenter.window(QStringLiteral("support"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QSize opened = window->size();
    // A hidden window is still registered, unlike a closed one, so the next call must show this
    // same window again instead of building another.
    window->hide();

    // Every argument except the id differs from the first call, so anything taken over from this
    // call shows up in the checks below.
    presenter.present(QStringLiteral("support"), QStringLiteral("Other title"), QSize(100, 100), true,
                      content(QStringLiteral("second")));
    EXPECT_EQ(presenter.window(QStringLiteral("support")), window);
    EXPECT_EQ(builds, 1) << "the second call's content must never be built";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Support"));
    EXPECT_EQ(window->size(), opened) << "the second call's size must not reach the open window";
    ASSERT_NE(window->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(window->findChild<QLabel *>()->text(), QStringLiteral("first"));

    presenter.present(QStringLiteral("about-app"), QStringLiteral("About Tarnel"), QSize(480, 540), false,
                      content(QStringLiteral("about")));
    EXPECT_NE(presenter.window(QStringLiteral("about-app")), window);
    EXPECT_EQ(builds, 2);
}

TEST_F(Presenter, ClosedWindowLeavesTheRegistryAtOnceSoTheIdIsNotRevived)
{
    presenter.present(QStringLiteral("support"), QStringLiteral("Support"), QSize(540, 480), false,
                      content(QStringLiteral("first")));
    // A guarded pointer, because the closed window is deleted later: it still has an address when
    // compared with the second window, and turns null once the deferred delete has been delivered.
    QPointer<QWidget> first = presenter.window(QStringLiteral("support"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->close());
    // No event loop has run: the entry is gone as soon as the close is accepted.
    EXPECT_EQ(presenter.window(QStringLiteral("support")), nullptr);

    presenter.present(QStringLiteral("support"), QStringLiteral("Support"), QSize(540, 480), false,
                      content(QStringLiteral("fresh")));
    QWidget *second = presenter.window(QStringLiteral("support"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(second->findChild<QLabel *>()->text(), QStringLiteral("fresh"));

    // Later event processing neither drops the new window nor opens another.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(first) << "the closed window is released";
    EXPECT_EQ(presenter.window(QStringLiteral("support")), second);
    presenter.present(QStringLiteral("support"), QStringLiteral("Support"), QSize(540, 480), false,
                      content(QStringLiteral("third")));
    EXPECT_EQ(builds, 2);
}

// Sizes the offscreen screen's area holds at scale 1 and 2 alike (400 x 300
// points at 2).
TEST_F(Presenter, FixedOrResizableWindowOfExactlyTheGivenSize)
{
    presenter.present(QStringLiteral("fixed"), QStringLiteral("Fixed"), QSize(260, 280), false, content({}));
    QWidget *fixed = presenter.window(QStringLiteral("fixed"));
    EXPECT_EQ(fixed->size(), QSize(260, 280));
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the missing
    // maximize button goes with that.
    EXPECT_EQ(fixed->minimumSize(), fixed->maximumSize());
    EXPECT_FALSE(fixed->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(fixed->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(fixed->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    presenter.present(QStringLiteral("free"), QStringLiteral("Free"), QSize(300, 200), true, content({}));
    QWidget *free = presenter.window(QStringLiteral("free"));
    EXPECT_EQ(free->size(), QSize(300, 200));
    // For a resizable window the size asked is also the lower limit, while the maximum stays open.
    EXPECT_EQ(free->minimumSize(), QSize(300, 200));
    EXPECT_GT(free->maximumWidth(), 300);
    EXPECT_TRUE(free->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The view is never squeezed below what it needs: it scrolls instead.
    auto *view = free->findChild<QLabel *>();
    EXPECT_EQ(view->minimumHeight(), view->sizeHint().height());
}

// About and Support are opened from the main window's menu: they stand
// centred over it, not where the window manager finds room. The main window
// fills most of the area, off its centre, and About most of the main
// window, in points, so the area holds both at scale 1 and 2.
TEST_F(Presenter, AWindowStandsCentredOverTheWindowItWasOpenedFrom)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize area = available.size();
    QWidget main;
    // In an 800 x 600 area this gives a 700 x 570 window at (40, 20), whose centre lies about 10
    // points right-to-left and 5 top-to-bottom away from the area's. A window centred on the
    // screen instead would miss the one-pixel tolerance below.
    main.setGeometry(QRect(available.topLeft() + QPoint(area.width() / 20, area.height() / 30),
                           QSize(area.width() * 7 / 8, area.height() * 19 / 20)));
    main.show();
    main.activateWindow();
    // The call to present() names no parent, so the main window has to be the active one before it
    // is made.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    presenter.present(QStringLiteral("about"), QStringLiteral("About"),
                      QSize(main.width() * 2 / 3, main.height() * 9 / 10), false, content({}));
    QWidget *about = presenter.window(QStringLiteral("about"));
    // Frame margins are known only once the window is on screen, and the checks below compare
    // whole frames.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    // Halving an odd difference leaves the centres a pixel apart.
    EXPECT_NEAR(about->frameGeometry().center().x(), main.frameGeometry().center().x(), 1);
    EXPECT_NEAR(about->frameGeometry().center().y(), main.frameGeometry().center().y(), 1);
    EXPECT_TRUE(available.contains(about->frameGeometry()));
}

// A window asked wider and higher than the area, whose wrapped text takes
// more lines at the width the area leaves it: it opened at what the text
// needs at the width asked, so its last lines scrolled out of view with
// room to spare below (Support at scale 2 on a narrow screen).
TEST_F(Presenter, AWindowTheAreaNarrowsOpensAtWhatItsTextNeedsAtItsOwnWidthNotTheWidthAsked)
{
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    // One and a half times the area each way, for example 1200 x 900 on 800 x 600, so the window
    // cannot open at the size asked.
    const QSize asked = area + QSize(area.width() / 2, area.height() / 2);
    // Both are filled in by the builder, which captures them by reference and has to run inside
    // present(). After its loop `lastLine` is the bottom label of the three, the first to be cut
    // if the window is too low.
    QWidget *view = nullptr;
    QLabel *lastLine = nullptr;
    presenter.present(QStringLiteral("wrapped"), QStringLiteral("Wrapped"), asked, false, [&] {
        view = new QWidget;
        auto *column = new QVBoxLayout(view);
        for (int i = 0; i < 3; ++i) {
            lastLine = new QLabel(
                QStringLiteral("A help text that wraps over more lines as its window gets narrower. ").repeated(4));
            lastLine->setWordWrap(true);
            column->addWidget(lastLine);
        }
        return view;
    });
    QWidget *window = presenter.window(QStringLiteral("wrapped"));
    ASSERT_NE(window, nullptr);
    // The frame differs from the geometry once the platform has reported its margins; the event
    // processing that follows lets any resize this causes reach the layout before heights are
    // measured.
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }));
    QCoreApplication::processEvents();
    // What shows the fault: more lines at the window's width than at the
    // width asked, and room for them in the area.
    ASSERT_LT(window->width(), asked.width());
    ASSERT_GT(view->heightForWidth(window->width()), view->heightForWidth(asked.width()));
    ASSERT_LT(view->heightForWidth(window->width()), area.height() - 40);

    auto *scroll = window->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // A maximum of 0 means there is nothing to scroll, so the window is high enough for its
    // wrapped text.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0)
        << "window " << window->height() << " high, its text " << view->heightForWidth(window->width());
    const QRect inView(lastLine->mapTo(scroll->viewport(), QPoint(0, 0)), lastLine->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView));
}

TEST_F(Presenter, WindowKeepsTheAccentOfThePackCurrentWhenItWasBuilt)
{
    presenter.present(QStringLiteral("before"), QStringLiteral("Before"), QSize(200, 200), false, content({}));
    // The brand changes between the two calls while the first window stays open, so its palette
    // shows whether an open window is recoloured.
    orv::testing::registerTarnelBrand();
    presenter.present(QStringLiteral("after"), QStringLiteral("After"), QSize(200, 200), false, content({}));
    EXPECT_EQ(presenter.window(QStringLiteral("before"))->palette().color(QPalette::Highlight), colorFromHex(0x9C9487));
    EXPECT_EQ(presenter.window(QStringLiteral("after"))->palette().color(QPalette::Highlight), colorFromHex(0x5E7A9C));
    const QImage grab = presenter.window(QStringLiteral("after"))->grab().toImage();
    // A pixel just inside the corner samples the window's background.
    EXPECT_EQ(grab.pixelColor(2, 2).rgb(), ORVColors::background.rgb());
}

// At its own size where the area holds it (the offscreen screen at scale 1);
// where it does not (the same screen at scale 2, 400 x 300 points), at what
// its contents need. Either way the name and the version are in view.
TEST_F(Presenter, KitAboutWindowShowsTheNameVerbatimAndTheKitVersion)
{
    // The identity is a temporary that ends with this statement, so what is read below must
    // already be held by the window.
    presenter.openAbout(Identity());
    QWidget *about = presenter.window(QStringLiteral("about"));
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
    const QSize kAboutSize = ORVSatelliteWindowPresenter::kAboutSize;
    const QSize area = about->screen()->availableGeometry().size();
    if (area.width() > kAboutSize.width() && area.height() > kAboutSize.height()) {
        EXPECT_EQ(about->size(), kAboutSize);
    }
    auto *name = about->findChild<QLabel *>(QStringLiteral("ORVAbout.name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Tarnel <beta>"));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    auto *version = about->findChild<QLabel *>(QStringLiteral("ORVAbout.version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("ORV Labs · v0.1.0"));
    auto *scroll = about->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    for (const QLabel *label : {name, version}) {
        const QRect inView(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
            << label->objectName().toStdString() << " at " << inView.top() << " of " << scroll->viewport()->height();
    }
}

TEST_F(Presenter, CopyPutsOnlyThePlainTextOnTheClipboardAndThePanelClosesAfterOneAndAHalfSeconds)
{
    // HTML is put on the clipboard first, so that a copy which left other formats in place would
    // be noticed. The clipboard takes ownership of the mime data.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>old</b>"));
    QGuiApplication::clipboard()->setMimeData(mime);

    EXPECT_TRUE(presenter.copyDiagnostics({QStringLiteral("Tarnel 1.0 (42)\nLinux")}));
    const QMimeData *now = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(now->text(), QStringLiteral("Tarnel 1.0 (42)\nLinux"));
    EXPECT_FALSE(now->hasHtml());

    QPointer<QWidget> panel = presenter.copiedPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), ORVSatelliteWindowPresenter::kCopiedPanelSize);
    EXPECT_NE(panel->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(panel->findChild<QLabel *>()->text(), QStringLiteral("Copied"));

    // Stops one millisecond short of the timeout and then steps onto it, pinning the exact moment
    // the panel closes.
    time.advance(ORVSatelliteWindowPresenter::kCopiedPanelMilliseconds - 1);
    EXPECT_TRUE(panel->isVisible());
    time.advance(1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(presenter.copiedPanel(), panel.data()) << "the closed panel is kept until the next copy";
}

TEST_F(Presenter, SecondCopyReplacesTheFirstPanelAndItsTimer)
{
    ASSERT_TRUE(presenter.copyDiagnostics({QStringLiteral("one")}));
    QPointer<QWidget> first = presenter.copiedPanel();
    // With a timeout of 1500 ms, the first panel is due at 1500 and the second at 800 + 1500 =
    // 2300. The next step reaches 1700, past the first time only, and the last one lands exactly
    // on 2300.
    time.advance(800);
    ASSERT_TRUE(presenter.copyDiagnostics({QStringLiteral("two")}));
    QPointer<QWidget> second = presenter.copiedPanel();
    EXPECT_FALSE(first) << "the first panel goes when the second is shown";
    time.advance(900);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible()) << "the first panel's timer must not close the second";
    time.advance(600);
    EXPECT_FALSE(second->isVisible());
}

TEST_F(Presenter, ClipboardThatDropsTheTextGetsNoCopiedPanel)
{
    QString stored = QStringLiteral("something else");
    // The writer discards the text and the reader returns something else, so copyDiagnostics() can
    // only learn of the failure by reading the clipboard back.
    presenter.setClipboardAccess({[](const QString &) {}, [&stored] { return stored; }});
    EXPECT_FALSE(presenter.copyDiagnostics({QStringLiteral("diagnostics")}));
    EXPECT_EQ(presenter.copiedPanel(), nullptr);

    // Writer and reader now share `stored`, so the text read back matches and the panel appears.
    presenter.setClipboardAccess({[&stored](const QString &text) { stored = text; }, [&stored] { return stored; }});
    EXPECT_TRUE(presenter.copyDiagnostics({QStringLiteral("diagnostics")}));
    EXPECT_NE(presenter.copiedPanel(), nullptr);
}

TEST_F(Presenter, AWindowPresentedThroughOneSharedHandleIsFoundAndClosedThroughAnother)
{
    ORVSatelliteWindowPresenter &presenting = ORVSatelliteWindowPresenter::shared();
    ORVSatelliteWindowPresenter &finding = ORVSatelliteWindowPresenter::shared();
    // The id is particular to this test because the shared presenter's windows are not tied to the
    // fixture's lifetime.
    const QString id = QStringLiteral("shared-presenter-test");
    presenting.present(id, QStringLiteral("Shared"), QSize(200, 100), false, content(QStringLiteral("shared")));
    QWidget *window = finding.window(id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QLabel *>()->text(), QStringLiteral("shared"));

    QSignalSpy closed(&presenting, &ORVSatelliteWindowPresenter::windowClosed);
    ASSERT_TRUE(finding.window(id)->close());
    EXPECT_EQ(presenting.window(id), nullptr);
    // No event loop runs between the close and this check, so the signal has to be emitted during
    // close() itself, once, with the id as its first argument.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), id);

    presenting.present(id, QStringLiteral("Shared"), QSize(200, 100), false, content(QStringLiteral("again")));
    EXPECT_EQ(builds, 2) << "a closed window is built anew, whichever handle presents it";
    // Closed so that no window under this id is left in the shared presenter for tests that
    // follow.
    finding.window(id)->close();
}
