#include "kits/appkit/appkittexts.h"

namespace orv {

namespace {

bool isMail(const QUrl &url)
{
    return url.scheme().compare(QLatin1StringView("mailto"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString linkNotOpenedTitle()
{
    return QStringLiteral("Link Not Opened");
}

QString linkNotOpenedMessage(const QUrl &url)
{
    const QString opening =
        isMail(url) ? QStringLiteral("No mail program opened this message. Copy the address to write from elsewhere:")
                    : QStringLiteral("No web browser opened this link. Copy its address to open it elsewhere:");
    return opening + QStringLiteral("\n\n") + linkAddress(url);
}

QString linkAddress(const QUrl &url)
{
    if (isMail(url))
        return url.path();
    return url.toDisplayString();
}

} // namespace orv
