#pragma once

#include "base/result.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>

namespace tarnel {

// Every enumeration is described by one table: a row per case, in declaration
// order, with the case's raw value (its identity and the only form that is
// ever stored) and, for a case that is shown, its title and symbol. Parsing,
// JSON and display all read that row, so a case is added in one place:
//
//     enum class Fruit { apple, pear };
//     template <>
//     struct EnumTable<Fruit> {
//         static constexpr const char *noun = "fruit"; // names it in errors
//         static constexpr EnumRow<Fruit> rows[] = {
//             {Fruit::apple, "apple", "Apple", "leaf"},
//             {Fruit::pear, "pear", "Pear", "leaf"},
//         };
//     };
//     static_assert(enumTableIsComplete<Fruit>(2));
//
// A table that needs more columns uses a row struct of its own with at least
// `value` and `raw` (and `title`, `symbol` when those are asked for).
template <typename E>
struct EnumTable;

template <typename E>
struct EnumRow {
    E value;
    const char *raw;
    const char *title = nullptr; // UTF-8
    const char *symbol = nullptr;
};

template <typename E>
concept TabledEnum = std::is_enum_v<E> && requires
{
    EnumTable<E>::rows[0].value;
    EnumTable<E>::rows[0].raw;
    EnumTable<E>::noun;
};

template <TabledEnum E>
constexpr std::size_t enumCaseCount()
{
    return std::size(EnumTable<E>::rows);
}

// Rows are found by the case's ordinal, so a table lists every case once, in
// declaration order; `count` is the number of cases the enumeration declares.
template <TabledEnum E>
constexpr bool enumTableIsComplete(std::size_t count)
{
    std::size_t index = 0;
    for (const auto &row : EnumTable<E>::rows) {
        if (static_cast<std::size_t>(row.value) != index || row.raw == nullptr || row.raw[0] == '\0')
            return false;
        ++index;
    }
    return index == count;
}

template <TabledEnum E>
constexpr const auto &enumRow(E value)
{
    return EnumTable<E>::rows[static_cast<std::size_t>(value)];
}

// The raw values and titles are made once per enumeration and shared: a
// scan names a type and an ecosystem in every item and card it makes.
template <TabledEnum E>
QString rawValue(E value)
{
    static const QList<QString> texts = [] {
        QList<QString> list;
        for (const auto &row : EnumTable<E>::rows)
            list.append(QString::fromLatin1(row.raw));
        return list;
    }();
    return texts.at(static_cast<qsizetype>(value));
}

template <TabledEnum E>
requires requires
{
    EnumTable<E>::rows[0].title;
}
QString title(E value)
{
    static const QList<QString> texts = [] {
        QList<QString> list;
        for (const auto &row : EnumTable<E>::rows)
            list.append(QString::fromUtf8(row.title));
        return list;
    }();
    return texts.at(static_cast<qsizetype>(value));
}

template <TabledEnum E>
requires requires
{
    EnumTable<E>::rows[0].symbol;
}
QString symbolName(E value)
{
    return QString::fromUtf8(enumRow(value).symbol);
}

// Exactly one raw value, compared case-sensitively; anything else (a title,
// surrounding blanks, the empty text) is no case.
template <TabledEnum E>
std::optional<E> enumFromRawValue(const QString &text)
{
    for (const auto &row : EnumTable<E>::rows) {
        if (text == QLatin1String(row.raw))
            return row.value;
    }
    return std::nullopt;
}

// In table order, which is the order pickers list them in.
template <TabledEnum E>
const QList<E> &allCases()
{
    static const QList<E> cases = [] {
        QList<E> list;
        list.reserve(static_cast<qsizetype>(enumCaseCount<E>()));
        for (const auto &row : EnumTable<E>::rows)
            list.append(row.value);
        return list;
    }();
    return cases;
}

// JSON holds the raw value as a string.
template <TabledEnum E>
QJsonValue toJson(E value)
{
    return rawValue(value);
}

// Anything but the text of a raw value is an error naming the enumeration.
template <TabledEnum E>
Result<E> enumFromJson(const QJsonValue &value)
{
    const QLatin1String noun(EnumTable<E>::noun);
    if (!value.isString())
        return fail(QStringLiteral("Expected a text for the %1.").arg(noun));
    if (const std::optional<E> parsed = enumFromRawValue<E>(value.toString()))
        return *parsed;
    return fail(QStringLiteral("Unknown %1 \u201C%2\u201D.").arg(noun, value.toString()));
}

// Qt 6.4 has no qHash for scoped enumerations.
template <TabledEnum E>
size_t qHash(E value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tarnel
