#pragma once

#include "base/enumtable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace tarnel::testing {

// The raw values of an enumeration that reaches a file are what users' saved
// scans, history, clean records, settings and rules hold. A test pins every
// case to its exact text, so that renaming or swapping two of them (which
// would silently misread every existing file) fails, and a new case must be
// pinned before it is stored.
template <TabledEnum E>
void expectStoredForms(std::initializer_list<std::pair<E, const char *>> pins)
{
    ASSERT_EQ(qsizetype(pins.size()), allCases<E>().size())
        << "every case of the " << EnumTable<E>::noun << " is pinned";
    for (const auto &[value, raw] : pins) {
        EXPECT_EQ(rawValue(value).toStdString(), raw);
        EXPECT_EQ(enumFromRawValue<E>(QString::fromLatin1(raw)), value) << raw;
    }
}

} // namespace tarnel::testing
