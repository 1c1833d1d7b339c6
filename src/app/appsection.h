#pragma once

#include "base/enumtable.h"

namespace tarnel {

// The sections of the sidebar, in their order.
enum class AppSection { overview, review, history, settings };

template <>
struct EnumTable<AppSection> {
    static constexpr const char *noun = "section";
    static constexpr EnumRow<AppSection> rows[] = {
        // The symbol is the sidebar row's.
        {AppSection::overview, "overview", "Overview", "square.grid.2x2"},
        {AppSection::review, "review", "Review", "checklist"},
        {AppSection::history, "history", "History", "clock.arrow.circlepath"},
        {AppSection::settings, "settings", "Settings", "gearshape"},
    };
};
static_assert(enumTableIsComplete<AppSection>(4));

} // namespace tarnel
