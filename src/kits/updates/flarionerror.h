#pragma once

#include "base/enumtable.h"

#include <QString>

namespace orv {

// The update kit's errors. The first four carry a message of their own; each
// describes itself as one full sentence for people.
class ORVFlarionError final {
public:
    enum class Case {
        updateCheckFailed,
        updateDownloadFailed,
        updateInstallFailed,
        unknown,
        invalidProductSlug,
        invalidProductDisplayName,
        invalidAppcastURL,
        flarionUnavailable,
        cancelled,
        checksTurnedOff,
    };

    static ORVFlarionError updateCheckFailed(QString message) { return {Case::updateCheckFailed, std::move(message)}; }
    static ORVFlarionError updateDownloadFailed(QString message)
    {
        return {Case::updateDownloadFailed, std::move(message)};
    }
    static ORVFlarionError updateInstallFailed(QString message)
    {
        return {Case::updateInstallFailed, std::move(message)};
    }
    static ORVFlarionError unknown(QString message) { return {Case::unknown, std::move(message)}; }
    static ORVFlarionError invalidProductSlug() { return {Case::invalidProductSlug, {}}; }
    static ORVFlarionError invalidProductDisplayName() { return {Case::invalidProductDisplayName, {}}; }
    static ORVFlarionError invalidAppcastURL() { return {Case::invalidAppcastURL, {}}; }
    static ORVFlarionError flarionUnavailable() { return {Case::flarionUnavailable, {}}; }
    static ORVFlarionError cancelled() { return {Case::cancelled, {}}; }
    // The build or the environment turned update checks off, so a check
    // reaches nothing.
    static ORVFlarionError checksTurnedOff() { return {Case::checksTurnedOff, {}}; }

    Case errorCase() const { return m_case; }
    bool hasMessage() const;
    // Empty for the cases without a message.
    const QString &message() const { return m_message; }

    // The prefix and the message, which is appended unchanged: an empty
    // message keeps the prefix's trailing blank.
    QString errorDescription() const;

    bool operator==(const ORVFlarionError &) const = default;

private:
    ORVFlarionError(Case errorCase, QString message) : m_case(errorCase), m_message(std::move(message)) {}
    Case m_case;
    QString m_message;
};

// Each case's raw value and text: the prefix when the case carries a message,
// else the whole sentence.
struct FlarionErrorRow {
    ORVFlarionError::Case value;
    const char *raw;
    const char *text;
    bool hasMessage;
};
} // namespace orv

template <>
struct tarnel::EnumTable<orv::ORVFlarionError::Case> {
    using Case = orv::ORVFlarionError::Case;
    static constexpr const char *noun = "update error";
    static constexpr orv::FlarionErrorRow rows[] = {
        {Case::updateCheckFailed, "updateCheckFailed", "Update check failed: ", true},
        {Case::updateDownloadFailed, "updateDownloadFailed", "Update download failed: ", true},
        {Case::updateInstallFailed, "updateInstallFailed", "Update installation failed: ", true},
        {Case::unknown, "unknown", "Update failed: ", true},
        {Case::invalidProductSlug, "invalidProductSlug", "The update product slug is invalid.", false},
        {Case::invalidProductDisplayName, "invalidProductDisplayName", "The update product display name is invalid.",
         false},
        {Case::invalidAppcastURL, "invalidAppcastURL", "The update feed URL is invalid.", false},
        {Case::flarionUnavailable, "flarionUnavailable", "The update system is unavailable.", false},
        {Case::cancelled, "cancelled", "The update was cancelled.", false},
        {Case::checksTurnedOff, "checksTurnedOff", "Update checks are turned off.", false},
    };
};
static_assert(tarnel::enumTableIsComplete<orv::ORVFlarionError::Case>(10));
