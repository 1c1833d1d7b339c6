#pragma once

#include "base/enumtable.h"

namespace tarnel {

// The sections of the sidebar, in their order.
enum class AppSection { overview, review, history, settings };

template <>
struct EnumTable<AppSection> {
    static constexpr const char *noun = "section";
    static constexpr EnumRow<AppSection> rows[] = {
        {AppSection::overview, "overview", "Overview"},
        {AppSection::review, "review", "Review"},
        {AppSection::history, "history", "History"},
        {AppSection::settings, "settings", "Settings"},
    };
};
static_assert(enumTableIsComplete<AppSection>(4));

} // namespace tarnel
