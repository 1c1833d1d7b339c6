#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel::platform {

// The desktop's file manager, as far as the application uses it. Only local
// paths are ever handed over, and nothing is ever opened with an application:
// a file is shown selected, a folder is opened as a folder.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Shows the items selected in a file-manager window (where the file
    // manager cannot select, it opens their parent folder instead). False
    // when nothing was shown: no file manager answered, or nothing it was
    // handed could be shown; the caller tells the user.
    [[nodiscard]] virtual bool selectItems(const QStringList &paths) = 0;
    [[nodiscard]] virtual bool openFolder(const QString &path) = 0;
    // The user's Trash folder, never created here; absent when there is none.
    virtual std::optional<QString> trashFolder() const = 0;
};

} // namespace tarnel::platform
