#include "screens/support/screenharness.h"

#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "support/futurewait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarnel::testing {

ScreenHarness::ScreenHarness(bool onboarded) : ScreenHarness(onboarded, {}) {}

ScreenHarness::ScreenHarness(bool onboarded, const QList<DataFile> &dataFiles)
    : m_tree(m_home.path() + QStringLiteral("/work"))
{
    for (const DataFile &file : dataFiles) {
        QDir().mkpath(m_home.dataFolder());
        QFile out(m_home.dataFolder() + QLatin1Char('/') + file.name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file.bytes) == file.bytes.size())
            << qPrintable(file.name);
    }
    // The stores find their files in the fake home's data folder, as the
    // application finds them in the real one.
    auto *settings = new SettingsStore();
    auto *rules = new IgnoreRuleStore();
    auto *records = new CleanRecordStore();
    AppStore::Services services;
    services.trashOperation = platform::systemTrashOperation();
    services.deleteDevice = [](const QString &, const CancellationToken &) { return true; };
    services.workspace = m_workspace;
    m_store = std::make_unique<AppStore>(ScanResult::empty(), settings, rules, records, m_exporter.handler(), services);
    m_store->scanSession().setScanStarter(immediateScanStarter([this] { return m_nextResult; }));
    if (onboarded) {
        settings->addScanRoot(m_tree.root());
        EXPECT_TRUE(m_store->completeOnboarding());
    }
}

ScreenHarness::~ScreenHarness()
{
    // The store goes before the engine whose scans it may still hold.
    m_store.reset();
    m_scripted.reset();
}

void ScreenHarness::showScan(const ScanResult &result)
{
    m_nextResult = result;
    ASSERT_TRUE(waitForFuture(m_store->scan({m_tree.root()}, {})));
    ASSERT_TRUE(m_store->scanSession().hasWriteAuthorization());
}

ScriptedScanEngine &ScreenHarness::useScriptedEngine()
{
    if (!m_scripted) {
        m_scripted = std::make_unique<ScriptedScanEngine>();
        m_store->scanSession().setScanStarter(m_scripted->starter());
    }
    return *m_scripted;
}

ArtefactItem ScreenHarness::folderItem(const QString &relative, SafetyLevel level, qint64 bytes)
{
    m_tree.file(relative + QStringLiteral("/content.bin"), bytes);
    ArtefactItem item;
    item.id = QUuid::createUuid();
    item.path = m_tree.path(relative);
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

QStringList ScreenHarness::trashFiles() const
{
    return QDir(m_home.path() + QStringLiteral("/.local/share/Trash/files"))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    QCoreApplication::sendPostedEvents();
    widget->ensurePolished();
    if (QLayout *layout = widget->layout())
        layout->activate();
    QCoreApplication::sendPostedEvents();
    const QString folder = QStringLiteral(TARNEL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget->grab().save(path) ? path : QString();
}

void makeHomeFolders(ScreenHarness &harness, const QStringList &names)
{
    for (const QString &name : names)
        ASSERT_TRUE(QDir().mkpath(harness.home().path() + QLatin1Char('/') + name));
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void settleEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace tarnel::testing
