#include "kits/updates/flarionerror.h"

#include <QCoreApplication>

#include <array>

namespace orv {

namespace {

struct ErrorRow {
    ORVFlarionError::Case errorCase;
    bool hasMessage;
    const char *text; // the prefix when the case has a message, else the sentence
};

constexpr std::array<ErrorRow, ORVFlarionError::kCaseCount> kErrorRows{{
    {ORVFlarionError::Case::updateCheckFailed, true, "Update check failed: "},
    {ORVFlarionError::Case::updateDownloadFailed, true, "Update download failed: "},
    {ORVFlarionError::Case::updateInstallFailed, true, "Update installation failed: "},
    {ORVFlarionError::Case::unknown, true, "Update failed: "},
    {ORVFlarionError::Case::invalidProductSlug, false, "The update product slug is invalid."},
    {ORVFlarionError::Case::invalidProductDisplayName, false, "The update product display name is invalid."},
    {ORVFlarionError::Case::invalidAppcastURL, false, "The update feed URL is invalid."},
    {ORVFlarionError::Case::flarionUnavailable, false, "The update system is unavailable."},
    {ORVFlarionError::Case::cancelled, false, "The update was cancelled."},
}};

constexpr bool rowsFollowTheCases()
{
    for (std::size_t i = 0; i < kErrorRows.size(); ++i) {
        if (static_cast<std::size_t>(kErrorRows[i].errorCase) != i)
            return false;
    }
    return true;
}
static_assert(rowsFollowTheCases(), "one row per case, in the order of the cases");

const ErrorRow &rowOf(ORVFlarionError::Case errorCase) { return kErrorRows[static_cast<std::size_t>(errorCase)]; }

} // namespace

bool ORVFlarionError::hasMessage() const { return rowOf(m_case).hasMessage; }

QString ORVFlarionError::errorDescription() const
{
    const ErrorRow &row = rowOf(m_case);
    const QString text = QCoreApplication::translate("ORVFlarionError", row.text);
    return row.hasMessage ? text + m_message : text;
}

} // namespace orv
