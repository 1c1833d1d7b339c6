/*
 * Builds an application store whose outside services are replaced by test doubles, and gives
 * screen tests the scan results, screenshots and event handling they need. The constructor first
 * writes the data files, then creates the stores, then the AppStore, and last completes
 * onboarding. Scans started through the store finish with m_nextResult until useScriptedEngine()
 * hands them to the test. The free functions work on any widget: they settle pending layouts
 * before drawing it, read back what its window shows, or run queued events so that a test can
 * check the outcome.
 */
#include "screens/support/screenharness.h"

#include "app/changecoalescer.h"
#include "base/enumtable.h"
#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "model/sampledata.h"
#include "support/futurewait.h"
#include "support/scannedplace.h"
#include "widgets/apptheme.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QWidget>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnel::testing {

namespace {

// Every screen test draws with the palette the application sets on itself,
// from its first test on, so that a widget the screen leaves to the palette
// (a disabled button's text, a scroll bar) looks in a screenshot as it does
// in the window.
class ApplicationPalette final : public ::testing::Environment {
public:
    // Set here and not at registration, which happens during static initialisation, before main()
    // has made the application object.
    void SetUp() override { QApplication::setPalette(darkPalette()); }
};

// The variable exists only for its initialiser, which registers the environment before the tests
// run. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] const ::testing::Environment *const applicationPalette = ::testing::AddGlobalTestEnvironment(
    new ApplicationPalette);

} // namespace

ScreenHarness::ScreenHarness(bool onboarded) : ScreenHarness(onboarded, {}) {}

// m_tree is built from m_home's path, so m_home must stay declared before it in the class.
ScreenHarness::ScreenHarness(bool onboarded, const QList<DataFile> &dataFiles, platform::TrashOperation trashOperation)
    : m_tree(m_home.path() + QStringLiteral("/work"))
{
    for (const DataFile &file : dataFiles) {
        QDir().mkpath(m_home.dataFolder());
        QFile out(m_home.dataFolder() + QLatin1Char('/') + file.name);
        // The byte count is compared so that a short write fails too. This is an EXPECT because
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file.bytes) == file.bytes.size())
            << qPrintable(file.name);
    }
    // The stores find their files in the fake home's data folder, as the
    // application finds them in the real one.
    auto *settings = new SettingsStore();
    auto *rules = new IgnoreRuleStore();
    auto *records = new CleanRecordStore();
    AppStore::Services services;
    // Reports every deletion as done and touches nothing.
    services.deleteDevice = [](const QString &, const CancellationToken &) { return true; };
    services.trashOperation = std::move(trashOperation);
    services.workspace = m_workspace;
    services.clock = m_clock.clock();
    // Looks m_folderAnswers up at each question, so answerFolderQuestions() takes effect although
    // the store was built earlier. With no answer set, the empty optional stands for a cancelled
    // panel.
    services.folderAsker = [this](QWidget *parent, const FolderQuestion &question) -> std::optional<QString> {
        return m_folderAnswers ? m_folderAnswers(parent, question) : std::nullopt;
    };
    m_store = std::make_unique<AppStore>(ScanResult::empty(), settings, rules, records, m_exporter.handler(), services);
    // The lambda reads the member and not a copy made now, so a result set after construction is
    // the one that later scans find.
    m_store->scanSession().setScanStarter(immediateScanStarter([this] { return m_nextResult; }));
    if (onboarded) {
        settings->addScanRoot(m_tree.root());
        EXPECT_TRUE(m_store->scanActions().completeOnboarding());
    }
}

ScreenHarness::~ScreenHarness()
{
    // The store goes before the engine whose scans it may still hold.
    m_store.reset();
    m_scripted.reset();
}

// Relies on the immediate starter: after useScriptedEngine() nothing reads m_nextResult, and the
// scan would wait for the test to finish it. The result stays set, so a later "Scan Again" finds
// it once more. A failed ASSERT leaves only this function, and the caller runs on.
void ScreenHarness::showScan(const ScanResult &result)
{
    m_nextResult = result;
    ASSERT_TRUE(waitForFuture(m_store->scanActions().scan({m_tree.root()}, {})));
    ASSERT_TRUE(m_store->scanSession().hasWriteAuthorization());
}

// The engine is made on the first call and kept, so later calls return the same one and references
// to it stay valid. There is no way back to the immediate starter.
ScriptedScanEngine &ScreenHarness::useScriptedEngine()
{
    if (!m_scripted) {
        m_scripted = std::make_unique<ScriptedScanEngine>();
        m_store->scanSession().setScanStarter(m_scripted->starter());
    }
    return *m_scripted;
}

// For "shop/node_modules" the item's path is <home>/work/shop/node_modules, its display name
// "node_modules" and its project "shop". Ecosystem and type are the same whatever the folder is
// called.
ArtefactItem ScreenHarness::folderItem(const QString &relative, SafetyLevel level, qint64 bytes)
{
    // The folder must be on disk before scannedPlace() is asked about it below.
    m_tree.file(relative + QStringLiteral("/content.bin"), bytes);
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = m_tree.path(relative);
    item.realPlace = scannedPlace(item.path);
    item.displayName = QFileInfo(item.path).fileName();
    item.ecosystem = EcosystemCategory::node;
    item.artefactType = ArtefactType::nodeModules;
    item.sizeBytes = bytes;
    item.measurementStatus = MeasurementStatus::calculated;
    item.safetyLevel = level;
    item.isSelectedByDefault = level == SafetyLevel::safe;
    item.reason = QStringLiteral("Installed packages, restored by the package manager.");
    ProjectContext project;
    project.projectName = relative.section(QLatin1Char('/'), 0, 0);
    project.projectPath = m_tree.path(project.projectName);
    project.repositoryPath = project.projectPath;
    project.detectedEcosystems = {EcosystemCategory::node};
    item.project = project;
    return item;
}

ScanResult ScreenHarness::resultOf(const QList<ArtefactItem> &items)
{
    return ScanResult::build(items, {}, 0, 0);
}

ScanResult ScreenHarness::sampleResult()
{
    return demoScanResult();
}

ScanResult ScreenHarness::largeResult()
{
    // Kinds that occur together in real repositories.
    struct Kind {
        ArtefactType type;
        EcosystemCategory ecosystem;
        const char *folder;
    };
    // Each repository has 25 packages for these ten kinds, so the first five occur three times in
    // it and the others twice.
    static constexpr Kind kinds[] = {
        {ArtefactType::nodeModules, EcosystemCategory::node, "node_modules"},
        {ArtefactType::nextCache, EcosystemCategory::node, ".next"},
        {ArtefactType::rustTarget, EcosystemCategory::rust, "target"},
        {ArtefactType::pythonVenv, EcosystemCategory::python, ".venv"},
        {ArtefactType::pycache, EcosystemCategory::python, "__pycache__"},
        {ArtefactType::gradleProjectBuild, EcosystemCategory::gradle, "build"},
        {ArtefactType::dist, EcosystemCategory::node, "dist"},
        {ArtefactType::coverage, EcosystemCategory::node, "coverage"},
        {ArtefactType::build, EcosystemCategory::other, "cmake-build-release-with-debug-info"},
        {ArtefactType::swiftBuild, EcosystemCategory::swiftPM, ".build"},
    };
    constexpr SafetyLevel levels[] = {SafetyLevel::safe, SafetyLevel::rebuildableButCostly, SafetyLevel::reviewFirst,
                                      SafetyLevel::protected_};
    // Taken once, so that all dates below are whole days apart from one moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ArtefactItem> items;
    items.reserve(5000);
    for (int repo = 0; repo < 200; ++repo) {
        const QString repoName = QStringLiteral(
                                     "customer-facing-platform-%1-monorepo-with-a-rather-long-descriptive-name")
                                     .arg(repo, 3, 10, QLatin1Char('0'));
        const QString repoPath = QStringLiteral("/home/developer/Projects/clients/enterprise-accounts/") + repoName;
        for (int n = 0; n < 25; ++n) {
            const Kind &kind = kinds[n % std::size(kinds)];
            const QString package = QStringLiteral("packages/feature-module-number-%1-of-the-application").arg(n);
            ArtefactItem item;
            item.id = QUuid::createUuid();
            item.path = repoPath + QLatin1Char('/') + package + QLatin1Char('/') + QLatin1String(kind.folder);
            item.displayName = QLatin1String(kind.folder);
            item.ecosystem = kind.ecosystem;
            item.artefactType = kind.type;
            // Every 97th size is still unknown, as while measuring.
            if ((repo * 25 + n) % 97 == 0) {
                // The size is left unset here. Counting through all repositories, this hits item
                // 0, then item 97 (repository 3, package 22), and 52 of the 5,000 in all.
                item.measurementStatus = MeasurementStatus::measuring;
            } else {
                // Spreads the sizes over 1 to 5000 MiB, the same on every run: repository 1,
                // package 2 gives 217377 % 5000 = 2377, so 2378 MiB. The cast comes before the
                // last multiplication because 5000 MiB does not fit in 32 bits.
                item.sizeBytes = qint64(1 + (repo * 7919 + n * 104729) % 5000) * 1'048'576;
                item.measurementStatus = MeasurementStatus::calculated;
            }
            // Adding the repository's number shifts the sequence, so one kind of folder meets
            // different safety levels: package 0 is safe in repository 0 and rebuildableButCostly
            // in repository 1.
            item.safetyLevel = levels[(repo + n) % std::size(levels)];
            item.isSelectedByDefault = item.safetyLevel == SafetyLevel::safe;
            item.lastModified = now.addDays(-((repo + n) % 400));
            item.isRecentlyActive = n == 3;
            item.reason = QStringLiteral("Rebuilt by the project's own tools the next time it is built or installed.");
            item.rebuildHint = QStringLiteral("Run the project's install or build command.");
            ProjectContext project;
            project.projectName = package.section(QLatin1Char('/'), -1);
            project.projectPath = repoPath + QLatin1Char('/') + package;
            project.repositoryPath = repoPath;
            project.subprojectPath = project.projectPath;
            project.detectedEcosystems = {kind.ecosystem};
            project.lastModified = item.lastModified;
            item.project = project;
            items.append(std::move(item));
        }
    }
    return ScanResult::build(items, {}, 0, 0);
}

// Hidden is needed because trashed folders such as ".next" start with a dot and would be left out
// otherwise. A Trash that does not exist yet gives an empty list.
QStringList ScreenHarness::trashFiles() const
{
    return QDir(m_home.path() + QStringLiteral("/.local/share/Trash/files"))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

namespace {

// Polishing and activating the layout can post further events, so the queue is emptied once before
// and once after.
void settleLayout(QWidget *widget)
{
    QCoreApplication::sendPostedEvents();
    widget->ensurePolished();
    if (QLayout *layout = widget->layout())
        layout->activate();
    QCoreApplication::sendPostedEvents();
}

} // namespace

QImage renderedAtRatio(QWidget *widget, qreal ratio)
{
    settleLayout(widget);
    // Rounded up so that a fraction of a pixel at the edge is kept: 101 points at ratio 1.5 need
    // 152 pixels, not 151.
    QPixmap pixmap(QSize(qCeil(widget->width() * ratio), qCeil(widget->height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it is cleared before the widget is drawn over it.
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap, {}, {}, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return pixmap.toImage();
}

QString saveScreenshot(QWidget *widget, const QString &name, qreal ratio)
{
    settleLayout(widget);
    const QString folder = QStringLiteral(TARNEL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage image = ratio > 0 ? renderedAtRatio(widget, ratio) : widget->grab().toImage();
    // A folder that could not be made shows here as a failed save.
    return image.save(path) ? path : QString();
}

void makeHomeFolders(ScreenHarness &harness, const QStringList &names)
{
    for (const QString &name : names)
        ASSERT_TRUE(QDir().mkpath(harness.home().path() + QLatin1Char('/') + name));
}

QImage shownOnScreen(QWidget *widget, const QRect &area)
{
    QWidget *window = widget->window();
    QBackingStore *store = window->backingStore();
    // Only a backing store that paints into a QImage can be read; with another kind the test fails
    // and a null image is returned.
    auto *image = store ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
    EXPECT_NE(image, nullptr) << "the window has no image to read";
    if (!image)
        return {};
    const qreal ratio = window->devicePixelRatioF();
    // From points to pixels: at ratio 2, an area at (10, 20) of 100 by 30 is read at (20, 40) as
    // 200 by 60.
    const QRect native((QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
    QImage shown = image->copy(native).convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    return shown;
}

void flushDeletes()
{
    // Naming the event type matters: a plain sendPostedEvents() can leave deferred deletions in
    // the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void settleEvents()
{
    // Work run in one turn may queue more for the next; a chain longer than three turns may still
    // be unfinished.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Searches all descendants but not `root` itself, which must not be null. With no coalescer below
// it the answer is true.
bool presentersHaveDelivered(const QObject *root)
{
    const QList<ChangeCoalescer *> coalescers = root->findChildren<ChangeCoalescer *>();
    return std::none_of(coalescers.cbegin(), coalescers.cend(),
                        [](const ChangeCoalescer *coalescer) { return coalescer->isPending(); });
}

} // namespace tarnel::testing
