#pragma once

#include <QObject>

namespace tarnel {

// Sets a property of one of the application state's parts and signals its
// new value, only when it really changed. True when it changed, so that a
// setter can tell of it further.
template <typename Part, typename T, typename Signal>
bool assignProperty(Part &part, T &field, const T &value, Signal changed)
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(part.*changed)(field);
    return true;
}

} // namespace tarnel
