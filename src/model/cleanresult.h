#pragma once

#include "model/cleanoutcome.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>

#include <optional>

namespace tarnel {

// The sum of one clean for the user.
struct CleanResult {
    struct ProjectLine {
        QUuid id; // new for every result built
        QString projectName;
        qint64 bytes = 0;
        int artefactCount = 0;
        bool operator==(const ProjectLine &) const = default;
    };

    // A failed item as the report lists it: under the project Review showed
    // it in, with its path, since folder names alone ("node_modules") do not
    // tell items apart.
    struct FailureLine {
        QString project; // "Unknown project" without one
        QString path;
        QString displayName;
        QString reason;
        bool operator==(const FailureLine &) const = default;
    };

    qint64 movedBytes = 0;
    int artefactCount = 0;
    // Largest first; each project named as Review names it, by its root
    // folder (the repository of a subproject).
    QList<ProjectLine> projectBreakdown;
    qint64 removedViaCommandBytes = 0;
    int removedViaCommandCount = 0;
    int failedCount = 0;
    int skippedCount = 0;
    QList<FailureLine> failures; // in the order of the clean

    bool operator==(const CleanResult &) const = default;

    // "Moved 1.2 GB to Trash · 1 item failed" and its variants.
    QString summary(std::optional<QLocale> locale = std::nullopt) const;
};

CleanResult makeCleanResult(const CleanItemResults &results);

} // namespace tarnel
