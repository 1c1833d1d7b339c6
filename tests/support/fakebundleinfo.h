#pragma once

#include "platform/bundleinfo.h"

#include <QString>
#include <QVariant>

#include <map>

namespace tarnel::testing {

// A bundle description held in memory. It starts with the given values and
// can be changed at any time; readers see a change at their next call.
class FakeBundleInfo final : public platform::BundleInfo {
public:
    FakeBundleInfo() = default;
    explicit FakeBundleInfo(std::map<QString, QVariant> values) : m_values(std::move(values)) {}

    std::optional<QVariant> value(const QString &key) const override
    {
        ++m_reads;
        const auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        return it->second;
    }

    FakeBundleInfo &set(const QString &key, const QVariant &value)
    {
        m_values[key] = value;
        return *this;
    }
    FakeBundleInfo &remove(const QString &key)
    {
        m_values.erase(key);
        return *this;
    }
    int reads() const { return m_reads; }

private:
    std::map<QString, QVariant> m_values;
    mutable int m_reads = 0;
};

} // namespace tarnel::testing
