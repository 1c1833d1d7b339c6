/*
 * Holds the scan roots, the scan settings and the store's own switches in memory, and turns them
 * into one JSON object and back. A setter emits change signals if the value differs and then calls
 * persist(); scan settings and root operations finish with announce(), which stays silent during a
 * load. Loading goes the other way: applyPayload() checks the whole object, resolves the bookmarks
 * to paths and only then assigns. Root edits reach the store through setScanRoots(), which
 * compares the new list with the current one.
 */
#include "config/settingsstore.h"

#include "base/jsonreading.h"
#include "base/paths.h"
#include "base/uuidtext.h"
#include "platform/files/files.h"

#include <QDir>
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

// A root as the file holds it. The path and the stale flag are not stored; resolving the bookmark
// yields them at each load.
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
    // Without the abort option Qt skips characters that are not Base64 and returns whatever bytes
    // remain, so a damaged bookmark would pass as a different one.
    const QByteArray::FromBase64Result bookmark = QByteArray::fromBase64Encoding(
        bookmarkText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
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
    // The load runs here and not in the base constructor, because applyPayload() is an override of
    // this class and uses m_bookmarks; neither is available until the base is built.
    load();
}

void SettingsStore::setGeneralSetting(bool GeneralSettings::*member, bool value)
{
    if (m_generalSettings.*member != value) {
        // The value is stored before the signals go out, so a slot that reads the store sees the
        // new one. The setting's own signal comes first, then generalSettingsChanged with the
        // whole struct.
        m_generalSettings.*member = value;
        for (const GeneralSettingField &field : generalSettingFields) {
            if (field.member == member && field.changed)
                Q_EMIT(this->*field.changed)(value);
        }
        Q_EMIT generalSettingsChanged(m_generalSettings);
    }
    persist();
}

// Shared by both setScanSetting() overloads. An equal value skips the signal but still reaches
// persist() and announce(), in that order.
template <typename T>
void SettingsStore::assignScanSetting(T ScanSettings::*member, T value)
{
    if (m_scanSettings.*member != value) {
        m_scanSettings.*member = value;
        Q_EMIT scanSettingsChanged(m_scanSettings);
    }
    persist();
    announce();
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
    setGeneralSetting(&GeneralSettings::hasCompletedOnboarding, value);
}

void SettingsStore::setScanSetting(bool ScanSettings::*member, bool value)
{
    assignScanSetting(member, value);
}

void SettingsStore::setScanSetting(RecentActivityWindow ScanSettings::*member, RecentActivityWindow value)
{
    assignScanSetting(member, value);
}

void SettingsStore::setDownloadsReportEnabled(bool value)
{
    setGeneralSetting(&GeneralSettings::downloadsReportEnabled, value);
}

void SettingsStore::setRequireConfirmationForReviewItems(bool value)
{
    setGeneralSetting(&GeneralSettings::requireConfirmationForReviewItems, value);
}

void SettingsStore::setShowReportAfterCleaning(bool value)
{
    setGeneralSetting(&GeneralSettings::showReportAfterCleaning, value);
}

void SettingsStore::addScanRoot(const QString &folder)
{
    const QString url = standardizedPath(folder);
    // Both sides are standardized, so two spellings of one path count as the same folder. A root
    // whose bookmark did not resolve has no url and matches nothing here.
    for (const ScanRoot &root : std::as_const(m_scanRoots)) {
        if (root.url && standardizedPath(*root.url) == url)
            return;
    }
    QByteArray bookmark;
    // Without a bookmark the folder could not be found again at the next load, so a failure leaves
    // the list, the file and the signals untouched.
    if (m_bookmarks.create(folder, bookmark) != 0)
        return;

    // The change is made on a copy because setScanRoots() compares against m_scanRoots; edited in
    // place, the lists would be equal and scanRootsChanged would not fire.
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

// Keeps the root's id and its place in the list and replaces only what depends on the folder. With
// roots A at /x and B at /y, regranting A to /y leaves the single root A at /y.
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
    const platform::Files files(fileSystem());
    QStringList homeNames;
    if (const auto entries = files.entries(home)) {
        for (const platform::FolderEntry &entry : *entries)
            homeNames.append(entry.name);
    }
    // Sorting makes the result independent of the listing order. It only ranks spellings of one
    // name; across names the fixed list below decides, so Documents comes before code.
    std::sort(homeNames.begin(), homeNames.end());
    QList<QString> suggestions;
    for (const char *suggested : {"Documents", "Developer", "Projects", "Code", "Workspace"}) {
        for (const QString &name : std::as_const(homeNames)) {
            if (name.compare(QLatin1String(suggested), Qt::CaseInsensitive) != 0)
                continue;
            const QString candidate = home + QLatin1Char('/') + name;
            const auto status = files.status(candidate, true);
            if (!status || status->type != platform::EntryType::directory)
                continue;
            if (taken.contains(standardizedPath(candidate)))
                continue;
            suggestions.append(candidate);
        }
    }
    return suggestions;
}

Result<void> SettingsStore::applyPayload(const QJsonObject &payload)
{
    const Result<QList<StoredRoot>> storedRead = readObjectList<StoredRoot>(payload, QStringLiteral("roots"),
                                                                            readStoredRoot, ListPresence::optional);
    if (!storedRead)
        return fail(storedRead.error());
    const QList<StoredRoot> &stored = *storedRead;

    // Every value is checked before any is assigned: a damaged file changes
    // nothing.
    GeneralSettings general;
    for (const GeneralSettingField &field : generalSettingFields) {
        const Result<std::optional<bool>> value = optionalBool(payload, field.keyText());
        if (!value)
            return fail(value.error());
        // A missing key keeps the default from GeneralSettings, not the value the store held
        // before.
        if (*value)
            general.*field.member = **value;
    }
    const Result<ScanSettings> scanSettings = scanSettingsFromJson(payload);
    if (!scanSettings)
        return fail(scanSettings.error());

    QList<ScanRoot> roots;
    for (const StoredRoot &entry : std::as_const(stored)) {
        platform::ResolvedBookmark resolved;
        // An unresolvable bookmark does not drop the root: it stays listed without a path and
        // marked stale, so its id can still be given to regrantScanRoot() and its bookmark is
        // written back unchanged.
        if (m_bookmarks.resolve(entry.bookmark, resolved) == 0)
            roots.append(ScanRoot{entry.id, entry.bookmark, resolved.path, resolved.isStale});
        else
            roots.append(ScanRoot{entry.id, entry.bookmark, std::nullopt, true});
    }
    setScanRoots(roots);
    for (const GeneralSettingField &field : generalSettingFields)
        setGeneralSetting(field.member, general.*field.member);
    // Assigned as a whole, so one signal covers any number of changed scan settings;
    // assignScanSetting() would emit once per changed field and call persist() each time.
    if (m_scanSettings != *scanSettings) {
        m_scanSettings = *scanSettings;
        Q_EMIT scanSettingsChanged(m_scanSettings);
    }
    return {};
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
    for (const GeneralSettingField &field : generalSettingFields)
        payload.insert(field.keyText(), m_generalSettings.*field.member);
    const QJsonObject scanSettings = toJson(m_scanSettings);
    // The scan settings lie flat beside the other keys, in the same object that
    // scanSettingsFromJson() reads. insert() replaces an equal key, so a scan setting must not
    // share a name with a general setting, "roots" or "schemaVersion".
    for (auto it = scanSettings.begin(); it != scanSettings.end(); ++it)
        payload.insert(it.key(), it.value());
    return payload;
}

} // namespace tarnel
