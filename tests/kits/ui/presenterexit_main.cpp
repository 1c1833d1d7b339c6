// Opens windows through the shared presenter, then destroys the application
// object as a program's main() does when it returns. Ends with 0 only when
// the windows went without a crash, before the application did.

#include "kits/ui/presenter.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    auto app = std::make_unique<QApplication>(argc, argv);
    orv::ORVSatelliteWindowPresenter &presenter = orv::ORVSatelliteWindowPresenter::shared();
    presenter.present(QStringLiteral("support"), QStringLiteral("Support"), QSize(540, 480), true,
                      [] { return new QLabel(QStringLiteral("Support")); });
    presenter.copyDiagnostics(orv::ORVDiagnostics{QStringLiteral("diagnostics")});
    const QPointer<QWidget> window = presenter.window(QStringLiteral("support"));
    QApplication::processEvents();
    if (!window || !window->isVisible()) {
        std::fputs("the window was not shown\n", stderr);
        return 2;
    }
    app.reset();
    if (window) {
        std::fputs("the window outlived the application\n", stderr);
        return 3;
    }
    return 0;
}
