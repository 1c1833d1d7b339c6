#pragma once

#include <QHashFunctions>

#include <optional>

namespace tarnel {

// Folds an optional into a hash, so that an empty value and a value equal
// to a default hash differently.
template <typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : ::qHash(false, seed);
}

} // namespace tarnel
