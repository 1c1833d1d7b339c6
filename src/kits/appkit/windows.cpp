/*
 * Opens the About and Support windows through a presenter, and builds About windows that the
 * caller owns. The two open functions pass the presenter a key, a title, a size and a factory for
 * the content, while ORVAboutWindow keeps its own copy of the identity and diagnostics and
 * assembles a plain window around the same About view.
 */
#include "kits/appkit/windows.h"

#include "kits/appkit/aboutview.h"
#include "kits/appkit/supportview.h"
#include "kits/ui/presenter.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace orv {

void openAbout(ORVSatelliteWindowPresenter &presenter, const ORVAppIdentity &identity,
               const std::optional<ORVAppDiagnostics> &diagnostics)
{
    presenter.present(QStringLiteral("about-app"), QStringLiteral("About ") + identity.productDisplayName(),
                      kAboutAppWindowSize, false, [identity, diagnostics]() -> QWidget * {
                          return new ORVAboutView(identity, diagnostics, std::make_shared<DefaultURLOpener>());
                      });
}

void openSupport(ORVSatelliteWindowPresenter &presenter, const ORVAppIdentity &identity,
                 const std::optional<ORVAppDiagnostics> &diagnostics)
{
    presenter.present(QStringLiteral("support"), QStringLiteral("Support"), kSupportWindowSize, false,
                      [identity, diagnostics]() -> QWidget * {
                          return new ORVSupportView(ORVSupportActions(identity, diagnostics,
                                                                      std::make_shared<DefaultURLOpener>(),
                                                                      std::make_shared<DefaultClipboardWriter>()));
                      });
}

ORVAboutWindow::ORVAboutWindow(ORVAppIdentity identity, std::optional<ORVAppDiagnostics> diagnostics)
    : m_identity(std::move(identity))
    , m_diagnostics(std::move(diagnostics))
{
}

QString ORVAboutWindow::id() const
{
    // The slug keeps the names of different products' windows apart; makeWindow() uses the result
    // as the object name.
    return QStringLiteral("orv.appkit.about.") + m_identity.productSlug();
}

QString ORVAboutWindow::title() const
{
    return QStringLiteral("About %1").arg(m_identity.productDisplayName());
}

// Each call builds a new, independent window that is not yet shown. The caller owns the window
// through the returned pointer, and the window owns its layout and view.
std::unique_ptr<QWidget> ORVAboutWindow::makeWindow() const
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(id());
    window->setWindowTitle(title());
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ORVAboutView(m_identity, m_diagnostics, std::make_shared<DefaultURLOpener>());
    view->setMinimumSize(kAboutSceneMinimumSize);
    // Adding the view to the layout gives it its parent, so it is deleted together with the
    // window. With zero margins the view and the window can share one minimum size.
    layout->addWidget(view);
    window->setMinimumSize(kAboutSceneMinimumSize);
    return window;
}

} // namespace orv
