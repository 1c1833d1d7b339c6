/*
 * Builds the drawer's widgets once and afterwards refills them from a state value. Data enters
 * through setState alone, and the constructor ends by calling it with a default state, so labels
 * and buttons have their texts before the first real one arrives. Control leaves through two
 * signals; a shortcut clicks the button instead of emitting by itself, so what setState enables or
 * hides holds for mouse and keyboard alike. The safety rows are the part that is made again, when
 * the counts by level change.
 */
#include "screens/review/cleanplandrawer.h"

#include "base/formatting.h"
#include "kits/ui/plaintext.h"
#include "screens/review/cleanflowtexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarnel {

using namespace layouting;

namespace {

QString levelSymbol(SafetyLevel level)
{
    return SafetyBadge::symbolFor(level);
}

// The object name ends in the level's raw value, so a single row can be looked up by its level.
// The stretch between title and count pushes the count to the right edge, which lines the counts
// up across rows.
QWidget *safetyRow(SafetyLevel level, int count, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"drawer-safety-"_s + rawValue(level));
    QLabel *symbol = symbolLabel(levelSymbol(level), AppTheme::color(level), 10);
    // The symbols differ in width; a fixed column makes the titles start at the same place in each
    // row.
    symbol->setFixedWidth(AppLayout::countSymbolColumnWidth);
    symbol->setAlignment(Qt::AlignCenter);
    Row{Spacing{AppLayout::symbolTextSpacing}, symbol,
        textLabel(title(level), AppTheme::captionFont(), AppTheme::textSecondary()), Stretch{},
        textLabel(QString::number(count), AppTheme::captionFont(), AppTheme::textPrimary())}
        .attachTo(row);
    return row;
}

} // namespace

//  ╭ Clean Plan ─────────────────╮  radius 16, panel2, padding 24, spacing 16
//  │ 1.2 GB                      │
//  │ 3 items selected · …        │
//  │ ─────────────────────────── │
//  │ Selected by safety          │
//  │ ✓ Safe                   2  │
//  │ ─────────────────────────── │
//  │ ↻ Some projects may rebuild │
//  │ 🔒 protected note           │
//  │ [   Move 3 items to Trash  ]│
//  │ [      Export Plan         ]│
//  ╰─────────────────────────────╯
CleanPlanDrawer::CleanPlanDrawer(QWidget *parent) : GlassPanel(AppLayout::panelRadius, AppTheme::cardFill(), parent)
{
    setObjectName(u"review-drawer"_s);
    const review::DrawerLabels labels = review::drawerLabels();
    m_size = textLabel(QString(), AppTheme::titleFont(), AppTheme::textPrimary());
    m_size->setObjectName(u"drawer-size"_s);
    m_count = textLabel(QString(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true);
    m_count->setObjectName(u"drawer-count"_s);
    m_safetyRows = new QWidget;
    // The column starts empty. Its layout is kept in m_safetyLayout because setState fills it
    // later.
    Column{Spacing{AppLayout::listLineSpacing}}.bindTo(m_safetyLayout).attachTo(m_safetyRows);
    QWidget *protectedRow = symbolTextRow(u"lock"_s, AppTheme::protectedColor(), QString(), AppTheme::captionFont(),
                                          AppTheme::textSecondary());
    // The helper returns the whole row, so the text label has to be looked up: it is taken as the
    // last label found inside. The row must hold at least one label, since last() may not be
    // called on an empty list.
    m_protectedNote = protectedRow->findChildren<QLabel *>().last();
    m_protectedNote->setObjectName(u"drawer-protected-note"_s);
    // A title for nothing selected, replaced by the setState call at the end of the constructor.
    m_primary = mainActionButton(review::primaryTitle(false, std::nullopt, 0), u"drawer-primary"_s, ButtonLook::padded);
    m_primary->setMinimumHeight(AppLayout::drawerActionHeight);
    m_export = borderedButton(labels.exportPlan, u"drawer-export"_s, ButtonLook::padded, u"square.and.arrow.up"_s);
    m_export->setMinimumHeight(AppLayout::drawerActionHeight);
    m_export->setAccessibleName(labels.exportAccessibleName);
    m_export->setAccessibleDescription(labels.exportHint);
    m_export->setToolTip(labels.exportHint);

    Column{margins(AppLayout::widePanelPadding),
           Spacing{AppLayout::blockSpacing},
           Column{Spacing{AppLayout::textSpacing},
                  textLabel(labels.title, AppTheme::subheadlineFont(), AppTheme::textPrimary()), m_size, m_count},
           divider(),
           m_safetyRows,
           divider(),
           Column{Spacing{AppLayout::listLineSpacing},
                  symbolTextRow(u"clock.arrow.circlepath"_s, AppTheme::costly(), labels.rebuildNote,
                                AppTheme::captionFont(), AppTheme::textSecondary()),
                  protectedRow},
           Column{Spacing{AppLayout::buttonSpacing}, m_primary, m_export},
           Stretch{}}
        .attachTo(this);

    connect(m_primary, &QPushButton::clicked, this, &CleanPlanDrawer::primaryActionRequested);
    connect(m_export, &QPushButton::clicked, this, &CleanPlanDrawer::exportPlanRequested);
    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs a
    // shortcut of its own.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] { triggerIfAvailable(m_primary); });
    }
    auto *exportShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    connect(exportShortcut, &QShortcut::activated, this, [this] { triggerIfAvailable(m_export); });

    // Must stay last, as it writes to the labels, buttons and layout made above.
    setState({});
}

void CleanPlanDrawer::triggerIfAvailable(QPushButton *button)
{
    // The first test fails for a button that was itself hidden, such as the export button when
    // showsExport is false; the last fails while the drawer is not on screen. click() then emits
    // clicked, which the constructor has connected to the drawer's signals.
    if (button->isVisibleTo(window()) && button->isEnabled() && isVisible())
        button->click();
}

void CleanPlanDrawer::setState(const CleanPlanDrawerState &state)
{
    m_state = state;
    const CleanPlanSummary &plan = state.plan;
    m_size->setText(formatBytes(plan.totalBytes));
    m_count->setText(review::drawerCountLine(plan.selectedCount, state.planCaption));

    // Rebuilt only when the rows change: a toggle that keeps the counts
    // costs no widgets.
    const auto rows = review::drawerSafetyRows(plan);
    // The count test is for the first call: a plan without rows equals the still empty
    // m_shownSafetyRows, and without the test neither the heading nor the line for an empty
    // selection would be made.
    if (rows != m_shownSafetyRows || m_safetyLayout->count() == 0) {
        m_shownSafetyRows = rows;
        // The heading lives in the same layout as the rows, so it goes with them and has to be
        // added again first.
        clearLayout(m_safetyLayout);
        const review::DrawerLabels labels = review::drawerLabels();
        m_safetyLayout->addWidget(textLabel(labels.safetyHeading, AppTheme::labelFont(), AppTheme::textTertiary()));
        for (const auto &[level, count] : rows)
            m_safetyLayout->addWidget(safetyRow(level, count, m_safetyRows));
        if (rows.isEmpty()) {
            QLabel *none = textLabel(labels.noneSelected, AppTheme::captionFont(), AppTheme::textTertiary());
            none->setObjectName(u"drawer-none"_s);
            m_safetyLayout->addWidget(none);
        }
    }
    m_protectedNote->setText(review::protectedNote(plan.protectedCount));

    const QString title = review::primaryTitle(state.isCleaning, state.primaryTitle, plan.selectedCount);
    setButtonTitle(m_primary, title);
    // Read out as the screen describes the action, not as the changing title.
    m_primary->setAccessibleName(state.primaryAccessibilityLabel);
    m_primary->setAccessibleDescription(state.primaryAccessibilityHint);
    // Qt shows a tool tip that looks like markup as rich text, so the hint is passed through a
    // helper first.
    m_primary->setToolTip(orv::plainTextToolTip(state.primaryAccessibilityHint));
    m_primary->setEnabled(review::primaryButtonEnabled(state.primaryEnabled, state.isCleaning));
    // Hiding and disabling are separate: the state decides whether export is offered at all, the
    // selected count and a running clean whether it can be pressed.
    m_export->setVisible(state.showsExport);
    m_export->setEnabled(review::exportButtonEnabled(plan.selectedCount, state.isCleaning));

    if (state.fixedWidth) {
        setFixedWidth(*state.fixedWidth);
    } else {
        // setFixedWidth sets the minimum and the maximum, so both are undone here. Resetting only
        // one would keep the drawer from shrinking below, or growing beyond, its earlier fixed
        // width.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

} // namespace tarnel
