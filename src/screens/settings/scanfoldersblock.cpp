#include "screens/settings/scanfoldersblock.h"

#include "base/paths.h"
#include "kits/ui/plaintext.h"
#include "screens/common/commontexts.h"
#include "screens/settings/settingsrows.h"
#include "screens/settings/settingstexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/flowrowlayout.h"
#include "widgets/layoutbuilder.h"
#include "widgets/viewpieces.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tarnel {

namespace {

// Where the two looks differ: their names, the note while there are no
// roots and the caption over the chips.
struct BlockLook {
    QString namePrefix;
    QString chipNamePrefix;
    QString suggestionsName;
    QString noRootsText;
    int noRootsSpace;
    QString suggestionsTitle;
};

BlockLook blockLook(ScanFoldersBlock::Look look)
{
    switch (look) {
    case ScanFoldersBlock::Look::settings:
        return {QStringLiteral("settings-"),
                QStringLiteral("settings-quick-add-"),
                QStringLiteral("settings-quick-add"),
                scanNoRootsText(QStringLiteral("~/Developer"), QStringLiteral("~/Projects")),
                AppLayout::emptyListNoteSpace,
                quickAddTitle()};
    case ScanFoldersBlock::Look::onboarding:
        break;
    }
    return {QStringLiteral("folder-step-"),
            QStringLiteral("folder-step-suggestion-"),
            QStringLiteral("folder-step-suggestions"),
            folderStepNoRootsText(),
            AppLayout::leadSpace,
            suggestedFoldersTitle()};
}

// Which of a layout's widgets holds the keyboard focus, or -1.
int indexHoldingFocus(QLayout *layout)
{
    const QWidget *focused = QApplication::focusWidget();
    for (int i = 0; focused && i < layout->count(); ++i) {
        const QWidget *widget = layout->itemAt(i)->widget();
        // A widget is its own ancestor here, so a focused chip counts too.
        if (widget && widget->isAncestorOf(focused))
            return i;
    }
    return -1;
}

// Focuses the widget now at `index` (or the last one) of `layout`, its
// button for a row, and `next` when the layout is empty.
void focusNeighbourOrNext(QLayout *layout, int index, QWidget *next)
{
    QWidget *target = next;
    if (layout->count() > 0) {
        QWidget *neighbour = layout->itemAt(std::min(index, layout->count() - 1))->widget();
        if (neighbour && neighbour->focusPolicy() == Qt::NoFocus)
            neighbour = neighbour->findChild<QAbstractButton *>();
        if (neighbour)
            target = neighbour;
    }
    target->setFocus(Qt::TabFocusReason);
}

} // namespace

ScanFoldersBlock::ScanFoldersBlock(Look look, FolderAsker askFolder, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_askFolder(std::move(askFolder))
{
    using namespace layouting;
    const BlockLook texts = blockLook(look);
    m_add = borderedButton(addFolderButtonTitle(), texts.namePrefix + QStringLiteral("add-folder"), ButtonLook::compact,
                           QStringLiteral("plus"));
    m_add->setAccessibleName(addScanFolderAccessibleName());
    m_noRoots = textLabel(texts.noRootsText, AppTheme::captionFont(), AppTheme::textSecondary(),
                          texts.namePrefix + QStringLiteral("no-roots"), true);
    m_noRoots->setContentsMargins(0, texts.noRootsSpace, 0, texts.noRootsSpace);
    // Settings' rows meet at a divider; the first run's stand apart.
    Column roots{Spacing{look == Look::settings ? 0 : AppLayout::rowSpacing}};
    roots.bindTo(m_roots);
    if (look == Look::settings)
        m_rootPanel = glass(roots, AppLayout::boxRadius, AppTheme::panelFill(), QStringLiteral("settings-roots"));
    m_chips = new FlowRowLayout(AppLayout::chipSpacing);
    m_suggestionBlock =
        Column{margins(0, AppLayout::leadSpace, 0, 0), Spacing{AppLayout::captionSpacing},
               textLabel(texts.suggestionsTitle, AppTheme::labelFont(), AppTheme::textTertiary(), {}, true), m_chips}
            .emerge(texts.suggestionsName);

    Column{
        Spacing{AppLayout::rowSpacing},
        Flow{Spacing{AppLayout::rowSpacing},
             {textLabel(foldersToScanTitle(), AppTheme::bodyFont(), AppTheme::textPrimary()), m_add}}
            .leadingFillsLine(narrowestTextsBesideControl)
            .emerge(),
        m_noRoots,
        m_rootPanel ? LayoutItem(m_rootPanel) : LayoutItem(roots),
        m_suggestionBlock,
    }
        .attachTo(this);

    connect(m_add, &QPushButton::clicked, this, &ScanFoldersBlock::addFolder);
}

void ScanFoldersBlock::showFolders(const QList<ScanRoot> &roots, const QList<QString> &suggestions)
{
    // A chip or a row's button that the keyboard was on goes with the
    // rebuild; the focus then moves to its neighbour, or on to what comes
    // next, rather than out of the block.
    const int chipWithFocus = indexHoldingFocus(m_chips);
    const int rowWithFocus = indexHoldingFocus(m_roots);
    if (roots != m_shownRoots)
        showRoots(roots);
    showSuggestions(suggestions);
    if (chipWithFocus >= 0) {
        QWidget *next = m_afterSuggestions && m_afterSuggestions->isEnabled() ? m_afterSuggestions.data() : m_add;
        focusNeighbourOrNext(m_chips, chipWithFocus, next);
    }
    if (rowWithFocus >= 0)
        focusNeighbourOrNext(m_roots, rowWithFocus, m_add);
}

void ScanFoldersBlock::showRoots(const QList<ScanRoot> &roots)
{
    m_shownRoots = roots;
    clearLayout(m_roots);
    for (qsizetype i = 0; i < roots.size(); ++i) {
        // Settings' panel parts its rows with a line; the first run's rows
        // stand apart on fills of their own.
        if (i > 0 && m_look == Look::settings) {
            QWidget *line = divider();
            m_roots->addWidget(line);
            line->show();
        }
        auto *row = new ScanRootRow(roots.at(i), m_look);
        connect(row, &ScanRootRow::removeRequested, this, &ScanFoldersBlock::removeRootRequested);
        connect(row, &ScanRootRow::regrantRequested, this, &ScanFoldersBlock::regrant);
        m_roots->addWidget(row);
        row->show();
    }
    m_noRoots->setVisible(roots.isEmpty());
    if (m_rootPanel)
        m_rootPanel->setVisible(!roots.isEmpty());
}

void ScanFoldersBlock::showSuggestions(const QList<QString> &suggestions)
{
    m_suggestionBlock->setVisible(!suggestions.isEmpty());
    if (suggestions == m_suggestions && m_chips->count() == suggestions.size())
        return;
    m_suggestions = suggestions;
    clearLayout(m_chips);
    const QString namePrefix = blockLook(m_look).chipNamePrefix;
    for (const QString &folder : std::as_const(m_suggestions)) {
        const QString name = lastPathComponent(folder);
        QPushButton *chip = borderedButton(name, namePrefix + name, ButtonLook::compact, QStringLiteral("plus"));
        chip->setFont(AppTheme::labelFont());
        chip->setToolTip(orv::plainTextToolTip(folder));
        connect(chip, &QPushButton::clicked, this, [this, folder] { Q_EMIT addRootRequested(folder); });
        m_chips->addWidget(chip);
        chip->show();
    }
}

void ScanFoldersBlock::addFolder()
{
    if (const std::optional<QString> folder = m_askFolder(window(), scanFolderQuestion()))
        Q_EMIT addRootRequested(*folder);
}

void ScanFoldersBlock::regrant(const QUuid &id)
{
    if (const std::optional<QString> folder = m_askFolder(window(), scanFolderQuestion()))
        Q_EMIT regrantRootRequested(id, *folder);
}

} // namespace tarnel
