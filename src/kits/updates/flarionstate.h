/*
 * Models the progress of updating as one value: a case plus the payload that belongs to it. The
 * named factories fill in the matching payload and leave the others absent, so a reader picks by
 * stateCase() and then asks for the payload, which may still be missing. The fixed texts for each
 * case live in a table beside the class, which the views look up by case.
 */
#pragma once

#include "base/enumtable.h"
#include "kits/updates/flarionerror.h"

#include <QString>

#include <optional>

namespace orv {

// Where update checking stands. Payloads compare as values: two absent
// payloads are equal, progress compares as numbers (so NaN is unequal to
// itself), errors by case and message.
class ORVFlarionState final {
public:
    enum class Case {
        updateAvailable,
        downloading,
        readyToInstall,
        failed,
        idle,
        checking,
        noUpdateAvailable,
        installing
    };

    static ORVFlarionState updateAvailable(std::optional<QString> version = std::nullopt)
    {
        ORVFlarionState state(Case::updateAvailable);
        state.m_version = std::move(version);
        return state;
    }
    // The fraction is stored as given, without a range check. No progress is distinct from 0.0, so
    // the two states compare unequal.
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
    // The error is required here, so a failed state built this way has error() set.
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

    // Compares the case and all three payloads: updateAvailable("1.2") differs from
    // updateAvailable() and also from readyToInstall("1.2").
    bool operator==(const ORVFlarionState &) const = default;

private:
    // Private, so that outside code cannot pick a case that needs a payload without going through
    // its factory.
    explicit ORVFlarionState(Case stateCase) : m_case(stateCase) {}

public:
    // A default-constructed state equals idle().
    ORVFlarionState() : m_case(Case::idle) {}

private:
    Case m_case;
    // Shared by two cases, so a version alone does not tell whether the update is merely available
    // or ready to install.
    std::optional<QString> m_version;
    std::optional<double> m_progress;
    std::optional<ORVFlarionError> m_error;
};

// Each case's raw value, its badge text (`title`) and its status text where
// the payload does not change it.
struct FlarionStateRow {
    ORVFlarionState::Case value;
    const char *raw;
    const char *title;
    const char *status;
};
} // namespace orv

// Title and status differ only for idle, where the badge reads "Updates" and the status line
// "Idle".
template <>
struct tarnel::EnumTable<orv::ORVFlarionState::Case> {
    using Case = orv::ORVFlarionState::Case;
    static constexpr const char *noun = "update state";
    static constexpr orv::FlarionStateRow rows[] = {
        {Case::updateAvailable, "updateAvailable", "Update available", "Update available"},
        {Case::downloading, "downloading", "Downloading…", "Downloading…"},
        {Case::readyToInstall, "readyToInstall", "Ready to install", "Ready to install"},
        {Case::failed, "failed", "Update failed", "Update failed"},
        {Case::idle, "idle", "Updates", "Idle"},
        {Case::checking, "checking", "Checking…", "Checking…"},
        {Case::noUpdateAvailable, "noUpdateAvailable", "Up to date", "Up to date"},
        {Case::installing, "installing", "Installing…", "Installing…"},
    };
};
// A new case needs its own row above and a higher count here.
static_assert(tarnel::enumTableIsComplete<orv::ORVFlarionState::Case>(8));
