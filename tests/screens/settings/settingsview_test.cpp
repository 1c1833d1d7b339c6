/*
 * Drives the real Settings view over a store made by a test harness: it clicks and types into the
 * widgets, then compares what they show with what the store and the settings.json file hold. A
 * control writes to the store, and the view follows the store's changes, often only on the next
 * turn of the event loop, which is why many checks come after settleEvents. Widgets are looked up
 * by object name, so those names are part of what the tests rely on. Other tests grab pictures of
 * the view and measure colours, focus rings and positions in them, converting between points and
 * device pixels.
 */
#include "screens/settings/settingsview.h"

#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "platform/symbols/symbols.h"
#include "screens/settings/ignorerulesview.h"
#include "screens/settings/settingsrows.h"
#include "screens/support/keyboardfocus.h"
#include "screens/support/layoutcheck.h"
#include "screens/support/screenharness.h"
#include "support/colordistance.h"
#include "support/namedchild.h"
#include "widgets/apptheme.h"
#include "widgets/elidedlabel.h"
#include "widgets/paintedbutton.h"
#include "widgets/toggleswitch.h"
#include "widgets/viewpieces.h"
#include "window/windowscreens.h"

#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace tarnel;
using namespace tarnel::testing;
using namespace Qt::StringLiterals;

namespace {

// A window with the Settings view inside it, shown at a fixed size. The view is built on the
// harness's store, so the harness has to be declared before this object and so outlive it.
struct ShownSettings {
    // Declared before the view because members are initialised in this order and the view is
    // created with this window as its parent. The parent deletes it, so the view pointer is not
    // owned here.
    QWidget window;
    SettingsView *view;

    explicit ShownSettings(AppStore &store) : view(makeSettingsView(store.parts(), &window))
    {
        // The view is given its size by hand, and a test that resizes the window for good does the
        // same again for the view.
        window.resize(1000, 900);
        view->resize(window.size());
        window.show();
    }

    // Clicks the button of that name, within one widget if given, which is needed for names that
    // occur more than once, such as "dismissButton". Objects handed to deleteLater by the click
    // are deleted before returning, so a later lookup does not find a row or chip that was just
    // replaced.
    void click(const QString &name, const QObject *in = nullptr) const
    {
        QTest::mouseClick(namedChild<QAbstractButton>(in ? in : view, name), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Goes through the category's button as a user would, so each test that changes page also
    // exercises the list.
    void choose(SettingsCategory category) const { click(QStringLiteral("settings-category-") + rawValue(category)); }
    QString text(const QString &name, const QObject *in = nullptr) const
    {
        return namedChild<QLabel>(in ? in : view, name)->text();
    }
    // A root's row is named after its id, so the row can be found again after its path or its
    // place in the list has changed.
    QWidget *rootRow(const ScanRoot &root) const
    {
        return namedChild(view, QStringLiteral("scan-root-") + root.id.toString(QUuid::WithoutBraces));
    }
};

// Reads the file from disk on each call, to show what was really saved and not what the store
// holds in memory. Text that cannot be parsed gives an empty object, in which a looked-up value
// falls back to its default.
QJsonObject settingsFile(ScreenHarness &harness)
{
    QFile file(harness.home().dataFolder() + QStringLiteral("/settings.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(SettingsScreen, OpensOnScanAndShowsEachCategoryUnderItsHeader)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    EXPECT_EQ(settings.view->selectedCategory(), SettingsCategory::scan);
    EXPECT_TRUE(namedChild<QAbstractButton>(settings.view, QStringLiteral("settings-category-scan"))->isChecked());
    EXPECT_EQ(settings.text(QStringLiteral("settings-detail-title")), QStringLiteral("Scan"));
    EXPECT_EQ(settings.text(QStringLiteral("settings-detail-summary")),
              QStringLiteral("Choose where Tarnel looks and how it protects active work."));
    EXPECT_TRUE(visibleChild(settings.view, QStringLiteral("settings-footnote")));
    EXPECT_NE(settings.view->findChild<QWidget *>(QStringLiteral("settings-detail-scroll")), nullptr);
    // The window is 1000 wide; the content may use less of it but not go past its maximum.
    EXPECT_LE(namedChild(settings.view, QStringLiteral("settings-detail-content"))->width(),
              SettingsView::maximumContentWidth);

    for (SettingsCategory category : allCases<SettingsCategory>()) {
        settings.choose(category);
        // The selection, the header and the button must all agree after a click, for every
        // category in turn.
        EXPECT_EQ(settings.view->selectedCategory(), category);
        EXPECT_EQ(settings.text(QStringLiteral("settings-detail-title")), title(category));
        saveScreenshot(settings.view, QStringLiteral("settings-") + rawValue(category));
        expectLayoutHolds(settings.view, QStringLiteral("settings"), rawValue(category));
    }
    // In the window on a small screen at scale 2 (683 x 384 less a panel,
    // the frame and the menu bar) the categories scroll; none is squeezed.
    settings.view->resize(680, 300);
    settleEvents();
    saveScreenshot(settings.view, QStringLiteral("settings-smallest-area"));
    for (SettingsCategory category : allCases<SettingsCategory>()) {
        auto *row = namedChild<QAbstractButton>(settings.view,
                                                QStringLiteral("settings-category-") + rawValue(category));
        // A row lower than its size hint would be squeezed; the list has to scroll instead.
        EXPECT_GE(row->height(), row->sizeHint().height()) << rawValue(category).toStdString();
    }
    // Back to full size, so that the positions and colours measured below are those of the normal
    // layout.
    settings.view->resize(settings.window.size());

    settings.choose(SettingsCategory::systemPaths);
    const QList<SettingToggleRow *> rows = settings.view->page()->findChildren<SettingToggleRow *>();
    // The tables are single objects, so comparing addresses tells which system this is. The Mac
    // offers six locations, otherwise four are expected.
    ASSERT_EQ(rows.size(), &platform::platformTables() == &platform::macTables() ? 6 : 4);
    for (SettingToggleRow *row : rows) {
        const bool isDocker = row->objectName() == QLatin1String("setting-scan-docker");
        EXPECT_EQ(row->badgeLabel() != nullptr, isDocker) << row->objectName().toStdString();
        EXPECT_EQ(row->toggle()->isChecked(), !isDocker) << "defaults: every location but Docker";
    }
    // Docker's badge sits on a capsule of its own, lighter than the row.
    const QImage page = settings.view->grab().toImage();
    for (SettingToggleRow *row : rows) {
        const QLabel *badge = row->badgeLabel();
        if (!badge)
            continue;
        // The picture is in device pixels while widget positions are in points. At a ratio of 2
        // the point (103, 40) is read at pixel (206, 80).
        const qreal scale = page.devicePixelRatio();
        // Three points inside the badge's left edge at half its height; the second sample lies
        // seven points further left, so four points outside the badge and on the row itself.
        const QPoint inside = badge->mapTo(settings.view, QPoint(3, badge->height() / 2));
        const QColor capsule = page.pixelColor((QPointF(inside) * scale).toPoint());
        const QColor around = page.pixelColor((QPointF(inside - QPoint(7, 0)) * scale).toPoint());
        EXPECT_GT(capsule.lightness(), around.lightness())
            << "badge " << qPrintable(capsule.name()) << " around " << qPrintable(around.name());
    }
    // Titles and details of every length leave the switches in one column,
    // level with their titles.
    std::optional<int> switchX;
    for (SettingToggleRow *row : rows) {
        // Mapped to the view, not to the row, so that rows of differing widths or offsets are
        // compared in one coordinate system.
        const QPoint at = row->toggle()->mapTo(settings.view, QPoint(0, 0));
        if (!switchX)
            switchX = at.x();
        EXPECT_EQ(at.x(), *switchX) << row->objectName().toStdString();
        EXPECT_LT(row->toggle()->mapTo(row, QPoint(0, 0)).y(), 8) << row->objectName().toStdString();
    }
    settings.choose(SettingsCategory::otherFolders);
    // The page now shown belongs to the new category: its single switch replaces the several of
    // System Paths.
    EXPECT_EQ(settings.view->page()->findChildren<SettingToggleRow *>().size(), 1);
}

// The chosen category's row is lit by white at a tenth over what lies
// beneath it, neutral whatever the colour under it; the others are not.
TEST(SettingsScreen, TheChosenCategorysRowIsLitByAFaintWhite)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    settings.choose(SettingsCategory::cleaning);
    auto *chosen = namedChild<QAbstractButton>(settings.view, u"settings-category-cleaning"_s);
    auto *other = namedChild<QAbstractButton>(settings.view, u"settings-category-scan"_s);
    // Both states are checked first, since two rows in the same state would make the colour
    // comparison meaningless.
    ASSERT_TRUE(chosen->isChecked());
    ASSERT_FALSE(other->isChecked());
    const QImage image = settings.view->grab().toImage();
    // In the row's left padding, clear of its symbol, text and rounded corners.
    const auto sample = [&](QWidget *row) {
        const QPoint at = row->mapTo(settings.view, QPoint(8, row->height() / 2));
        return pixelAt(image, at.x(), at.y());
    };
    // The row not chosen shows the bare background, so it serves as the colour underneath the
    // chosen row's light.
    const QColor beneath = sample(other);
    constexpr float a = 0.1f;
    // Blends white at a tenth over one channel. A channel of 0.2 gives 0.1 + 0.2 * 0.9 = 0.28, and
    // 0.28 * 255 rounds to 71.
    const auto lit = [](float under) { return int(std::lround((1.0f * a + under * (1 - a)) * 255)); };
    const QColor expected(lit(beneath.redF()), lit(beneath.greenF()), lit(beneath.blueF()));
    const QColor shown = sample(chosen);
    // A distance of up to 2 is allowed, for the rounding that painting and grabbing can add.
    EXPECT_LE(colorDistance(shown, expected), 2) << qPrintable(shown.name()) << " over " << qPrintable(beneath.name())
                                                 << ", expected " << qPrintable(expected.name());
}

// A category's row is a painted button: the pointing hand over it, the
// style's ring with the row's corners when Tab brings the focus to it, and
// a faint light under the pointer on a row not chosen.
TEST(SettingsScreen, ACategorysRowShowsTheStylesRingAndThePointer)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    // A widget gets the keyboard focus only in the active window, so the ring cannot be tested
    // before the window is active.
    settings.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings.window));
    // Pending events are handled first so that the picture shows the row's settled state. The
    // fixed format makes two pictures comparable pixel by pixel.
    const auto grabbed = [](QWidget *widget) {
        QCoreApplication::processEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // One chosen row and one that is not: both show the ring and the hand, but only the second one
    // reacts to the pointer with a light.
    for (const SettingsCategory category : {SettingsCategory::scan, SettingsCategory::cleaning}) {
        SCOPED_TRACE(rawValue(category).toStdString());
        auto *row = qobject_cast<PaintedButton *>(
            namedChild<QAbstractButton>(settings.view, u"settings-category-"_s + rawValue(category)));
        ASSERT_NE(row, nullptr);
        const bool chosen = row->isChecked();
        EXPECT_EQ(chosen, category == SettingsCategory::scan);
        EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);
        // The ring is compared with the one expected around the row's whole rectangle at the row's
        // corner radius; the next check makes sure enough of it is visible.
        EXPECT_LE(focusRingMismatch(row, QRectF(row->rect()), AppLayout::categoryRowRadius), focusRingRasterTolerance);
        EXPECT_GE(focusRingPixels(row), plainFocusRingPixels);
        saveScreenshot(settings.view, u"settings-category-focused-"_s + rawValue(category));

        // The reference picture must be free of the ring, so that the differences below come from
        // the pointer alone.
        row->clearFocus();
        const QImage away = grabbed(row);
        // The enter event is built and sent by hand, so the result does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(4, 4), row->mapToGlobal(QPointF(4, 4)), row->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(row, &enter);
        EXPECT_TRUE(row->isHovered());
        // Differences of up to 4 are ignored. A chosen row is already lit, so for it no pixel may
        // differ beyond that.
        EXPECT_EQ(differingPixels(away, grabbed(row), 4) > 0, !chosen);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
        EXPECT_FALSE(row->isHovered());
        // With a tolerance of 0 the row must look exactly as it did before the pointer came.
        EXPECT_EQ(differingPixels(away, grabbed(row), 0), 0);
    }
}

// Each category's symbol stands in the middle of its row, the text's line:
// where its ink starts in the row is where it starts in the symbol's own
// square, moved down by half the room the row has around that square.
TEST(SettingsScreen, ACategorysSymbolStandsInTheMiddleOfItsRow)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    settings.choose(SettingsCategory::scan);
    // The side, in points, at which the symbol is rendered for comparison. It has to equal the
    // size the row draws, or the two ink lines would not correspond.
    constexpr int symbolSide = 14;
    // The first line of a picture, between two columns, holding ink of the
    // given lightness or more; -1 when none does.
    const auto firstInkLine = [](const QImage &image, int fromX, int toX, int lightness) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = fromX; x < toX; ++x) {
                // The scan goes line by line from the top, so the first match is the highest line
                // with ink, wherever it lies between the two columns.
                if (image.pixelColor(x, y).lightness() >= lightness)
                    return y;
            }
        }
        return -1;
    };
    // Scan was chosen above, so neither of these rows has the chosen row's light behind its
    // symbol.
    for (const SettingsCategory category : {SettingsCategory::cleaning, SettingsCategory::ignoreRules}) {
        SCOPED_TRACE(rawValue(category).toStdString());
        auto *row = namedChild<QAbstractButton>(settings.view,
                                                QStringLiteral("settings-category-") + rawValue(category));
        ASSERT_FALSE(row->isChecked());
        const QImage shown = row->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        // White ink on black: lightness is the symbol's coverage.
        QImage alone = platform::renderSymbol(symbolName(category), Qt::white, QSize(symbolSide, symbolSide), ratio);
        // The rendered symbol is painted over opaque black, so its transparent parts count as dark
        // in the search.
        QImage onBlack(alone.size(), QImage::Format_RGB32);
        onBlack.fill(Qt::black);
        QPainter(&onBlack).drawImage(0, 0, alone);
        const int inkInSquare = firstInkLine(onBlack, 0, onBlack.width(), 160);
        // Left of the title, which starts 30 points into the content.
        const int inkInRow = firstInkLine(shown, int(16 * ratio), int(40 * ratio), 160);
        // A search that found nothing returns -1, and two of those would subtract to a believable
        // 0, so both results are checked first.
        ASSERT_GE(inkInSquare, 0);
        ASSERT_GE(inkInRow, 0);
        const qreal squareTop = (inkInRow - inkInSquare) / ratio;
        EXPECT_NEAR(squareTop, (row->height() - symbolSide) / 2.0, 1.0);
    }
}

// The number of ignore rules stands at the row's trailing end, clear of the
// title: all that the number adds to the row lies in its last quarter.
TEST(SettingsScreen, TheIgnoreRulesCountStandsAtTheRowsEnd)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    // Another category is chosen, and stays so for both pictures, so the number is the only thing
    // meant to change between them.
    settings.choose(SettingsCategory::scan);
    auto *row = namedChild<QAbstractButton>(settings.view, QStringLiteral("settings-category-ignoreRules"));
    const QImage without = row->grab().toImage();
    harness.store().ignoreRules().add(IgnoreRule(IgnoreRule::Kind::pathPattern, QStringLiteral("**/a")));
    // The row takes up the new rule on the next turn; a picture taken earlier would still lack the
    // number.
    settleEvents();
    ASSERT_EQ(row->accessibleDescription(), QStringLiteral("1"));
    const QImage with = row->grab().toImage();
    // Pixels are compared at the same coordinates, which only works if the row kept its size when
    // the number appeared.
    ASSERT_EQ(with.size(), without.size());
    const qreal ratio = with.devicePixelRatio();
    int changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            // Differences up to 24 do not count as part of the number, which leaves out faint
            // changes.
            if (colorDistance(with.pixelColor(x, y), without.pixelColor(x, y)) <= 24)
                continue;
            ++changed;
            // Compared in points: in a row 200 wide the limit is 150, so at a ratio of 2 a changed
            // pixel at 310, which is point 155, passes.
            EXPECT_GT(x / ratio, row->width() * 0.75) << "at " << x / ratio << ", " << y / ratio;
            // Stops at the first misplaced pixel, so that one shifted number does not print a
            // failure for each of its pixels.
            if (x / ratio <= row->width() * 0.75)
                return;
        }
    }
    // Without this a row that draws no number at all would pass, having nothing in the wrong
    // place.
    EXPECT_GT(changed, 0) << "the number shows";
}

TEST(SettingsScreen, OnLinuxSystemPathsOffersNoCategoryOnlyAMacHas)
{
    // The rows come from the running system's table, so there is nothing to check here on another
    // system.
    if (&platform::platformTables() != &platform::linuxTables())
        GTEST_SKIP() << "the Linux table is not this system's";
    ScreenHarness harness;
    // As an older version left them: every category on.
    harness.store().settings().setScanSetting(&ScanSettings::scanXcode, true);
    harness.store().settings().setScanSetting(&ScanSettings::scanSimulators, true);
    ShownSettings settings(harness.store());
    settings.choose(SettingsCategory::systemPaths);
    QStringList names;
    QStringList texts;
    // Only the page's own rows are listed here, while the labels below are taken from the whole
    // view, header and category list included.
    for (const SettingToggleRow *row : settings.view->page()->findChildren<SettingToggleRow *>())
        names.append(row->objectName());
    for (const QLabel *label : settings.view->findChildren<QLabel *>()) {
        // Labels that are hidden within the view are left out, since only text a user can read
        // matters here.
        if (label->isVisibleTo(settings.view))
            texts.append(label->text());
    }
    // Xcode and the simulators stay out of the list although both settings were just switched on
    // in the store: being offered is decided by the table, not by the stored value.
    EXPECT_EQ(names, (QStringList{u"setting-scan-swiftpm"_s, u"setting-scan-package-managers"_s,
                                  u"setting-scan-system-caches"_s, u"setting-scan-docker"_s}));
    // Proves that the page's texts were really collected; with an empty list the loop below would
    // pass without checking anything.
    EXPECT_TRUE(texts.contains(u"Homebrew cache"_s));
    for (const QString &text : texts) {
        for (const QString &word : {u"Xcode"_s, u"Simulator"_s, u"simctl"_s, u"DiagnosticReports"_s, u"macOS"_s})
            EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << text.toStdString();
    }
    saveScreenshot(settings.view, u"settings-systemPaths-linux"_s);
}

TEST(SettingsScreen, IgnoreRulesRowCountsEveryRuleAndTheSummaryFollowsTheSheet)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    auto *row = namedChild<QAbstractButton>(settings.view, QStringLiteral("settings-category-ignoreRules"));
    settings.choose(SettingsCategory::ignoreRules);
    EXPECT_EQ(settings.text(QStringLiteral("settings-ignore-rules-summary")), QStringLiteral("No ignore rules yet"));
    // With no rules the row has an empty description, not "0".
    EXPECT_EQ(row->accessibleDescription(), QString());

    IgnoreRuleStore &rules = harness.store().ignoreRules();
    for (const char *pattern : {"**/a", "**/b", "**/c"})
        rules.add(IgnoreRule(IgnoreRule::Kind::pathPattern, QString::fromLatin1(pattern)));
    // One of the three is switched off, so that the total and the number of active rules differ.
    rules.setEnabled(rules.rules().at(0).id(), false);
    // The screen follows the store on the next turn.
    settleEvents();
    // The row counts switched-off rules too and says 3, while the summary tells the two numbers
    // apart.
    EXPECT_EQ(row->accessibleDescription(), QStringLiteral("3"));
    EXPECT_EQ(settings.text(QStringLiteral("settings-ignore-rules-summary")),
              QStringLiteral("3 rules \u00B7 2 active"));
    saveScreenshot(settings.view, QStringLiteral("settings-ignoreRules-three"));

    settings.click(QStringLiteral("settings-manage-ignore-rules"));
    IgnoreRulesView *sheet = settings.view->ignoreRulesSheet();
    ASSERT_NE(sheet, nullptr);
    // findChild returns a single match among the remove buttons. The summary checked at the end,
    // with 2 rules and 2 active, shows that the removed rule was the switched-off one.
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("ignore-rule-remove")), Qt::LeftButton);
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("ignore-rules-done")), Qt::LeftButton);
    settleEvents();
    // The sheet is gone only once its deferred deletion has run; after that the view must report
    // no sheet instead of keeping a dangling pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.view->ignoreRulesSheet(), nullptr);
    // Closing the sheet leaves the user on the page it was opened from.
    EXPECT_EQ(settings.view->selectedCategory(), SettingsCategory::ignoreRules);
    EXPECT_EQ(settings.text(QStringLiteral("settings-ignore-rules-summary")),
              QStringLiteral("2 rules \u00B7 2 active"));
}

TEST(SettingsScreen, BothStoresErrorsShowInOrderAndAreDismissedApart)
{
    // Both files are in place before the stores load. The first is cut-off JSON that cannot be
    // parsed, the second is well-formed but carries a schema version of 99; each makes its own
    // store report an error.
    ScreenHarness harness(false, {{QStringLiteral("settings.json"), QByteArrayLiteral("[1, 2")},
                                  {QStringLiteral("ignore-rules.json"), QByteArrayLiteral("{\"schemaVersion\": 99}")}});
    ShownSettings settings(harness.store());
    QWidget *settingsBanner = namedChild(settings.view, QStringLiteral("settings-banner-settings"));
    QWidget *rulesBanner = namedChild(settings.view, QStringLiteral("settings-banner-ignore-rules"));
    ASSERT_TRUE(visibleChild(settings.view, QStringLiteral("settings-banner-settings")));
    ASSERT_TRUE(visibleChild(settings.view, QStringLiteral("settings-banner-ignore-rules")));
    settings.window.resize(1000, 901); // lay out
    QCoreApplication::processEvents();
    // The order is fixed: the settings error stands above the ignore rules error.
    EXPECT_LT(settingsBanner->y(), rulesBanner->y());
    // Each banner is laid out in its slot, which is as tall as the banner.
    for (QWidget *slot : {settingsBanner, rulesBanner}) {
        // The widget of this name is the slot around the banner. The cast is unchecked, so the two
        // names must stay on StoreErrorSlot objects.
        const PersistenceErrorBanner *banner = static_cast<StoreErrorSlot *>(slot)->banner();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->geometry(), slot->rect());
        EXPECT_GT(slot->height(), 0);
    }
    saveScreenshot(settings.view, QStringLiteral("settings-banners"));

    // Both banners hold a button of this name, so the search is limited to one slot.
    settings.click(QStringLiteral("dismissButton"), settingsBanner);
    EXPECT_FALSE(visibleChild(settings.view, QStringLiteral("settings-banner-settings")));
    EXPECT_TRUE(visibleChild(settings.view, QStringLiteral("settings-banner-ignore-rules")));
    // Dismissing the first banner must not clear the other store's message.
    EXPECT_TRUE(harness.store().ignoreRules().persistenceErrorMessage().has_value());
    settings.click(QStringLiteral("dismissButton"), rulesBanner);
    EXPECT_FALSE(visibleChild(settings.view, QStringLiteral("settings-banner-ignore-rules")));
}

TEST(SettingsScreen, DownloadsSwitchSavesAtOnceAndKeepsTheScansAuthorisation)
{
    ScreenHarness harness;
    // Puts a finished scan in the session, with its write authorisation, so that there is
    // something the switch could wrongly drop.
    harness.showScan(ScreenHarness::resultOf({harness.folderItem(QStringLiteral("shop/node_modules"))}));
    ShownSettings settings(harness.store());
    settings.choose(SettingsCategory::otherFolders);
    auto *row = namedChild<SettingToggleRow>(settings.view, QStringLiteral("setting-downloads-report"));
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    // The new value is in memory and on disk straight after the click, with no settling in
    // between: the switch saves without waiting for a further step.
    EXPECT_TRUE(harness.store().settings().downloadsReportEnabled());
    EXPECT_TRUE(settingsFile(harness).value(QStringLiteral("downloadsReportEnabled")).toBool());
    // This setting does not alter the scan already made, so cleaning from that scan stays allowed.
    EXPECT_TRUE(harness.store().scanSession().hasWriteAuthorization());

    // A change made elsewhere moves the switch and writes nothing back.
    harness.store().settings().setDownloadsReportEnabled(false);
    settleEvents();
    EXPECT_FALSE(row->toggle()->isChecked());
}

TEST(SettingsScreen, ResetOnboardingAsksFirstAndKeepsRootsAndSettings)
{
    ScreenHarness harness;
    harness.showScan(ScreenHarness::resultOf({harness.folderItem(QStringLiteral("shop/node_modules"))}));
    // Starts in the Settings section, so the move to the overview after the reset is a real
    // change.
    harness.store().navigation().setSelectedSection(AppSection::settings);
    // Copied before anything is reset, for the comparison at the end.
    const QList<ScanRoot> roots = harness.store().settings().scanRoots();
    ShownSettings settings(harness.store());
    settings.choose(SettingsCategory::firstRun);

    settings.click(QStringLiteral("settings-reset-onboarding"));
    // The click returns while the question is still open, so the box can be fetched from the view
    // and answered from here.
    QMessageBox *box = settings.view->resetConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), QStringLiteral("Tarnel will show the first-run welcome and folder-access screens "
                                                     "again. Your folders and settings are kept."));
    saveScreenshot(box, QStringLiteral("settings-reset-confirmation"));
    // Cancelling must leave everything alone: onboarding stays completed and the scan keeps its
    // one artefact.
    QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("reset-onboarding-cancel")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(harness.store().settings().hasCompletedOnboarding());
    EXPECT_EQ(harness.store().scanSession().result().artefacts.size(), 1);

    // The question is asked anew each time, so the box is fetched again; the earlier pointer must
    // not be used after the deferred deletions above.
    settings.click(QStringLiteral("settings-reset-onboarding"));
    box = settings.view->resetConfirmation();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("reset-onboarding-confirm")), Qt::LeftButton);
    EXPECT_FALSE(harness.store().settings().hasCompletedOnboarding());
    // The default passed is true, so a file without the key fails here as well: the reset has to
    // write an explicit false.
    EXPECT_FALSE(settingsFile(harness).value(QStringLiteral("hasCompletedOnboarding")).toBool(true));
    // Confirming also clears the scan's result and leaves the Settings section, while the roots
    // stay equal to the copy taken at the start.
    EXPECT_TRUE(harness.store().scanSession().result().artefacts.isEmpty());
    EXPECT_EQ(harness.store().navigation().selectedSection(), AppSection::overview);
    EXPECT_EQ(harness.store().settings().scanRoots(), roots);
}

TEST(SettingsScreen, RootRowsShowTheirThreeStates)
{
    ScreenHarness harness;
    SettingsStore &store = harness.store().settings();
    // The harness begins with one usable root, the folder "work".
    const ScanRoot available = store.scanRoots().at(0);
    const ScanRoot stale{QUuid::createUuid(), QByteArrayLiteral("old"), harness.tree().path(QStringLiteral("moved")),
                         true};
    const ScanRoot unavailable{QUuid::createUuid(), QByteArrayLiteral("gone"), std::nullopt, true};
    // The roots are set and settled before the view is built, so it shows all three from the
    // start.
    store.setScanRoots({available, stale, unavailable});
    settleEvents();
    ShownSettings settings(harness.store());

    struct Case {
        const char *name;
        ScanRoot root;
        QString shownName;
        QString path;
        bool regrant;
    };
    const Case cases[] = {
        {"available", available, QStringLiteral("work"), *available.url, false},
        {"stale bookmark", stale, QStringLiteral("moved"), *stale.url, true},
        {"unavailable", unavailable, QStringLiteral("Unavailable folder"),
         QStringLiteral("Access needs to be re-granted"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are found by the root's id, so the check does not depend on the order in which they
        // are laid out.
        QWidget *row = settings.rootRow(c.root);
        EXPECT_EQ(namedChild<ElidedLabel>(row, QStringLiteral("scan-root-name"))->text(), c.shownName);
        EXPECT_EQ(namedChild<ElidedLabel>(row, QStringLiteral("scan-root-path"))->text(), c.path);
        // A row has either the button to grant access again or the label saying that access is
        // there, never both: a stale root gets the button even though its path is known.
        EXPECT_EQ(row->findChild<QWidget *>(QStringLiteral("scan-root-regrant")) != nullptr, c.regrant);
        EXPECT_EQ(row->findChild<QWidget *>(QStringLiteral("scan-root-access")) != nullptr, !c.regrant);
    }
    // Two of the three roots still have a path, which is enough to start a scan.
    EXPECT_TRUE(namedChild<QPushButton>(settings.view, QStringLiteral("settings-scan-these-folders"))->isEnabled());
    saveScreenshot(settings.view, QStringLiteral("settings-root-states"));

    // A list that holds only an unavailable root disables the button just as an empty list does,
    // but only the empty one shows the "no roots" notice.
    store.setScanRoots({unavailable});
    settleEvents();
    EXPECT_FALSE(namedChild<QPushButton>(settings.view, QStringLiteral("settings-scan-these-folders"))->isEnabled());
    store.setScanRoots({});
    settleEvents();
    EXPECT_TRUE(visibleChild(settings.view, QStringLiteral("settings-no-roots")));
    EXPECT_FALSE(namedChild<QPushButton>(settings.view, QStringLiteral("settings-scan-these-folders"))->isEnabled());
}

TEST(SettingsScreen, RegrantKeepsTheRootsIdAndPlaceAndNeverLeavesAFolderTwice)
{
    ScreenHarness harness;
    SettingsStore &store = harness.store().settings();
    harness.tree().folder(QStringLiteral("one"));
    harness.tree().folder(QStringLiteral("two"));
    // Adds a second root after the harness's own, so the list has two usable entries to put the
    // stale one between.
    store.addScanRoot(harness.tree().path(QStringLiteral("one")));
    settleEvents();
    const ScanRoot first = store.scanRoots().at(0);
    const ScanRoot stale{QUuid::createUuid(), QByteArrayLiteral("gone"), std::nullopt, true};
    // The stale root goes in the middle, at index 1, so that one moved to the front or the end on
    // re-granting would be noticed.
    store.setScanRoots({first, stale, store.scanRoots().at(1)});
    settleEvents();
    ShownSettings settings(harness.store());

    // Stands in for the folder picker: the function answers each question with a path, or with
    // nullopt for a cancelled one. Installing another function later replaces the answer.
    harness.answerFolderQuestions([&harness](QWidget *, const FolderQuestion &) -> std::optional<QString> {
        return harness.tree().path(QStringLiteral("two"));
    });
    settings.click(QStringLiteral("scan-root-regrant"), settings.rootRow(stale));
    ASSERT_EQ(store.scanRoots().size(), 3);
    // Only the path and the stale flag change. The id has to stay, because the row is named after
    // it and is looked up by it.
    EXPECT_EQ(store.scanRoots().at(1).id, stale.id);
    EXPECT_EQ(store.scanRoots().at(1).url, harness.tree().path(QStringLiteral("two")));
    EXPECT_FALSE(store.scanRoots().at(1).isStale);
    // The row now shows the access label, so the view was updated along with the store.
    EXPECT_NE(settings.rootRow(store.scanRoots().at(1))->findChild<QWidget *>(QStringLiteral("scan-root-access")),
              nullptr);

    // Re-granting to a folder another root already has leaves one row for it.
    store.setScanRoots(
        {first, ScanRoot{stale.id, QByteArrayLiteral("gone"), std::nullopt, true}, store.scanRoots().at(2)});
    settleEvents();
    harness.answerFolderQuestions([&harness](QWidget *, const FolderQuestion &) -> std::optional<QString> {
        return harness.tree().path(QStringLiteral("one"));
    });
    // The same root is re-granted again, this time to "one", which the list already has under
    // another id.
    settings.click(QStringLiteral("scan-root-regrant"), settings.rootRow(store.scanRoots().at(1)));
    QStringList urls;
    // Roots without a path become empty strings, so the list can be searched for the one folder.
    for (const ScanRoot &root : store.scanRoots())
        urls.append(root.url.value_or(QString()));
    EXPECT_EQ(urls.count(harness.tree().path(QStringLiteral("one"))), 1);
    // The pattern wants exactly the 36 characters of an id, which leaves out the parts inside a
    // row, such as "scan-root-name". There must be one row for each stored root.
    EXPECT_EQ(
        settings.view->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^scan-root-[0-9a-f-]{36}$"))).size(),
        store.scanRoots().size());

    // A cancelled picker changes nothing.
    const QList<ScanRoot> before = store.scanRoots();
    harness.answerFolderQuestions(
        [](QWidget *, const FolderQuestion &) -> std::optional<QString> { return std::nullopt; });
    settings.click(QStringLiteral("settings-add-folder"));
    EXPECT_EQ(store.scanRoots(), before);
}

TEST(SettingsScreen, QuickAddChipsVanishOnceTheirFolderIsARoot)
{
    ScreenHarness harness;
    // The folders must exist in the harness's home before the view is built, for their chips to be
    // offered.
    makeHomeFolders(harness, {QStringLiteral("Code"), QStringLiteral("Workspace")});
    ShownSettings settings(harness.store());
    EXPECT_TRUE(visibleChild(settings.view, QStringLiteral("settings-quick-add")));
    // The block is its lead space, its title and its chips, and nothing below
    // them: the scan button follows at the column's own spacing.
    QWidget *quickAdd = settings.view->findChild<QWidget *>(QStringLiteral("settings-quick-add"));
    ASSERT_TRUE(quickAdd && quickAdd->layout());
    QLayout *block = quickAdd->layout();
    // Item geometry is relative to the block itself, so the first item's top is the room left
    // above the title.
    EXPECT_EQ(block->itemAt(0)->geometry().top(), AppLayout::leadSpace);
    // QRect's bottom is the last line inside it, one less than top plus height, hence the 1 added
    // before comparing with the block's height.
    EXPECT_EQ(block->itemAt(block->count() - 1)->geometry().bottom() + 1, quickAdd->height());
    settings.click(QStringLiteral("settings-quick-add-Code"));
    // A chip whose folder became a root is deleted, not just hidden; when the last one goes, the
    // whole block disappears.
    EXPECT_EQ(settings.view->findChild<QWidget *>(QStringLiteral("settings-quick-add-Code")), nullptr);
    EXPECT_TRUE(visibleChild(settings.view, QStringLiteral("settings-quick-add-Workspace")));
    settings.click(QStringLiteral("settings-quick-add-Workspace"));
    EXPECT_FALSE(visibleChild(settings.view, QStringLiteral("settings-quick-add")));
    // The harness's own root and the two added through the chips.
    EXPECT_EQ(harness.store().settings().scanRoots().size(), 3);
}

TEST(SettingsScreen, RecentActivityMenuIsDimmedWhileProtectionIsOffAndKeepsItsValue)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    auto *menu = namedChild<QComboBox>(settings.view, QStringLiteral("setting-recent-activity-menu"));
    QStringList choices;
    for (int i = 0; i < menu->count(); ++i)
        choices.append(menu->itemText(i));
    EXPECT_EQ(choices, (QStringList{QStringLiteral("24 hours"), QStringLiteral("48 hours"), QStringLiteral("7 days"),
                                    QStringLiteral("Off")}));
    EXPECT_EQ(menu->currentText(), QStringLiteral("48 hours"));
    // Index 2 is "7 days" in the list checked above. Choosing it writes to the store at once.
    menu->setCurrentIndex(2);
    EXPECT_EQ(harness.store().settings().scanSettings().recentActivityWindow, RecentActivityWindow::d7);

    auto *protect = namedChild<SettingToggleRow>(settings.view, QStringLiteral("setting-protect-recently-active"));
    // Switching protection off must leave the chosen window alone, so that switching it on again
    // brings back 7 days and not the default of 48 hours.
    QTest::mouseClick(protect->toggle(), Qt::LeftButton);
    EXPECT_FALSE(harness.store().settings().scanSettings().protectRecentlyActive);
    // The switch writes the store; the menu follows it on the next turn.
    settleEvents();
    EXPECT_FALSE(menu->isEnabled());
    // The cast result is used without a check, so the menu needs an opacity effect in both states:
    // 0.5 while dimmed and 1.0 when enabled again.
    EXPECT_DOUBLE_EQ(qobject_cast<QGraphicsOpacityEffect *>(menu->graphicsEffect())->opacity(), 0.5);
    EXPECT_EQ(harness.store().settings().scanSettings().recentActivityWindow, RecentActivityWindow::d7);
    saveScreenshot(settings.view, QStringLiteral("settings-scan-protection-off"));
    QTest::mouseClick(protect->toggle(), Qt::LeftButton);
    settleEvents();
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_DOUBLE_EQ(qobject_cast<QGraphicsOpacityEffect *>(menu->graphicsEffect())->opacity(), 1.0);
}

TEST(SettingsScreen, ScanTheseFoldersReadsScanningWhileTheScanRuns)
{
    ScreenHarness harness;
    // The scripted engine lets the test decide when the scan ends, so the running state can be
    // examined without racing a real scan. It is in place before the view is built.
    ScriptedScanEngine &engine = harness.useScriptedEngine();
    ShownSettings settings(harness.store());
    auto *scan = namedChild<QPushButton>(settings.view, QStringLiteral("settings-scan-these-folders"));
    EXPECT_EQ(scan->text(), QStringLiteral("Scan These Folders"));
    QTest::mouseClick(scan, Qt::LeftButton);
    ASSERT_EQ(engine.startCount(), 1);
    // The button changes as soon as the scan has started, with no turn of the event loop in
    // between.
    EXPECT_EQ(scan->text(), QStringLiteral("Scanning\u2026"));
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_EQ(harness.store().navigation().selectedSection(), AppSection::overview) << "the section is left as it was";
    engine.latest().finish(ScanResult::empty());
    // The end of the scan reaches the session through the event loop, so the test waits for it,
    // for five seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&harness] { return !harness.store().scanSession().isScanning(); }, 5000));
    EXPECT_EQ(scan->text(), QStringLiteral("Scan These Folders"));
    EXPECT_TRUE(scan->isEnabled());
}

TEST(SettingsScreen, TabReachesEveryControlAndSpaceFlipsSwitches)
{
    ScreenHarness harness;
    harness.store().settings().addScanRoot(harness.tree().path(QStringLiteral("gone")));
    ShownSettings settings(harness.store());
    settings.choose(SettingsCategory::cleaning);
    settings.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings.window));
    // Tab starts from the chosen category, the one row of the list that Tab can reach.
    namedChild(settings.view, QStringLiteral("settings-category-cleaning"))->setFocus();

    QSet<QWidget *> reached;
    // Forty steps have to be enough to visit every control. Going round more than once does no
    // harm, since the set keeps each widget once.
    for (int i = 0; i < 40; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget *control : settings.view->findChildren<QWidget *>()) {
        // Buttons and menus are what Tab is expected to reach; labels and containers among the
        // children are passed over.
        const bool interactive = qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control);
        // The categories are one group: Tab reaches the chosen one, the
        // arrow keys move between them.
        const bool otherCategory = control->objectName().startsWith(QLatin1String("settings-category-"))
                                   && !qobject_cast<QAbstractButton *>(control)->isChecked();
        // Controls hidden within the view cannot take the focus and are not asked for.
        if (interactive && !otherCategory && control->isVisibleTo(settings.view)) {
            EXPECT_TRUE(reached.contains(control)) << control->objectName().toStdString();
        }
    }
    QWidget *cleaning = namedChild(settings.view, QStringLiteral("settings-category-cleaning"));
    cleaning->setFocus();
    // Down moves from Cleaning to the next category, First Run, and chooses it as well as focusing
    // it.
    QTest::keyClick(cleaning, Qt::Key_Down);
    EXPECT_EQ(settings.view->selectedCategory(), SettingsCategory::firstRun);
    // Back to Cleaning, because the report switch tested next is on that page.
    settings.choose(SettingsCategory::cleaning);

    auto *report = namedChild<SettingToggleRow>(settings.view, QStringLiteral("setting-show-report"));
    report->toggle()->setFocus();
    QTest::keyClick(report->toggle(), Qt::Key_Space);
    // The report setting is on by default, so one press of Space turns it off.
    EXPECT_FALSE(harness.store().settings().showReportAfterCleaning());
}

TEST(SettingsScreen, EveryControlTabReachesShowsItsFocusPlainly)
{
    ScreenHarness harness;
    // A folder in the home that is not yet a root makes the scan page offer a chip, which the
    // order check needs.
    makeHomeFolders(harness, {QStringLiteral("Projects")});
    ShownSettings settings(harness.store());
    for (SettingsCategory category : allCases<SettingsCategory>()) {
        SCOPED_TRACE(rawValue(category).toStdString());
        settings.choose(category);
        // The order is walked again for each category, since every page brings its own controls.
        const QList<QWidget *> reached = tabOrder(&settings.window);
        EXPECT_FALSE(reached.isEmpty());
        expectPlainFocusRings(reached);
        // The scan page's rows and chips came after the controls below them.
        SCOPED_TRACE(objectNames(reached).join(u' ').toStdString());
        expectReadingOrder(reached, &settings.window);
        if (category == SettingsCategory::scan) {
            const QStringList names = objectNames(reached);
            // The order check only judges controls that were reached, so the chip and the remove
            // button must be shown to be among them.
            EXPECT_TRUE(names.contains(QStringLiteral("settings-quick-add-Projects"))) << names.join(' ').toStdString();
            EXPECT_TRUE(names.contains(QStringLiteral("scan-root-remove"))) << names.join(' ').toStdString();
            namedChild(settings.view, QStringLiteral("settings-quick-add-Projects"))->setFocus(Qt::TabFocusReason);
            saveScreenshot(&settings.window, QStringLiteral("settings-scan-focus"));
        }
    }
}

namespace {

// A setting with a row in Settings, as its table describes it, and the
// stored value behind its switch.
struct ShownSetting {
    // The name under which the value is stored in settings.json.
    QString key;
    QString objectName;
    SettingPlace place;
    SettingTexts texts;
    // A menu has no on and off value, so for it the two functions below stay empty and must not be
    // called.
    bool isMenu = false;
    std::function<bool(const SettingsStore &)> read = {};
    std::function<void(SettingsStore &, bool)> write = {};
};

// Tells which page shows a place. The switch has no default branch, so a compiler that warns about
// unhandled enumerators points here when a place is added. Settings with no place are dropped
// before this is asked.
SettingsCategory pageOf(SettingPlace place)
{
    switch (place) {
    case SettingPlace::none:
    case SettingPlace::scanWalk:
    case SettingPlace::scanProtection:
        return SettingsCategory::scan;
    case SettingPlace::developerLocations:
        return SettingsCategory::systemPaths;
    case SettingPlace::otherFolders:
        return SettingsCategory::otherFolders;
    case SettingPlace::cleaningSafeguards:
    case SettingPlace::cleaningReport:
        return SettingsCategory::cleaning;
    }
    return SettingsCategory::scan;
}

// In the order a page shows them: by place, then scan settings before the
// store's own, each in its table's order. A location this system does not
// offer is left out.
QList<ShownSetting> shownSettings()
{
    const platform::DeveloperCategories &categories = platform::platformTables().developerCategories;
    QList<ShownSetting> shown;
    // The lambda is generic because the fields have different types. A return inside it skips just
    // the one field, not the rest of the table.
    forEachScanSettingField([&](const auto &field) {
        if (field.display.place == SettingPlace::none)
            return;
        ShownSetting setting{field.keyText(), QString::fromLatin1(field.display.objectName), field.display.place,
                             settingTexts(field.display)};
        // Decided at compile time: only the switch fields take the branch that uses a category and
        // a bool member; any other field is taken to be a menu.
        if constexpr (isScanSwitch<decltype(field)>) {
            // The category is a pointer to a member of the location table, null for a setting not
            // tied to a location, so it is tested before use.
            if (field.category && !(categories.*field.category).offered)
                return;
            // A location's texts come from this system's table and replace those of the field's
            // own display entry.
            if (field.category)
                setting.texts = settingTexts(categories.*field.category);
            // Copied and captured by value, because the stored functions are called long after the
            // visit to this field is over.
            const auto member = field.member;
            setting.read = [member](const SettingsStore &store) { return store.scanSettings().*member; };
            setting.write = [member](SettingsStore &store, bool on) { store.setScanSetting(member, on); };
        } else {
            setting.isMenu = true;
        }
        shown.append(setting);
    });
    // The store's own settings are all switches, and are appended after the scan settings so that
    // they follow them within the same place.
    for (const GeneralSettingField &field : generalSettingFields) {
        if (field.display.place == SettingPlace::none)
            continue;
        const auto member = field.member;
        shown.append({field.keyText(), QString::fromLatin1(field.display.objectName), field.display.place,
                      settingTexts(field.display), false,
                      [member](const SettingsStore &store) { return store.generalSettings().*member; },
                      [member](SettingsStore &store, bool on) { store.setGeneralSetting(member, on); }});
    }
    // Places are compared by their enum value, so their declaration order is the order on the
    // page. The sort has to be stable: two settings with the same place keep the order in which
    // they were appended.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ShownSetting &a, const ShownSetting &b) { return a.place < b.place; });
    return shown;
}

} // namespace

TEST(SettingsScreen, EverySettingsRowShowsOnItsPageInItsPlaceWithItsTextsAndFlipsItsSetting)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    const QList<ShownSetting> shown = shownSettings();
    ASSERT_FALSE(shown.isEmpty());
    for (SettingsCategory category : allCases<SettingsCategory>()) {
        SCOPED_TRACE(rawValue(category).toStdString());
        settings.choose(category);
        QStringList expected;
        for (const ShownSetting &setting : shown) {
            // The list is already in page order, so picking out one category's settings keeps them
            // in the order the page should show.
            if (pageOf(setting.place) == category)
                expected.append(setting.objectName);
        }
        // Top to bottom, the setting rows of the page, switches and menus.
        QList<QWidget *> rows;
        // A menu's row counts because it contains a QComboBox. The menu itself also has a name
        // starting with "setting-", but findChild looks only at descendants, so it is not listed
        // as a second row.
        for (QWidget *widget : settings.view->page()->findChildren<QWidget *>()) {
            if (widget->objectName().startsWith(QLatin1String("setting-"))
                && (qobject_cast<SettingToggleRow *>(widget) || widget->findChild<QComboBox *>()))
                rows.append(widget);
        }
        // findChildren follows the object tree, not the screen, so the rows are sorted by their
        // height in the view.
        std::stable_sort(rows.begin(), rows.end(), [&settings](QWidget *a, QWidget *b) {
            return a->mapTo(settings.view, QPoint()).y() < b->mapTo(settings.view, QPoint()).y();
        });
        QStringList names;
        for (QWidget *row : rows)
            names.append(row->objectName());
        // Joined into one string each, so a failure prints both orders in full.
        EXPECT_EQ(names.join(u' ').toStdString(), expected.join(u' ').toStdString());
    }

    for (const ShownSetting &setting : shown) {
        SCOPED_TRACE(setting.key.toStdString());
        // Rows are looked up on the page now shown, so the setting's own page is chosen first.
        settings.choose(pageOf(setting.place));
        if (setting.isMenu) {
            auto *row = namedChild(settings.view->page(), setting.objectName);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->findChild<QComboBox *>()->accessibleName(), setting.texts.title);
            continue;
        }
        auto *row = namedChild<SettingToggleRow>(settings.view->page(), setting.objectName);
        ASSERT_NE(row, nullptr);
        // Every row has labels of these names, so the search stays inside this row.
        EXPECT_EQ(settings.text(QStringLiteral("row-title"), row), setting.texts.title);
        EXPECT_EQ(settings.text(QStringLiteral("row-detail"), row), setting.texts.detail);
        EXPECT_EQ(row->badgeLabel() != nullptr, setting.texts.badge.has_value());
        EXPECT_EQ(row->toggle()->accessibleName(), setting.texts.title);

        // The starting value is read from the store instead of assumed, as some switches start on
        // and others off.
        const bool before = setting.read(harness.store().settings());
        EXPECT_EQ(row->toggle()->isChecked(), before);
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        // The store and then the file are checked: the click must reach the right member and be
        // saved under the right key.
        EXPECT_EQ(setting.read(harness.store().settings()), !before);
        EXPECT_EQ(settingsFile(harness).value(setting.key).toBool(), !before);
        // A change made elsewhere moves the switch.
        setting.write(harness.store().settings(), before);
        settleEvents();
        EXPECT_EQ(row->toggle()->isChecked(), before);
    }
}

// The recent-activity row's menu stands in the switches' column, so its texts
// wrap at the width of the switch rows' texts above it.
TEST(SettingsScreen, TheRecentActivityMenuStandsInTheSwitchesColumn)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    // Gives the width of the widest label in a row, which is the room its texts have beside the
    // control.
    const auto titleWidth = [&](const char *rowName) {
        QWidget *row = settings.view->findChild<QWidget *>(QLatin1String(rowName));
        EXPECT_TRUE(row) << rowName;
        int widest = 0;
        // EXPECT_TRUE does not stop the function, and ASSERT cannot be used where a value is
        // returned, so a missing row is handled here and gives 0.
        for (QLabel *label : row ? row->findChildren<QLabel *>() : QList<QLabel *>())
            widest = std::max(widest, label->width());
        return widest;
    };
    const int switchRow = titleWidth("setting-protect-recently-active");
    // Two rows without any labels would both measure 0 and compare equal, so the first width must
    // be a real one.
    ASSERT_GT(switchRow, 0);
    EXPECT_EQ(titleWidth("setting-recent-activity-window"), switchRow);
}

// Home and End in the category list went nowhere: they choose the first
// and the last category and take the focus there, as the arrows move it.
TEST(SettingsScreen, HomeAndEndInTheCategoryListChooseTheFirstAndLastCategory)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    settings.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings.window));
    QList<QAbstractButton *> rows;
    for (const SettingsCategory category : allCases<SettingsCategory>()) {
        auto *row = namedChild<QAbstractButton>(settings.view, u"settings-category-"_s + rawValue(category));
        // Hidden rows are left out, as the keys should land on the first and last rows that can be
        // seen.
        if (!row->isHidden())
            rows.append(row);
    }
    // With three rows or more the second one is at neither end, so both keys have to move the
    // focus.
    ASSERT_GE(rows.size(), 3);
    QAbstractButton *middle = rows.at(1);
    middle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(middle, Qt::Key_End);
    // Focus, checked state and the view's selection are compared separately, since a key could
    // change one and miss the others.
    EXPECT_EQ(QApplication::focusWidget(), rows.last());
    EXPECT_TRUE(rows.last()->isChecked());
    EXPECT_EQ(settings.view->selectedCategory(), allCases<SettingsCategory>().back());
    QTest::keyClick(rows.last(), Qt::Key_Home);
    EXPECT_EQ(QApplication::focusWidget(), rows.first());
    EXPECT_TRUE(rows.first()->isChecked());
    EXPECT_EQ(settings.view->selectedCategory(), allCases<SettingsCategory>().front());
    // Home on the first stays there.
    QTest::keyClick(rows.first(), Qt::Key_Home);
    EXPECT_EQ(QApplication::focusWidget(), rows.first());
}

// The ring follows the keyboard, not a click, as the desktop's own styles
// draw it: after a Tab the row the focus came to shows it; a click on
// another row moves the focus there without a ring, even after a Tab had
// marked the window (Qt never takes that mark back by itself); the keyboard
// brings it back.
TEST(SettingsScreen, AFocusRingShowsAfterTabAndNotAfterAClick)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    settings.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings.window));
    auto *scan = namedChild<QAbstractButton>(settings.view, u"settings-category-scan"_s);
    auto *cleaning = namedChild<QAbstractButton>(settings.view, u"settings-category-cleaning"_s);
    // A chosen row is lit near the accent already: only what the focus adds
    // counts.
    const auto ringPixels = focusRingPixelsAsFocused;
    // The clicked row takes the focus but must show less than a plain ring of it.
    QTest::mouseClick(cleaning, Qt::LeftButton);
    ASSERT_TRUE(cleaning->hasFocus());
    EXPECT_LT(ringPixels(cleaning), plainFocusRingPixels) << "a click";
    // Shift+Tab leaves the category list backwards. Where it lands is not fixed, only that it is
    // another widget and that this one shows a ring.
    QTest::keyClick(cleaning, Qt::Key_Backtab);
    QWidget *tabbed = QApplication::focusWidget();
    ASSERT_NE(tabbed, cleaning);
    EXPECT_GE(ringPixels(tabbed), plainFocusRingPixels) << "Shift+Tab";
    // The window has seen a Tab by now, so this click checks that the earlier keyboard use does
    // not bring a ring with it.
    QTest::mouseClick(scan, Qt::LeftButton);
    ASSERT_TRUE(scan->hasFocus());
    EXPECT_LT(ringPixels(scan), plainFocusRingPixels) << "a click after a Tab";
    // An arrow key moves the focus to another category and counts as keyboard use, so the ring
    // returns without a Tab.
    QTest::keyClick(scan, Qt::Key_Down);
    QWidget *arrowed = QApplication::focusWidget();
    EXPECT_GE(ringPixels(arrowed), plainFocusRingPixels) << "an arrow after a click";
}

// On a short area (1366 x 768 at scale 2) the page's and the category's
// titles took more than half the height and left the settings a sliver:
// they scroll away with the page; on a tall one they stay above it.
TEST(SettingsScreen, TheTitlesScrollAwayWithThePageWhereTheAreaIsShort)
{
    ScreenHarness harness;
    ShownSettings settings(harness.store());
    auto *scroll = namedChild<QScrollArea>(settings.view, u"settings-detail-scroll"_s);
    auto *titles = namedChild(settings.view, u"settings-titles"_s);
    auto *categoryTitle = namedChild<QLabel>(settings.view, u"settings-detail-title"_s);
    // At the initial height of 900 the titles are outside the scrolled widget and stay in place
    // while the page moves.
    EXPECT_FALSE(settings.view->titlesScroll());
    EXPECT_FALSE(scroll->widget()->isAncestorOf(titles));
    EXPECT_FALSE(scroll->widget()->isAncestorOf(categoryTitle));

    settings.window.resize(683, 345);
    settings.view->resize(settings.window.size());
    QCoreApplication::processEvents();
    ASSERT_TRUE(settings.view->titlesScroll());
    // The titles become descendants of the scrolled widget when the area gets short; that is what
    // makes them move with the page.
    ASSERT_TRUE(scroll->widget()->isAncestorOf(titles));
    EXPECT_TRUE(scroll->widget()->isAncestorOf(categoryTitle));
    // Qt hides a widget when its parent changes, so it has to be shown again after the move.
    EXPECT_TRUE(titles->isVisible());
    EXPECT_EQ(categoryTitle->text(), title(SettingsCategory::scan));
    // The page fills the height the titles left, and scrolls them away.
    EXPECT_GE(scroll->height(), settings.view->height() - 2);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Maps the titles' lower edge into the viewport. A negative value means that even this edge is
    // above the top, so nothing of them is left in sight.
    EXPECT_LT(titles->mapTo(scroll->viewport(), QPoint(0, titles->height())).y(), 0);
    expectLayoutHoldsAsShown(settings.view, QStringLiteral("settings"), QStringLiteral("short"));
    saveScreenshot(settings.view, u"settings-short"_s);

    settings.window.resize(1000, 900);
    settings.view->resize(settings.window.size());
    QCoreApplication::processEvents();
    // The move works in both directions: with the height back, the titles leave the scrolled
    // widget and are visible above it again.
    EXPECT_FALSE(settings.view->titlesScroll());
    EXPECT_TRUE(titles->isVisible());
    EXPECT_FALSE(scroll->widget()->isAncestorOf(titles));
}

// On a small screen at scale 2 (1024 x 768 and 1366 x 768, less the frame and
// the menu bar) Settings was wider than its area: the switches, "Add Folder"
// and a folder's remove button stood cut at the edge, and Tab into them
// scrolled the page sideways with no bar, cutting the other side. At every
// width each row gives way, its control going under its texts, and every
// control Tab reaches stands whole in the page's viewport, the page never
// scrolled sideways.
TEST(SettingsScreen, EveryCategoryFitsTheNarrowestAreaAndTabNeverScrollsItSideways)
{
    ScreenHarness harness;
    // These folders give the scan page its chips, which must fit the narrow area too.
    makeHomeFolders(harness, {u"Projects"_s, u"Documents"_s});
    SettingsStore &store = harness.store().settings();
    // The widest a folder's row can be: a folder to re-grant.
    store.setScanRoots(
        {store.scanRoots().at(0), ScanRoot{QUuid::createUuid(), QByteArrayLiteral("gone"), std::nullopt, true}});
    settleEvents();
    ShownSettings settings(harness.store());
    settings.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings.window));
    auto *scroll = namedChild<QScrollArea>(settings.view, u"settings-detail-scroll"_s);
    const struct {
        const char *name;
        QSize area;
    } areas[] = {{"1024 x 768 at scale 2", QSize(510, 330)},
                 {"1366 x 768 at scale 2", QSize(681, 330)},
                 {"1600 x 1000", QSize(1380, 920)}};
    for (const auto &area : areas) {
        // Window and view are resized together, then left to settle, so the layout has switched
        // before any page is measured.
        settings.window.resize(area.area);
        settings.view->resize(area.area);
        settleEvents();
        for (SettingsCategory category : allCases<SettingsCategory>()) {
            const QString state = QString::fromLatin1(area.name) + u", "_s + rawValue(category);
            SCOPED_TRACE(state.toStdString());
            settings.choose(category);
            settleEvents();
            expectLayoutHoldsAsShown(settings.view, u"settings"_s, state);
            // Content no wider than the viewport leaves nothing to scroll sideways to.
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
            saveScreenshot(settings.view,
                           u"settings-narrow-"_s + QString::number(area.area.width()) + u'-' + rawValue(category));
            auto *row = namedChild(settings.view, u"settings-category-"_s + rawValue(category));
            // The walk starts at the chosen category's row, and coming back to this row marks a
            // full round.
            row->setFocus(Qt::TabFocusReason);
            int inPage = 0;
            // The limit of 60 ends the walk even if the focus never returns to the row.
            for (int step = 0; step < 60; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget *focused = QApplication::focusWidget();
                if (!focused || focused == row)
                    break;
                // Controls outside the scrolled page, such as those of the category list, are not
                // part of this check.
                if (!scroll->widget()->isAncestorOf(focused))
                    continue;
                ++inPage;
                // The control's rectangle in the viewport's coordinates, so that a control cut at
                // an edge has a left side below 0 or a right side past the width.
                const QRect shown(focused->mapTo(scroll->viewport(), QPoint(0, 0)), focused->size());
                EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0) << focused->objectName().toStdString();
                EXPECT_GE(shown.left(), 0) << focused->objectName().toStdString();
                // QRect's right is the last column inside it, so in a viewport 500 wide a control
                // may end at 499.
                EXPECT_LE(shown.right(), scroll->viewport()->width() - 1) << focused->objectName().toStdString();
            }
            // A page on which Tab reached nothing would pass every check above, so at least one
            // control must have been measured.
            EXPECT_GT(inPage, 0);
        }
    }
}
