/*
 * Shows a titled list of cards as rows of a single list view. GroupCardList::setContent hands the
 * rows to the model, whose reset makes the view fit its height to them. The delegate then fetches
 * each row's texts from the model, which builds them on first use, and has textLayout measure,
 * place and shorten them. Painting, tool tips and rowTexts each run textLayout again with the same
 * inputs, so they agree on every rectangle. A click or key press goes through openRow, and the
 * opened signal is passed on by GroupCardList.
 */
#include "screens/overview/groupcardlist.h"

#include "kits/ui/plaintext.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "model/modeltexts.h"
#include "platform/symbols/symbols.h"
#include "screens/overview/growthviews.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/fittedtext.h"
#include "widgets/layoutbuilder.h"
#include "widgets/paintedbutton.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

constexpr qreal cardIconFillOpacity = 0.12;
// Placing, painting and the size hint must all use this one set. The default argument of the
// geometry functions would bring back the struct's own pillSpacing.
constexpr GroupCardMetrics cardMetrics = [] {
    GroupCardMetrics metrics;
    metrics.pillSpacing = AppLayout::inlineSpacing;
    return metrics;
}();

// The width of a Recently active pill, which every row reckons with.
qreal pillWidth()
{
    // Measured on a temporary widget at the first call and kept for the life of the process. The
    // first call needs a running QApplication, as it creates a widget.
    static const qreal width = RecentlyActivePill().sizeHint().width();
    return width;
}

// The pill's size when the card shows it, else empty.
QSizeF pillSize(const GroupCardTexts &texts)
{
    // The empty size makes the layout leave the pill out, while pillWidth is still reckoned with
    // for the row.
    if (!texts.showsRecentlyActive)
        return {};
    static const QSizeF size = RecentlyActivePill().sizeHint();
    return size;
}

// The growth badge's size when the row shows one, else empty.
QSizeF badgeSize(const GroupCardListModel &model, int row)
{
    // Both conditions count: a change stored in a row of a list that is not a project list gives
    // no badge.
    const std::optional<ScanGrowthChange> &change = model.row(row).growthChange;
    if (!model.isProject() || !change)
        return {};
    // Depends on the change itself, so it is measured anew for each row and call, unlike the pill.
    return ScanGrowthBadge(*change, false).sizeHint();
}

// Draws a widget that is never shown, at a point given in the painter's coordinates.
void renderWidget(QPainter *painter, QWidget &widget, const QPointF &topLeft)
{
    // No layout has sized the widget, so it takes its size hint, the same size the layout reserved
    // for it.
    widget.resize(widget.sizeHint());
    painter->save();
    painter->translate(topLeft);
    // DrawChildren without DrawWindowBackground leaves out the window background, so the row's
    // hover fill stays visible behind the widget.
    widget.render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}

} // namespace

GroupCardListModel::GroupCardListModel(QObject *parent) : QAbstractListModel(parent) {}

// Replaces all rows at once. References obtained earlier from row() or texts() must not be used
// afterwards.
void GroupCardListModel::setRows(QList<Row> rows, bool isProject)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_isProject = isProject;
    // One empty slot per row: texts() relies on both lists having the same length. Old texts
    // cannot be kept, since they depend on the card and on isProject.
    m_texts.assign(std::size_t(m_rows.size()), std::nullopt);
    // Emits modelReset, on which the view reads the new row count, so the members must be set
    // before this.
    endResetModel();
}

int GroupCardListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, and a card has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

const GroupCardTexts &GroupCardListModel::texts(int index) const
{
    // The cache is mutable so that const callers such as data() and paint can fill it. The index
    // must be within the current rows.
    std::optional<GroupCardTexts> &slot = m_texts.at(std::size_t(index));
    if (!slot)
        slot = groupCardTexts(m_rows.at(index).card, m_isProject);
    return *slot;
}

QVariant GroupCardListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an index kept from a longer list before it reaches the unguarded lookups below.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return texts(index.row()).displayTitle;
    case Qt::AccessibleTextRole:
        return texts(index.row()).accessibleName;
    // The hint is the same for each row, so asking for it does not build the row's texts.
    case Qt::AccessibleDescriptionRole:
        return groupCardAccessibleHint();
    case CardIdRole:
        return m_rows.at(index.row()).card.id();
    default:
        return {};
    }
}

ProjectGroupCardView::ProjectGroupCardView(QObject *parent) : QStyledItemDelegate(parent) {}

// Works in three steps: measure each text at its natural width, let layOutGroupCard place them,
// then shorten those that got less room. The sizes of pill and badge come from the caller because
// they depend on the row's data.
ProjectGroupCardView::TextLayout ProjectGroupCardView::textLayout(const GroupCardTexts &texts, QSizeF pillSize,
                                                                  QSizeF badgeSize, const QRect &row)
{
    const QFont titleFont = AppTheme::subheadlineFont();
    const QFont labelFont = AppTheme::labelFont();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF labelMetrics(labelFont);
    GroupCardSizes sizes;
    sizes.titleLineHeight = titleMetrics.height();
    sizes.labelLineHeight = labelMetrics.height();
    // The same converted string is measured here and shortened below, so the width and the drawn
    // text belong together.
    const QString title = oneLineText(texts.displayTitle);
    sizes.titleWidth = textAdvance(titleFont, title);
    sizes.subtitleWidth = textAdvance(labelFont, texts.subtitle);
    sizes.sizeWidth = textAdvance(titleFont, texts.sizeText);
    sizes.phraseWidth = textAdvance(labelFont, texts.safetyPhrase);
    sizes.noneWidth = textAdvance(labelFont, noBreakdownText());
    for (const BreakdownChip &chip : texts.chips)
        sizes.chipTextWidths.append(textAdvance(labelFont, chip.text));
    // Two separate inputs: the reckoned width steers whether the chips fit, for cards without a
    // pill too, while sizes.pill decides whether one is placed.
    sizes.reckonedPillWidth = pillWidth();
    sizes.pill = pillSize;
    sizes.badge = badgeSize;
    const GroupCardGeometry placed = layOutGroupCard(row, sizes, cardMetrics);

    // A text given less than its natural width is shortened to it, and its
    // rectangle is no wider than what is drawn.
    const auto fitted = [](const QFontMetricsF &metrics, const QFont &font, const QString &text, qreal natural,
                           QRectF &rect, bool trailing) {
        // The geometry caps each width at the natural one with std::min, so a text with enough
        // room has exactly its natural width and needs no tolerance here.
        if (rect.width() >= natural)
            return text;
        const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
        // The shortened text is usually a little narrower than its room. The bound covers the case
        // where textAdvance measures it wider than the room.
        const qreal width = std::min(rect.width(), textAdvance(font, shown));
        // The right edge of a trailing text stays put. With a room of 92 and a shown width of 86,
        // the left edge moves 6 to the right; a leading text would lose those 6 at its right.
        if (trailing)
            rect.setLeft(rect.right() - width);
        else
            rect.setWidth(width);
        return shown;
    };
    TextLayout layout;
    layout.blocks = placed.blocks;
    layout.title = placed.title;
    // Only layout.title shrinks here. The pill was placed from the unshortened rectangle and does
    // not move along.
    layout.elidedTitle = fitted(titleMetrics, titleFont, title, sizes.titleWidth, layout.title, false);
    layout.pill = placed.pill;
    layout.subtitle = placed.subtitle;
    layout.elidedSubtitle = fitted(labelMetrics, labelFont, texts.subtitle, sizes.subtitleWidth, layout.subtitle,
                                   false);
    // The amount, the chips and "None" are taken over as placed; only the title, subtitle and
    // phrase go through fitted.
    layout.size = placed.size;
    layout.phrase = placed.phrase;
    layout.elidedPhrase = fitted(labelMetrics, labelFont, texts.safetyPhrase, sizes.phraseWidth, layout.phrase, true);
    layout.badge = placed.badge;
    layout.chips = placed.chips;
    layout.none = placed.none;
    return layout;
}

QList<RowTextGeometry::Text> ProjectGroupCardView::rowTexts(const QRect &row, const QModelIndex &index) const
{
    // Gives null for an invalid index or a model of another type, and the row then reports no
    // texts.
    const auto *model = qobject_cast<const GroupCardListModel *>(index.model());
    if (!model)
        return {};
    const GroupCardTexts &texts = model->texts(index.row());
    const TextLayout layout = textLayout(texts, pillSize(texts), badgeSize(*model, index.row()), row);
    QList<Text> result{{layout.elidedTitle, layout.title.toAlignedRect()},
                       {layout.elidedSubtitle, layout.subtitle.toAlignedRect()},
                       {texts.sizeText, layout.size.toAlignedRect()},
                       {layout.elidedPhrase, layout.phrase.toAlignedRect()}};
    // The rectangle is empty both when the card has no pill and when its title block was too
    // narrow for one.
    if (!layout.pill.isEmpty())
        result.append({recentlyActiveTitle(), layout.pill.toAlignedRect()});
    // A fixed label stands in for the badge, which is a rendered widget and not one of the card's
    // texts.
    if (!layout.badge.isEmpty())
        result.append({QStringLiteral("growth badge"), layout.badge.toAlignedRect()});
    // Goes by the placed chips, not by texts.chips: in a narrow row the card has chips but none
    // are placed. Where they are placed, both lists have the same order.
    for (qsizetype i = 0; i < layout.chips.size(); ++i)
        result.append({texts.chips.at(i).text, layout.chips.at(i).toAlignedRect()});
    if (!layout.none.isEmpty())
        result.append({noBreakdownText(), layout.none.toAlignedRect()});
    // Rounded out to whole pixels, neighbours may touch: compare the
    // rectangles one pixel in from each side.
    for (Text &text : result)
        text.rect = text.rect.adjusted(0, 0, -1, -1);
    return result;
}

QSize ProjectGroupCardView::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Same for each index, as the view's uniform item sizes require.
    return QSize(groupCardNaturalWidth(cardMetrics), rowHeight);
}

// Paints from back to front: hover fill, divider and focus ring, then the icon and the blocks from
// left to right. Nothing is drawn without the list view, which holds the hovered row, or without
// the card model.
void ProjectGroupCardView::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const GroupCardListView *>(option.widget);
    const auto *model = qobject_cast<const GroupCardListModel *>(index.model());
    if (!view || !model)
        return;
    const int row = index.row();
    const GroupCardTexts &texts = model->texts(row);
    const GroupCardListModel::Row &data = model->row(row);
    const bool isProject = model->isProject();
    const QRect rowRect = option.rect;
    const TextLayout layout = textLayout(texts, pillSize(texts), badgeSize(*model, row), rowRect);
    const GroupCardBlocks &g = layout.blocks;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (view->hoveredRow() == row)
        painter->fillRect(rowRect, AppTheme::hoverFill());
    // Drawn along the top edge of each row but the first, so lines appear between rows only.
    if (row > 0)
        painter->fillRect(QRect(rowRect.left(), rowRect.top(), rowRect.width(), int(orv::ORVLineWidth::divider)),
                          AppTheme::subtleFill());
    if (orv::ORVStyle::showsFocusRing(option) && view->hasFocus())
        orv::ORVStyle::drawFocusRing(*painter, QRectF(rowRect), AppLayout::listRowRingRadius);

    // Icon on its tinted circle.
    const QColor iconColor = isProject ? AppTheme::accent() : AppTheme::costly();
    painter->setPen(Qt::NoPen);
    painter->setBrush(orv::withOpacity(iconColor, cardIconFillOpacity));
    painter->drawEllipse(g.icon);
    // Half of 14 is taken off the centre in both directions, which leaves 8 on each side within an
    // icon of 30.
    platform::paintSymbol(*painter, QRectF(g.icon.center() - QPointF(7, 7), QSizeF(14, 14)), texts.symbol, iconColor);

    // Title block: title (and pill), subtitle.
    const int line = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->setFont(AppTheme::subheadlineFont());
    painter->setPen(AppTheme::textPrimary());
    painter->drawText(layout.title, line, layout.elidedTitle);
    if (!layout.pill.isEmpty()) {
        // Built for this one paint and gone at the end of the block; renderWidget gives it the
        // size that was measured.
        RecentlyActivePill pill;
        renderWidget(painter, pill, layout.pill.topLeft());
    }
    painter->setFont(AppTheme::labelFont());
    painter->setPen(AppTheme::textTertiary());
    painter->drawText(layout.subtitle, line, layout.elidedSubtitle);

    // Size block: amount, then badge and safety phrase, trailing.
    const int trailing = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->setFont(AppTheme::subheadlineFont());
    // An amount that was not measured is shown in the fainter colour.
    painter->setPen(texts.sizeIsMeasured ? AppTheme::textPrimary() : AppTheme::textTertiary());
    painter->drawText(layout.size, trailing, texts.sizeText);
    painter->setFont(AppTheme::labelFont());
    painter->setPen(AppTheme::color(data.card.dominantSafety));
    painter->drawText(layout.phrase, trailing, layout.elidedPhrase);
    if (!layout.badge.isEmpty()) {
        // The badge rectangle is non-empty only if badgeSize found a change in this row, so
        // growthChange holds a value here. The false must match the one in badgeSize, or the
        // measured size may not fit.
        ScanGrowthBadge badge(*data.growthChange, false);
        renderWidget(painter, badge, layout.badge.topLeft());
    }

    // Breakdown chips, or "None".
    if (!layout.none.isEmpty()) {
        painter->setPen(AppTheme::textTertiary());
        painter->drawText(layout.none, trailing, noBreakdownText());
    }
    // The label font set for the phrase still applies, because renderWidget restores the painter
    // after the badge.
    for (qsizetype i = 0; i < layout.chips.size(); ++i) {
        const BreakdownChip &chip = texts.chips.at(i);
        const QRectF &r = layout.chips.at(i);
        painter->setPen(Qt::NoPen);
        // A chip without a level gets a neutral dot.
        painter->setBrush(chip.colourLevel ? AppTheme::color(*chip.colourLevel) : AppTheme::textTertiary());
        painter->drawEllipse(
            QRectF(r.left(), r.center().y() - cardMetrics.chipDot / 2, cardMetrics.chipDot, cardMetrics.chipDot));
        painter->setPen(AppTheme::textSecondary());
        // Skips dot and gap, 7 + 5 = 12 by default. chipWidth added the same two, so what remains
        // is exactly the measured text width.
        painter->drawText(r.adjusted(cardMetrics.chipDot + cardMetrics.chipGap, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, chip.text);
    }

    platform::paintSymbol(*painter, g.chevron, QStringLiteral("chevron.right"), AppTheme::textTertiary());
    painter->restore();
}

// Finds the part under the pointer by laying the row out again in option.rect, which is in
// viewport coordinates like the event's position. Chips are tested first, then the size block.
bool ProjectGroupCardView::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    const auto *model = qobject_cast<const GroupCardListModel *>(index.model());
    if (!model || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const GroupCardTexts &texts = model->texts(index.row());
    const TextLayout layout = textLayout(texts, pillSize(texts), badgeSize(*model, index.row()), option.rect);
    const QList<QRectF> &rects = layout.chips;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), texts.chips.at(i).toolTip, view);
            return true;
        }
    }
    const GroupCardListModel::Row &data = model->row(index.row());
    // The whole size block answers, the amount and phrase included, not just the badge.
    if (model->isProject() && data.growthChange && layout.blocks.sizeBlock.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), growthBadge(*data.growthChange, false).helpText, view);
        return true;
    }
    // Takes down a tip left over from a chip the pointer has moved away from. Returning true marks
    // the event as handled, so the base class shows no tip of its own.
    QToolTip::hideText();
    return true;
}

GroupCardListView::GroupCardListView(QWidget *parent) : QListView(parent), m_model(new GroupCardListModel(this))
{
    setModel(m_model);
    // setItemDelegate does not take ownership; the view owns the delegate as its parent.
    setItemDelegate(new ProjectGroupCardView(this));
    setUniformItemSizes(true);
    // The view is made as tall as its rows, so scrolling is left to the area around it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The current index still moves with the arrow keys, and keyPressEvent opens that row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    // Without tracking, move events arrive only while a button is held, and the hover would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    showBackgroundThrough(this);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    // After a reset the old hovered row number could point at another card, so it is dropped until
    // the next mouse event. The height is fitted here and nowhere else.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_hoveredRow = -1;
        fitHeight();
    });
}

void GroupCardListView::openRow(int row)
{
    // The method is public, so a row outside the list is ignored. Receivers get a reference into
    // the model's rows and should copy the card if they need it after the next setRows.
    if (row >= 0 && row < m_model->rowCount())
        Q_EMIT opened(m_model->row(row).card);
}

QRect GroupCardListView::rowRect(int row) const
{
    // visualRect answers in viewport coordinates; adding the viewport's position turns them into
    // the view's own.
    return visualRect(m_model->index(row, 0)).translated(viewport()->pos());
}

QSize GroupCardListView::sizeHint() const
{
    return QSize(QListView::sizeHint().width(), m_model->rowCount() * ProjectGroupCardView::rowHeight);
}

void GroupCardListView::fitHeight()
{
    // Sets minimum and maximum alike, so a surrounding layout cannot squeeze the rows. Twelve rows
    // make 12 * 68 = 816, and an empty list has height 0.
    setFixedHeight(m_model->rowCount() * ProjectGroupCardView::rowHeight);
    updateGeometry();
}

void GroupCardListView::setHoveredRow(int row)
{
    // Mouse moves within one row end here and cause no repaint.
    if (row == m_hoveredRow)
        return;
    m_hoveredRow = row;
    viewport()->update();
}

// Only watches the events for hovering. Each one still goes on to QListView, which needs them for
// clicks and the current index.
bool GroupCardListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // Outside the rows indexAt gives an invalid index, whose row() is -1, the same value that
        // stands for no hover.
        setHoveredRow(indexAt(static_cast<QEnterEvent *>(event)->position().toPoint()).row());
        break;
    case QEvent::MouseMove:
        setHoveredRow(indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).row());
        break;
    case QEvent::Leave:
        setHoveredRow(-1);
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void GroupCardListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Returning here keeps QListView from also acting on the key. Without a current row the
        // key takes the normal path.
        if (currentIndex().isValid()) {
            openRow(currentIndex().row());
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

GroupCardList::GroupCardList(const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_title(textLabel({}, AppTheme::headlineFont(), AppTheme::textPrimary(), QStringLiteral("cardListTitle")))
    , m_subtitle(textLabel({}, AppTheme::captionFont(), AppTheme::textTertiary(), QStringLiteral("cardListSubtitle")))
    , m_view(new GroupCardListView)
{
    setObjectName(objectName);
    m_view->setObjectName(objectName + QStringLiteral("-cards"));
    // Signal connected to signal, so users of the list need not know the view inside.
    connect(m_view, &GroupCardListView::opened, this, &GroupCardList::opened);
    using namespace layouting;
    // No explicit minimum on the panel: it would replace the list's own, and
    // the storage section would squeeze the cards instead of scrolling.
    Column{Spacing{AppLayout::rowSpacing},
           Row{Spacing{AppLayout::inlineSpacing}, aligned(m_title, Qt::AlignBaseline),
               aligned(m_subtitle, Qt::AlignBaseline), Stretch{1}},
           glassPanel(m_view, AppLayout::chartPanelRadius, AppTheme::panelFill())}
        .attachTo(this);
}

void GroupCardList::setContent(const QString &title, const std::optional<QString> &subtitle,
                               QList<GroupCardListModel::Row> rows, bool isProject)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle.value_or(QString()));
    // No subtitle hides the label, while an empty but present one keeps it in the row.
    m_subtitle->setVisible(subtitle.has_value());
    // Resets the model, which in turn refits the view's height and clears the hover.
    m_view->cardModel()->setRows(std::move(rows), isProject);
}

QString GroupCardList::title() const
{
    return m_title->text();
}

QString GroupCardList::subtitle() const
{
    // isHidden tells only whether the label itself was hidden. isVisible would also be false while
    // the window is not yet shown, and the subtitle would then seem missing.
    return m_subtitle->isHidden() ? QString() : m_subtitle->text();
}

} // namespace tarnel
