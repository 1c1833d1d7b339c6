#pragma once

#include "platform/workspace.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace tarnel::testing {

// Remembers what the code under test asked the file manager to show.
class RecordingWorkspace final : public platform::Workspace {
public:
    void selectItems(const QStringList &paths) override { selected.append(paths); }
    void openFolder(const QString &path) override { opened.append(path); }
    std::optional<QString> trashFolder() const override { return trash; }

    QList<QStringList> selected;
    QStringList opened;
    std::optional<QString> trash;
};

} // namespace tarnel::testing
