#pragma once

#include "kits/updates/flarionerror.h"

#include <QString>

#include <optional>

namespace orv {

// Where update checking stands. Payloads compare as values: two absent
// payloads are equal, progress compares as numbers (so NaN is unequal to
// itself), errors by case and message.
class ORVFlarionState final {
public:
    enum class Case { updateAvailable, downloading, readyToInstall, failed, idle, checking, noUpdateAvailable, installing };

    static ORVFlarionState updateAvailable(std::optional<QString> version = std::nullopt)
    {
        ORVFlarionState state(Case::updateAvailable);
        state.m_version = std::move(version);
        return state;
    }
    static ORVFlarionState downloading(std::optional<double> progress = std::nullopt)
    {
        ORVFlarionState state(Case::downloading);
        state.m_progress = progress;
        return state;
    }
    static ORVFlarionState readyToInstall(std::optional<QString> version = std::nullopt)
    {
        ORVFlarionState state(Case::readyToInstall);
        state.m_version = std::move(version);
        return state;
    }
    static ORVFlarionState failed(ORVFlarionError error)
    {
        ORVFlarionState state(Case::failed);
        state.m_error = std::move(error);
        return state;
    }
    static ORVFlarionState idle() { return ORVFlarionState(Case::idle); }
    static ORVFlarionState checking() { return ORVFlarionState(Case::checking); }
    static ORVFlarionState noUpdateAvailable() { return ORVFlarionState(Case::noUpdateAvailable); }
    static ORVFlarionState installing() { return ORVFlarionState(Case::installing); }

    Case stateCase() const { return m_case; }
    // updateAvailable and readyToInstall
    const std::optional<QString> &version() const { return m_version; }
    // downloading
    std::optional<double> progress() const { return m_progress; }
    // failed
    const std::optional<ORVFlarionError> &error() const { return m_error; }

    bool operator==(const ORVFlarionState &) const = default;

private:
    explicit ORVFlarionState(Case stateCase) : m_case(stateCase) {}

public:
    ORVFlarionState() : m_case(Case::idle) {}

private:
    Case m_case;
    std::optional<QString> m_version;
    std::optional<double> m_progress;
    std::optional<ORVFlarionError> m_error;
};

} // namespace orv
