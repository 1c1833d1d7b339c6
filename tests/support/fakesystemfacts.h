/*
 * Hands three public fields out through the SystemFacts interface; each call reads the field
 * afresh, so a test can change a value between two calls.
 */
#pragma once

#include "platform/systemfacts.h"

#include <QString>

namespace tarnel::testing {

// A system that reports whatever the test sets.
class FakeSystemFacts final : public platform::SystemFacts {
public:
    QString operatingSystemName() const override { return name; }
    QString operatingSystemVersion() const override { return version; }
    QString architecture() const override { return cpu; }

    QString name = QStringLiteral("Linux");
    QString version = QStringLiteral("6.1.0");
    QString cpu = QStringLiteral("arm64");
};

} // namespace tarnel::testing
