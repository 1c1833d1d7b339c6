#pragma once

#include "model/artefactitem.h"
#include "platform/files/filesystem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel {

// Decides whether a folder is a project and describes it. Problems on disk
// give empty or absent answers, never errors.
class ProjectContextResolver final {
public:
    // A window of 0 turns recent-activity protection off (only a folder dated
    // in the future would count as recent).
    explicit ProjectContextResolver(double recentActivityWindowSeconds = 0,
                                    const platform::FileSystem &fs = platform::posixFileSystem());

    double recentActivityWindow() const { return m_recentActivityWindow; }
    const platform::FileSystem &fileSystem() const { return *m_fs; }

    // Marker names directly inside the folder, in listing order.
    QStringList markers(const QString &folder) const;
    // `folder` is kept as given for projectPath; comparisons use its
    // standardized form.
    ProjectContext resolve(const QString &folder, const QStringList &markers, const QDateTime &now) const;
    // What a walk already learnt about a folder from listing it and its
    // parents, so that resolving it needs (almost) no further look-ups.
    struct KnownFolder {
        QStringList lockfileNamesListed;    // lockfile names present in the listing
        bool lockfileNamesVerified = false; // each listed name was found to exist
        std::optional<QString> repositoryPath;
        std::optional<QDateTime> modificationDate;
    };
    // The same answer as resolve() for a folder the caller has just listed.
    ProjectContext resolve(const QString &folder, const QStringList &markers, const QDateTime &now,
                           const KnownFolder &known) const;

    // The nearest folder at or above `folder` holding anything named ".git".
    std::optional<QString> repositoryRoot(const QString &folder) const;
    // The folder entry's own modification time.
    std::optional<QDateTime> modificationDate(const QString &folder) const;

private:
    double m_recentActivityWindow = 0;
    const platform::FileSystem *m_fs = nullptr;
};

} // namespace tarnel
