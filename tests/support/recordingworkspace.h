#pragma once

#include "platform/workspace.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace tarnel::testing {

// Remembers what the code under test asked the file manager to show, and
// answers as a desktop with a file manager does, or, with `shows` false, as
// one without.
class RecordingWorkspace final : public platform::Workspace {
public:
    bool selectItems(const QStringList &paths) override
    {
        selected.append(paths);
        return shows;
    }
    bool openFolder(const QString &path) override
    {
        opened.append(path);
        return shows;
    }
    std::optional<QString> trashFolder() const override { return trash; }

    QList<QStringList> selected;
    QStringList opened;
    std::optional<QString> trash;
    bool shows = true;
};

} // namespace tarnel::testing
