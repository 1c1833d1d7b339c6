#include "model/modeltexts.h"

namespace tarnel {

QString recentlyActiveTitle()
{
    return QStringLiteral("Recently active");
}

} // namespace tarnel
