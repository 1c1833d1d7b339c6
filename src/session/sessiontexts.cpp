#include "session/sessiontexts.h"

#include "session/storefiles.h"

#include <QStringList>

namespace tarnel {

std::optional<QString> historyUpkeepNotice(const ScanHistoryMatch &recorded, qint64 limitBytes)
{
    QStringList sentences;
    const QString limit = storefiles::limitText(limitBytes);
    if (recorded.setAsideAsTooLarge) {
        sentences.append(QString::fromUtf8("The scan history was larger than its limit of %1, so it was moved to "
                                           "“%2” and a new one was started.")
                             .arg(limit, *recorded.setAsideAsTooLarge));
    }
    if (recorded.oldestDroppedForSize == 1) {
        sentences.append(
            QStringLiteral("The scan history reached its limit of %1, so its oldest scan was removed.").arg(limit));
    } else if (recorded.oldestDroppedForSize > 1) {
        sentences.append(
            QStringLiteral("The scan history reached its limit of %1, so its %2 oldest scans were removed.")
                .arg(limit, QString::number(recorded.oldestDroppedForSize)));
    }
    if (sentences.isEmpty())
        return std::nullopt;
    return sentences.join(QLatin1Char(' '));
}

} // namespace tarnel
