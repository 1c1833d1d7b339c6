#pragma once

// The app kit's sentences about links and copies.

#include <QString>
#include <QUrl>

namespace orv {

// The notice shown when nothing opened a link: the address stays in reach,
// so it can be copied and opened some other way.
QString linkNotOpenedTitle();
QString linkNotOpenedMessage(const QUrl &url);
// What the notice shows of the link: a page's whole address, a mail's
// recipient (its subject and body are no address).
QString linkAddress(const QUrl &url);

} // namespace orv
