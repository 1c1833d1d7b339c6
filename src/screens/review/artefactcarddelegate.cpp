/*
 * Measures and paints the cards of the artefact list and reports the texts they show. Both jobs
 * start from partSizes, which measures a card's pieces, and layOut, which passes them to
 * layOutCard for the rectangles. sizeHint needs only the height and goes through rowHeight, which
 * remembers heights per row and width, while paint and rowTexts take the full geometry. Text
 * widths, reason heights and badge pictures are cached inside const methods, so measuring also
 * changes the delegate's state. When an artefact changes but keeps its ID, its remembered heights
 * have to be dropped through forget or forgetAll.
 */
#include "screens/review/artefactcarddelegate.h"

#include "kits/ui/painting.h"
#include "kits/ui/plaintext.h"
#include "kits/ui/style.h"
#include "kits/ui/tokens.h"
#include "model/modeltexts.h"
#include "platform/platformwords.h"
#include "platform/symbols/symbols.h"
#include "screens/review/artefactcardlist.h"
#include "widgets/apptheme.h"
#include "widgets/fittedtext.h"
#include "widgets/viewpieces.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

// Used for both the panel and the open card's border, so the two follow the same curve.
constexpr qreal cardRadius = 16;
constexpr qreal checkboxSide = 18;
constexpr qreal actionIconSide = 12;
constexpr qreal hintIconSide = 11;
constexpr qreal iconSpacing = 5;
constexpr qreal openBorderOpacity = 0.5;

// Measuring, painting and rowTexts all take the title from here, so the width reserved belongs to
// the text that is drawn.
QString revealTitle()
{
    return platform::platformWords().revealCommand;
}
QString ignoreTitle()
{
    return cardIgnoreTitle();
}
QString detailsTitle()
{
    return cardDetailsTitle();
}

// A symbol followed by a text, as the card's action labels and hint show them.
QSizeF iconLabelSize(const QFontMetricsF &metrics, qreal textWidth, qreal iconSide)
{
    // Rounded up so that a label given its full size is not shortened: an icon of 12, the spacing
    // of 5 and a text of 40.3 make 57.3, which becomes 58.
    return QSizeF(std::ceil(iconSide + iconSpacing + textWidth), std::ceil(std::max(iconSide, metrics.height())));
}

// Measures the text on the spot. Callers that already hold a cached width use the other overload.
QSizeF iconLabelSize(const QFontMetricsF &metrics, const QString &text, qreal iconSide)
{
    return iconLabelSize(metrics, metrics.horizontalAdvance(text), iconSide);
}

// The text of a symbol and text label placed in `rect`, as it is drawn:
// shortened where the rectangle is narrower than the text.
QString shownIconLabelText(const QRectF &rect, qreal iconSide, const QString &text, const QFont &font)
{
    // Takes off the same icon and spacing that iconLabelSize added. rowTexts calls this as well,
    // so it reports the shortened text that is on screen.
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width() - iconSide - iconSpacing);
}

// Leaves its font and pen set on the painter, so a caller must set its own before drawing further
// text.
void paintIconLabel(QPainter &painter, const QRectF &rect, const QString &symbol, qreal iconSide, const QString &text,
                    const QFont &font, const QColor &color)
{
    const QRectF icon(rect.left(), rect.center().y() - iconSide / 2, iconSide, iconSide);
    platform::paintSymbol(painter, icon, symbol, color);
    const QRectF textRect = rect.adjusted(iconSide + iconSpacing, 0, 0, 0);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownIconLabelText(rect, iconSide, text, font));
}

QPixmap renderedPixmap(QWidget &widget, qreal ratio)
{
    // Polishing can change the font and style, and with them the size hint, so it has to come
    // before the resize.
    widget.ensurePolished();
    widget.resize(widget.sizeHint());
    // The pixmap is made in device pixels and then told its ratio, so the widget still paints in
    // logical units: 60 × 20 at a ratio of 2 gives 120 × 40 pixels.
    QPixmap pixmap(widget.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels; without this fill they would show around the rounded
    // shape.
    pixmap.fill(Qt::transparent);
    // Empty flags leave out the window background, which would cover the transparency, and also
    // child widgets. Only what the widget paints itself is captured.
    widget.render(&pixmap, QPoint(), QRegion(), QWidget::RenderFlags());
    return pixmap;
}

// Reverses the scaling of renderedPixmap, so 120 × 40 pixels at a ratio of 2 count as 60 × 20 in
// the layout.
QSizeF logicalSize(const QPixmap &pixmap)
{
    return QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
}

} // namespace

// The view is both the parent, which owns the delegate, and the source of the model, viewport and
// focus state. The metrics are taken once here, while paint asks AppTheme for its fonts each time,
// so sizes hold as long as both are the same fonts.
ArtefactCardDelegate::ArtefactCardDelegate(ArtefactCardListView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_nameMetrics(AppTheme::subheadlineFont())
    , m_titleMetrics(AppTheme::titleFont())
    , m_captionMetrics(AppTheme::captionFont())
    , m_monoMetrics(AppTheme::monoFont())
    , m_labelMetrics(AppTheme::labelFont())
{
    // A negative width marks a slot that is not in use yet.
    m_heightWidths.fill(-1);
}

qreal ArtefactCardDelegate::reasonHeight(const QString &reason, qreal width) const
{
    // Many artefacts share a reason; it is measured once per width.
    const std::pair<int, QString> key(int(width), reason);
    const auto found = m_reasonHeights.constFind(key);
    if (found != m_reasonHeights.constEnd())
        return *found;
    // The height of 1e6 lets the text wrap as far as it needs, and the floor of 1 keeps the
    // rectangle valid when no width is left. An empty reason takes no height at all. The flags and
    // font have to match those paint uses for the reason, or its lines would wrap differently from
    // what was measured.
    const qreal height = reason.isEmpty() ? 0
                                          : std::ceil(m_captionMetrics
                                                          .boundingRect(QRectF(0, 0, std::max<qreal>(1, width), 1e6),
                                                                        Qt::TextWordWrap, reason)
                                                          .height());
    m_reasonHeights.insert(key, height);
    return height;
}

QPixmap ArtefactCardDelegate::badgePixmap(SafetyLevel level, qreal ratio) const
{
    // Packs the level into the hundreds and the ratio, in tenths, below them: level value 2 at a
    // ratio of 1.5 gives 215. Levels stay apart as long as the ratio is below 10.
    const int key = int(level) * 100 + int(ratio * 10);
    auto found = m_badges.constFind(key);
    if (found != m_badges.constEnd())
        return *found;
    // Building and rendering a widget is costly, so it happens on a cache miss and not at each
    // paint.
    SafetyBadge badge(level, false);
    const QPixmap pixmap = renderedPixmap(badge, ratio);
    m_badges.insert(key, pixmap);
    return pixmap;
}

QPixmap ArtefactCardDelegate::recentlyActivePixmap(qreal ratio) const
{
    // Only the picture for the latest ratio is kept. The null test comes first because a null
    // pixmap reports a ratio of 1 and would pass for a finished one on a screen of that ratio.
    if (m_recentlyActive.isNull() || !qFuzzyCompare(m_recentlyActive.devicePixelRatio(), ratio)) {
        RecentlyActivePill pill;
        m_recentlyActive = renderedPixmap(pill, ratio);
    }
    return m_recentlyActive;
}

// The key is the text alone, so a cache must be used with one font only. That is why partSizes
// keeps separate caches for known and pending size texts.
qreal ArtefactCardDelegate::textWidth(const QFontMetricsF &metrics, QHash<QString, qreal> &cache,
                                      const QString &text) const
{
    const auto found = cache.constFind(text);
    if (found != cache.constEnd())
        return *found;
    return *cache.insert(text, metrics.horizontalAdvance(text));
}

CardPartSizes ArtefactCardDelegate::actionSizes() const
{
    // Measured at the first call and then shared by all delegates for the life of the program, so
    // the titles and the label font must be settled by then.
    static const QSizeF reveal = iconLabelSize(m_labelMetrics, revealTitle(), actionIconSide);
    static const QSizeF ignore = iconLabelSize(m_labelMetrics, ignoreTitle(), actionIconSide);
    static const QSizeF details = iconLabelSize(m_labelMetrics, detailsTitle(), actionIconSide);
    CardPartSizes sizes;
    sizes.reveal = reveal;
    sizes.ignore = ignore;
    sizes.details = details;
    return sizes;
}

int ArtefactCardDelegate::oneLineActionBarCardWidth() const
{
    // The qualifier is needed because this method hides the free function of the same name.
    // Rounding up makes the whole-pixel width wide enough.
    return int(std::ceil(tarnel::oneLineActionBarCardWidth(actionSizes())));
}

// Passing withName as false saves measuring the name and leaves its width at 0, but its height
// still counts. This is meant for height-only requests, so the card's height must not depend on
// the width of the name.
CardPartSizes ArtefactCardDelegate::partSizes(const ArtefactItem &item, bool withName) const
{
    const qreal ratio = m_view->devicePixelRatioF();
    CardPartSizes sizes = actionSizes();
    sizes.checkbox = QSizeF(checkboxSide, checkboxSide);
    const qreal nameWidth = withName ? textWidth(m_nameMetrics, m_nameWidths, oneLineText(item.displayName)) : 0;
    sizes.name = QSizeF(std::ceil(nameWidth), std::ceil(m_nameMetrics.height()));
    // Without this the pill keeps its default size; paint and rowTexts skip a pill whose rectangle
    // is empty.
    if (item.isRecentlyActive)
        sizes.pill = logicalSize(recentlyActivePixmap(ratio));
    const SizeText size = artefactSizeText(item);
    // paint picks its font by the same hasSize test. The two have to change together, or the text
    // would not match the room kept for it.
    const QFontMetricsF &sizeMetrics = size.hasSize ? m_titleMetrics : m_captionMetrics;
    const qreal sizeWidth = textWidth(sizeMetrics, size.hasSize ? m_sizeTextWidths : m_pendingSizeTextWidths,
                                      size.text);
    sizes.sizeText = QSizeF(std::ceil(sizeWidth), std::ceil(sizeMetrics.height()));
    sizes.badge = logicalSize(badgePixmap(item.safetyLevel, ratio));
    sizes.pathHeight = std::ceil(m_monoMetrics.height());
    if (item.rebuildHint) {
        const qreal hintWidth = textWidth(m_labelMetrics, m_hintWidths, oneLineText(*item.rebuildHint));
        sizes.hint = iconLabelSize(m_labelMetrics, hintWidth, hintIconSide);
    }
    return sizes;
}

CardGeometry ArtefactCardDelegate::layOut(const ArtefactCardState &card, qreal width, bool withName) const
{
    CardPartSizes sizes = partSizes(card.item(), withName);
    const QString &reason = card.item().reason;
    // The width left for the reason is known only during the layout, so its height is passed as a
    // function. It holds a reference to the card's reason and must not be called after the card is
    // gone.
    sizes.reasonHeight = [this, &reason](qreal reasonWidth) { return reasonHeight(reason, reasonWidth); };
    return layOutCard(width, sizes);
}

CardGeometry ArtefactCardDelegate::geometry(const ArtefactCardState &card, qreal width) const
{
    return layOut(card, width, true);
}

// Finds the slot that holds the heights for a width, or takes one over in turn. The turn follows
// the order in which slots were filled, not how recently they were used.
int ArtefactCardDelegate::widthSlot(int width) const
{
    const auto found = std::find(m_heightWidths.cbegin(), m_heightWidths.cend(), width);
    if (found != m_heightWidths.cend())
        return int(found - m_heightWidths.cbegin());
    const int slot = m_nextWidthSlot;
    m_nextWidthSlot = (m_nextWidthSlot + 1) % rememberedWidths;
    m_heightWidths[slot] = width;
    // The reused slot still holds heights measured for its former width, so every row has to lose
    // them before the new width is used.
    for (RowHeights &row : m_rowHeights)
        row.heights[slot] = -1;
    return slot;
}

int ArtefactCardDelegate::rowHeight(int row, int width) const
{
    const ArtefactCardState &card = m_view->cardModel()->card(row);
    const int slot = widthSlot(width);
    // Grows to the whole row count at once, so a pass over all rows does not resize at each step.
    // The reference below is taken afterwards, because resizing can move the entries.
    if (std::size_t(row) >= m_rowHeights.size())
        m_rowHeights.resize(std::max<std::size_t>(row + 1, m_view->cardModel()->rowCount()));
    RowHeights &remembered = m_rowHeights[row];
    // A row that showed another artefact when it was measured is measured
    // again.
    if (remembered.id != card.item().id) {
        remembered.id = card.item().id;
        remembered.heights.fill(-1);
    }
    // A negative value means not measured yet. The layout runs once per row and width, and later
    // calls return the stored number.
    if (remembered.heights[slot] < 0)
        remembered.heights[slot] = int(std::ceil(layOut(card, width, false).height));
    return remembered.heights[slot];
}

// Answers for a card that need not be the one in the model. The remembered height is used only if
// the model's row shows the same artefact; otherwise the card is measured and nothing is stored.
int ArtefactCardDelegate::cardHeight(const ArtefactCardState &card, int width) const
{
    const int row = m_view->cardModel()->rowOf(card.item().id);
    if (row >= 0 && m_view->cardModel()->card(row).showsSameArtefact(card))
        return rowHeight(row, width);
    return int(std::ceil(layOut(card, width, false).height));
}

// rowHeight notices a different ID in a row, but not new content under the same ID, so this is
// needed when such content can change the height. The text caches can stay, as they are keyed by
// the text itself.
void ArtefactCardDelegate::forget(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids) {
        const int row = m_view->cardModel()->rowOf(id);
        // An ID that is not in the model gives no valid row, and a row beyond the list has never
        // been measured. Neither has anything to forget.
        if (row >= 0 && std::size_t(row) < m_rowHeights.size())
            m_rowHeights[row].heights.fill(-1);
    }
}

void ArtefactCardDelegate::forgetAll()
{
    // The list is emptied, and rowHeight grows it again at the next request.
    m_rowHeights.clear();
}

QString ArtefactCardDelegate::shownName(const ArtefactItem &item, const CardGeometry &geometry) const
{
    // The half point is tolerance, so a name that just fits is not shortened over a rounding
    // difference.
    return m_nameMetrics.elidedText(oneLineText(item.displayName), Qt::ElideRight, geometry.name.width() + 0.5);
}

QString ArtefactCardDelegate::shownPath(const ArtefactItem &item, const CardGeometry &geometry) const
{
    // Shortening in the middle keeps both the start of the path and its last part readable.
    return m_monoMetrics.elidedText(oneLineText(item.path), Qt::ElideMiddle, geometry.path.width());
}

QList<RowTextGeometry::Text> ArtefactCardDelegate::rowTexts(const QRect &row, const QModelIndex &index) const
{
    // Row numbers of another model would pick the wrong card or none, so such an index gets no
    // texts.
    if (index.model() != m_view->cardModel())
        return {};
    const ArtefactItem &item = m_view->cardModel()->card(index.row()).item();
    const CardGeometry geometry = this->geometry(m_view->cardModel()->card(index.row()), row.width());
    const QString name = shownName(item, geometry);
    // The name's cell can be wider than its text. The rectangle is cut to the text that is shown,
    // so a 90-wide name in a 200-wide cell is reported as 90.
    const QRectF nameRect(
        geometry.name.topLeft(),
        QSizeF(std::min(geometry.name.width(), m_nameMetrics.horizontalAdvance(name)), geometry.name.height()));
    const QList<std::pair<QString, QRectF>> parts = {
        {name, nameRect},
        {recentlyActiveTitle(), geometry.pill},
        {item.reason, geometry.reason},
        {artefactSizeText(item).text, geometry.sizeText},
        {QStringLiteral("safety badge"), geometry.badge},
        {shownPath(item, geometry), geometry.path},
        {oneLineText(item.rebuildHint.value_or(QString())), geometry.hint},
    };
    const QList<std::pair<QString, QRectF>> controls = {
        {revealTitle(), geometry.reveal},
        {ignoreTitle(), geometry.ignore},
        {detailsTitle(), geometry.details},
    };
    // Rounded out to whole pixels, neighbours may touch: compare the
    // rectangles one pixel in from each side.
    const auto inRow = [&row](const QRectF &rect) {
        // The geometry is relative to the card's corner, so it is moved to the row's position, as
        // paint does by translating the painter.
        return rect.translated(row.topLeft()).toAlignedRect().adjusted(0, 0, -1, -1);
    };
    QList<Text> texts;
    for (const auto &[text, rect] : parts) {
        // Parts the card does not have, such as the pill or the hint, come with an empty rectangle
        // and are left out.
        if (!rect.isEmpty())
            texts.append({text, inRow(rect)});
    }
    // The full title goes along with the shown text, which may be shortened, so the two can be
    // compared.
    for (const auto &[title, rect] : controls)
        texts.append({shownIconLabelText(rect, actionIconSide, title, AppTheme::labelFont()), inRow(rect), title});
    return texts;
}

// The gap belongs to the row but not to the card, and the last row has none. The width comes from
// the viewport, not from the option, so the height is right only for rows as wide as the viewport.
QSize ArtefactCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const ArtefactCardModel *model = m_view->cardModel();
    const int width = m_view->viewport()->width();
    const int gap = index.row() + 1 < model->rowCount() ? int(CardMetrics().gap) : 0;
    return QSize(width, rowHeight(index.row(), width) + gap);
}

// ╭─ glass panel, radius 16, panel2; accent border at 50 % only when open ─╮
// │ checkbox │ name [pill] / reason          │ size / badge                │
// │ path, middle-elided                                                    │
// │ ↻ hint                                                                 │
// │ ────────────────────────────────────────────────────────────────────── │
// │ 📁 Reveal in Finder   ⊖ Ignore                              ▯ Details  │
// ╰────────────────────────────────────────────────────────────────────────╯
void ArtefactCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ArtefactCardState &card = m_view->cardModel()->card(index.row());
    const ArtefactItem &item = card.item();
    const CardGeometry geometry = this->geometry(card, option.rect.width());
    // Taken from the device being painted on, so the badge and pill pictures are rendered for its
    // resolution.
    const qreal ratio = painter->device()->devicePixelRatioF();

    // The view goes on using this painter for other rows, so the translation, fonts and pens set
    // here must be undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Uses the card's own height and not that of the row, which leaves the gap below the card
    // unpainted.
    const QRectF cardRect(QPointF(option.rect.topLeft()), QSizeF(option.rect.width(), geometry.height));
    paintGlassPanel(*painter, cardRect, cardRadius, AppTheme::cardFill());
    // Every card has the border's room; only the open one shows it, so
    // nothing moves when the panel opens or closes.
    if (card.isOpen)
        orv::strokeInside(*painter, cardRect, cardRadius, orv::withOpacity(AppTheme::accent(), openBorderOpacity),
                          orv::centredStrokeShowing(orv::ORVLineWidth::border));
    // From here on the rectangles of the geometry can be used as they are. The panel and border
    // above still needed the row's position.
    painter->translate(cardRect.topLeft());

    const CardCheckbox checkbox = cardCheckbox(card.lock, card.isSelected);
    platform::paintSymbol(*painter, geometry.checkbox, checkbox.symbol, cardToneColor(checkbox.tone));

    painter->setFont(AppTheme::subheadlineFont());
    painter->setPen(AppTheme::textPrimary());
    painter->drawText(geometry.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName(item, geometry));
    if (!geometry.pill.isEmpty())
        painter->drawPixmap(geometry.pill.topLeft(), recentlyActivePixmap(ratio));

    painter->setFont(AppTheme::captionFont());
    painter->setPen(AppTheme::textSecondary());
    painter->drawText(geometry.reason, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item.reason);

    const SizeText size = artefactSizeText(item);
    // The size is drawn large and in the primary colour once it is known; until then its
    // placeholder takes the small caption font.
    painter->setFont(size.hasSize ? AppTheme::titleFont() : AppTheme::captionFont());
    painter->setPen(size.hasSize ? AppTheme::textPrimary() : AppTheme::textTertiary());
    painter->drawText(geometry.sizeText, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, size.text);
    painter->drawPixmap(geometry.badge.topLeft(), badgePixmap(item.safetyLevel, ratio));

    painter->setFont(AppTheme::monoFont());
    painter->setPen(AppTheme::textTertiary());
    painter->drawText(geometry.path, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownPath(item, geometry));

    // Follows the same condition as partSizes, which reserves room only for a card that has a
    // hint.
    if (item.rebuildHint) {
        paintIconLabel(*painter, geometry.hint, QStringLiteral("arrow.clockwise"), hintIconSide,
                       oneLineText(*item.rebuildHint), AppTheme::labelFont(), AppTheme::textSecondary());
    }

    painter->fillRect(geometry.divider, AppTheme::hairline());

    paintIconLabel(*painter, geometry.reveal, QStringLiteral("folder"), actionIconSide, revealTitle(),
                   AppTheme::labelFont(), AppTheme::textSecondary());
    paintIconLabel(*painter, geometry.ignore, QStringLiteral("minus.circle"), actionIconSide, ignoreTitle(),
                   AppTheme::labelFont(), AppTheme::textSecondary());
    paintIconLabel(*painter, geometry.details, QStringLiteral("sidebar.right"), actionIconSide, detailsTitle(),
                   AppTheme::labelFont(), AppTheme::accent());

    // The keyboard's place inside the current card.
    if (m_view->showsFocusRing() && m_view->currentIndex() == index && m_view->focusedControl() != CardControl::none)
        orv::ORVStyle::drawFocusRing(*painter, focusRingBounds(geometry, m_view->focusedControl()), controlRingRadius);
    painter->restore();
}

// Maps a control to its rectangle in card coordinates. No control gives an empty rectangle, which
// callers have to test for.
QRectF controlArea(const CardGeometry &geometry, CardControl control)
{
    switch (control) {
    case CardControl::checkbox:
        return geometry.checkbox;
    case CardControl::path:
        return geometry.path;
    case CardControl::reveal:
        return geometry.reveal;
    case CardControl::ignore:
        return geometry.ignore;
    case CardControl::details:
        return geometry.details;
    case CardControl::none:
        break;
    }
    return {};
}

QRectF ArtefactCardDelegate::focusRingBounds(const CardGeometry &geometry, CardControl control)
{
    const QRectF area = controlArea(geometry, control);
    // An empty area is returned unchanged, because adding the margins would turn it into a small
    // ring around nothing.
    return area.isEmpty() ? area : area.marginsAdded(controlRingMargins);
}

bool ArtefactCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Only tooltips are handled here; other help requests keep the standard behaviour.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Asked by position and not by index, since different parts of one card can have different
    // tips.
    const QString text = m_view->toolTipAt(event->pos());
    // Hides a tip left over from another part of the card when the pointer rests where there is
    // none.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), orv::plainTextToolTip(text), view->viewport());
    // The event counts as handled even without a tip.
    return true;
}
QColor cardToneColor(CardTone tone)
{
    switch (tone) {
    case CardTone::accent:
        return AppTheme::accent();
    case CardTone::textSecondary:
        return AppTheme::textSecondary();
    case CardTone::textTertiary:
        return AppTheme::textTertiary();
    case CardTone::safe:
        return AppTheme::safe();
    case CardTone::costly:
        return AppTheme::costly();
    case CardTone::review:
        return AppTheme::review();
    case CardTone::protectedTone:
        return AppTheme::protectedColor();
    }
    // Only a value outside the enumerators gets here. Without a default in the switch, a compiler
    // can point out a tone that was added but not mapped.
    return AppTheme::textSecondary();
}

} // namespace tarnel
