/*
 * Turns the stored records into the rows of the History list and paints them. The model flattens
 * dated sections into one sequence of titles and records, and counts the paging row on top without
 * storing it. The delegate asks the model for a row's kind, then draws a title itself, hands a
 * record to HistoryRow, or leaves the paging row blank for the widget placed over it. Painting and
 * the reported text rectangles go through the same layout function, so they agree on positions and
 * on shortened texts.
 */
#include "screens/history/historylist.h"

#include "base/localdatetext.h"
#include "base/uuidtext.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "screens/history/historyrowgeometry.h"
#include "widgets/apptheme.h"
#include "widgets/fittedtext.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

// sizeHint adds the top and bottom to the font height and sectionTitleRect takes them off again,
// so a change here reaches both.
constexpr int sectionTop = 16;
constexpr int sectionBottom = 8;
constexpr int sectionSide = 24;

} // namespace

QColor historyStatusColor(HistoryStatus status)
{
    // With no default label, a compiler that checks switches can point out a status that has no
    // colour yet.
    switch (status) {
    case HistoryStatus::needsAttention:
        return AppTheme::costly();
    case HistoryStatus::commandRemoval:
        return AppTheme::review();
    case HistoryStatus::movedToTrash:
        return AppTheme::safe();
    }
    return AppTheme::safe();
}

QString historyRecordObjectName(const QUuid &id)
{
    return u"history-record-"_s + uuidText(id);
}

namespace {

// The measures of the row's fonts, taken once: the list asks for the height
// of every row whenever it lays out.
const HistoryRowLines &historyRowLines()
{
    // Measured on the first call and kept for the life of the process. That call needs a running
    // application object, because font metrics depend on it.
    static const HistoryRowLines lines = [] {
        const QFontMetrics summary(AppTheme::subheadlineFont());
        const QFontMetrics label(AppTheme::labelFont());
        return HistoryRowLines{summary.height(), summary.ascent(), label.height(), label.ascent()};
    }();
    return lines;
}

} // namespace

int HistoryRow::height()
{
    return historyRowHeight(historyRowLines());
}

QString HistoryRow::timestampText(const QDateTime &timestamp)
{
    return mediumDateShortTimeText(timestamp, QLocale(), QTimeZone::systemTimeZone());
}

// Works in two passes: the full width of the three texts goes to layOutHistoryRow, which places
// the parts, and then each text is shortened to the rectangle it was given. Paint and rowTexts
// both call this, so a change of wording or place belongs here.
HistoryRow::Layout HistoryRow::layout(const QRect &rect, const CleanOperationRecord &record,
                                      const QString &timestampText)
{
    const QFontMetrics summary(AppTheme::subheadlineFont());
    const QFontMetrics label(AppTheme::labelFont());
    const QString statusTitle = historyStatusTitle(historyStatus(record));
    const QString summaryText = historySummaryText(record);
    const QString metaText = timestampText + u"  \u00b7  "_s + historyDetailText(record);
    const HistoryRowGeometry placed = layOutHistoryRow(rect, historyRowLines(),
                                                       {label.horizontalAdvance(statusTitle),
                                                        summary.horizontalAdvance(summaryText),
                                                        label.horizontalAdvance(metaText)});
    // A shortened text's rectangle is no wider than what is drawn.
    const auto fitted = [](const QFontMetrics &metrics, const QString &text, QRect &rect) {
        const QString shown = fittedText(metrics, text, Qt::ElideRight, rect.width());
        // The rectangle shrinks to the shortened text but never grows past its slot: a slot of 120
        // whose elided text measures 113 becomes 113, and a text measuring 125 would stay at 120.
        rect.setWidth(std::min(rect.width(), metrics.horizontalAdvance(shown)));
        return shown;
    };
    Layout layout{placed.symbol, placed.dot, placed.status, {}, placed.summary, {}, placed.meta, {}};
    layout.statusTitle = fitted(label, statusTitle, layout.status);
    layout.summaryText = fitted(summary, summaryText, layout.summary);
    layout.metaText = fitted(label, metaText, layout.meta);
    return layout;
}

void HistoryRow::paint(QPainter &painter, const QRect &rect, const CleanOperationRecord &record,
                       const QString &timestampText, bool isSelected)
{
    // The painter is shared by the rows of the view, so the pen, brush, font and antialiasing set
    // below must not leak into the next one.
    painter.save();
    if (isSelected) {
        painter.fillRect(rect, AppTheme::highlightFill());
    }
    const Layout layout = HistoryRow::layout(rect, record, timestampText);
    const HistoryStatus status = historyStatus(record);
    const QColor color = historyStatusColor(status);
    const HistoryRowLines &lines = historyRowLines();
    platform::paintSymbol(painter, QRectF(layout.symbol).adjusted(1, 0, -1, 0), historyStatusSymbol(status), color);

    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawEllipse(layout.dot);
    painter.setFont(AppTheme::labelFont());
    painter.setPen(color);
    // drawText with a point expects the baseline, not the top of the text, hence the ascent added
    // to the top of the rectangle here and for the two texts below.
    painter.drawText(QPoint(layout.status.left(), layout.status.top() + lines.labelAscent), layout.statusTitle);

    painter.setFont(AppTheme::subheadlineFont());
    painter.setPen(AppTheme::textPrimary());
    painter.drawText(QPoint(layout.summary.left(), layout.summary.top() + lines.summaryAscent), layout.summaryText);

    painter.setFont(AppTheme::labelFont());
    painter.setPen(AppTheme::textTertiary());
    painter.drawText(QPoint(layout.meta.left(), layout.meta.top() + lines.labelAscent), layout.metaText);

    // QRect::bottom() is top + height - 1, so the divider starts on the last pixel line of the
    // row: at 149 for a row that begins at 100 and is 50 high.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), int(orv::ORVLineWidth::divider)),
                     AppTheme::subtleFill());
    painter.restore();
}

HistoryListModel::HistoryListModel(QObject *parent) : QAbstractListModel(parent) {}

// Builds the complete new row list first and then compares it with the shown one, to choose
// between appending and a full reset. Appending keeps the view's scroll position and its paging
// widget; a reset makes the view drop its index widgets.
void HistoryListModel::setEntries(const QList<CleanHistoryEntry> &entries, const QDateTime &now, const QTimeZone &zone)
{
    QList<Row> rows;
    rows.reserve(entries.size() + 3);
    for (const HistoryEntrySection &section : historySections(entries, now, zone)) {
        rows.append(Row{RowKind::sectionTitle, section.title, {}});
        for (const CleanHistoryEntry &entry : section.entries)
            rows.append(Row{RowKind::record, {}, entry});
    }
    const qsizetype shown = m_rows.size();
    // The shown rows must be an unchanged prefix of the new ones. Title, A, B followed by title,
    // A, B, C inserts row 3 alone, whereas a record added at the top or removed leads to a reset.
    // The size test comes first because std::equal would otherwise read past a shorter new list.
    // An empty model is a prefix of anything, so a first load is an insertion too.
    const bool extendsShownRows = rows.size() >= shown && std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin());
    if (!extendsShownRows) {
        beginResetModel();
        m_rows = std::move(rows);
        ++m_resets;
        endResetModel();
        return;
    }
    if (rows.size() == shown)
        return;
    // The range is inclusive and starts where the paging row stands, if there is one, so that row
    // moves down and stays last. The rows must be replaced between the begin and end calls, as
    // views read the row count on both sides.
    beginInsertRows({}, int(shown), int(rows.size() - 1));
    m_rows = std::move(rows);
    endInsertRows();
}

void HistoryListModel::setShowsLoadMore(bool shows)
{
    if (m_showsLoadMore == shows)
        return;
    // The paging row sits directly after the stored rows. Its index is taken before the flag
    // changes, and the flag flips between the begin and end calls because rowCount depends on it.
    const int row = contentRowCount();
    if (shows) {
        beginInsertRows({}, row, row);
        m_showsLoadMore = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_showsLoadMore = false;
        endRemoveRows();
    }
}

void HistoryListModel::setSelectedID(const std::optional<QUuid> &id)
{
    if (m_selectedID == id)
        return;
    const std::optional<QUuid> previous = m_selectedID;
    m_selectedID = id;
    // Both the row losing the highlight and the row gaining it need a repaint. An id that is not
    // among the rows is passed over; if its record arrives later, data() compares it with the
    // stored id then.
    for (const std::optional<QUuid> &changed : {previous, id}) {
        if (!changed)
            continue;
        const QModelIndex index = indexOfRecord(*changed);
        if (index.isValid())
            Q_EMIT dataChanged(index, index);
    }
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : contentRowCount() + (m_showsLoadMore ? 1 : 0);
}

// Null for titles, the paging row and rows out of range, so callers can use it as the test for a
// record. The pointer leads into m_rows and must not be kept across setEntries.
const CleanHistoryEntry *HistoryListModel::entryAt(int row) const
{
    if (row < 0 || row >= contentRowCount() || m_rows.at(row).kind != RowKind::record)
        return nullptr;
    return &m_rows.at(row).entry;
}

QModelIndex HistoryListModel::indexOfRecord(const QUuid &id) const
{
    for (int row = 0; row < contentRowCount(); ++row) {
        if (m_rows.at(row).kind == RowKind::record && m_rows.at(row).entry.record.id == id)
            return index(row);
    }
    return {};
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The paging row has no entry in m_rows, so it has to be answered before the lookup below,
    // which would run past the end.
    if (index.row() == contentRowCount()) {
        if (role == RowKindRole)
            return int(RowKind::loadMore);
        return {};
    }
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case RowKindRole:
        return int(row.kind);
    case Qt::DisplayRole:
        return row.kind == RowKind::sectionTitle ? row.title : historySummaryText(row.entry.record);
    case Qt::AccessibleTextRole:
        return row.kind == RowKind::sectionTitle
                   ? row.title
                   : historyRowAccessibleText(row.entry.record, HistoryRow::timestampText(row.entry.record.timestamp));
    case RecordIDRole:
        return row.kind == RowKind::record ? QVariant::fromValue(row.entry.record.id) : QVariant();
    case ObjectNameRole:
        return row.kind == RowKind::record ? historyRecordObjectName(row.entry.record.id) : QString();
    case Qt::UserRole:
        // Whether this record is the chosen one. With nothing chosen the optional is empty and
        // compares unequal to every id.
        return row.kind == RowKind::record && m_selectedID == row.entry.record.id;
    default:
        return {};
    }
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only records are enabled, and none is selectable: the highlight follows the model's own
    // chosen id through Qt::UserRole, not a selection model.
    return index.data(RowKindRole).toInt() == int(RowKind::record) ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QRect HistoryListDelegate::sectionTitleRect(const QRect &row)
{
    // A row of 300 by 40 at the origin leaves a text rectangle at 24, 16 that is 252 wide and 16
    // high.
    return row.adjusted(sectionSide, sectionTop, -sectionSide, -sectionBottom);
}

// Reports the texts as painted, after shortening. A title needs only the index data, but a record
// needs the entry, so an index from another model type yields nothing for it.
QList<RowTextGeometry::Text> HistoryListDelegate::rowTexts(const QRect &row, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const HistoryListModel *>(index.model());
    const auto kind = HistoryListModel::RowKind(index.data(HistoryListModel::RowKindRole).toInt());
    if (kind == HistoryListModel::RowKind::sectionTitle)
        return {{index.data(Qt::DisplayRole).toString(), sectionTitleRect(row)}};
    const CleanHistoryEntry *entry = model ? model->entryAt(index.row()) : nullptr;
    if (kind != HistoryListModel::RowKind::record || !entry)
        return {};
    const HistoryRow::Layout layout = HistoryRow::layout(row, entry->record,
                                                         HistoryRow::timestampText(entry->record.timestamp));
    QList<Text> texts;
    for (const Text &text : {Text{layout.summaryText, layout.summary}, Text{layout.statusTitle, layout.status},
                             Text{layout.metaText, layout.meta}}) {
        // A text squeezed down to no width is not drawn visibly and is left out of the report.
        if (!text.rect.isEmpty())
            texts.append(text);
    }
    return texts;
}

void HistoryListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const HistoryListModel *>(index.model());
    const auto kind = HistoryListModel::RowKind(index.data(HistoryListModel::RowKindRole).toInt());
    if (kind == HistoryListModel::RowKind::sectionTitle) {
        painter->save();
        painter->setFont(AppTheme::captionFont());
        painter->setPen(AppTheme::textSecondary());
        painter->drawText(sectionTitleRect(option.rect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    // The paging row matches neither branch and is left unpainted.
    if (kind == HistoryListModel::RowKind::record && model) {
        if (const CleanHistoryEntry *entry = model->entryAt(index.row())) {
            HistoryRow::paint(*painter, option.rect, entry->record, HistoryRow::timestampText(entry->record.timestamp),
                              index.data(Qt::UserRole).toBool());
            // The chosen row is lit with focus or without: the ring tells a
            // keyboard user that the list holds the focus.
            if (orv::ORVStyle::showsFocusRing(option))
                orv::ORVStyle::drawFocusRing(*painter, QRectF(option.rect), AppLayout::listRowRingRadius);
        }
    }
}

QSize HistoryListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Heights depend on the row kind alone, never on the width or the content. With a caption font
    // 15 high, a title row takes 16 + 15 + 8 = 39. The width of 0 makes no demand on the view.
    switch (HistoryListModel::RowKind(index.data(HistoryListModel::RowKindRole).toInt())) {
    case HistoryListModel::RowKind::sectionTitle:
        return {0, sectionTop + QFontMetrics(AppTheme::captionFont()).height() + sectionBottom};
    case HistoryListModel::RowKind::record:
        return {0, HistoryRow::height()};
    case HistoryListModel::RowKind::loadMore:
        return {0, loadMoreHeight};
    }
    return {};
}

} // namespace tarnel
