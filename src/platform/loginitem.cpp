/*
 * Turns "open at login" on or off by writing or deleting one desktop entry in the user's autostart
 * folder, and reads that file back to tell which it is. No state is cached, so the file alone
 * decides the answer. The write path builds the entry's text by passing the program path through
 * two layers of escaping, then replaces the file in one step. The read path parses whatever stands
 * there, since the user or the desktop may have edited it, and anything unreadable or malformed
 * counts as disabled.
 */
#include "platform/loginitem.h"

#include "platform/files/userfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tarnel::platform {

namespace {

// An entry file this large is not one of ours.
constexpr qint64 kMaximumEntryBytes = 64 * 1024;

bool isPlainDesktopFileName(const QString &name)
{
    // Neither class holds a slash, so a matching name cannot lead into another folder, and the
    // first character cannot be a dot.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*\\.desktop$"));
    return pattern.match(name).hasMatch();
}

QString autostartFolder()
{
    return userConfigFolder() + QStringLiteral("/autostart");
}

// Reads the [Desktop Entry] group: nullopt when the file is not a desktop
// entry, else whether it is hidden.
std::optional<bool> readHidden(const QByteArray &bytes)
{
    bool inEntryGroup = false;
    bool sawEntryGroup = false;
    bool hasExec = false;
    bool hidden = false;
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return std::nullopt;
            // The entry group must be the first group of the file.
            if (!sawEntryGroup && line != "[Desktop Entry]")
                return std::nullopt;
            // Tested before sawEntryGroup is set, so a second [Desktop Entry] group is skipped
            // like any other group.
            inEntryGroup = line == "[Desktop Entry]" && !sawEntryGroup;
            sawEntryGroup = true;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Applies in later groups too: one line without a key and "=" there rejects the whole
        // file.
        if (!sawEntryGroup || equals <= 0)
            return std::nullopt;
        if (!inEntryGroup)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Exec")
            hasExec = !value.isEmpty();
        else if (key == "Hidden")
            hidden = value == "true";
    }
    // An empty Exec counts as none; when a key is repeated, its last value decides.
    if (!sawEntryGroup || !hasExec)
        return std::nullopt;
    return hidden;
}

} // namespace

QString quotedExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument becomes a pair of quotes; unquoted, it would vanish from the line.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString quoted;
    if (needsQuotes)
        quoted += u'"';
    for (const QChar c : argument) {
        if (c == u'%') {
            // A single "%" starts a field code in an Exec line, quoted or not.
            quoted += QStringLiteral("%%");
        } else if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) {
            quoted += u'\\';
            quoted += c;
        } else {
            quoted += c;
        }
    }
    if (needsQuotes)
        quoted += u'"';
    return quoted;
}

QString escapedDesktopValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}

XdgAutostartEntry::XdgAutostartEntry(QString fileName, QString programPath, QString displayName)
    : m_fileName(isPlainDesktopFileName(fileName) ? std::move(fileName) : QStringLiteral("application.desktop"))
    , m_programPath(std::move(programPath))
    , m_displayName(std::move(displayName))
{
}

XdgAutostartEntry XdgAutostartEntry::forCurrentApplication()
{
    // "My App" becomes "my-app.desktop"; a name that is empty or starts with punctuation gets
    // "app" in front, so the constructor's check accepts it.
    QString name = QCoreApplication::applicationName().toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("-"));
    if (name.isEmpty() || !name.at(0).isLetterOrNumber())
        name.prepend(QStringLiteral("app"));
    const QString displayName = QCoreApplication::applicationName().isEmpty() ? name
                                                                              : QCoreApplication::applicationName();
    // Needs a living QCoreApplication, which applicationFilePath depends on.
    return XdgAutostartEntry(name + QStringLiteral(".desktop"), QCoreApplication::applicationFilePath(), displayName);
}

QString XdgAutostartEntry::entryPath() const
{
    return autostartFolder() + u'/' + m_fileName;
}

QByteArray XdgAutostartEntry::entryContents() const
{
    // The Exec value is quoted first and escaped second, as a reader undoes them in reverse:
    // /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b". Both values go into one arg call, so a
    // "%2" inside the display name is not taken for a placeholder.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapedDesktopValue(m_displayName),
                                  escapedDesktopValue(quotedExecArgument(m_programPath)));
    return text.toUtf8();
}

bool XdgAutostartEntry::isEnabled() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte over the limit, so an oversized file shows itself without being read
    // whole.
    const QByteArray bytes = file.read(kMaximumEntryBytes + 1);
    if (bytes.size() > kMaximumEntryBytes)
        return false;
    const std::optional<bool> hidden = readHidden(bytes);
    return hidden.has_value() && !*hidden;
}

std::optional<LoginItemFailure> XdgAutostartEntry::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (!enabled) {
        // Calls unlink directly because errno tells an entry already gone, which is success, from
        // a real failure.
        const QByteArray encoded = QFile::encodeName(path);
        // A path that cannot exist (ENOTDIR) holds no entry either.
        if (::unlink(encoded.constData()) == 0 || errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        return LoginItemFailure{path, QString::fromLocal8Bit(std::strerror(errno))};
    }

    const QString folder = autostartFolder();
    if (!QDir().mkpath(folder)) {
        // mkpath gives no reason for failing, so the one case that can be recognised is told apart
        // here.
        const QFileInfo info(folder);
        return LoginItemFailure{folder, info.exists() && !info.isDir()
                                            ? QStringLiteral("Not a folder")
                                            : QStringLiteral("The folder could not be created")};
    }
    // Writes to a temporary file that commit renames into place, so a failed write leaves the
    // earlier entry intact. An existing entry, even a hidden one, is replaced whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return LoginItemFailure{path, file.errorString()};
    // The result needs no check here: QSaveFile remembers a write error and commit then fails.
    file.write(entryContents());
    if (!file.commit())
        return LoginItemFailure{path, file.errorString()};
    return std::nullopt;
}

} // namespace tarnel::platform
