#include "screens/history/historylist.h"

#include "model/localdatetext.h"
#include "model/uuidtext.h"
#include "platform/symbols/symbols.h"
#include "shell/apptheme.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

constexpr int sectionTop = 16;
constexpr int sectionBottom = 8;
constexpr int sectionSide = 24;

} // namespace

QColor historyStatusColor(HistoryStatus status)
{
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

int HistoryRow::height()
{
    const QFontMetrics headline(AppTheme::subheadlineFont());
    const QFontMetrics meta(AppTheme::labelFont());
    return padding + headline.height() + lineSpacing + meta.height() + padding + 1;
}

QString HistoryRow::timestampText(const QDateTime &timestamp)
{
    return mediumDateShortTimeText(timestamp, QLocale(), QTimeZone::systemTimeZone());
}

void HistoryRow::paint(QPainter &painter, const QRect &rect, const CleanOperationRecord &record,
                       const QString &timestampText, bool isSelected)
{
    painter.save();
    if (isSelected) {
        QColor selected = AppTheme::accent();
        selected.setAlphaF(0.16f);
        painter.fillRect(rect, selected);
    }
    const HistoryStatus status = historyStatus(record);
    const QColor color = historyStatusColor(status);
    const QFont headlineFont = AppTheme::subheadlineFont();
    const QFont labelFont = AppTheme::labelFont();
    const QFontMetrics headline(headlineFont);
    const QFontMetrics label(labelFont);

    const QRect content = rect.adjusted(padding, padding, -padding, -padding - 1);
    const QRect symbolRect(content.left(), content.top() + (headline.height() - 16) / 2, symbolWidth, 16);
    platform::paintSymbol(painter, QRectF(symbolRect).adjusted(1, 0, -1, 0), historyStatusSymbol(status), color);

    const int textLeft = content.left() + symbolWidth + spacing;
    const QRect headlineRect(textLeft, content.top(), content.right() - textLeft + 1, headline.height());

    // The status label keeps its full width; the summary gets the rest.
    const QString title = historyStatusTitle(status);
    const int dotSide = 6;
    const int statusWidth = dotSide + 4 + label.horizontalAdvance(title);
    const int statusLeft = headlineRect.right() + 1 - statusWidth;
    const int baseline = headlineRect.top() + headline.ascent();
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawEllipse(QRectF(statusLeft, baseline - label.ascent() / 2.0 - dotSide / 2.0 - 1, dotSide, dotSide));
    painter.setFont(labelFont);
    painter.setPen(color);
    painter.drawText(QPoint(statusLeft + dotSide + 4, baseline), title);

    painter.setFont(headlineFont);
    painter.setPen(AppTheme::textPrimary());
    const int summaryWidth = std::max(0, statusLeft - 8 - textLeft);
    painter.drawText(QPoint(textLeft, baseline),
                     headline.elidedText(historySummaryText(record), Qt::ElideRight, summaryWidth));

    painter.setFont(labelFont);
    painter.setPen(AppTheme::textTertiary());
    const QString meta = timestampText + u"  \u00b7  "_s + historyDetailText(record);
    const int metaTop = headlineRect.bottom() + 1 + lineSpacing;
    painter.drawText(QPoint(textLeft, metaTop + label.ascent()),
                     label.elidedText(meta, Qt::ElideRight, content.right() - textLeft + 1));

    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), AppTheme::white5());
    painter.restore();
}

HistoryListModel::HistoryListModel(QObject *parent) : QAbstractListModel(parent) {}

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
    beginInsertRows({}, int(shown), int(rows.size() - 1));
    m_rows = std::move(rows);
    endInsertRows();
}

void HistoryListModel::setShowsLoadMore(bool shows)
{
    if (m_showsLoadMore == shows)
        return;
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
        return row.kind == RowKind::record && m_selectedID == row.entry.record.id;
    default:
        return {};
    }
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return index.data(RowKindRole).toInt() == int(RowKind::record) ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void HistoryListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const HistoryListModel *>(index.model());
    const auto kind = HistoryListModel::RowKind(index.data(HistoryListModel::RowKindRole).toInt());
    if (kind == HistoryListModel::RowKind::sectionTitle) {
        painter->save();
        painter->setFont(AppTheme::captionFont());
        painter->setPen(AppTheme::textSecondary());
        const QRect text = option.rect.adjusted(sectionSide, sectionTop, -sectionSide, -sectionBottom);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    if (kind == HistoryListModel::RowKind::record && model) {
        if (const CleanHistoryEntry *entry = model->entryAt(index.row())) {
            HistoryRow::paint(*painter, option.rect, entry->record, HistoryRow::timestampText(entry->record.timestamp),
                              index.data(Qt::UserRole).toBool());
        }
    }
}

QSize HistoryListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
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
