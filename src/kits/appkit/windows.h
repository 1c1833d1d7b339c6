#pragma once

#include "kits/appkit/diagnostics.h"
#include "kits/appkit/identity.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace orv {

class ORVSatelliteWindowPresenter;

inline constexpr QSize kAboutAppWindowSize{480, 540};
inline constexpr QSize kSupportWindowSize{540, 480};
inline constexpr QSize kAboutSceneMinimumSize{320, 280};

// The About window ("about-app", 480 × 540, fixed size). While it is open a
// second call only brings it to the front: it keeps the identity and
// diagnostics of the call that built it.
void openAbout(ORVSatelliteWindowPresenter &presenter, const ORVAppIdentity &identity,
               const std::optional<ORVAppDiagnostics> &diagnostics);

// The Support window ("support", 540 × 480, fixed size), the same way.
void openSupport(ORVSatelliteWindowPresenter &presenter, const ORVAppIdentity &identity,
                 const std::optional<ORVAppDiagnostics> &diagnostics);

// An About window an application can list among its own windows: titled
// "About " and the product name, named "orv.appkit.about." + slug, never
// smaller than 320 × 280. The application owns the windows it makes.
class ORVAboutWindow {
public:
    ORVAboutWindow(ORVAppIdentity identity, std::optional<ORVAppDiagnostics> diagnostics);

    QString id() const;
    QString title() const;
    std::unique_ptr<QWidget> makeWindow() const;

private:
    ORVAppIdentity m_identity;
    std::optional<ORVAppDiagnostics> m_diagnostics;
};

} // namespace orv
