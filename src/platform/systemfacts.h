#pragma once

#include <QString>

namespace tarnel::platform {

// Facts about the running system and the build that support texts report.
class SystemFacts {
public:
    virtual ~SystemFacts() = default;
    // "macOS" or "Linux": the name the version belongs to.
    virtual QString operatingSystemName() const = 0;
    // Major, minor and patch number joined by "." (missing parts are 0).
    virtual QString operatingSystemVersion() const = 0;
    // The processor architecture the program was built for: "arm64",
    // "x86_64", or Qt's name for any other. A constant of the build.
    virtual QString architecture() const = 0;
};

// The running system. On Linux the version is the kernel's release, whose
// leading numbers are the only version every distribution shares.
class CurrentSystemFacts final : public SystemFacts {
public:
    QString operatingSystemName() const override;
    QString operatingSystemVersion() const override;
    QString architecture() const override;
};

const SystemFacts &currentSystemFacts();

// The first three dot-separated numbers of a kernel release such as
// "6.1.0-18-amd64" ("6.1.0"); missing or unreadable parts are 0.
QString versionFromKernelRelease(const QString &release);

} // namespace tarnel::platform
