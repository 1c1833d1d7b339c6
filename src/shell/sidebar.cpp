#include "shell/sidebar.h"

#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "shell/branding.h"
#include "shell/shelltexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace tarnel {

namespace {

constexpr int headerIconSide = 18;
constexpr qreal headerIconRadius = 4;
constexpr int rowIconSide = 16;

// The rows as the style sheet draws them, and around the current row the
// application's focus ring while the list has the focus from the keyboard:
// the style sheet's "outline: none", which keeps a click from leaving a
// dotted frame, left a Tab stop on the list with no sign at all.
class SidebarRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (orv::ORVStyle::showsFocusRing(option))
            orv::ORVStyle::drawFocusRing(*painter, QRectF(option.rect), AppLayout::sidebarRowRadius);
    }
};

class HeaderIcon final : public QWidget {
public:
    HeaderIcon()
    {
        setObjectName(QStringLiteral("sidebarHeaderIcon"));
        setFixedSize(headerIconSide, headerIconSide);
    }

protected:
    // The application's icon, scaled to fit and clipped to the header's
    // rounded square.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), headerIconRadius, headerIconRadius);
        painter.setClipPath(clip);
        applicationIcon().paint(&painter, rect());
    }
};

QWidget *makeHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("sidebarHeader"));
    header->setAccessibleName(shelltext::sidebarAccessibleName());
    QLabel *name = textLabel(QString(TarnelProduct::displayName), AppTheme::subheadlineFont(), AppTheme::textPrimary(),
                             QStringLiteral("sidebarHeaderTitle"));
    using namespace layouting;
    Row{margins(AppLayout::rowPaddingX, AppLayout::rowPaddingY), Spacing{AppLayout::symbolTextSpacing},
        aligned(new HeaderIcon, Qt::AlignVCenter), Cell{name, 1, Qt::AlignVCenter}}
        .attachTo(header);
    return header;
}

QIcon rowIcon(AppSection section)
{
    // Drawn for the ratio it is shown at, and alike selected or not.
    return platform::symbolIcon(symbolName(section), AppTheme::textPrimary(), rowIconSide);
}

} // namespace

Sidebar::Sidebar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Sidebar"));
    setMinimumWidth(minimumColumnWidth);
    setMaximumWidth(maximumColumnWidth);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(rowIconSide, rowIconSide));
    m_list->setFont(AppTheme::bodyFont());
    m_list->setItemDelegate(new SidebarRowDelegate(m_list));
    // A style sheet, because the rows' box (padding inside each row, the
    // rounded selection and hover behind its icon and title) is what item
    // views take only from one: without it the delegate would have to
    // measure and draw the whole row itself.
    m_list->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; outline: none; padding: 0 %4px; }"
                       "QListWidget::item { padding: %5px %5px; border-radius: %6px; color: %1; }"
                       "QListWidget::item:selected { background: %2; color: %1; }"
                       "QListWidget::item:hover:!selected { background: %3; }")
            .arg(AppTheme::textPrimary().name(), orv::withOpacity(AppTheme::accent(), 0.45).name(QColor::HexArgb),
                 AppTheme::subtleFill().name(QColor::HexArgb), QString::number(AppLayout::sidebarListInset),
                 QString::number(AppLayout::sidebarRowPadding), QString::number(AppLayout::sidebarRowRadius)));
    for (AppSection section : allCases<AppSection>()) {
        // The titles are shown as they stand, not translated.
        auto *item = new QListWidgetItem(rowIcon(section), title(section), m_list);
        item->setData(Qt::UserRole, rawValue(section));
    }
    using namespace layouting;
    Column{margins(0, AppLayout::sidebarTopMargin, 0, 0), makeHeader(), stretched(m_list)}.attachTo(this);

    connect(m_list, &QListWidget::currentRowChanged, this, &Sidebar::rowChanged);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // A selection is always required: Ctrl+click cannot empty it.
        if (!m_updating && m_list->selectedItems().isEmpty())
            markSelected();
    });
    markSelected();
}

void Sidebar::setSelectedSection(AppSection section)
{
    m_selected = section;
    markSelected();
}

void Sidebar::rowChanged(int row)
{
    if (m_updating || row < 0 || row >= allCases<AppSection>().size())
        return;
    const AppSection chosen = allCases<AppSection>().at(row);
    if (chosen == m_selected) {
        markSelected();
        return;
    }
    Q_EMIT sectionChosen(chosen);
    // The owner answers with setSelectedSection; when it does not take the
    // choice, the row goes back to the section it keeps.
    markSelected();
}

void Sidebar::markSelected()
{
    m_updating = true;
    const int row = int(allCases<AppSection>().indexOf(m_selected));
    m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    for (int index = 0; index < m_list->count(); ++index)
        m_list->item(index)->setData(Qt::AccessibleDescriptionRole,
                                     index == row ? shelltext::selectedSectionDescription() : QString());
    m_updating = false;
}

} // namespace tarnel
