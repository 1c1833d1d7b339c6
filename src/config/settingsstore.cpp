#include "config/settingsstore.h"

#include "model/jsonreading.h"
#include "model/paths.h"
#include "model/uuidtext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace tarnel {

namespace {

const PersistentStore::Traits settingsTraits{
    QStringLiteral("settings.json"),
    SettingsStore::highestSchemaVersion,
    QStringLiteral("Settings could not be loaded: "),
    QStringLiteral("Settings could not be saved: "),
};

// Keys of settings.json besides "schemaVersion" and "roots".
const QString keyOnboarding = QStringLiteral("hasCompletedOnboarding");
const QString keyHidden = QStringLiteral("includeHiddenFolders");
const QString keySymlinks = QStringLiteral("followSymlinks");
const QString keyProtect = QStringLiteral("protectRecentlyActive");
const QString keyWindow = QStringLiteral("recentActivityWindow");
const QString keyXcode = QStringLiteral("scanXcode");
const QString keySwiftPM = QStringLiteral("scanSwiftPM");
const QString keyPackageCaches = QStringLiteral("scanPackageManagerCaches");
const QString keyOSCaches = QStringLiteral("scanOSCaches");
const QString keySimulators = QStringLiteral("scanSimulators");
const QString keyDocker = QStringLiteral("scanDocker");
const QString keyDownloads = QStringLiteral("downloadsReportEnabled");
const QString keyConfirmReview = QStringLiteral("requireConfirmationForReviewItems");
const QString keyShowReport = QStringLiteral("showReportAfterCleaning");

struct StoredRoot {
    QUuid id;
    QByteArray bookmark;
};

Result<StoredRoot> readStoredRoot(const JsonRecord &object)
{
    QString idText;
    QString bookmarkText;
    TARNEL_READ_OR_FAIL(idText, requiredString(object, QStringLiteral("id")));
    TARNEL_READ_OR_FAIL(bookmarkText, requiredString(object, QStringLiteral("bookmark")));
    const std::optional<QUuid> id = parseUuidText(idText);
    if (!id)
        return fail(jsontext::invalidValue(object.where(QStringLiteral("id")), idText));
    const QByteArray::FromBase64Result bookmark =
        QByteArray::fromBase64Encoding(bookmarkText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bookmark)
        return fail(jsontext::wrongType(object.where(QStringLiteral("bookmark")), QStringLiteral("Base64 text")));
    return StoredRoot{*id, *bookmark};
}

} // namespace

QString SettingsStore::defaultFileUrl()
{
    return defaultStoreFilePath(settingsTraits.fileName);
}

SettingsStore::SettingsStore(const QString &filePath, const platform::BookmarkService &bookmarks,
                             const platform::FileSystem &fileSystem, QObject *parent)
    : PersistentStore(settingsTraits, filePath, fileSystem, parent)
    , m_bookmarks(bookmarks)
{
    load();
}

template <typename T>
void SettingsStore::assign(T &field, T value, void (SettingsStore::*changed)(T), Announce announceChange)
{
    if (field != value) {
        field = value;
        Q_EMIT(this->*changed)(value);
    }
    persist();
    if (announceChange == Announce::yes)
        announce();
}

void SettingsStore::announce()
{
    if (!isLoading() && onScanConfigurationChange)
        onScanConfigurationChange();
}

void SettingsStore::setScanRoots(const QList<ScanRoot> &roots)
{
    if (m_scanRoots == roots)
        return;
    m_scanRoots = roots;
    Q_EMIT scanRootsChanged(m_scanRoots);
}

void SettingsStore::setHasCompletedOnboarding(bool value)
{
    assign(m_hasCompletedOnboarding, value, &SettingsStore::hasCompletedOnboardingChanged, Announce::no);
}

void SettingsStore::setIncludeHiddenFolders(bool value)
{
    assign(m_includeHiddenFolders, value, &SettingsStore::includeHiddenFoldersChanged, Announce::yes);
}

void SettingsStore::setFollowSymlinks(bool value)
{
    assign(m_followSymlinks, value, &SettingsStore::followSymlinksChanged, Announce::yes);
}

void SettingsStore::setProtectRecentlyActive(bool value)
{
    assign(m_protectRecentlyActive, value, &SettingsStore::protectRecentlyActiveChanged, Announce::yes);
}

void SettingsStore::setRecentActivityWindow(RecentActivityWindow value)
{
    assign(m_recentActivityWindow, value, &SettingsStore::recentActivityWindowChanged, Announce::yes);
}

void SettingsStore::setScanXcode(bool value)
{
    assign(m_scanXcode, value, &SettingsStore::scanXcodeChanged, Announce::yes);
}

void SettingsStore::setScanSwiftPM(bool value)
{
    assign(m_scanSwiftPM, value, &SettingsStore::scanSwiftPMChanged, Announce::yes);
}

void SettingsStore::setScanPackageManagerCaches(bool value)
{
    assign(m_scanPackageManagerCaches, value, &SettingsStore::scanPackageManagerCachesChanged, Announce::yes);
}

void SettingsStore::setScanOSCaches(bool value)
{
    assign(m_scanOSCaches, value, &SettingsStore::scanOSCachesChanged, Announce::yes);
}

void SettingsStore::setScanSimulators(bool value)
{
    assign(m_scanSimulators, value, &SettingsStore::scanSimulatorsChanged, Announce::yes);
}

void SettingsStore::setScanDocker(bool value)
{
    assign(m_scanDocker, value, &SettingsStore::scanDockerChanged, Announce::yes);
}

void SettingsStore::setDownloadsReportEnabled(bool value)
{
    assign(m_downloadsReportEnabled, value, &SettingsStore::downloadsReportEnabledChanged, Announce::no);
}

void SettingsStore::setRequireConfirmationForReviewItems(bool value)
{
    assign(m_requireConfirmationForReviewItems, value, &SettingsStore::requireConfirmationForReviewItemsChanged,
           Announce::no);
}

void SettingsStore::setShowReportAfterCleaning(bool value)
{
    assign(m_showReportAfterCleaning, value, &SettingsStore::showReportAfterCleaningChanged, Announce::no);
}

void SettingsStore::addScanRoot(const QString &folder)
{
    const QString url = standardizedPath(folder);
    for (const ScanRoot &root : std::as_const(m_scanRoots)) {
        if (root.url && standardizedPath(*root.url) == url)
            return;
    }
    QByteArray bookmark;
    if (m_bookmarks.create(folder, bookmark) != 0)
        return;

    QList<ScanRoot> roots = m_scanRoots;
    roots.append(ScanRoot{newUuid(), bookmark, url, false});
    setScanRoots(roots);
    persist();
    announce();
}

void SettingsStore::removeScanRoot(const QUuid &id)
{
    QList<ScanRoot> roots = m_scanRoots;
    roots.removeIf([&id](const ScanRoot &root) { return root.id == id; });
    setScanRoots(roots);
    persist();
    announce();
}

void SettingsStore::regrantScanRoot(const QUuid &id, const QString &folder)
{
    const auto found = std::find_if(m_scanRoots.cbegin(), m_scanRoots.cend(),
                                    [&id](const ScanRoot &root) { return root.id == id; });
    if (found == m_scanRoots.cend())
        return;
    QByteArray bookmark;
    if (m_bookmarks.create(folder, bookmark) != 0)
        return;

    const qsizetype index = found - m_scanRoots.cbegin();
    const QString url = standardizedPath(folder);
    QList<ScanRoot> roots;
    for (qsizetype i = 0; i < m_scanRoots.size(); ++i) {
        ScanRoot root = m_scanRoots.at(i);
        if (i == index) {
            root.bookmark = bookmark;
            root.url = url;
            root.isStale = false;
        } else if (root.url && standardizedPath(*root.url) == url) {
            // The folder would otherwise be scanned, and every artefact in it
            // counted, twice.
            continue;
        }
        roots.append(root);
    }
    setScanRoots(roots);
    persist();
    announce();
}

QList<QString> SettingsStore::suggestedScanRoots() const
{
    const QString home = QDir::homePath();
    QList<QString> taken;
    for (const ScanRoot &root : m_scanRoots) {
        if (root.url)
            taken.append(standardizedPath(*root.url));
    }
    QList<QString> suggestions;
    for (const char *name : {"Documents", "Developer", "Projects", "Code", "Workspace"}) {
        const QString candidate = home + QLatin1Char('/') + QLatin1String(name);
        platform::FileStatus status;
        if (fileSystem().status(QFile::encodeName(candidate), true, status) != 0
            || status.type != platform::EntryType::directory)
            continue;
        if (taken.contains(standardizedPath(candidate)))
            continue;
        suggestions.append(candidate);
    }
    return suggestions;
}

std::optional<QString> SettingsStore::applyPayload(const QJsonObject &payload)
{
    const Result<QList<StoredRoot>> storedRead =
        readObjectList<StoredRoot>(payload, QStringLiteral("roots"), readStoredRoot, ListPresence::optional);
    if (!storedRead)
        return storedRead.error();
    const QList<StoredRoot> &stored = *storedRead;

    std::optional<QString> error;
    const auto readBool = [&](const QString &key, bool fallback) {
        if (error)
            return fallback;
        const Result<std::optional<bool>> value = optionalBool(payload, key);
        if (!value) {
            error = value.error();
            return fallback;
        }
        return value->value_or(fallback);
    };
    const bool onboarding = readBool(keyOnboarding, false);
    const bool hidden = readBool(keyHidden, false);
    const bool symlinks = readBool(keySymlinks, false);
    const bool protect = readBool(keyProtect, true);
    RecentActivityWindow window = RecentActivityWindow::h48;
    if (!error) {
        const Result<std::optional<RecentActivityWindow>> read = optionalEnum<RecentActivityWindow>(payload, keyWindow);
        if (read)
            window = read->value_or(window);
        else
            error = read.error();
    }
    const bool xcode = readBool(keyXcode, true);
    const bool swiftPM = readBool(keySwiftPM, true);
    const bool packageCaches = readBool(keyPackageCaches, true);
    const bool osCaches = readBool(keyOSCaches, true);
    const bool simulators = readBool(keySimulators, true);
    const bool docker = readBool(keyDocker, false);
    const bool downloads = readBool(keyDownloads, false);
    const bool confirmReview = readBool(keyConfirmReview, true);
    const bool showReport = readBool(keyShowReport, true);
    if (error)
        return error;

    QList<ScanRoot> roots;
    for (const StoredRoot &entry : std::as_const(stored)) {
        platform::ResolvedBookmark resolved;
        if (m_bookmarks.resolve(entry.bookmark, resolved) == 0)
            roots.append(ScanRoot{entry.id, entry.bookmark, resolved.path, resolved.isStale});
        else
            roots.append(ScanRoot{entry.id, entry.bookmark, std::nullopt, true});
    }
    setScanRoots(roots);
    setHasCompletedOnboarding(onboarding);
    setIncludeHiddenFolders(hidden);
    setFollowSymlinks(symlinks);
    setProtectRecentlyActive(protect);
    setRecentActivityWindow(window);
    setScanXcode(xcode);
    setScanSwiftPM(swiftPM);
    setScanPackageManagerCaches(packageCaches);
    setScanOSCaches(osCaches);
    setScanSimulators(simulators);
    setScanDocker(docker);
    setDownloadsReportEnabled(downloads);
    setRequireConfirmationForReviewItems(confirmReview);
    setShowReportAfterCleaning(showReport);
    return std::nullopt;
}

QJsonObject SettingsStore::makePayload() const
{
    QJsonArray roots;
    for (const ScanRoot &root : m_scanRoots) {
        QJsonObject stored;
        stored.insert(QStringLiteral("id"), uuidText(root.id));
        stored.insert(QStringLiteral("bookmark"), QString::fromLatin1(root.bookmark.toBase64()));
        roots.append(stored);
    }
    QJsonObject payload;
    payload.insert(QStringLiteral("schemaVersion"), highestSchemaVersion);
    payload.insert(QStringLiteral("roots"), roots);
    payload.insert(keyOnboarding, m_hasCompletedOnboarding);
    payload.insert(keyHidden, m_includeHiddenFolders);
    payload.insert(keySymlinks, m_followSymlinks);
    payload.insert(keyProtect, m_protectRecentlyActive);
    payload.insert(keyWindow, rawValue(m_recentActivityWindow));
    payload.insert(keyXcode, m_scanXcode);
    payload.insert(keySwiftPM, m_scanSwiftPM);
    payload.insert(keyPackageCaches, m_scanPackageManagerCaches);
    payload.insert(keyOSCaches, m_scanOSCaches);
    payload.insert(keySimulators, m_scanSimulators);
    payload.insert(keyDocker, m_scanDocker);
    payload.insert(keyDownloads, m_downloadsReportEnabled);
    payload.insert(keyConfirmReview, m_requireConfirmationForReviewItems);
    payload.insert(keyShowReport, m_showReportAfterCleaning);
    return payload;
}

} // namespace tarnel
