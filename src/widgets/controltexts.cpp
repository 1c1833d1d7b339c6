/*
 * Holds the fixed English wording for a chip's state, the dismiss tool tip and copying.
 */
#include "widgets/controltexts.h"

namespace tarnel {

QString chipStateDescription(bool isOn)
{
    return isOn ? QStringLiteral("Selected") : QStringLiteral("Not selected");
}

QString dismissToolTip()
{
    return QStringLiteral("Dismiss");
}

QString copyActionTitle()
{
    return QStringLiteral("Copy");
}

} // namespace tarnel
