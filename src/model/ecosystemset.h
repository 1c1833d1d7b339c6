#pragma once

#include "model/enumerations.h"

#include <QtGlobal>

#include <cstddef>
#include <initializer_list>
#include <iterator>

namespace tarnel {

// A set of ecosystems held as bits: a project and a card carry one each, and
// a scan holds hundreds of thousands of them, so neither a copy nor an insert
// allocates. Iterates in the order of the enumeration, as an ordered set of
// the values would.
class EcosystemSet final {
    using Bits = quint16;
    static constexpr int valueCount = static_cast<int>(std::size(EnumTable<EcosystemCategory>::rows));
    static_assert(valueCount <= 16, "one bit per ecosystem");

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = EcosystemCategory;
        using difference_type = std::ptrdiff_t;
        using pointer = const EcosystemCategory *;
        using reference = EcosystemCategory;

        const_iterator() = default;
        EcosystemCategory operator*() const { return static_cast<EcosystemCategory>(m_position); }
        const_iterator &operator++()
        {
            m_position = nextFrom(m_bits, m_position + 1);
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        friend class EcosystemSet;
        const_iterator(Bits bits, int position) : m_bits(bits), m_position(nextFrom(bits, position)) {}
        Bits m_bits = 0;
        int m_position = valueCount;
    };

    EcosystemSet() = default;
    EcosystemSet(std::initializer_list<EcosystemCategory> values)
    {
        for (const EcosystemCategory value : values)
            insert(value);
    }

    void insert(EcosystemCategory value) { m_bits |= bit(value); }
    void clear() { m_bits = 0; }
    bool contains(EcosystemCategory value) const { return (m_bits & bit(value)) != 0; }
    bool empty() const { return m_bits == 0; }
    qsizetype size() const { return qPopulationCount(m_bits); }

    const_iterator begin() const { return const_iterator(m_bits, 0); }
    const_iterator end() const { return const_iterator(m_bits, valueCount); }

    bool operator==(const EcosystemSet &) const = default;

private:
    static Bits bit(EcosystemCategory value) { return static_cast<Bits>(1u << static_cast<unsigned>(value)); }
    static int nextFrom(Bits bits, int position)
    {
        while (position < valueCount && (bits & (1u << position)) == 0)
            ++position;
        return position;
    }

    Bits m_bits = 0;
};

} // namespace tarnel
