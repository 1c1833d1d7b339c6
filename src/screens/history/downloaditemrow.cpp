/*
 * Shows the files of a Downloads section as painted rows and turns clicks and keys on them into
 * requests. The model holds the items, the selected ids and the time that dates are relative to;
 * the delegate measures the texts, has the row geometry place them and paints the result. The list
 * finds its hit areas through the same geometry and only emits signals: a toggle shows once the
 * selection is handed back through setSelection().
 */
#include "screens/history/downloaditemrow.h"

#include "base/formatting.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "platform/platformwords.h"
#include "platform/symbols/symbols.h"
#include "screens/history/downloadrowgeometry.h"
#include "screens/history/downloadsreporttexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/fittedtext.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

// The row's fonts with the measurements taken from them. Members are initialised in declaration
// order, so each font must stay above its metrics, and the metrics above `lines`.
struct DownloadRowFonts {
    QFont name = AppTheme::subheadlineFont();
    QFont tag = AppTheme::labelFont();
    QFont path = AppTheme::monoFont();
    QFont meta = AppTheme::labelFont();
    QFontMetrics nameMetrics{name};
    QFontMetrics tagMetrics{tag};
    QFontMetrics pathMetrics{path};
    QFontMetrics metaMetrics{meta};
    DownloadRowLines lines{nameMetrics.height(), nameMetrics.ascent(), tagMetrics.height(),
                           tagMetrics.ascent(),  pathMetrics.height(), metaMetrics.height()};
};

// Built on the first call, which must come after the QGuiApplication exists because QFontMetrics
// needs it. Height, painting and hit areas then share the same numbers.
const DownloadRowFonts &downloadRowFonts()
{
    static const DownloadRowFonts fonts;
    return fonts;
}

// The values are positional and follow the field order of DownloadRowMetrics: after the Finder
// side come topInset, lineSpacing, tagSpacing, metaSpacing and bottomInset. Reordering the fields
// there would shift these values without an error, as all are ints.
constexpr DownloadRowMetrics rowMetrics{DownloadItemRow::verticalPadding,
                                        DownloadItemRow::horizontalPadding,
                                        DownloadItemRow::spacing,
                                        DownloadItemRow::checkboxSide,
                                        DownloadItemRow::kindWidth,
                                        DownloadItemRow::finderSide,
                                        4,
                                        4,
                                        AppLayout::inlineSpacing,
                                        AppLayout::metadataSpacing,
                                        8};

} // namespace

int DownloadItemRow::height()
{
    return downloadRowHeight(downloadRowFonts().lines, rowMetrics);
}

// Passes no text widths: these four rectangles depend on the row and the metrics alone, so finding
// a hit area measures no text.
DownloadItemRow::Geometry DownloadItemRow::geometry(const QRect &row)
{
    const DownloadRowGeometry layout = layOutDownloadRow(row, downloadRowFonts().lines, {}, rowMetrics);
    return {layout.checkbox, layout.kind, layout.details, layout.finder};
}

// Works in two passes: the natural widths of the texts go to layOutDownloadRow(), then each text
// is shortened to the rectangle it came back with. Both passes use the same one-line strings, so
// the measured and the shown text agree.
DownloadItemRow::TextLayout DownloadItemRow::textLayout(const QRect &row, const DownloadReportItem &item,
                                                        const QDateTime &now)
{
    const DownloadRowFonts &fonts = downloadRowFonts();
    // An empty tag measures 0, which the geometry takes as no tag.
    const QString tag = item.likelyCopyGroupID ? downloadsReportTitles().likelyCopyTag : QString();
    const QStringList metadata = metadataTexts(item, now);
    const QString name = oneLineText(item.displayName);
    const QString path = oneLineText(item.path);
    DownloadRowWidths widths{fonts.nameMetrics.horizontalAdvance(name),
                             fonts.tagMetrics.horizontalAdvance(tag),
                             fonts.pathMetrics.horizontalAdvance(path),
                             {}};
    widths.metadata.reserve(metadata.size());
    for (const QString &text : metadata)
        widths.metadata.append(fonts.metaMetrics.horizontalAdvance(text));
    const DownloadRowGeometry geometry = layOutDownloadRow(row, fonts.lines, widths, rowMetrics);

    TextLayout layout;
    layout.name = {fittedText(fonts.nameMetrics, name, Qt::ElideMiddle, geometry.name.width()), geometry.name};
    if (!geometry.tag.isEmpty())
        layout.tag = {fittedText(fonts.tagMetrics, tag, Qt::ElideRight, geometry.tag.width()), geometry.tag};
    layout.path = {fittedText(fonts.pathMetrics, path, Qt::ElideMiddle, geometry.path.width()), geometry.path};
    // Runs over the rectangles, since there can be fewer of them than texts. The geometry leaves
    // out texts only at the end, so rectangle and text still pair up by index.
    for (qsizetype index = 0; index < geometry.metadata.size(); ++index) {
        const QRect &rect = geometry.metadata.at(index);
        const QString shown = fittedText(fonts.metaMetrics, metadata.at(index), Qt::ElideRight, rect.width());
        // A text too short to show even shortened ends the line.
        if (shown.isEmpty())
            break;
        layout.metadata.append({shown, rect});
    }
    return layout;
}

DownloadSectionModel::DownloadSectionModel(QObject *parent) : QAbstractListModel(parent) {}

void DownloadSectionModel::setItems(const DownloadReportItems &items, const QDateTime &now)
{
    // A reset makes the view forget its current row, which is why the setters below report changed
    // data instead. The selected ids are kept, so a file that is in the new items too stays
    // checked.
    beginResetModel();
    m_items = items;
    m_now = now;
    endResetModel();
}

void DownloadSectionModel::setNow(const QDateTime &now)
{
    if (m_now == now)
        return;
    m_now = now;
    // With no rows, rowCount() - 1 would be -1 and the range invalid, hence the check. Both roles
    // are named though only the accessible text contains dates; the view repaints the rows, and
    // the delegate then reads the new time.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole, Qt::AccessibleTextRole});
}

void DownloadSectionModel::setSelection(const QSet<QUuid> &selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {SelectedRole, CheckboxAccessibleRole});
}

void DownloadSectionModel::setSelectionDisabled(bool disabled)
{
    if (m_selectionDisabled == disabled)
        return;
    m_selectionDisabled = disabled;
    // No roles are listed because none carries the disabled flag: the delegate asks the model for
    // it directly, so the rows are reported as changed in full.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

int DownloadSectionModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant DownloadSectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DownloadReportItem &row = m_items.at(index.row());
    const bool selected = m_selected.contains(row.id);
    switch (role) {
    case Qt::DisplayRole:
        return row.displayName;
    case Qt::AccessibleTextRole:
        return QString(QStringList{row.displayName, row.path}.join(u", "_s) + u", "_s
                       + metadataTexts(row, m_now).join(u", "_s));
    case ItemIDRole:
        return QVariant::fromValue(row.id);
    case SelectedRole:
        return selected;
    case CheckboxAccessibleRole:
        return checkboxAccessibleText(row.displayName, selected);
    case RevealAccessibleRole:
        return revealAccessibleText(row.displayName);
    default:
        return {};
    }
}

// Paints from the back forward: focus fill and divider, checkbox and kind, the texts, the Finder
// symbol, and the focus ring last so that nothing covers it. An index from another kind of model
// paints nothing, since the item, the time and the disabled flag are read through
// DownloadSectionModel.
void DownloadItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DownloadSectionModel *>(index.model());
    if (!model)
        return;
    const DownloadReportItem &item = model->item(index.row());
    const DownloadRowFonts &fonts = downloadRowFonts();
    const DownloadItemRow::Geometry geometry = DownloadItemRow::geometry(option.rect);
    const bool selected = index.data(DownloadSectionModel::SelectedRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_HasFocus)
        painter->fillRect(option.rect, AppTheme::subtleFill());
    // QRect::bottom() is top + height - 1, so the divider starts on the row's own last pixel line.
    painter->fillRect(
        QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), int(orv::ORVLineWidth::divider)),
        AppTheme::subtleFill());

    // A disabled checkbox keeps its symbol, dimmed.
    painter->setOpacity(model->selectionDisabled() ? 0.4 : 1.0);
    platform::paintSymbol(*painter, QRectF(geometry.checkbox), selected ? u"checkmark.square.fill"_s : u"square"_s,
                          selected ? AppTheme::accent() : AppTheme::textTertiary());
    // Back to full opacity before the kind symbol, so that only the checkbox is dimmed.
    painter->setOpacity(1.0);
    platform::paintSymbol(*painter, QRectF(geometry.kind).adjusted(1, 1, -1, -1), itemKindSymbol(item.kind),
                          AppTheme::textTertiary());

    const DownloadItemRow::TextLayout texts = DownloadItemRow::textLayout(option.rect, item, model->now());
    // drawText() with a point expects the baseline, while the rectangles begin at the top of the
    // line. A top of 10 with an ascent of 11 puts the baseline at 21.
    const auto drawLine = [painter](const RowTextGeometry::Text &line, const QFontMetrics &metrics) {
        painter->drawText(QPoint(line.rect.left(), line.rect.top() + metrics.ascent()), line.text);
    };
    painter->setFont(fonts.name);
    painter->setPen(AppTheme::textPrimary());
    drawLine(texts.name, fonts.nameMetrics);
    if (!texts.tag.text.isEmpty()) {
        painter->setFont(fonts.tag);
        painter->setPen(AppTheme::review());
        drawLine(texts.tag, fonts.tagMetrics);
    }
    painter->setFont(fonts.path);
    painter->setPen(AppTheme::textTertiary());
    drawLine(texts.path, fonts.pathMetrics);
    painter->setFont(fonts.meta);
    painter->setPen(AppTheme::textSecondary());
    for (const RowTextGeometry::Text &text : texts.metadata)
        drawLine(text, fonts.metaMetrics);
    platform::paintSymbol(*painter, QRectF(geometry.finder).adjusted(2, 2, -2, -2), u"finder"_s, AppTheme::accent());
    // The faint fill alone did not tell a keyboard user where the focus is.
    if (orv::ORVStyle::showsFocusRing(option))
        orv::ORVStyle::drawFocusRing(*painter, QRectF(option.rect), AppLayout::listRowRingRadius);
    painter->restore();
}

// Gives the texts as paint() draws them, by way of the same textLayout(). Texts whose rectangle is
// empty, as the name's is when the tag takes the whole line, are dropped.
QList<RowTextGeometry::Text> DownloadItemDelegate::rowTexts(const QRect &row, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DownloadSectionModel *>(index.model());
    if (!model)
        return {};
    const DownloadItemRow::TextLayout layout = DownloadItemRow::textLayout(row, model->item(index.row()), model->now());
    QList<Text> texts{layout.name, layout.path};
    if (!layout.tag.text.isEmpty())
        texts.append(layout.tag);
    texts.append(layout.metadata);
    texts.removeIf([](const Text &text) { return text.rect.isEmpty(); });
    return texts;
}

QSize DownloadItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {400, DownloadItemRow::height()};
}

// Takes the model over by making itself the parent, so the model is destroyed with the list and
// must not be one that has to outlive it.
DownloadItemList::DownloadItemList(DownloadSectionModel *model, QWidget *parent) : QListView(parent), m_model(model)
{
    model->setParent(this);
    setModel(model);
    setItemDelegate(new DownloadItemDelegate(this));
    // Holds only while DownloadItemRow::height() does not depend on the item; the view may measure
    // one row and use that size for the others.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // Checked rows are the model's set of ids, not the view's selection. The current row still
    // works without a selection, and Space and the focus ring rely on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    showBackgroundThrough(this);
    viewport()->setAutoFillBackground(false);
}

// A left release on a row first makes it current, so that Space carries on from there, and then
// tests the checkbox and the Finder button. A hit on either ends here; anything else goes on to
// QListView.
void DownloadItemList::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        setCurrentIndex(index);
        const DownloadItemRow::Geometry geometry = DownloadItemRow::geometry(visualRect(index));
        const QPoint point = event->position().toPoint();
        // Four pixels of slack on each side turn the 18 px checkbox into a 26 px target, still
        // clear of the kind symbol 12 px away. While the selection is disabled the click is
        // consumed without a request.
        if (geometry.checkbox.adjusted(-4, -4, 4, 4).contains(point)) {
            if (!m_model->selectionDisabled())
                Q_EMIT toggleRequested(index.data(DownloadSectionModel::ItemIDRole).toUuid());
            event->accept();
            return;
        }
        if (geometry.finder.adjusted(-4, -4, 4, 4).contains(point)) {
            // Carries a row number, not an id, so it has to be looked up before the model gets
            // other items.
            Q_EMIT revealRequested(index.row());
            event->accept();
            return;
        }
    }
    QListView::mouseReleaseEvent(event);
}

void DownloadItemList::keyPressEvent(QKeyEvent *event)
{
    // Space is accepted even while the selection is disabled, so it does not fall through to
    // QListView's own key handling.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        if (!m_model->selectionDisabled())
            Q_EMIT toggleRequested(currentIndex().data(DownloadSectionModel::ItemIDRole).toUuid());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// Answers tooltip events itself because the text belongs to one part of a row, and hides an open
// tooltip elsewhere. The event position, indexAt() and visualRect() are all in viewport
// coordinates and compare directly. The area is the bare button, without the slack that clicks
// get.
bool DownloadItemList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && DownloadItemRow::geometry(visualRect(index)).finder.contains(help->pos()))
            QToolTip::showText(help->globalPos(), platform::platformWords().showCommand, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace tarnel
