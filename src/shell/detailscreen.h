#pragma once

#include "app/appsection.h"

#include <QString>

namespace tarnel {

// What the detail column shows: the results of a clean while one is
// pending, else the selected section.
enum class DetailScreen { cleaningResult, overview, review, history, settings };

DetailScreen detailScreenFor(bool hasCleanResult, AppSection section);
QString objectNameFor(DetailScreen screen);

} // namespace tarnel
