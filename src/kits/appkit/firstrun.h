#pragma once

#include "platform/loginitem.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace orv {

class ORVSatelliteWindowPresenter;

// The first-run flag of a product, one Boolean per slug in a QSettings
// store, under "orvlabs." + slug + ".firstRunCompleted".
struct ORVFirstRunGuard {
    ORVFirstRunGuard() = delete;

    // The slug enters the key as it is, except that "%", "/" and "\" are
    // percent-encoded: QSettings reads "/" and "\" as group separators.
    static QString storageKey(const QString &slug);
    static bool shouldShow(const QString &slug, const QSettings &settings);
    static void markCompleted(const QString &slug, QSettings &settings);
    static void reset(const QString &slug, QSettings &settings);
};

// One first-run greeting: what kind of application it is, the primary
// button's label, the highlights and what the primary button does.
struct ORVFirstRunOnboarding {
    enum class Kind { menubar, windowed };

    struct Highlight {
        QString icon; // a symbol name
        QString title;
        QString body;
        bool operator==(const Highlight &) const = default;
    };

    Kind kind = Kind::windowed;
    QString primaryActionLabel;
    QList<Highlight> highlights;
    std::function<void()> onPrimaryAction; // empty: none, and a "Done" button is not shown

    // An absent label becomes the kind's default; an empty one stays empty.
    ORVFirstRunOnboarding(Kind kind, const std::optional<QString> &primaryActionLabel, QList<Highlight> highlights,
                          std::function<void()> onPrimaryAction);

    static QString defaultPrimaryActionLabel(Kind kind);
    static QString windowId(const QString &slug);
    static QSize windowSize(Kind kind, bool hasHighlights);

    // Opens the first-run window unless the flag says it was completed. The
    // primary and "Done" buttons record completion and close the window; the
    // window's own close button does not, so it shows again next time. A
    // null presenter means the shared one, a null service the application's
    // own login item. The settings object must outlive the window, or the
    // flag is simply not written.
    static void presentIfNeeded(const QString &slug, Kind kind, const std::optional<QString> &primaryActionLabel,
                                const QList<Highlight> &highlights, std::function<void()> onPrimaryAction,
                                QSettings *settings, ORVSatelliteWindowPresenter *presenter = nullptr,
                                std::shared_ptr<tarnel::platform::LoginItemService> loginItem = nullptr);
};

} // namespace orv
