/*
 * Checks a link's scheme and its required part before the launcher sees it; a refused link returns
 * false, just as a failed launch does.
 */
#include "urlopener.h"

#include <QDesktopServices>

namespace tarnel::platform {

bool isOpenableUrl(const QUrl &url, bool allowPlainHttp)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mail link has no host: its address is the path, so "mailto:?subject=x" is refused.
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    if (scheme == u"https" || (allowPlainHttp && scheme == u"http"))
        return !url.host().isEmpty();
    return false;
}

DesktopUrlOpener::DesktopUrlOpener(Launcher launcher)
    : m_launcher(launcher ? std::move(launcher)
                          : Launcher([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
}

bool DesktopUrlOpener::open(const QUrl &url)
{
    if (!isOpenableUrl(url, m_allowsPlainHttp))
        return false;
    return m_launcher(url);
}

} // namespace tarnel::platform
