#include "widgets/controltexts.h"

namespace tarnel {

QString chipStateDescription(bool isOn)
{
    return isOn ? QStringLiteral("Selected") : QStringLiteral("Not selected");
}

} // namespace tarnel
