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

    qint64 movedBytes = 0;
    int artefactCount = 0;
    QList<ProjectLine> projectBreakdown; // largest first
    qint64 removedViaCommandBytes = 0;
    int removedViaCommandCount = 0;
    int failedCount = 0;
    int skippedCount = 0;

    bool operator==(const CleanResult &) const = default;

    // "Moved 1.2 GB to Trash · 1 item failed" and its variants.
    QString summary(std::optional<QLocale> locale = std::nullopt) const;
};

CleanResult makeCleanResult(const CleanItemResults &results);

} // namespace tarnel
