/*
 * Shows a review plan as one flat scrolling list, in which section headers, artefact rows, Docker
 * rows and a closing note are all entries of a single model. setEntries loads the entries and
 * selectionChanged updates the selected flags; the delegate turns an entry and a width into
 * rectangles, which painting and size hints share. The view turns clicks and keys into the toggled
 * signal and changes no selection itself, so a mark changes only when the model is told of the new
 * selection. The model must be a PlanListModel directly, because the delegate casts to it.
 */
#include "screens/review/planlist.h"

#include "app/selection.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "model/enumerations.h"
#include "model/modeltexts.h"
#include "platform/gui/clipboardwriter.h"
#include "platform/symbols/symbols.h"
#include "screens/common/commontexts.h"
#include "screens/review/planrowgeometry.h"
#include "screens/review/selectedrows.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/fittedtext.h"
#include "widgets/viewpieces.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QtMath>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

using Kind = review::PlanEntry::Kind;

// The list's fixed sizes; placing by them is review::layOutPlan*.
constexpr review::PlanListMetrics planMetrics{};
// paint pushes the panel's edge 2 * 12 = 24 pixels past the row where the section goes on, so the
// 12-pixel curve falls wholly outside the clip and the slices join without a notch.
constexpr int panelRadius = 12;
// Used both for the room layout reserves and for the symbol paint draws, so the two sizes agree.
constexpr int dockerSymbolSide = 18;

// Measured by rowHeight and drawn through layout; both must take the text from here, or the
// header's height would not fit its wrapped lines.
QString dockerDescription()
{
    return u"Inspection only. Tarnel shows Docker\u2019s reported reclaimable space but never mutates Docker objects; "
           u"volumes remain Protected."_s;
}

// Serves as the note's display text as well as the text that is measured and painted.
QString closingNote()
{
    return u"The plan is reviewed again at the write boundary. Protected items are excluded even if stale state "
           u"tries to include them."_s;
}

// Line heights of the theme fonts, measured once: a list of thousands of
// rows asks for them on every layout.
struct LineHeights {
    int subheadline;
    int caption;
    int mono;
    int label;
};

const LineHeights &lineHeights()
{
    // The initialisers fill the struct by position, so their order must follow the members:
    // subheadline, caption, mono, label. Being static, the values are taken on the first call and
    // a later change of font is not seen.
    static const LineHeights heights{
        QFontMetrics(AppTheme::subheadlineFont()).height(),
        QFontMetrics(AppTheme::captionFont()).height(),
        QFontMetrics(AppTheme::monoFont()).height(),
        QFontMetrics(AppTheme::labelFont()).height(),
    };
    return heights;
}

review::PlanLineHeights planLineHeights()
{
    // Passed on by position too, so a reordered member on either side would silently swap heights.
    const LineHeights &lines = lineHeights();
    return {lines.subheadline, lines.caption, lines.mono, lines.label};
}

int wrappedHeight(const QString &text, const QFont &font, int width)
{
    // The height of 100000 is only a ceiling that wrapping should not reach; the result is the
    // height the text really takes. A width of zero or less is measured as 1, which keeps the
    // rectangle valid.
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text).height();
}

} // namespace

PlanListModel::PlanListModel(QObject *parent) : QAbstractListModel(parent) {}

// Everything indexed by row is rebuilt between the begin and end of the reset, so a view cannot
// read new entries with old flags. For a header, rows A and B, a header and row C, the flags have
// five slots and the ids map A to 1, B to 2 and C to 4.
void PlanListModel::setEntries(const QList<ArtefactItem> &artefacts, QList<review::PlanEntry> entries, bool authorized,
                               const QSet<QUuid> &selected)
{
    beginResetModel();
    m_artefacts = artefacts;
    m_entries = std::move(entries);
    m_authorized = authorized;
    m_rowByID.clear();
    m_rowByID.reserve(m_entries.size());
    // One flag for each entry, headers and note included, so the entry's row is the index without
    // any translation. The slots of entries that are not rows stay false.
    m_selectedRows.assign(size_t(m_entries.size()), false);
    for (int row = 0; row < m_entries.size(); ++row) {
        // Only row entries refer to an artefact, so item() must not be asked about the others.
        if (m_entries.at(row).kind != Kind::row)
            continue;
        const QUuid &id = item(row).id;
        // insert replaces an existing key, so if an id occurred twice, rowOf would give the later
        // row.
        m_rowByID.insert(id, row);
        m_selectedRows[size_t(row)] = selected.contains(id);
    }
    endResetModel();
}

// The first callback finds the row of an id, -1 when it is not listed; the second writes the flag
// and reports whether it flipped. The second indexes without a check, so a row of -1 must not
// reach it. Without a resulting span nothing is signalled.
void PlanListModel::selectionChanged(const QList<QUuid> &ids, const QSet<QUuid> &selected)
{
    const auto span = review::applySelectionChange(
        ids, selected, [this](const QUuid &id) { return rowOf(id); },
        [this](int row, bool isSelected) {
            // A flag that already has the wanted value counts as no change, so selecting a
            // selected row again causes no repaint on its own account.
            if (m_selectedRows[size_t(row)] == isSelected)
                return false;
            m_selectedRows[size_t(row)] = isSelected;
            return true;
        });
    // These three roles are the ones PlanListView::dataChanged takes for a pure selection change.
    // Adding another here without adding it there would bring back the full layout of the list on
    // each click.
    if (span)
        Q_EMIT dataChanged(index(span->first), index(span->last),
                           {SelectedRole, AccessibilityValueRole, Qt::AccessibleTextRole});
}

// The artefact is looked up last, after the kind is known, because a header or note has none.
// Without authorisation no row is interactive, whatever its artefact allows. The row must be in
// range.
bool PlanListModel::isInteractive(int row) const
{
    const review::PlanEntry &entry = m_entries.at(row);
    return entry.kind == Kind::row && !entry.docker && m_authorized && Selection::canSelect(item(row));
}

bool PlanListModel::isSelected(int row) const
{
    const review::PlanEntry &entry = m_entries.at(row);
    // Docker rows never show a selection, whatever the id set holds.
    return entry.kind == Kind::row && !entry.docker && m_selectedRows[size_t(row)];
}

int PlanListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has children only under the invalid root index; a valid parent is an entry and
    // has none.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PlanListModel::data(const QModelIndex &index, int role) const
{
    // Checked before anything else, since entry() and isInteractive() both index the lists by row.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const int row = index.row();
    const review::PlanEntry &entry = m_entries.at(row);
    const bool isRow = entry.kind == Kind::row;
    const bool interactive = isInteractive(row);
    // An empty artefact that lets the reference below bind for headers and notes. Its contents are
    // not returned, as each case that reads the artefact first checks isRow or interactive, and
    // interactive implies a row.
    static const ArtefactItem none;
    const ArtefactItem &artefact = isRow ? item(row) : none;
    switch (role) {
    case KindRole:
        return int(entry.kind);
    case Qt::DisplayRole:
        if (isRow)
            return artefact.displayName;
        if (entry.kind == Kind::sectionHeader)
            return review::sectionTitle(entry.level);
        if (entry.kind == Kind::dockerHeader)
            return title(EcosystemCategory::docker);
        return entry.kind == Kind::note ? closingNote() : QVariant();
    case IdentifierRole:
        return interactive ? review::rowIdentifier(artefact) : QString();
    case ItemIdRole:
        return isRow ? QVariant::fromValue(artefact.id) : QVariant();
    case SelectedRole:
        return isSelected(row);
    case InteractiveRole:
        return interactive;
    case AccessibilityValueRole:
        return interactive ? review::rowAccessibilityValue(isSelected(row)) : QString();
    // Entries without an artefact are read out by their display text, so a header speaks its title
    // and the note its full wording.
    case Qt::AccessibleTextRole:
        return isRow ? review::accessibilitySummary(artefact) : data(index, Qt::DisplayRole);
    case AccessibilityHintRole:
    // Both roles share one answer: how to toggle an interactive row, or why another row is
    // read-only, with Docker told apart. Headers and the note get an empty string.
    case Qt::AccessibleDescriptionRole:
        if (!isRow)
            return QString();
        return interactive ? review::toggleHint() : review::readOnlyHint(entry.docker);
    default:
        return {};
    }
}

// Entries are enabled but not selectable in Qt's sense: the current row can move through them,
// while the selection lives in the model's own flags.
Qt::ItemFlags PlanListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// The view is the parent, so it deletes the delegate, and it is also kept for its viewport width
// and its focus state.
PlanRowDelegate::PlanRowDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}

// The room between the side paddings, never below 120. A viewport of 800 with a padding of 32
// gives 736; one of 150 would give 86 and is raised to 120.
int PlanRowDelegate::contentWidth() const
{
    return std::max(120, m_view->viewport()->width() - 2 * m_edgePadding);
}

// Trims the sides only. The view tests clicks against this rectangle, so a click in the side
// padding does not count as one on the row.
QRect PlanRowDelegate::rowRect(const QRect &itemRect) const
{
    return itemRect.adjusted(m_edgePadding, 0, -m_edgePadding, 0);
}

namespace {

// A painted piece as a pixmap at `ratio`, its ratio set before it is drawn.
QPixmap renderedAt(QWidget &piece, qreal ratio)
{
    // The piece is not in any layout, so nothing else would give it a size.
    piece.resize(piece.sizeHint());
    // Rounded up so that a fraction of a device pixel is not cut off: a width of 61 at a ratio of
    // 1.5 is 91.5 and becomes 92.
    QPixmap pixmap(QSize(qCeil(piece.width() * ratio), qCeil(piece.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // DrawChildren without the window background flag leaves the filled pixmap transparent around
    // the piece, so the panel shows through.
    piece.render(&pixmap, {}, {}, QWidget::DrawChildren);
    return pixmap;
}

} // namespace

// Rendered once for each level and ratio and then kept. The reference points into the hash, and a
// later insertion may move its values, so use it before asking for another badge.
const QPixmap &PlanRowDelegate::badge(SafetyLevel level, qreal ratio) const
{
    const QString key = QString::number(int(level)) + u'@' + QString::number(ratio);
    auto found = m_badges.find(key);
    if (found == m_badges.end()) {
        SafetyBadge badge(level, false);
        found = m_badges.insert(key, renderedAt(badge, ratio));
    }
    return *found;
}

// Cached like the badges, but the ratio alone is the key because the pill has no variants. A
// window moved to a screen with another ratio gets a second pixmap.
const QPixmap &PlanRowDelegate::recentlyActivePill(qreal ratio) const
{
    const QString key = QString::number(ratio);
    auto found = m_pills.find(key);
    if (found == m_pills.end()) {
        RecentlyActivePill pill;
        found = m_pills.insert(key, renderedAt(pill, ratio));
    }
    return *found;
}

const QPixmap &PlanRowDelegate::symbol(const QString &name, const QColor &color, int side, qreal ratio) const
{
    // Everything that changes the picture is in the key, alpha included through HexArgb; two
    // colours that differ only in alpha must not share a pixmap.
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(side) + u'@'
                        + QString::number(ratio);
    auto found = m_symbols.find(key);
    if (found == m_symbols.end())
        found = m_symbols.insert(key,
                                 QPixmap::fromImage(platform::renderSymbol(name, color, QSize(side, side), ratio)));
    return *found;
}

// The anatomy of each entry is drawn in planrowgeometry.h; a row has a
// divider above it unless it is its section's first.
// The height alone, without fitting a text into its room: the list asks it
// of every row whenever it lays out, which a plan of 100,000 rows makes
// costly. layout() takes its height from here, so the two never differ.
int PlanRowDelegate::rowHeight(const QModelIndex &index, int width) const
{
    // Holds only while the index comes straight from a PlanListModel; with a proxy model in
    // between the cast would be invalid.
    const auto *model = static_cast<const PlanListModel *>(index.model());
    const review::PlanEntry &entry = model->entry(index.row());
    // The width given here is the whole item's, padding included. It must be reduced as in layout,
    // or a description could wrap into a different number of lines in the two.
    const int areaWidth = std::max(0, width - 2 * m_edgePadding);
    int height = 0;
    switch (entry.kind) {
    case Kind::sectionHeader:
    case Kind::dockerHeader:
        height = review::planHeaderHeight(wrappedHeight(entry.kind == Kind::sectionHeader
                                                            ? review::sectionDescription(entry.level)
                                                            : dockerDescription(),
                                                        AppTheme::captionFont(), areaWidth),
                                          planMetrics);
        break;
    case Kind::note:
        // The note wraps in a narrower column than a header's description, since its symbol takes
        // part of the width; layout measures it with the same width.
        height = review::planNoteHeight(
            wrappedHeight(closingNote(), AppTheme::captionFont(), review::planNoteTextWidth(areaWidth, planMetrics)),
            planMetrics);
        break;
    case Kind::row:
        // Row texts stay on one line, so the height depends on the fonts and on whether there is a
        // rebuild hint, not on the width or the wording.
        height = review::planRowHeight(planLineHeights(), model->item(index.row()).rebuildHint.has_value(),
                                       planMetrics);
        break;
    case Kind::emptyFocus:
        break;
    }
    // The last entry carries the space below the list, equal to the side padding: with 32 it is 32
    // taller than an equal entry further up.
    if (index.row() == model->rowCount() - 1)
        height += m_edgePadding;
    return height;
}

// Measures the entry's texts, lets the review::layOutPlan* functions place them, then shortens the
// texts to the room they got. Positions count from the item's top-left corner and already include
// the left padding. Parts that the entry lacks keep their default empty rectangles, which paint
// and rowTexts test.
PlanRowDelegate::Layout PlanRowDelegate::layout(const QModelIndex &index, int width) const
{
    const auto *model = static_cast<const PlanListModel *>(index.model());
    const review::PlanEntry &entry = model->entry(index.row());
    const int left = m_edgePadding;
    const int areaWidth = std::max(0, width - 2 * m_edgePadding);
    Layout layout;
    const auto advance = [](const QString &text, const QFont &font) {
        return QFontMetrics(font).horizontalAdvance(text);
    };
    // The text shortened to the width it was given, and its rectangle no
    // wider than what is drawn.
    const auto shown = [](const QString &text, const QFont &font, const QRect &rect,
                          Qt::TextElideMode mode = Qt::ElideRight) {
        const QFontMetrics metrics(font);
        const QString fitted = fittedText(metrics, text, mode, rect.width());
        // In a room of 200, a text 80 wide gets a rectangle of 80, so rowTexts reports the extent
        // of the words and not the free space after them.
        QRect drawn = rect;
        drawn.setWidth(std::min(rect.width(), metrics.horizontalAdvance(fitted)));
        return Text{fitted, drawn};
    };

    switch (entry.kind) {
    case Kind::sectionHeader:
    case Kind::dockerHeader: {
        const bool isSection = entry.kind == Kind::sectionHeader;
        const QString title = isSection ? review::sectionTitle(entry.level) : tarnel::title(EcosystemCategory::docker);
        const QString found = review::foundText(entry.count);
        const QString description = isSection ? review::sectionDescription(entry.level) : dockerDescription();
        // The badge is asked for at ratio 1 because only its size in points matters here; paint
        // fetches the one for its own device.
        const review::PlanHeaderSizes sizes{
            isSection ? badge(entry.level).deviceIndependentSize().toSize() : QSize(dockerSymbolSide, dockerSymbolSide),
            advance(title, AppTheme::headlineFont()), advance(found, AppTheme::captionFont()),
            wrappedHeight(description, AppTheme::captionFont(), areaWidth)};
        const review::PlanHeaderGeometry placed = review::layOutPlanHeader(left, areaWidth, sizes, planMetrics);
        layout.symbol = placed.symbol;
        layout.title = shown(title, AppTheme::headlineFont(), placed.title);
        layout.found = shown(found, AppTheme::captionFont(), placed.found);
        layout.description = Text{description, placed.description};
        break;
    }
    case Kind::note: {
        const int noteHeight = wrappedHeight(closingNote(), AppTheme::captionFont(),
                                             review::planNoteTextWidth(areaWidth, planMetrics));
        const review::PlanNoteGeometry placed = review::layOutPlanNote(left, areaWidth, noteHeight, planMetrics);
        layout.symbol = placed.symbol;
        layout.note = Text{closingNote(), placed.note};
        break;
    }
    case Kind::row: {
        const ArtefactItem &item = model->item(index.row());
        // A known size and its substitute text use different fonts. paint makes the same choice,
        // and the two must agree or the text would not fit its measured width.
        const QFont sizeFont = review::showsSize(item) ? AppTheme::subheadlineFont() : AppTheme::captionFont();
        const QString size = review::sizeText(item);
        // Names, paths and the hint come from outside: measured as they are
        // drawn, on one line.
        const QString name = oneLineText(item.displayName);
        const QString folder = item.project ? oneLineText(review::projectFolderName(item)) : QString();
        const QString location = oneLineText(review::locationText(item));
        const QString hint = item.rebuildHint ? oneLineText(*item.rebuildHint) : QString();
        // The pill, folder and hint sizes are set only when the artefact has them; otherwise the
        // defaults stand and the placing function sees that they are absent.
        review::PlanRowSizes sizes;
        sizes.lines = planLineHeights();
        sizes.sizeWidth = advance(size, sizeFont);
        sizes.badge = badge(item.safetyLevel).deviceIndependentSize().toSize();
        sizes.nameWidth = advance(name, AppTheme::subheadlineFont());
        if (item.isRecentlyActive)
            sizes.pill = recentlyActivePill().deviceIndependentSize().toSize();
        if (item.project)
            sizes.folderWidth = advance(folder, AppTheme::captionFont());
        sizes.locationWidth = advance(location, AppTheme::monoFont());
        if (item.rebuildHint)
            sizes.hintWidth = advance(hint, AppTheme::labelFont());
        const review::PlanRowGeometry placed = review::layOutPlanRow(left, areaWidth, sizes, planMetrics);
        layout.panel = placed.panel;
        layout.symbol = placed.mark;
        // Not passed through shown: the size text is drawn whole, never shortened, in the
        // rectangle it was given.
        layout.size = Text{size, placed.size};
        layout.badge = placed.badge;
        layout.name = shown(name, AppTheme::subheadlineFont(), placed.name);
        layout.pill = placed.pill;
        if (item.project)
            layout.folder = shown(folder, AppTheme::captionFont(), placed.folder);
        // Shortened in the middle, so both the start of the path and its last part, usually the
        // telling one, stay readable.
        layout.location = shown(location, AppTheme::monoFont(), placed.location, Qt::ElideMiddle);
        layout.hintSymbol = placed.hintSymbol;
        if (item.rebuildHint)
            layout.hint = shown(hint, AppTheme::labelFont(), placed.hint);
        break;
    }
    case Kind::emptyFocus:
        break;
    }
    // Taken from rowHeight and not from the placed parts, so the height the list reserved is the
    // height painted into.
    layout.height = rowHeight(index, width);
    return layout;
}

// The rectangle must be the whole item's, not the one from rowRect: layout subtracts the padding
// itself and would do so twice. The rectangles come back in the coordinates of the one passed in.
QList<RowTextGeometry::Text> PlanRowDelegate::rowTexts(const QRect &row, const QModelIndex &index) const
{
    const Layout parts = layout(index, row.width());
    QList<Text> texts;
    for (const Text &text : {parts.title, parts.found, parts.description, parts.size, parts.name, parts.folder,
                             parts.location, parts.hint, parts.note}) {
        if (!text.rect.isEmpty())
            texts.append({text.text, text.rect.translated(row.topLeft())});
    }
    // The badge and pill are painted as pixmaps and have no text of their own in the layout, so
    // they are entered under a label to take part in the check.
    if (!parts.badge.isEmpty())
        texts.append({u"safety badge"_s, parts.badge.translated(row.topLeft())});
    if (!parts.pill.isEmpty())
        texts.append({recentlyActiveTitle(), parts.pill.translated(row.topLeft())});
    return texts;
}

// The width comes from the viewport and not from the style option. Adding the padding back to
// contentWidth makes rowHeight arrive at exactly that content width again.
QSize PlanRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = contentWidth() + 2 * m_edgePadding;
    return {width, rowHeight(index, width)};
}

// Recomputes the layout for the item's width and draws it in order: panel, highlight, divider and
// focus ring first, then the mark, texts and pixmaps on top. An entry of the emptyFocus kind draws
// nothing.
void PlanRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const PlanListModel *>(index.model());
    const review::PlanEntry &entry = model->entry(index.row());
    const Layout parts = layout(index, option.rect.width());
    // Taken from the device painted on, so pixmaps are sharp on a scaled screen while keeping the
    // size in points that layout reserved.
    const qreal ratio = painter->device()->devicePixelRatioF();
    painter->save();
    // Layout positions start at the item's corner, so after this they can be used as they are.
    painter->translate(option.rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const auto drawLine = [painter](const Text &text, const QFont &font, const QColor &color,
                                    Qt::Alignment alignment = Qt::AlignLeft) {
        painter->setFont(font);
        painter->setPen(color);
        // One pixel of room on the far side, so a text as wide as its
        // rectangle is not clipped.
        const QRect rect = alignment & Qt::AlignRight ? text.rect.adjusted(-1, 0, 0, 0)
                                                      : text.rect.adjusted(0, 0, 1, 0);
        painter->drawText(rect, alignment | Qt::AlignVCenter | Qt::TextSingleLine, text.text);
    };
    const auto drawWrapped = [painter](const Text &text, const QFont &font, const QColor &color) {
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(text.rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text.text);
    };

    if (entry.kind == Kind::sectionHeader || entry.kind == Kind::dockerHeader) {
        const QPixmap &pixmap = entry.kind == Kind::sectionHeader
                                    ? badge(entry.level, ratio)
                                    : symbol(u"cube.box"_s, AppTheme::textSecondary(), dockerSymbolSide, ratio);
        painter->drawPixmap(QPointF(parts.symbol.topLeft()) - QPointF(0, 0.5), pixmap);
        drawLine(parts.title, AppTheme::headlineFont(), AppTheme::textPrimary());
        drawLine(parts.found, AppTheme::captionFont(), AppTheme::textTertiary());
        drawWrapped(parts.description, AppTheme::captionFont(), AppTheme::textSecondary());
    } else if (entry.kind == Kind::note) {
        painter->drawPixmap(parts.symbol.topLeft(),
                            symbol(u"checkmark.shield"_s, AppTheme::safe(), planMetrics.noteSymbolSide, ratio));
        drawWrapped(parts.note, AppTheme::captionFont(), AppTheme::textSecondary());
    } else if (entry.kind == Kind::row) {
        const QRect &row = parts.panel;
        // The slice of the rounded panel: extend the panel past the row where
        // the panel goes on, and clip to the row.
        const QRectF panel = QRectF(row).adjusted(0, entry.first ? 0 : -2 * panelRadius, 0,
                                                  entry.last ? 0 : 2 * panelRadius);
        // This inner pair confines the clip to the panel, highlight, divider and ring; the texts
        // and symbols below are drawn without it.
        painter->save();
        painter->setClipRect(row);
        paintGlassPanel(*painter, panel, panelRadius, AppTheme::panelFill());
        const bool selected = model->isSelected(index.row());
        // Filled along the same extended panel shape, so the highlight is rounded only at the
        // section's first and last row and stays square between them.
        if (selected) {
            QPainterPath shape;
            shape.addRoundedRect(panel, panelRadius, panelRadius);
            painter->fillPath(shape, AppTheme::highlightFill());
        }
        // Drawn after the highlight, which would otherwise cover it, and inside the row's own top
        // edge, so it needs no extra height.
        if (!entry.first)
            painter->fillRect(QRect(row.left(), row.top(), row.width(), int(orv::ORVLineWidth::divider)),
                              AppTheme::subtleFill());
        // The ring goes round the row itself, not the extended panel, so it closes on all four
        // sides. It also needs the view's focus, so it disappears when the focus moves elsewhere.
        if (orv::ORVStyle::showsFocusRing(option) && m_view->hasFocus())
            orv::ORVStyle::drawFocusRing(*painter, QRectF(row), AppLayout::listRowRingRadius);
        painter->restore();

        const ArtefactItem &item = model->item(index.row());
        QString markName;
        QColor markColor;
        // The mark follows from the model's present state, not from the layout: the same layout
        // serves a checked and an unchecked row, which is why a selection change needs only a
        // repaint.
        switch (review::rowMark(model->isInteractive(index.row()), selected, entry.docker, entry.level)) {
        case review::RowMark::checked:
            markName = u"checkmark.square.fill"_s;
            markColor = AppTheme::accent();
            break;
        case review::RowMark::unchecked:
            markName = u"square"_s;
            markColor = AppTheme::textTertiary();
            break;
        case review::RowMark::lock:
            markName = u"lock.fill"_s;
            markColor = AppTheme::textTertiary();
            break;
        case review::RowMark::protectedLock:
            markName = u"lock.fill"_s;
            markColor = AppTheme::protectedColor();
            break;
        case review::RowMark::eye:
            markName = u"eye"_s;
            markColor = AppTheme::review();
            break;
        }
        painter->drawPixmap(parts.symbol.topLeft(), symbol(markName, markColor, planMetrics.markSide, ratio));

        const bool known = review::showsSize(item);
        drawLine(parts.size, known ? AppTheme::subheadlineFont() : AppTheme::captionFont(),
                 known ? AppTheme::textPrimary() : AppTheme::textTertiary(), Qt::AlignRight);
        painter->drawPixmap(parts.badge.topLeft(), badge(item.safetyLevel, ratio));

        drawLine(parts.name, AppTheme::subheadlineFont(), AppTheme::textPrimary());
        if (!parts.pill.isEmpty())
            painter->drawPixmap(parts.pill.topLeft(), recentlyActivePill(ratio));
        if (!parts.folder.rect.isEmpty())
            drawLine(parts.folder, AppTheme::captionFont(), AppTheme::textSecondary());
        drawLine(parts.location, AppTheme::monoFont(), AppTheme::textTertiary());
        // The symbol's rectangle decides for both symbol and text, since they are shown together
        // or not at all.
        if (!parts.hintSymbol.isEmpty()) {
            painter->drawPixmap(parts.hintSymbol.topLeft(), symbol(u"arrow.clockwise"_s, AppTheme::textSecondary(),
                                                                   planMetrics.hintSymbolSide, ratio));
            drawLine(parts.hint, AppTheme::labelFont(), AppTheme::textSecondary());
        }
    }
    painter->restore();
}

// The model is used but not owned. The delegate is a child of the view and goes with it, as
// setItemDelegate does not take ownership.
PlanListView::PlanListView(PlanListModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new PlanRowDelegate(this))
{
    setObjectName(u"review-card-scroll"_s);
    setModel(model);
    setItemDelegate(m_delegate);
    // Qt's own selection is switched off: the selected rows are the model's flags, and a second
    // selection could disagree with them.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Entries differ much in height, so scrolling by whole items would jump unevenly.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Laid out again only when the width changes (resizeEvent): a header
    // that grows by a line must not re-measure thousands of rows.
    setResizeMode(QListView::Fixed);
    // Headers, rows and the note have different heights; with uniform sizes Qt would give all of
    // them the height of one.
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The screen brings the current row into view (ReviewView), once the
    // button is up; Qt's own scroll to a pressed row comes a double-click's
    // interval after the press, under the button still held.
    setAutoScroll(false);
    verticalScrollBar()->setSingleStep(24);
    // The style's light scroll bar would glare on the dark screen.
    QPalette bar = verticalScrollBar()->palette();
    bar.setColor(QPalette::Window, AppTheme::panelFill());
    bar.setColor(QPalette::Base, AppTheme::panelFill());
    bar.setColor(QPalette::Button, AppTheme::cardFill());
    bar.setColor(QPalette::Light, AppTheme::cardFill());
    bar.setColor(QPalette::Midlight, AppTheme::cardFill());
    bar.setColor(QPalette::Mid, AppTheme::panelFill());
    bar.setColor(QPalette::Dark, AppTheme::panelFill());
    bar.setColor(QPalette::Shadow, AppTheme::panelFill());
    // The palette above is a copy, so the changed colours take effect only when it is set here.
    verticalScrollBar()->setPalette(bar);
    // The screen's gradient shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    showBackgroundThrough(this);
}

// In viewport coordinates, without the side padding. A row scrolled out of sight still has a
// rectangle, which then lies outside the viewport.
QRect PlanListView::rowRectOf(const QUuid &id) const
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return {};
    return m_delegate->rowRect(visualRect(m_model->index(row)));
}

// The common end of a click and of Space. It only announces the wish: the row's mark stays as it
// is until selectionChanged or setEntries is called on the model.
void PlanListView::toggleRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_model->isInteractive(row))
        return;
    Q_EMIT toggled(m_model->item(row));
}

// Takes one of three ways: the full QListView handling when more than the selection may have
// changed, the plain base handling for a single row or while assistive technology listens, and
// otherwise one repaint of the viewport. Flipping rows 3 to 90 thus costs one repaint of what is
// visible.
void PlanListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    const auto selectionOnly = [](int role) {
        return role == PlanListModel::SelectedRole || role == PlanListModel::AccessibilityValueRole
               || role == Qt::AccessibleTextRole;
    };
    // In Qt an empty role list means that anything may have changed, so it must take the full
    // path; all_of on its own would be true for an empty list.
    if (roles.isEmpty() || !std::all_of(roles.cbegin(), roles.cend(), selectionOnly))
        QListView::dataChanged(topLeft, bottomRight, roles);
    // A selection never changes a row's height, so the rows are repainted
    // without what QListView does on any change of data: lay every row out
    // again, and place each row of a span to repaint only the union, both
    // of which cost far more than the change at 100,000 rows.
    else if (topLeft == bottomRight || QAccessible::isActive())
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        viewport()->update();
}

// A change of height alone leaves each wrapped text as it was and needs no new layout. The layout
// is scheduled, not run at once, so several resizes in a row can share one.
void PlanListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

void PlanListView::updateGeometries()
{
    QListView::updateGeometries();
    if (std::exchange(m_entriesHeight, entriesHeight()) != m_entriesHeight)
        Q_EMIT entriesHeightChanged();
}

// Accepts any number: the row of an invalid index is -1 and gives false, so callers need not check
// the index first.
bool PlanListView::hasPath(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const review::PlanEntry &entry = m_model->entry(row);
    return entry.kind == Kind::row && !entry.docker;
}

void PlanListView::copyToClipboard(const QString &path) const
{
    // Created at the first copy and shared by all lists; a writer that was handed in takes
    // precedence over it.
    static platform::SystemClipboardWriter systemClipboard;
    (m_clipboard ? *m_clipboard : systemClipboard).write(path);
}

// Lets Qt work out the target, then moves it off entries that cannot show focus. With a header at
// 0, rows 1 and 2, a header at 3 and row 4, Down from 2 reaches 3 and goes on to 4. Up from 1
// reaches 0, finds nothing above and returns to 1.
QModelIndex PlanListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex moved = QListView::moveCursor(action, modifiers);
    if (!moved.isValid())
        return moved;
    // A header or the closing note would take the focus and show no ring:
    // the nearest row in the key's direction, else the nearest the other
    // way (Home looks down from the top, End up from the bottom).
    const bool upwards = action == MoveUp || action == MoveLeft || action == MovePageUp || action == MoveHome
                         || action == MovePrevious;
    // Starts with the given row itself, so a target that is already an artefact row is kept. It
    // gives -1 when it runs off either end.
    const auto rowFrom = [this](int row, int step) {
        for (; row >= 0 && row < m_model->rowCount(); row += step) {
            if (m_model->entry(row).kind == Kind::row)
                return row;
        }
        return -1;
    };
    int row = rowFrom(moved.row(), upwards ? -1 : 1);
    if (row < 0)
        row = rowFrom(moved.row(), upwards ? 1 : -1);
    // A list without any artefact row leaves the current index where it was.
    return row < 0 ? currentIndex() : m_model->index(row);
}

void PlanListView::keyPressEvent(QKeyEvent *event)
{
    // The view's own Copy would take the row's title ("pip cache"), and a
    // header's title, where a path is what the group screen's Copy gives.
    if (event->matches(QKeySequence::Copy)) {
        // Accepted even when there is no path, so on a header or Docker row Copy does nothing and
        // leaves the clipboard as it was.
        if (hasPath(currentIndex().row()))
            copyToClipboard(m_model->item(currentIndex().row()).path);
        event->accept();
        return;
    }
    // Handled here and not passed on, as the base class has its own use for Space. With a modifier
    // held the key does go to the base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (currentIndex().isValid())
            toggleRow(currentIndex().row());
        event->accept();
        return;
    }
    // Runs before the scrolling below because it moves the current row, through moveCursor. Home
    // then makes the first artefact row current, and scrollToTop shows the header above it.
    QListView::keyPressEvent(event);
    // The list's ends show whole: the header above the first row, the
    // closing note below the last.
    if (event->key() == Qt::Key_Home)
        scrollToTop();
    else if (event->key() == Qt::Key_End)
        scrollToBottom();
}

void PlanListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Focus from the keyboard lands on the first artefact row rather than a
    // section header, so Space acts at once and the ring shows where.
    if (event->reason() == Qt::MouseFocusReason)
        return;
    // Coming back to the list keeps the row the user left, as long as it is an artefact row.
    if (currentIndex().isValid() && m_model->entry(currentIndex().row()).kind == Kind::row)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->entry(row).kind == Kind::row) {
            setCurrentIndex(m_model->index(row));
            return;
        }
    }
}

// Remembers where a click began. A press in the side padding or below the last entry stores -1,
// which no valid row equals, so its release toggles nothing.
void PlanListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() && m_delegate->rowRect(visualRect(index)).contains(event->position().toPoint())
                       ? index.row()
                       : -1;
    QListView::mousePressEvent(event);
}

// A row toggles only if the left button goes down and up on the same row's panel: pressing on 4
// and releasing on 5 does nothing, so a press can be called off by dragging away.
void PlanListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Read and cleared in one step, so one press can toggle at most once.
    const int pressed = std::exchange(m_pressedRow, -1);
    if (index.isValid() && index.row() == pressed
        && m_delegate->rowRect(visualRect(index)).contains(event->position().toPoint()))
        toggleRow(index.row());
}

void PlanListView::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard the menu is for the current row, below it.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = fromKeyboard ? currentIndex() : indexAt(event->pos());
    // An invalid index gives an empty rectangle here and a row of -1 below, so both tests fail and
    // the event goes to the base class.
    const QRect row = index.isValid() ? m_delegate->rowRect(visualRect(index)) : QRect();
    if (!hasPath(index.row()) || (!fromKeyboard && !row.contains(event->pos()))) {
        QListView::contextMenuEvent(event);
        return;
    }
    // popup returns at once, so the menu must outlive this function. It lives on the heap, deletes
    // itself on closing, and as a child goes with the view at the latest.
    auto *menu = new QMenu(this);
    menu->setObjectName(u"planRowPathMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(copyPathTitle());
    // The path is captured by value when the menu opens, so a model reset while it is open neither
    // changes nor invalidates what is copied.
    connect(copy, &QAction::triggered, this, [this, path = m_model->item(index.row()).path] { copyToClipboard(path); });
    // The row's rectangle is in viewport coordinates, so it is mapped from the viewport, not from
    // the view.
    menu->popup(fromKeyboard ? viewport()->mapToGlobal(row.bottomLeft()) : event->globalPos());
}

} // namespace tarnel
