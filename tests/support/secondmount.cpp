#include "support/secondmount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace tarnel::testing {

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(20'000)) {
        process.kill();
        process.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAll()).trimmed();
    return QString();
}

// A program of the system's, also where this user's PATH leaves out the
// administrator's folders (mkfs.vfat is in /usr/sbin).
QString systemProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty()
               ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
               : found;
}

void unmount(const QString &mountPoint)
{
    const QString fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty()
                                   ? QStringLiteral("fusermount")
                                   : QStringLiteral("fusermount3");
    if (!run(fusermount, {QStringLiteral("-u"), mountPoint}).isEmpty())
        (void)run(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint});
}

} // namespace

TwoMountsOfOneFolder::TwoMountsOfOneFolder(std::optional<uid_t> thisUserShownAs, int cacheSeconds)
    : m_root(std::make_unique<QTemporaryDir>())
{
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (bindfs.isEmpty()) {
        m_whyNot = QStringLiteral("bindfs is not installed");
        return;
    }
    if (!m_root->isValid() || !QDir(m_root->path()).mkpath(QStringLiteral("folder"))
        || !QDir(m_root->path()).mkpath(QStringLiteral("first"))
        || !QDir(m_root->path()).mkpath(QStringLiteral("second"))) {
        m_whyNot = QStringLiteral("no temporary folder");
        return;
    }
    QStringList options{QStringLiteral("--no-allow-other")};
    if (thisUserShownAs)
        options.append(QStringLiteral("--map=%1/%2").arg(::geteuid()).arg(*thisUserShownAs));
    if (cacheSeconds > 0)
        options.append(QStringLiteral("-oattr_timeout=%1,entry_timeout=%1").arg(cacheSeconds));
    for (const QString &mountPoint : {first(), second()}) {
        const QString failed = run(bindfs, options + QStringList{folder(), mountPoint});
        if (!failed.isEmpty()) {
            m_whyNot = QStringLiteral("bindfs could not mount: ") + failed;
            return;
        }
        ++m_mounted;
    }
}

TwoMountsOfOneFolder::~TwoMountsOfOneFolder()
{
    const QString mountPoints[] = {first(), second()};
    for (int i = m_mounted - 1; i >= 0; --i)
        unmount(mountPoints[i]);
}

QString TwoMountsOfOneFolder::folder() const
{
    return m_root->path() + QStringLiteral("/folder");
}

QString TwoMountsOfOneFolder::first() const
{
    return m_root->path() + QStringLiteral("/first");
}

QString TwoMountsOfOneFolder::second() const
{
    return m_root->path() + QStringLiteral("/second");
}

FatMount::FatMount() : m_root(std::make_unique<QTemporaryDir>())
{
    const QString mkfs = systemProgram(QStringLiteral("mkfs.vfat"));
    const QString fusefat = systemProgram(QStringLiteral("fusefat"));
    if (mkfs.isEmpty() || fusefat.isEmpty()) {
        m_whyNot = QStringLiteral("mkfs.vfat or fusefat is not installed");
        return;
    }
    const QString image = m_root->path() + QStringLiteral("/fat.img");
    QFile imageFile(image);
    if (!m_root->isValid() || !QDir(m_root->path()).mkpath(QStringLiteral("mount"))
        || !imageFile.open(QIODevice::WriteOnly) || !imageFile.resize(qint64(64) << 20)) {
        m_whyNot = QStringLiteral("no temporary folder");
        return;
    }
    imageFile.close();
    if (const QString failed = run(mkfs, {image}); !failed.isEmpty()) {
        m_whyNot = QStringLiteral("mkfs.vfat could not make the file system: ") + failed;
        return;
    }
    // "rw+": fusefat mounts read-only unless told otherwise.
    if (const QString failed = run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, folder()});
        !failed.isEmpty()) {
        m_whyNot = QStringLiteral("fusefat could not mount: ") + failed;
        return;
    }
    m_mounted = true;
}

FatMount::~FatMount()
{
    if (m_mounted)
        unmount(folder());
}

QString FatMount::folder() const
{
    return m_root->path() + QStringLiteral("/mount");
}

} // namespace tarnel::testing
