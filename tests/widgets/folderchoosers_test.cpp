#include "widgets/folderchoosers.h"

#include <gtest/gtest.h>

using namespace tarnel;

namespace {

TEST(FolderChoosers, CallsGoThroughTheInstalledChooserAndTheGuardRestoresIt)
{
    int outerCalls = 0;
    {
        ScopedScanFolderChooser outer([&outerCalls](QWidget *) -> std::optional<QString> {
            ++outerCalls;
            return QStringLiteral("/home/me/Projects");
        });
        {
            ScopedScanFolderChooser cancelled([](QWidget *) -> std::optional<QString> { return std::nullopt; });
            EXPECT_FALSE(chooseScanFolder().has_value());
        }
        EXPECT_EQ(chooseScanFolder(), QStringLiteral("/home/me/Projects"));
    }
    EXPECT_EQ(outerCalls, 1);
}

} // namespace
