/*
 * Builds the scrolling page for one clean record and draws its item rows. The constructor stacks
 * the heading, the actions, an optional notice and one list per item group; buttons only emit
 * signals, so the work behind them happens elsewhere. Each list is stretched to the full height of
 * its rows and leaves scrolling to the page. One geometry function serves measuring, painting and
 * finding the path under the pointer, so those three agree only while they pass it the same width
 * and divider flag. Row heights depend on the width and are therefore worked out on resize, not on
 * construction.
 */
#include "screens/history/historydetailview.h"

#include "base/formatting.h"
#include "base/localdatetext.h"
#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "platform/gui/clipboardwriter.h"
#include "platform/symbols/symbols.h"
#include "screens/common/commontexts.h"
#include "screens/common/widthfitcontainer.h"
#include "screens/history/historyfootprintcomparison.h"
#include "screens/history/historylist.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/buttonsymbol.h"
#include "widgets/fittedtext.h"
#include "widgets/layoutbuilder.h"
#include "widgets/viewpieces.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

constexpr int rowPadding = 16;
constexpr int rowSpacing = 12;
constexpr int lineSpacing = 4;
constexpr int pathLabelSpacing = 4;

// The fonts never change while the application runs; their metrics are
// measured once for the thousands of rows a record can hold.
struct RecordRowFonts {
    QFont name = AppTheme::subheadlineFont();
    QFont project = AppTheme::captionFont();
    QFont label = AppTheme::labelFont();
    QFont mono = AppTheme::monoFont();
    QFont size = AppTheme::captionFont();
    // Members are initialized in the order they are declared, so the fonts have to stay above
    // their metrics and the metrics above pathLineHeight.
    QFontMetrics nameMetrics{name};
    QFontMetrics projectMetrics{project};
    QFontMetrics labelMetrics{label};
    QFontMetrics monoMetrics{mono};
    QFontMetrics sizeMetrics{size};
    // A path line mixes two fonts, the label's and the path's, so the taller one sets its height.
    int pathLineHeight = std::max(labelMetrics.height(), monoMetrics.height());
};

const RecordRowFonts &recordRowFonts()
{
    // Built on the first call and not at program start, because fonts and their metrics need the
    // running GUI application.
    static const RecordRowFonts fonts;
    return fonts;
}

QColor groupColor(HistoryItemGroupKind kind)
{
    switch (kind) {
    case HistoryItemGroupKind::moved:
        return AppTheme::safe();
    case HistoryItemGroupKind::removed:
        return AppTheme::review();
    case HistoryItemGroupKind::skipped:
        return AppTheme::protectedColor();
    case HistoryItemGroupKind::failed:
        return AppTheme::costly();
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can still warn when a new kind is not handled.
    return AppTheme::safe();
}

// Reads the row out in the order it is painted, except that the size comes last. Absent optional
// parts are skipped, so they leave no empty stretch between commas. The trash path is passed as
// recorded, whereas paint() first puts it through shownTrashPath().
QString itemAccessibleText(const CleanOperationRecord::Item &item)
{
    QStringList parts{item.displayName};
    if (item.projectName)
        parts.append(*item.projectName);
    parts.append(pathLineAccessibleText(originalPathLabel(), item.path));
    if (item.trashPath)
        parts.append(pathLineAccessibleText(trashPathLabel(), *item.trashPath));
    if (item.detail)
        parts.append(*item.detail);
    parts.append(formatBytes(item.sizeBytes));
    return parts.join(u", "_s);
}

void drawPathLine(QPainter &painter, const QRect &rect, const QString &label, const QString &shown)
{
    const RecordRowFonts &fonts = recordRowFonts();
    const QString title = label + u':';
    const int labelWidth = fonts.labelMetrics.horizontalAdvance(title);
    // drawText() with a point places the baseline, not the top. Taking the larger ascent puts
    // label and path on one baseline although their fonts differ.
    const int baseline = rect.top() + std::max(fonts.labelMetrics.ascent(), fonts.monoMetrics.ascent());
    painter.setFont(fonts.label);
    painter.setPen(AppTheme::textSecondary());
    painter.drawText(QPoint(rect.left(), baseline), title);
    painter.setFont(fonts.mono);
    painter.setPen(AppTheme::textTertiary());
    const int pathLeft = rect.left() + labelWidth + pathLabelSpacing;
    // QRect::right() is the last pixel inside, hence the + 1. For a rect from 16 and 300 wide,
    // right() is 315; a label of 50 puts the path at 70 and leaves it 316 - 70 = 246. A label
    // wider than the rect would make this negative, so it stops at 0.
    painter.drawText(
        QPoint(pathLeft, baseline),
        fonts.monoMetrics.elidedText(oneLineText(shown), Qt::ElideMiddle, std::max(0, rect.right() + 1 - pathLeft)));
}

QWidget *metricBox(const QString &title, const QString &value, const QFont &valueFont, const QString &detail,
                   const QString &objectName)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    QBoxLayout *layout = layouting::Column{layouting::Spacing{AppLayout::textSpacing},
                                           textLabel(title, AppTheme::labelFont(), AppTheme::textTertiary()),
                                           textLabel(value, valueFont, AppTheme::textPrimary(),
                                                     objectName + u"-value"_s)}
                             .attachTo(box);
    // An empty detail adds no label at all, so the boxes without one hold no blank line.
    if (!detail.isEmpty())
        layout->addWidget(
            textLabel(detail, AppTheme::labelFont(), AppTheme::textSecondary(), objectName + u"-detail"_s));
    layout->addStretch(1);
    return box;
}

} // namespace

// Item rows -----------------------------------------------------------------

HistoryItemModel::HistoryItemModel(QList<CleanOperationRecord::Item> items, QList<qsizetype> indexes, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(std::move(items))
    , m_indexes(std::move(indexes))
{
}

int HistoryItemModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children. The count comes from m_indexes, the
    // rows of this group, and not from m_items, which holds the whole record.
    return parent.isValid() ? 0 : int(m_indexes.size());
}

QVariant HistoryItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CleanOperationRecord::Item &row = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.displayName;
    case Qt::AccessibleTextRole:
        return itemAccessibleText(row);
    // Deliberately empty: tooltips depend on the place within the row, which a role cannot tell,
    // so HistoryItemList::viewportEvent() shows them.
    case Qt::ToolTipRole:
        return {};
    default:
        return {};
    }
}

// Lays out one row in its own coordinates, with 0,0 at the row's top left. The optional lines keep
// their default rect when the item lacks them, so callers check the item before using project,
// trash or detail. The divider takes one pixel at the top and pushes everything else down by it.
HistoryItemRowGeometry historyItemRowGeometry(const CleanOperationRecord::Item &item, int width, bool hasDivider)
{
    const RecordRowFonts &fonts = recordRowFonts();
    HistoryItemRowGeometry geometry;
    const int top = (hasDivider ? 1 : 0) + rowPadding;
    const QString size = formatBytes(item.sizeBytes);
    const int sizeWidth = fonts.sizeMetrics.horizontalAdvance(size);
    const int right = width - rowPadding;
    geometry.size = QRect(right - sizeWidth, top, sizeWidth, fonts.sizeMetrics.height());
    // At width 600 with a size text of 60, right is 584 and the size starts at 524. The text gets
    // 584 - 60 - 12 - 16 = 496, so it ends at 512, 12 short of the size. The minimum of 1 keeps a
    // very narrow row from passing a negative width to the wrapping below.
    const int textWidth = std::max(1, right - sizeWidth - rowSpacing - rowPadding);

    int y = top;
    // Each call takes the next line and moves y past it and its spacing, so the order of the calls
    // is the order from top to bottom.
    const auto line = [&](int height) {
        const QRect rect(rowPadding, y, textWidth, height);
        y += height + lineSpacing;
        return rect;
    };
    geometry.name = line(fonts.nameMetrics.height());
    if (item.projectName)
        geometry.project = line(fonts.projectMetrics.height());
    geometry.original = line(fonts.pathLineHeight);
    if (item.trashPath)
        geometry.trash = line(fonts.pathLineHeight);
    if (item.detail) {
        // The rect is made very tall so that only the width limits the text. The flags have to
        // match those paint() uses for the detail, or the text would wrap differently from the
        // height reserved here.
        const QRect wrapped = fonts.labelMetrics.boundingRect(QRect(0, 0, textWidth, 1 << 20),
                                                              Qt::TextWordWrap | Qt::TextWrapAnywhere, *item.detail);
        geometry.detail = line(wrapped.height());
    }
    // Takes back the spacing added after the last line. A first row with a name of 18 and one path
    // line of 15 runs 16 + 18 + 4 = 38, then 38 + 15 + 4 = 57, and ends at 57 - 4 + 16 = 69.
    geometry.height = y - lineSpacing + rowPadding;
    return geometry;
}

// Measures all rows for one width and keeps the results, because wrapped details make the heights
// differ and the view asks for them often. The total becomes the list's own height.
void HistoryItemDelegate::setRowWidth(int width, const HistoryItemModel &model)
{
    // Only the width and the number of rows are compared, so the kept heights rely on the items
    // themselves staying as they are.
    if (width == m_width && m_heights.size() == std::size_t(model.rowCount()))
        return;
    m_width = width;
    m_heights.assign(std::size_t(model.rowCount()), 0);
    m_total = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The first row has no divider. The same row > 0 test stands in paint() and pathAt(), and
        // a change to one has to be made in all three.
        m_heights[std::size_t(row)] = historyItemRowGeometry(model.item(row), width, row > 0).height;
        m_total += m_heights[std::size_t(row)];
    }
}

QSize HistoryItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto row = std::size_t(index.row());
    // Answers from the kept heights and ignores the style option. A row not yet measured gets
    // height 0, which holds until the first setRowWidth().
    return {std::max(m_width, 0), row < m_heights.size() ? m_heights[row] : 0};
}

void HistoryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const HistoryItemModel *>(index.model());
    if (!model)
        return;
    const CleanOperationRecord::Item &item = model->item(index.row());
    const RecordRowFonts &fonts = recordRowFonts();
    const bool hasDivider = index.row() > 0;
    // Worked out anew for each painted row, since setRowWidth() keeps only heights. The view
    // paints just the rows it has to update, so the cost stays small even in a long record.
    const HistoryItemRowGeometry geometry = historyItemRowGeometry(item, option.rect.width(), hasDivider);
    painter->save();
    // Moves the origin to the row's corner, so the row's own coordinates can be used unchanged;
    // restore() at the end undoes this and the pens and fonts.
    painter->translate(option.rect.topLeft());
    if (hasDivider)
        painter->fillRect(QRect(0, 0, option.rect.width(), int(orv::ORVLineWidth::divider)), AppTheme::subtleFill());

    painter->setFont(fonts.name);
    painter->setPen(AppTheme::textPrimary());
    // Names are elided in the middle, which keeps both the start and the ending visible; project
    // names lose their end instead.
    painter->drawText(
        geometry.name, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        fonts.nameMetrics.elidedText(oneLineText(item.displayName), Qt::ElideMiddle, geometry.name.width()));
    if (item.projectName) {
        painter->setFont(fonts.project);
        painter->setPen(AppTheme::textSecondary());
        painter->drawText(
            geometry.project, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
            fonts.projectMetrics.elidedText(oneLineText(*item.projectName), Qt::ElideRight, geometry.project.width()));
    }
    drawPathLine(*painter, geometry.original, originalPathLabel(), item.path);
    if (item.trashPath)
        drawPathLine(*painter, geometry.trash, trashPathLabel(), shownTrashPath(*item.trashPath));
    if (item.detail) {
        painter->setFont(fonts.label);
        painter->setPen(AppTheme::textSecondary());
        // Not elided, unlike the lines above, because the geometry already reserved the full
        // wrapped height.
        painter->drawText(geometry.detail, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                          *item.detail);
    }
    painter->setFont(fonts.size);
    painter->setPen(AppTheme::textPrimary());
    painter->drawText(geometry.size, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, formatBytes(item.sizeBytes));
    painter->restore();
}

HistoryItemList::HistoryItemList(HistoryItemModel *model, platform::ClipboardWriter &clipboard, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new HistoryItemDelegate(this))
    , m_clipboard(clipboard)
{
    // Makes the list the model's owner, so a caller can pass a newly created model and forget it.
    model->setParent(this);
    setModel(model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // The list is as tall as all its rows, so it has nothing to scroll itself. Without scroll bars
    // and frame the viewport is also as wide as the list, which fitRows() relies on when it
    // measures with width().
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    showBackgroundThrough(this);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Heights are worked out once the list has its width (resizeEvent).
}

QSize HistoryItemList::sizeHint() const
{
    return {320, m_delegate->totalHeight()};
}

// Measures the rows for the present width and then makes the list exactly that tall.
void HistoryItemList::fitRows()
{
    m_delegate->setRowWidth(std::max(1, width()), *m_model);
    // Setting the height inside a resize brings on another one. On that second pass the width is
    // unchanged and the heights already match, so neither step does anything and the chain ends.
    if (height() != m_delegate->totalHeight())
        setFixedHeight(m_delegate->totalHeight());
}

void HistoryItemList::resizeEvent(QResizeEvent *event)
{
    const int before = m_delegate->totalHeight();
    fitRows();
    QListView::resizeEvent(event);
    // The view placed its rows with the old heights; it has to lay them out again once they have
    // changed. This is delayed so that it does not run in the middle of the resize.
    if (before != m_delegate->totalHeight())
        scheduleDelayedItemsLayout();
}

// Takes a point in viewport coordinates and returns the full recorded path, even where the row
// shows it shortened. The label in front of a path counts as part of its line. Nothing is returned
// between lines, on the name or below the last row.
std::optional<QString> HistoryItemList::pathAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return std::nullopt;
    const CleanOperationRecord::Item &item = m_model->item(index.row());
    const QRect row = visualRect(index);
    const HistoryItemRowGeometry geometry = historyItemRowGeometry(item, row.width(), index.row() > 0);
    // Turns the point into the row's own coordinates. In a row that starts at 120, a point at
    // height 160 becomes 40, which lies on the original path if the name line is 18 tall: 17 + 18
    // + 4 = 39.
    const QPoint inRow = point - row.topLeft();
    if (geometry.original.contains(inRow))
        return item.path;
    if (item.trashPath && geometry.trash.contains(inRow))
        return *item.trashPath;
    return std::nullopt;
}

// Returns null when the point is not on a path. The menu deletes itself on closing, so a caller
// must not keep the pointer beyond that.
QMenu *HistoryItemList::openPathMenu(const QPoint &point)
{
    const std::optional<QString> path = pathAt(point);
    if (!path)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(u"history-path-menu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(copyPathTitle());
    copy->setObjectName(u"history-copy-path"_s);
    // The path is copied into the handler because popup() returns at once and the local value is
    // gone by the time an entry is chosen.
    connect(copy, &QAction::triggered, this, [this, full = *path] { m_clipboard.write(full); });
    menu->popup(viewport()->mapToGlobal(point));
    return menu;
}

bool HistoryItemList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (const std::optional<QString> path = pathAt(help->pos()))
            QToolTip::showText(help->globalPos(), orv::plainTextToolTip(*path), viewport());
        else
            QToolTip::hideText();
        // Handled in either case, so the base class does not go on to ask the model for a tooltip.
        // Hiding it explicitly removes the text when the pointer has left a path.
        return true;
    }
    return QListView::viewportEvent(event);
}

void HistoryItemList::contextMenuEvent(QContextMenuEvent *event)
{
    if (openPathMenu(viewport()->mapFrom(this, event->pos())))
        event->accept();
}

// The detail ----------------------------------------------------------------

HistoryDetailView::HistoryDetailView(const CleanHistoryEntry &entry, const QStringList &existingTrashPaths,
                                     bool showsBack, QWidget *parent)
    : QScrollArea(parent)
    , m_entry(entry)
    , m_clipboard(std::make_unique<platform::SystemClipboardWriter>())
{
    using namespace layouting;
    // The initializers have already set m_entry and m_clipboard, which the builder functions
    // called below read.
    setObjectName(u"history-detail"_s);
    QVBoxLayout *pieces = nullptr;
    QWidget *container = Column{Spacing{AppLayout::sectionSpacing}}.bindTo(pieces).emerge(
        u"history-detail-container"_s);
    container->setMaximumWidth(AppLayout::recordDetailMaxWidth);
    if (showsBack)
        pieces->addWidget(makeBackButton(), 0, Qt::AlignLeft);
    pieces->addWidget(header());
    // Only the number of trash paths still existing matters to this page; the paths themselves are
    // not kept.
    pieces->addWidget(actions(existingTrashPaths.size()));
    if (const std::optional<QString> notice = trashNoticeText(entry.record, existingTrashPaths.size()))
        pieces->addWidget(trashNotice(*notice));
    for (const HistoryItemGroup &group : historyItemGroups(entry.record))
        pieces->addWidget(itemSection(group));
    pieces->addStretch(1);
    makeScrollPage(this, Row{margins(AppLayout::screenMargin), Cell{container, 1, Qt::AlignTop}, Stretch{0}}.emerge());
}

QAbstractButton *HistoryDetailView::makeBackButton()
{
    QAbstractButton *back = backButton(historyBackTitle(), u"history-back"_s);
    connect(back, &QAbstractButton::clicked, this, &HistoryDetailView::backRequested);
    return back;
}

QWidget *HistoryDetailView::trashNotice(const QString &notice)
{
    using namespace layouting;
    QWidget *row = Row{Spacing{AppLayout::noteSymbolSpacing},
                       aligned(symbolLabel(u"trash.slash"_s, AppTheme::textSecondary(), 12), Qt::AlignTop),
                       stretched(textLabel(notice, AppTheme::captionFont(), AppTheme::textSecondary(),
                                           u"history-trash-unavailable-text"_s, true))}
                       .emerge(u"history-trash-unavailable"_s);
    // Gives the row as a whole the text of the notice, so assistive technology finds it on the
    // container and not just on the label inside.
    row->setAccessibleName(notice);
    return row;
}

// Defined here, where the clipboard writer's full type is included, since deleting the owned
// writer needs it.
HistoryDetailView::~HistoryDetailView() = default;

// Does nothing when the page has no retry button that depends on scans. The button starts out
// enabled, so a page opened while a scan runs needs this call after construction.
void HistoryDetailView::setScanRunning(bool running)
{
    if (!m_retry)
        return;
    m_retry->setEnabled(!running);
    m_retry->setToolTip(running ? scanRunningToolTip() : scanAgainToolTip());
}

QWidget *HistoryDetailView::header()
{
    using namespace layouting;
    const CleanOperationRecord &record = m_entry.record;
    const HistoryStatus status = historyStatus(record);
    auto *totals = new GlassPanel(AppLayout::panelRadius, AppTheme::panelFill());
    totals->setObjectName(u"history-detail-totals"_s);
    QBoxLayout *totalsRow = Row{margins(AppLayout::panelPadding), Spacing{AppLayout::sectionSpacing},
                                metricBox(movedMetricTitle(), formatBytes(record.movedBytes), AppTheme::titleFont(),
                                          itemCountText(record.movedCount), u"history-metric-moved"_s)}
                                .attachTo(totals);
    // Depends on there being a title and not on the amount, so the box can appear with 0 bytes.
    if (const std::optional<QString> removedTitle = commandRemovedMetricTitle())
        totalsRow->addWidget(metricBox(*removedTitle, formatBytes(record.removedBytes), AppTheme::titleFont(),
                                       itemCountText(record.removedCount), u"history-metric-removed"_s));
    // A Downloads record shows where it came from in the place where other records show their
    // number of projects.
    if (record.source == CleanOperationRecord::Source::downloads)
        totalsRow->addWidget(metricBox(sourceMetricTitle(), downloadsSourceText(), AppTheme::subheadlineFont(), {},
                                       u"history-metric-source"_s));
    else
        totalsRow->addWidget(metricBox(projectsMetricTitle(), QString::number(record.projectCount()),
                                       AppTheme::titleFont(), {}, u"history-metric-projects"_s));
    totalsRow->addStretch(1);

    auto *box = new QWidget;
    QBoxLayout *layout =
        Column{Spacing{AppLayout::rowSpacing},
               Row{Spacing{AppLayout::rowSpacing},
                   symbolLabel(historyStatusSymbol(status), historyStatusColor(status), 24,
                               u"history-detail-status-symbol"_s),
                   stretched(Column{
                       Spacing{AppLayout::textSpacing},
                       textLabel(historyStatusTitle(status), AppTheme::largeTitleFont(), AppTheme::textPrimary(),
                                 u"history-detail-status"_s),
                       textLabel(longDateShortTimeText(record.timestamp, QLocale(), QTimeZone::systemTimeZone()),
                                 AppTheme::captionFont(), AppTheme::textSecondary(), u"history-detail-date"_s)})},
               totals}
            .attachTo(box);
    // Bars are fractions of the total, so a record without a single known byte has nothing to
    // compare and gets none.
    if (footprintTotal(record) >= 1)
        layout->addWidget(new HistoryFootprintComparison(m_entry));
    return box;
}

// Creates each button once and places the same buttons in two arrangements, a row and a column.
// Whatever is set on a button later, such as by setScanRunning(), therefore holds in both.
QWidget *HistoryDetailView::actions(qsizetype existingTrashCount)
{
    const CleanOperationRecord &record = m_entry.record;
    const HistoryActionTitles titles = historyActionTitles();
    auto *container = new WidthFitContainer;
    container->setObjectName(u"history-actions"_s);

    QPushButton *exportButton = mainActionButton(titles.exportReport, u"history-export"_s, ButtonLook::compact,
                                                 u"square.and.arrow.up"_s);
    exportButton->setAccessibleDescription(exportRecordHint());
    connect(exportButton, &QPushButton::clicked, this, &HistoryDetailView::exportRequested);
    QList<QPushButton *> recordActions{exportButton};

    if (offersReveal(record)) {
        QPushButton *reveal = borderedButton(titles.revealInTrash, u"history-reveal"_s, ButtonLook::compact,
                                             u"trash"_s);
        // With nothing left in the Trash the button stays visible but disabled, and its tooltip is
        // chosen from the same count.
        reveal->setEnabled(existingTrashCount > 0);
        reveal->setToolTip(revealToolTip(existingTrashCount));
        connect(reveal, &QPushButton::clicked, this, &HistoryDetailView::revealRequested);
        recordActions.append(reveal);
    }
    if (offersScanAgain(record)) {
        QPushButton *retry = borderedButton(titles.scanAgain, u"history-scan-again"_s, ButtonLook::compact,
                                            u"arrow.clockwise"_s);
        retry->setToolTip(scanAgainToolTip());
        connect(retry, &QPushButton::clicked, this, &HistoryDetailView::retryRequested);
        // A Downloads record's retry is a fresh Downloads report, no scan.
        if (record.source == CleanOperationRecord::Source::projectScan)
            m_retry = retry;
        recordActions.append(retry);
    }
    QPushButton *remove = borderedButton(titles.deleteRecord, u"history-delete"_s, ButtonLook::compact, u"trash"_s);
    remove->setFlat(true);
    setButtonSymbol(remove, u"trash"_s, AppTheme::protectedColor(), 12);
    setTextColor(remove, AppTheme::protectedColor());
    remove->setToolTip(deleteRecordToolTip());
    remove->setAccessibleName(titles.deleteRecordAccessibleName);
    connect(remove, &QPushButton::clicked, this, &HistoryDetailView::deleteRequested);

    // Neither layout belongs to a widget yet, so adding a button does not change its parent and it
    // can go into both. The smart pointers own the layouts until addArrangement() takes them over.
    std::unique_ptr<QBoxLayout> row(layouting::Row{layouting::Spacing{AppLayout::rowSpacing}}.build());
    for (QPushButton *button : recordActions)
        row->addWidget(button);
    // Pushes the delete button to the far end, away from the others; the column has no such gap
    // and simply puts it last.
    row->addStretch(1);
    row->addWidget(remove);
    std::unique_ptr<QBoxLayout> column(layouting::Column{layouting::Spacing{AppLayout::rowSpacing}}.build());
    for (QPushButton *button : recordActions)
        column->addWidget(button, 0, Qt::AlignLeft);
    column->addWidget(remove, 0, Qt::AlignLeft);
    container->addArrangement(std::move(row));
    container->addArrangement(std::move(column));
    return container;
}

QWidget *HistoryDetailView::itemSection(const HistoryItemGroup &group)
{
    using namespace layouting;
    static constexpr const char16_t *names[] = {u"moved", u"removed", u"skipped", u"failed"};
    // The kind's number is the index into names, so that list has to keep the order of
    // HistoryItemGroupKind and gain an entry with each new kind.
    const QString name = u"history-items-"_s + QStringView(names[int(group.kind)]);
    const QColor color = groupColor(group.kind);
    // Each group's model gets the record's whole item list plus its own indexes; indexes 0 and 3
    // make two rows. QList shares its data until it is modified, so several groups do not multiply
    // the items in memory.
    auto *list = new HistoryItemList(new HistoryItemModel(m_entry.record.items, group.itemIndexes), *m_clipboard);
    list->setObjectName(name + u"-list"_s);
    m_lists.append(list);
    return Column{Spacing{AppLayout::rowSpacing},
                  Row{Spacing{AppLayout::noteSymbolSpacing}, symbolLabel(historyItemGroupSymbol(group.kind), color, 14),
                      stretched(textLabel(historyItemGroupHeading(group), AppTheme::subheadlineFont(), color,
                                          name + u"-heading"_s))},
                  glassPanel(list, AppLayout::panelRadius, AppTheme::cardFill())}
        .emerge(name);
}

} // namespace tarnel
