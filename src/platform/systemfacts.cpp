/*
 * Reports the system's name, version and processor architecture behind one shared, stateless
 * object. The name and the architecture are settled when the program is compiled, while the
 * version is read at run time: from Qt on macOS, and elsewhere by parsing the kernel release.
 */
#include "systemfacts.h"

#include <QOperatingSystemVersion>
#include <QStringList>
#include <QSysInfo>

namespace tarnel::platform {

QString CurrentSystemFacts::operatingSystemName() const
{
#ifdef Q_OS_MACOS
    return QStringLiteral("macOS");
#else
    return QStringLiteral("Linux");
#endif
}

QString CurrentSystemFacts::operatingSystemVersion() const
{
#ifdef Q_OS_MACOS
    const QOperatingSystemVersion version = QOperatingSystemVersion::current();
    // An absent part reads -1; write it as 0 like the other systems.
    const auto part = [](int value) { return QString::number(value < 0 ? 0 : value); };
    return part(version.majorVersion()) + u'.' + part(version.minorVersion()) + u'.' + part(version.microVersion());
#else
    return versionFromKernelRelease(QSysInfo::kernelVersion());
#endif
}

QString CurrentSystemFacts::architecture() const
{
#if defined(__aarch64__) || defined(_M_ARM64)
    return QStringLiteral("arm64");
#elif defined(__x86_64__) || defined(_M_X64)
    return QStringLiteral("x86_64");
#else
    return QSysInfo::buildCpuArchitecture();
#endif
}

const SystemFacts &currentSystemFacts()
{
    // Built on the first call and kept until the program exits, so the reference stays valid for
    // callers.
    static const CurrentSystemFacts facts;
    return facts;
}

// Yields three numbers whatever the input: "6.8-rc1" reads 6 and 8, stops at "-" and is padded to
// "6.8.0"; an empty release gives "0.0.0".
QString versionFromKernelRelease(const QString &release)
{
    QStringList parts;
    qsizetype position = 0;
    for (int index = 0; index < 3; ++index) {
        qsizetype end = position;
        while (end < release.size() && release.at(end).isDigit() && release.at(end).unicode() < 128)
            ++end;
        const bool found = end > position;
        bool fits = false;
        // A number too large for int becomes 0, but a "." after it still continues the version.
        const int value = found ? release.mid(position, end - position).toInt(&fits) : 0;
        parts.append(QString::number(found && fits ? value : 0));
        // Only a "." continues the version; anything else ends it.
        if (!found || end >= release.size() || release.at(end) != u'.') {
            while (parts.size() < 3)
                parts.append(QStringLiteral("0"));
            break;
        }
        position = end + 1;
    }
    return parts.join(u'.');
}

} // namespace tarnel::platform
