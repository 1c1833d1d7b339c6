/*
 * Assembles a tab widget from a set of sections, entirely in the constructor, so changing the set
 * afterwards has no effect. The set decides which pages are made, while the order of the tests at
 * the end decides the order of the tabs. A tab's title and symbol come from the section's row in
 * the enum table, and its page from the matching kit view. Asking for general adds nothing.
 */
#include "kits/appkit/settingsshell.h"

#include "kits/appkit/aboutview.h"
#include "kits/appkit/diagnosticsview.h"
#include "kits/appkit/supportview.h"
#include "kits/appkit/updateviews.h"
#include "kits/ui/fonts.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QTabBar>

namespace orv {

namespace {

QIcon symbolIcon(const char *symbol)
{
    constexpr int side = 16;
    return tarnel::platform::symbolIcon(QString::fromLatin1(symbol), ORVColors::textSecondary, side);
}

} // namespace

const std::set<ORVSettingsSection> &ORVSettingsSections::defaultSections()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::set<ORVSettingsSection> sections{ORVSettingsSection::updates, ORVSettingsSection::support,
                                                       ORVSettingsSection::about};
    return sections;
}

const QList<ORVSettingsSection> &ORVSettingsSections::allCases()
{
    return tarnel::allCases<ORVSettingsSection>();
}

QString ORVSettingsSections::rawValue(ORVSettingsSection section)
{
    return tarnel::rawValue(section);
}

std::optional<ORVSettingsSection> ORVSettingsSections::fromRawValue(const QString &raw)
{
    return tarnel::enumFromRawValue<ORVSettingsSection>(raw);
}

ORVAppSettingsView::ORVAppSettingsView(const ORVAppIdentity &identity, AnyORVUpdateManager *updates,
                                       const std::optional<ORVAppDiagnostics> &diagnostics,
                                       const std::set<ORVSettingsSection> &sections, QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("ORVAppSettingsView"));
    setMinimumSize(kMinimumSize);
    setDocumentMode(true);
    // The tab bar in the kit's dark look rather than the style's light one.
    QPalette palette = this->palette();
    // The colours go into a copy of the palette that takes effect at setPalette(). No colour group
    // is named, so they hold for the active, inactive and disabled states alike.
    palette.setColor(QPalette::Window, ORVColors::background);
    palette.setColor(QPalette::Base, ORVColors::background);
    palette.setColor(QPalette::Button, ORVColors::panel);
    palette.setColor(QPalette::ButtonText, ORVColors::textPrimary);
    palette.setColor(QPalette::WindowText, ORVColors::textPrimary);
    palette.setColor(QPalette::Light, ORVColors::panel2);
    palette.setColor(QPalette::Midlight, ORVColors::panel2);
    palette.setColor(QPalette::Mid, ORVColors::line);
    palette.setColor(QPalette::Dark, ORVColors::line);
    palette.setColor(QPalette::Shadow, ORVColors::background);
    setPalette(palette);
    // Makes the widget fill itself with the Window colour even when it is embedded in a parent; Qt
    // does so unasked only for top-level windows.
    setAutoFillBackground(true);
    tabBar()->setFont(ORVFonts::bodyText());
    const auto has = [&](ORVSettingsSection section) { return sections.count(section) > 0; };
    // addTab() takes ownership of the page, which is why the pages below are created without a
    // parent. A section passed here needs a title and a symbol in its table row; general has
    // neither.
    const auto add = [this](QWidget *page, ORVSettingsSection section) {
        const auto &row = tarnel::enumRow(section);
        page->setObjectName(QStringLiteral("ORVAppSettingsView.") + ORVSettingsSections::rawValue(section));
        addTab(page, symbolIcon(row.symbol), QString::fromUtf8(row.title));
    };
    if (has(ORVSettingsSection::updates))
        add(new ORVUpdatesView(identity, updates), ORVSettingsSection::updates);
    if (has(ORVSettingsSection::support)) {
        // The constructor takes identity and diagnostics by value, so the support page works on
        // its own copies and does not depend on the caller's objects staying alive.
        ORVSupportActions actions(identity, diagnostics, std::make_shared<DefaultURLOpener>(),
                                  std::make_shared<DefaultClipboardWriter>());
        add(new ORVSupportView(std::move(actions)), ORVSettingsSection::support);
    }
    if (has(ORVSettingsSection::about))
        add(new ORVAboutView(identity, diagnostics, std::make_shared<DefaultURLOpener>()), ORVSettingsSection::about);
    // The record is dereferenced in the next statement, so both conditions must hold. A requested
    // section without a record is left out silently.
    if (has(ORVSettingsSection::diagnostics) && diagnostics)
        add(new ORVDiagnosticsView(identity, *diagnostics, std::make_shared<DefaultClipboardWriter>()),
            ORVSettingsSection::diagnostics);
}

} // namespace orv
