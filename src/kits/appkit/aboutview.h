#pragma once

#include "kits/appkit/diagnostics.h"
#include "kits/appkit/identity.h"
#include "kits/appkit/supportactions.h"

#include <QScrollArea>

#include <memory>
#include <optional>

namespace tarnel::platform {
class BundleInfo;
}

namespace orv {

// The version line of the About view: the diagnostics' version and build
// where they have them, else the bundle's, each on its own.
std::optional<QString> aboutVersionText(const std::optional<ORVAppDiagnostics> &diagnostics,
                                        const tarnel::platform::BundleInfo &bundle);

// The About content: icon, name, version line and bundle identifier, the
// public links, the legal and maker lines and the brand pack's origin note.
// Named parts: "ORVAboutView.name", ".version", ".bundleIdentifier",
// ".link.website", ".link.privacy", ".link.terms", ".legal", ".maker",
// ".icon" and ".localNote".
class ORVAboutView final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVAboutView)
public:
    ORVAboutView(const ORVAppIdentity &identity, const std::optional<ORVAppDiagnostics> &diagnostics,
                 std::shared_ptr<ORVAppOpeningURLs> urlOpener, QWidget *parent = nullptr);
    // With the bundle the version falls back on; tests pass a fake.
    ORVAboutView(const ORVAppIdentity &identity, const std::optional<ORVAppDiagnostics> &diagnostics,
                 std::shared_ptr<ORVAppOpeningURLs> urlOpener, const tarnel::platform::BundleInfo &bundle,
                 QWidget *parent = nullptr);

private:
    std::shared_ptr<ORVAppOpeningURLs> m_urlOpener;
};

} // namespace orv
