/*
 * Works out from a folder's path and marker names which ecosystems, lockfile, repository and
 * modification date describe it as a project. The shorter resolve() looks up the repository and
 * date on disk, puts them in a KnownFolder and passes that to the longer one, which builds the
 * context. The scanner's walk calls the longer one directly with what its listing already told it.
 * Nothing is cached between calls: the resolver holds just the window and the file system.
 */
#include "scan/projectcontextresolver.h"

#include "base/paths.h"
#include "scan/artefactrules.h"

#include <QFile>

namespace tarnel {

namespace {

// The test keeps the root from giving a doubled slash: "/" and "a" make "/a", "/w" and "a" make
// "/w/a".
QString appendComponent(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

// Only the address of `fs` is kept, so it must outlive this resolver and its copies.
ProjectContextResolver::ProjectContextResolver(double recentActivityWindowSeconds, const platform::FileSystem &fs)
    : m_recentActivityWindow(recentActivityWindowSeconds)
    , m_fs(&fs)
{
}

QStringList ProjectContextResolver::markers(const QString &folder) const
{
    platform::DirectoryHandle handle;
    if (m_fs->openDirectory(QFile::encodeName(folder), handle) != 0)
        return {};
    platform::ScopedDirectory directory(*m_fs, handle);
    QStringList names;
    const int error = m_fs->readEntries(directory.handle(), [&names](const char *name, platform::EntryType) {
        const QString text = QFile::decodeName(name);
        if (isProjectMarkerName(text))
            names.append(text);
        return true;
    });
    // Names gathered before the failure are dropped, so a partly read folder looks like one
    // without markers.
    if (error != 0)
        return {};
    return names;
}

ProjectContext ProjectContextResolver::resolve(const QString &folder, const QStringList &markers,
                                               const QDateTime &now) const
{
    KnownFolder known;
    // No listing was read here, so every known name is put forward; lockfileNamesVerified stays
    // false, which makes the other overload check each on disk.
    for (const LockfileRule &rule : lockfilePackageManagers())
        known.lockfileNamesListed.append(rule.name);
    known.repositoryPath = repositoryRoot(folder);
    known.modificationDate = modificationDate(folder);
    return resolve(folder, markers, now, known);
}

ProjectContext ProjectContextResolver::resolve(const QString &folder, const QStringList &markers, const QDateTime &now,
                                               const KnownFolder &known) const
{
    ProjectContext context;
    for (const QString &marker : markers) {
        if (const std::optional<EcosystemCategory> ecosystem = markerEcosystem(marker))
            context.detectedEcosystems.insert(*ecosystem);
        if (isXcodeMarkerName(marker))
            context.detectedEcosystems.insert(EcosystemCategory::xcode);
    }

    // The first rule that matches wins, so the order of the rules, not of the listing, picks
    // between two lockfiles.
    for (const LockfileRule &rule : lockfilePackageManagers()) {
        if (!known.lockfileNamesListed.contains(rule.name))
            continue;
        // Listed is not enough: a dangling link names no lockfile.
        const QString candidate = appendComponent(folder, rule.name);
        platform::FileStatus status;
        if (known.lockfileNamesVerified || m_fs->status(QFile::encodeName(candidate), true, status) == 0) {
            context.lockfilePath = candidate;
            context.packageManager = rule.packageManager;
            break;
        }
    }

    context.repositoryPath = known.repositoryPath;
    context.lastModified = known.modificationDate;
    if (context.lastModified) {
        // With a window of 600, a change 599.5 seconds ago is recent and one exactly 600 seconds
        // ago is not. A future date gives a negative age.
        const double age = static_cast<double>(context.lastModified->msecsTo(now)) / 1000.0;
        context.isRecentlyActive = age < m_recentActivityWindow;
    }
    // Standardized first, or another spelling of the repository's own path would pass for a
    // subproject.
    if (context.repositoryPath && *context.repositoryPath != standardizedPath(folder))
        context.subprojectPath = folder;
    context.projectName = lastPathComponent(folder);
    context.projectPath = folder;
    return context;
}

std::optional<QString> ProjectContextResolver::repositoryRoot(const QString &folder) const
{
    QString current = standardizedPath(folder);
    // The climb ends at the file-system root, which itself is never a
    // repository root.
    while (!current.isEmpty() && current != QLatin1String("/")) {
        // From "/a/b" this tries "/a/b/.git", then "/a/.git", and stops at "/". A look-up that
        // fails for whatever reason counts as no ".git" and the climb goes on.
        platform::FileStatus status;
        // A linked worktree or a submodule has a ".git" file, so anything
        // by that name counts, even a link.
        if (m_fs->status(QFile::encodeName(current + QLatin1String("/.git")), false, status) == 0)
            return current;
        const QString parent = parentPath(current);
        // Without this, a path that is its own parent would loop forever.
        if (parent == current)
            break;
        current = parent;
    }
    return std::nullopt;
}

std::optional<QDateTime> ProjectContextResolver::modificationDate(const QString &folder) const
{
    platform::FileStatus status;
    if (m_fs->status(QFile::encodeName(folder), true, status) != 0)
        return std::nullopt;
    return platform::modificationDate(status);
}

} // namespace tarnel
