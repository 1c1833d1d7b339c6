/*
 * Compares two scan results field by field, using EXPECT so that one mismatch does not hide the
 * others.
 */
#pragma once

#include "model/scanresult.h"

#include <gtest/gtest.h>

namespace tarnel::testing {

// ScanResult has no equality of its own.
inline void expectSameResult(const ScanResult &actual, const ScanResult &expected)
{
    // A field missing from this list can differ without failing a test, so one added to ScanResult
    // needs its own line here.
    EXPECT_EQ(actual.artefacts, expected.artefacts);
    EXPECT_EQ(actual.projects, expected.projects);
    EXPECT_EQ(actual.totalProjectCount, expected.totalProjectCount);
    EXPECT_EQ(actual.totalReclaimableBytes, expected.totalReclaimableBytes);
    EXPECT_EQ(actual.safeBytes, expected.safeBytes);
    EXPECT_EQ(actual.reviewBytes, expected.reviewBytes);
    EXPECT_EQ(actual.protectedBytes, expected.protectedBytes);
    EXPECT_EQ(actual.measuredBytes, expected.measuredBytes);
}

} // namespace tarnel::testing
