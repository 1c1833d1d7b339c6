#pragma once

#include <QStringView>

#include <compare>

namespace tarnel::updatefeed {

// Orders two version strings the way people read them: segments separated by
// "." are compared one by one, digits as numbers of any length ("1.9" comes
// before "1.10") and missing segments as zero ("1.0" equals "1.0.0"). Inside
// a segment a run of letters marks a pre-release, so "2.0b1" comes before
// "2.0"; letters compare without regard to case.
std::strong_ordering compareVersions(QStringView left, QStringView right);

} // namespace tarnel::updatefeed
