#pragma once

#include <QUrl>

#include <functional>

namespace tarnel::platform {

// Hands a link to the user's browser or mail program.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Returns whether the link was handed on. Nothing is shown for a refused
    // or failed link: the caller tells the user (the app kit's link notice).
    virtual bool open(const QUrl &url) = 0;
};

// Only web pages over https and mail links leave the program. A link from a
// feed or a stored setting could otherwise start a local program, open a
// file or reach a plain-text page; http passes only when a developer turns
// it on for a local test server.
bool isOpenableUrl(const QUrl &url, bool allowPlainHttp = false);

// The desktop's opener, behind the scheme check above.
class DesktopUrlOpener final : public UrlOpener {
public:
    using Launcher = std::function<bool(const QUrl &)>;
    // The launcher defaults to QDesktopServices::openUrl; tests pass a recorder.
    explicit DesktopUrlOpener(Launcher launcher = {});

    void setAllowsPlainHttp(bool allows) { m_allowsPlainHttp = allows; }
    bool open(const QUrl &url) override;

private:
    Launcher m_launcher;
    bool m_allowsPlainHttp = false;
};

} // namespace tarnel::platform
