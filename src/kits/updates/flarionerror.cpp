/*
 * Builds an error's sentence from its table row, appending the stored message only for cases whose
 * row allows one.
 */
#include "kits/updates/flarionerror.h"

#include <QCoreApplication>

namespace orv {

bool ORVFlarionError::hasMessage() const
{
    return tarnel::enumRow(m_case).hasMessage;
}

QString ORVFlarionError::errorDescription() const
{
    const FlarionErrorRow &row = tarnel::enumRow(m_case);
    const QString text = QString::fromUtf8(row.text);
    return row.hasMessage ? text + m_message : text;
}

} // namespace orv
