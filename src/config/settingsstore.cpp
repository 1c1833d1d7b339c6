#include "config/settingsstore.h"

#include "model/jsonreading.h"
#include "model/paths.h"
#include "model/uuidtext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace tarnel {

namespace {

const PersistentStore::Traits settingsTraits{
    QStringLiteral("settings.json"),
    SettingsStore::highestSchemaVersion,
    QStringLiteral("Settings could not be loaded: "),
    QStringLiteral("Settings could not be saved: "),
};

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
    const QByteArray::FromBase64Result bookmark = QByteArray::fromBase64Encoding(
        bookmarkText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bookmark)
        return fail(jsontext::wrongType(object.where(QStringLiteral("bookmark")), QStringLiteral("Base64 text")));
    return StoredRoot{*id, *bookmark};
}

} // namespace

// Every stored setting besides "schemaVersion" and "roots", in the order they
// are read: key, member, default, change signal, and whether it is part of
// the scan configuration (assigning it emits scanConfigurationAssigned).
struct SettingsStore::Table {
    template <typename T>
    struct Row {
        const char *key;
        T SettingsStore::*member;
        T defaultValue;
        void (SettingsStore::*changed)(T);
        bool isScanConfiguration;

        QString keyText() const { return QString::fromLatin1(key); }
    };
    using S = SettingsStore;
    using Window = RecentActivityWindow;

    static constexpr std::tuple rows{
        Row<bool>{"hasCompletedOnboarding", &S::m_hasCompletedOnboarding, false, &S::hasCompletedOnboardingChanged,
                  false},
        Row<bool>{"includeHiddenFolders", &S::m_includeHiddenFolders, false, &S::includeHiddenFoldersChanged, true},
        Row<bool>{"followSymlinks", &S::m_followSymlinks, false, &S::followSymlinksChanged, true},
        Row<bool>{"protectRecentlyActive", &S::m_protectRecentlyActive, true, &S::protectRecentlyActiveChanged, true},
        Row<Window>{"recentActivityWindow", &S::m_recentActivityWindow, Window::h48, &S::recentActivityWindowChanged,
                    true},
        Row<bool>{"scanXcode", &S::m_scanXcode, true, &S::scanXcodeChanged, true},
        Row<bool>{"scanSwiftPM", &S::m_scanSwiftPM, true, &S::scanSwiftPMChanged, true},
        Row<bool>{"scanPackageManagerCaches", &S::m_scanPackageManagerCaches, true, &S::scanPackageManagerCachesChanged,
                  true},
        Row<bool>{"scanOSCaches", &S::m_scanOSCaches, true, &S::scanOSCachesChanged, true},
        Row<bool>{"scanSimulators", &S::m_scanSimulators, true, &S::scanSimulatorsChanged, true},
        Row<bool>{"scanDocker", &S::m_scanDocker, false, &S::scanDockerChanged, true},
        Row<bool>{"downloadsReportEnabled", &S::m_downloadsReportEnabled, false, &S::downloadsReportEnabledChanged,
                  false},
        Row<bool>{"requireConfirmationForReviewItems", &S::m_requireConfirmationForReviewItems, true,
                  &S::requireConfirmationForReviewItemsChanged, false},
        Row<bool>{"showReportAfterCleaning", &S::m_showReportAfterCleaning, true, &S::showReportAfterCleaningChanged,
                  false},
    };

    template <typename F>
    static void forEach(F &&f)
    {
        std::apply([&f](const auto &...row) { (f(row), ...); }, rows);
    }

    // Stops at the first row for which `f` returns false; false if it did.
    template <typename F>
    static bool allOf(F &&f)
    {
        return std::apply([&f](const auto &...row) { return (f(row) && ...); }, rows);
    }
};

namespace {

template <typename T>
Result<std::optional<T>> readSetting(const JsonRecord &payload, const QString &key)
{
    if constexpr (std::is_same_v<T, bool>)
        return optionalBool(payload, key);
    else
        return optionalEnum<T>(payload, key);
}

template <typename T>
QJsonValue settingJson(T value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value;
    else
        return toJson(value);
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
    Table::forEach([this](const auto &row) { this->*row.member = row.defaultValue; });
    load();
}

template <typename T>
void SettingsStore::assign(T SettingsStore::*member, T value)
{
    Table::forEach([&](const auto &row) {
        if constexpr (std::is_same_v<decltype(row.member), T SettingsStore::*>) {
            if (row.member != member)
                return;
            if (this->*member != value) {
                this->*member = value;
                Q_EMIT(this->*row.changed)(value);
            }
            persist();
            if (row.isScanConfiguration)
                announce();
        }
    });
}

void SettingsStore::announce()
{
    if (!isLoading())
        Q_EMIT scanConfigurationAssigned();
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
    assign(&SettingsStore::m_hasCompletedOnboarding, value);
}

void SettingsStore::setIncludeHiddenFolders(bool value)
{
    assign(&SettingsStore::m_includeHiddenFolders, value);
}

void SettingsStore::setFollowSymlinks(bool value)
{
    assign(&SettingsStore::m_followSymlinks, value);
}

void SettingsStore::setProtectRecentlyActive(bool value)
{
    assign(&SettingsStore::m_protectRecentlyActive, value);
}

void SettingsStore::setRecentActivityWindow(RecentActivityWindow value)
{
    assign(&SettingsStore::m_recentActivityWindow, value);
}

void SettingsStore::setScanXcode(bool value)
{
    assign(&SettingsStore::m_scanXcode, value);
}

void SettingsStore::setScanSwiftPM(bool value)
{
    assign(&SettingsStore::m_scanSwiftPM, value);
}

void SettingsStore::setScanPackageManagerCaches(bool value)
{
    assign(&SettingsStore::m_scanPackageManagerCaches, value);
}

void SettingsStore::setScanOSCaches(bool value)
{
    assign(&SettingsStore::m_scanOSCaches, value);
}

void SettingsStore::setScanSimulators(bool value)
{
    assign(&SettingsStore::m_scanSimulators, value);
}

void SettingsStore::setScanDocker(bool value)
{
    assign(&SettingsStore::m_scanDocker, value);
}

void SettingsStore::setDownloadsReportEnabled(bool value)
{
    assign(&SettingsStore::m_downloadsReportEnabled, value);
}

void SettingsStore::setRequireConfirmationForReviewItems(bool value)
{
    assign(&SettingsStore::m_requireConfirmationForReviewItems, value);
}

void SettingsStore::setShowReportAfterCleaning(bool value)
{
    assign(&SettingsStore::m_showReportAfterCleaning, value);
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
    // The names are matched without regard to case: on a case-sensitive disk
    // "~/code" and "~/projects" are the usual spellings, and where several
    // spellings of one name exist each is offered.
    QStringList homeNames;
    platform::DirectoryHandle handle;
    if (fileSystem().openDirectory(QFile::encodeName(home), handle) == 0) {
        platform::ScopedDirectory opened(fileSystem(), handle);
        fileSystem().readEntries(opened.handle(), [&homeNames](const char *entry, platform::EntryType) {
            const QString name = QFile::decodeName(entry);
            if (QFile::encodeName(name) == entry)
                homeNames.append(name);
            return true;
        });
    }
    std::sort(homeNames.begin(), homeNames.end());
    QList<QString> suggestions;
    for (const char *suggested : {"Documents", "Developer", "Projects", "Code", "Workspace"}) {
        for (const QString &name : std::as_const(homeNames)) {
            if (name.compare(QLatin1String(suggested), Qt::CaseInsensitive) != 0)
                continue;
            const QString candidate = home + QLatin1Char('/') + name;
            platform::FileStatus status;
            if (fileSystem().status(QFile::encodeName(candidate), true, status) != 0
                || status.type != platform::EntryType::directory)
                continue;
            if (taken.contains(standardizedPath(candidate)))
                continue;
            suggestions.append(candidate);
        }
    }
    return suggestions;
}

std::optional<QString> SettingsStore::applyPayload(const QJsonObject &payload)
{
    const Result<QList<StoredRoot>> storedRead = readObjectList<StoredRoot>(payload, QStringLiteral("roots"),
                                                                            readStoredRoot, ListPresence::optional);
    if (!storedRead)
        return storedRead.error();
    const QList<StoredRoot> &stored = *storedRead;

    // Every value is checked before any is assigned: a damaged file changes
    // nothing.
    std::optional<QString> error;
    Table::allOf([&](const auto &row) {
        using T = std::remove_cvref_t<decltype(row.defaultValue)>;
        if (const auto value = readSetting<T>(payload, row.keyText()); !value)
            error = value.error();
        return !error;
    });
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
    Table::forEach([&](const auto &row) {
        using T = std::remove_cvref_t<decltype(row.defaultValue)>;
        assign(row.member, readSetting<T>(payload, row.keyText())->value_or(row.defaultValue));
    });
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
    Table::forEach([&](const auto &row) { payload.insert(row.keyText(), settingJson(this->*row.member)); });
    return payload;
}

} // namespace tarnel
