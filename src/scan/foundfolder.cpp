#include "scan/foundfolder.h"

#include "base/paths.h"

namespace tarnel {

std::optional<FoundFolder> folderInRealFolder(const platform::Files &files, const QString &path,
                                              const QString &realFolder)
{
    QString real = realFolder;
    if (!real.endsWith(QLatin1Char('/')))
        real += QLatin1Char('/');
    real += lastPathComponent(path);
    const auto status = files.status(real, false);
    if (!status || status->type != platform::EntryType::directory)
        return std::nullopt;
    FoundFolder found{path, platform::modificationDate(*status), platform::identityOf(*status), {}};
    if (real != path)
        found.realPath = real;
    return found;
}

} // namespace tarnel
