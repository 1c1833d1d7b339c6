#pragma once

#include <QString>

#include <optional>

namespace tarnel::platform {

// Why a login-item change failed, as the system reported it.
struct LoginItemFailure {
    QString path;    // the file or folder the change stopped at
    QString message; // the system's own words
    bool operator==(const LoginItemFailure &) const = default;
};

// Whether the desktop opens the application when the user logs in.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual bool isEnabled() const = 0;
    // Registers or removes the login item; nothing on success.
    virtual std::optional<LoginItemFailure> setEnabled(bool enabled) = 0;
};

// The freedesktop autostart entry: one .desktop file of our own name in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart). It counts as enabled when
// it exists, reads as a desktop entry and is not marked Hidden=true. The
// folder is looked up at every call, so a changed environment is seen.
class XdgAutostartEntry final : public LoginItemService {
public:
    // fileName must be a plain "name.desktop" (no folder part); anything else
    // is replaced by "application.desktop" so no other file is ever touched.
    XdgAutostartEntry(QString fileName, QString programPath, QString displayName);
    // The running program, named after the application.
    static XdgAutostartEntry forCurrentApplication();

    bool isEnabled() const override;
    std::optional<LoginItemFailure> setEnabled(bool enabled) override;

    QString fileName() const { return m_fileName; }
    QString entryPath() const;
    // The file's bytes as they are written.
    QByteArray entryContents() const;

private:
    QString m_fileName;
    QString m_programPath;
    QString m_displayName;
};

// One argument of an Exec line, quoted when it holds a reserved character and
// with "%" doubled, as the Desktop Entry rules ask.
QString quotedExecArgument(const QString &argument);
// A value escaped for a desktop file line (backslash, line breaks, tab).
QString escapedDesktopValue(const QString &value);

} // namespace tarnel::platform
