#include "support/secondmount.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

} // namespace

TwoMountsOfOneFolder::TwoMountsOfOneFolder() : m_root(std::make_unique<QTemporaryDir>())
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
    for (const QString &mountPoint : {first(), second()}) {
        const QString failed = run(bindfs, {QStringLiteral("--no-allow-other"), folder(), mountPoint});
        if (!failed.isEmpty()) {
            m_whyNot = QStringLiteral("bindfs could not mount: ") + failed;
            return;
        }
        ++m_mounted;
    }
}

TwoMountsOfOneFolder::~TwoMountsOfOneFolder()
{
    const QString fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty()
                                   ? QStringLiteral("fusermount")
                                   : QStringLiteral("fusermount3");
    const QString mountPoints[] = {first(), second()};
    for (int i = m_mounted - 1; i >= 0; --i) {
        if (!run(fusermount, {QStringLiteral("-u"), mountPoints[i]}).isEmpty())
            (void)run(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoints[i]});
    }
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

} // namespace tarnel::testing
