/*
 * Points environment variables at a temporary folder tree and restores them on destruction. The
 * constructor and outside callers share setVariable, which fills m_saved; the destructor replays
 * that map while the folder still exists.
 */
#include "fakehome.h"

#include <QDir>
#include <QFileInfo>

namespace tarnel::testing {

FakeHome::FakeHome()
{
    m_root = QFileInfo(m_temporary.path()).canonicalFilePath();
    QDir(m_root).mkpath(QStringLiteral(".local/share"));
    QDir(m_root).mkpath(QStringLiteral(".config"));
    QDir(m_root).mkpath(QStringLiteral(".cache"));
    setVariable("HOME", QFile::encodeName(m_root));
    setVariable("XDG_DATA_HOME", QFile::encodeName(m_root + QStringLiteral("/.local/share")));
    setVariable("XDG_CONFIG_HOME", QFile::encodeName(m_root + QStringLiteral("/.config")));
    setVariable("XDG_CACHE_HOME", QFile::encodeName(m_root + QStringLiteral("/.cache")));
}

FakeHome::~FakeHome()
{
    for (const auto &[name, saved] : m_saved) {
        // The flag separates a variable that was set but empty from one that was absent.
        if (saved.first)
            qputenv(name.constData(), saved.second);
        else
            qunsetenv(name.constData());
    }
}

QString FakeHome::dataFolder() const
{
    return m_root + QStringLiteral("/.local/share/Tarnel");
}

void FakeHome::setVariable(const char *name, const std::optional<QByteArray> &value)
{
    // Only the first change is saved, so setting HOME again still restores the value from before
    // the constructor.
    if (!m_saved.count(name))
        m_saved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace tarnel::testing
