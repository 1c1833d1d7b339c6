/*
 * Draws project storage as a treemap and turns clicks on it into review requests. Cards enter
 * through the view, which totals them and hands them to the map; the map turns them into weighted
 * nodes, gets one rectangle per weight and places a tile on each. A tile picks its rules from its
 * size and node, then lays out a header and, when there is room, a bar of segments, one for each
 * safety class. Clicks travel back the same way: the tile emits a class, or none for the header,
 * the map adds the cards of that tile's node, and the view forwards the signal. Tiles are reused
 * by key between layouts, so hover and focus can outlast new content.
 */
#include "screens/overview/repositorytreemapview.h"
#include "screens/overview/charttexts.h"

#include "base/formatting.h"
#include "base/saturating.h"
#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "model/modeltexts.h"
#include "platform/symbols/symbols.h"
#include "screens/overview/growthviews.h"
#include "screens/overview/overviewtexts.h"
#include "screens/overview/treemaplayout.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/fittedtext.h"
#include "widgets/layoutbuilder.h"
#include "widgets/paintedbutton.h"
#include "widgets/tabchain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

// What keeps a tile from one layout to the next: the node's id
// (treemapNodeID), which joins the ids of its cards. For a node of several
// cards, which may stand for nearly every repository, a hash of those ids
// with their number takes its place, without the joined text.
QString treemapTileKey(const RepositoryTreemapNode &node)
{
    // A tile is found again only when this string comes out the same, so whatever goes into it
    // decides which changes keep a tile and which replace it. Bytes are not hashed here for a node
    // of several cards, so new sizes alone leave its key as it was.
    const std::span<const GroupCard> cards = node.cards();
    if (cards.size() == 1)
        return cards.front().id();
    // Each round's result seeds the next one, so the order of the cards counts as well as the
    // cards themselves.
    size_t hash = 0;
    for (const GroupCard &card : cards)
        hash = qHash(card.key, ::qHash(static_cast<int>(card.mode), hash));
    // The number is padded to 16 hexadecimal digits: three cards with the hash 0xab give
    // "3:00000000000000ab".
    return QStringLiteral("%1:%2").arg(cards.size()).arg(quint64(hash), 16, 16, QLatin1Char('0'));
}

constexpr qreal tileRadius = 8;
// A segment's corners are square; the ring only softens them.
constexpr qreal segmentRingRadius = 2;
// The narrowest segment holds the focus ring's two sides with as much room
// between them.
static_assert(treemapSegmentMinimumWidth >= 4 * orv::ORVLineWidth::focusRing,
              "a segment at the minimum width shows its focus ring");
constexpr qreal segmentFillOpacity = 0.14;
constexpr int hoverMilliseconds = 120;

// Geometry is whole pixels; the edges are rounded, not the sizes, so that
// neighbours keep the gap the inset left between them.
QRect roundedGeometry(const QRectF &rect)
{
    // For example, edges at 10.4 and 20.6 become 10 and 21, and a neighbour starting at 24.6
    // starts at 25, so the gap stays 4. Rounding the width 10.2 by itself would end the first
    // rectangle at 20 and widen the gap to 5.
    const int left = qRound(rect.left());
    const int top = qRound(rect.top());
    return QRect(left, top, qRound(rect.right()) - left, qRound(rect.bottom()) - top);
}

// In whole pixels from whole hundredths, so that no step lands a pixel short
// of the size the fit measured.
QFont scaledFont(QFont font, int percent)
{
    // A font set in points reports -1 as its pixel size, so its point size is then taken as the
    // pixel count. Division drops the fraction: 13 pixels at 85 percent give 1105 / 100 = 11. The
    // lower bound of 1 is there because Qt refuses a pixel size of zero.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, font.pixelSize() * percent / 100));
    else
        font.setPixelSize(std::max(1, int(std::floor(font.pointSizeF() * percent / 100))));
    return font;
}

// Inside the tile's outline, so segments leave it visible.
QPainterPath tileShape(const QSize &size)
{
    // The radius shrinks by the same amount as the rectangle, which keeps the inner curve
    // concentric with the tile's corner.
    constexpr qreal outline = orv::ORVLineWidth::border;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(outline, outline, -outline, -outline),
                         tileRadius - outline, tileRadius - outline);
    return shape;
}

QWidget *legendEntry(const QString &text, const QColor &color)
{
    QWidget *entry = layouting::Row{layouting::Spacing{AppLayout::legendSwatchSpacing},
                                    symbolLabel(QStringLiteral("square.fill"), color, 9),
                                    textLabel(text, AppTheme::labelFont(), color)}
                         .emerge(QStringLiteral("treemapLegendEntry"));
    // With a fixed policy the entry stays at its size hint, so spare width in the legend does not
    // stretch it.
    entry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return entry;
}

} // namespace

RepositoryTreemapTileHeader::RepositoryTreemapTileHeader(QWidget *parent) : PaintedButton(tileRadius, parent)
{
    setObjectName(QStringLiteral("treemapTileHeader"));
}

// The tile calls this on every arrange, before it asks for neededHeight, which reads the node and
// rules stored here.
void RepositoryTreemapTileHeader::setNode(const RepositoryTreemapNode &node, const TreemapTileRules &rules,
                                          double tileWidth)
{
    m_node = node;
    m_rules = rules;
    m_tileWidth = tileWidth;
    setToolTip(orv::plainTextToolTip(treemapTileToolTip(node)));
    setAccessibleName(treemapTileHelp(node));
    update();
}

// The tallest of icon, text column and trailing column decides, plus the padding above and below:
// with padding 8, an icon of 28, texts of 31 and a trailing column of 15 the result is 16 + 31 =
// 47. The gaps of 1 under the title and 2 above the badge are the ones paintContent draws with, so
// both places have to change together.
int RepositoryTreemapTileHeader::neededHeight() const
{
    const QFont titleFont = m_rules.compact ? AppTheme::captionFont() : AppTheme::subheadlineFont();
    qreal texts = textLineHeight(titleFont);
    if (m_rules.showsSubtitle)
        texts += 1 + textLineHeight(AppTheme::labelFont());
    qreal trailing = textLineHeight(m_rules.compact ? AppTheme::labelFont() : AppTheme::captionFont());
    if (m_rules.showsBadge && m_node.growthChange)
        trailing += 2 + ScanGrowthBadge(*m_node.growthChange, false).sizeHint().height();
    return int(std::ceil(2 * m_rules.padding + std::max({qreal(m_rules.iconSide), texts, trailing})));
}

// │p│ [icon] │8│ title / subtitle … │≥4│ ● Recent │8│ 1.2 GB / [badge] │p│
void RepositoryTreemapTileHeader::paintContent(QPainter &painter)
{
    // After releaseNode the header may still be repainted before the next setNode. The node then
    // has no cards, and nothing is drawn for it.
    if (m_node.cards().empty())
        return;
    const QRectF area = QRectF(rect()).adjusted(m_rules.padding, m_rules.padding, -m_rules.padding, -m_rules.padding);
    const qreal centreY = area.center().y();

    const QRectF icon(area.left(), centreY - m_rules.iconSide / 2.0, m_rules.iconSide, m_rules.iconSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::highlightFill());
    painter.drawRoundedRect(icon, 6, 6);
    const qreal symbol = m_rules.symbolSize;
    platform::paintSymbol(painter, QRectF(icon.center() - QPointF(symbol / 2, symbol / 2), QSizeF(symbol, symbol)),
                          treemapNodeSymbol(m_node), AppTheme::accent());

    // Trailing column: bytes over the badge.
    const QFont bytesFont = m_rules.compact ? AppTheme::labelFont() : AppTheme::captionFont();
    const QString bytes = formatBytes(treemapNodeDetectedBytes(m_node));
    // The badge is a widget without a parent that lives only for this paint; it is measured here
    // and rendered into the header's painter below.
    std::optional<ScanGrowthBadge> badge;
    if (m_rules.showsBadge && m_node.growthChange)
        badge.emplace(*m_node.growthChange, false);
    const qreal bytesWidth = textAdvance(bytesFont, bytes);
    const qreal trailingWidth = std::max(bytesWidth, badge ? qreal(badge->sizeHint().width()) : 0.0);

    // Each label whole or not at all; the tooltip always names the size.
    const QString recent = recentTileLabel();
    const QFont labelFont = AppTheme::labelFont();
    // This must equal the room the mark takes when drawn: dot 8, gap 4, text, and 4 before the
    // title. A text 40 wide therefore needs 56, and the dot alone needs 12.
    qreal recencyWidth = 0;
    if (m_rules.recency == TreemapTileRules::Recency::label)
        recencyWidth = 8 + 4 + textAdvance(labelFont, recent) + 4;
    else if (m_rules.recency == TreemapTileRules::Recency::dot)
        recencyWidth = 8 + 4;
    const QFont titleFont = m_rules.compact ? AppTheme::captionFont() : AppTheme::subheadlineFont();
    // The first width is what remains beside the icon and its gap of 8. The last is the advance of
    // one wide letter with an ellipsis, a measure for the shortest title worth drawing.
    const TreemapHeaderFit fit = treemapHeaderFit(area.width() - m_rules.iconSide - 8, trailingWidth, recencyWidth,
                                                  textAdvance(titleFont, QStringLiteral("W\u2026")));

    // The right edge still free for text. Each part drawn from the right moves it left, so the
    // order is bytes, recency, title: from 200, a trailing column of 50 moves it to 142, and a dot
    // then to 130.
    qreal textRight = area.right();
    if (fit.showsBytes) {
        const qreal trailingHeight = textLineHeight(bytesFont) + (badge ? 2 + badge->sizeHint().height() : 0);
        const qreal trailingTop = centreY - trailingHeight / 2;
        painter.setFont(bytesFont);
        painter.setPen(AppTheme::textPrimary());
        painter.drawText(QRectF(area.right() - bytesWidth, trailingTop, bytesWidth, textLineHeight(bytesFont)),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, bytes);
        if (badge) {
            // The badge is never shown and no layout sizes it, so it needs its size set before
            // render can draw it whole.
            badge->resize(badge->sizeHint());
            painter.save();
            painter.translate(area.right() - badge->width(), trailingTop + textLineHeight(bytesFont) + 2);
            // DrawChildren without DrawWindowBackground leaves out the badge's window background,
            // so the tile's fill shows behind it.
            badge->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.restore();
        }
        textRight = area.right() - trailingWidth - 8;
    }

    // Recency mark.
    if (fit.showsRecency) {
        if (m_rules.recency == TreemapTileRules::Recency::label) {
            const qreal width = 8 + 4 + textAdvance(labelFont, recent);
            const QRectF mark(textRight - width, centreY - textLineHeight(labelFont) / 2, width,
                              textLineHeight(labelFont));
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::accent());
            painter.drawEllipse(QRectF(mark.left(), centreY - 4, 8, 8));
            painter.setPen(AppTheme::accent());
            painter.setFont(labelFont);
            painter.drawText(mark.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, recent);
            textRight = mark.left() - 4;
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::accent());
            painter.drawEllipse(QRectF(textRight - 8, centreY - 4, 8, 8));
            textRight -= 8 + 4;
        }
    }

    // Title and subtitle.
    if (fit.titleWidth <= 0)
        return;
    const QString subtitle = m_rules.showsSubtitle ? treemapNodeSubtitle(m_node) : QString();
    const qreal left = icon.right() + 8;
    // The fit only decides whether there is a title; its width comes from what the parts drawn
    // before have left. The bound at zero keeps the rectangle and the eliding from getting a
    // negative width.
    const qreal width = std::max(0.0, textRight - left);
    // An empty subtitle takes no line here, so the title alone is centred. neededHeight still
    // counts that line whenever the rules show subtitles.
    const qreal textHeight = textLineHeight(titleFont)
                             + (subtitle.isEmpty() ? 0 : 1 + textLineHeight(AppTheme::labelFont()));
    const qreal top = centreY - textHeight / 2;
    painter.setFont(titleFont);
    painter.setPen(AppTheme::textPrimary());
    painter.drawText(QRectF(left, top, width, textLineHeight(titleFont)),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(titleFont).elidedText(oneLineText(treemapNodeTitle(m_node)), Qt::ElideRight, width));
    if (!subtitle.isEmpty()) {
        painter.setFont(AppTheme::labelFont());
        painter.setPen(AppTheme::textTertiary());
        painter.drawText(
            QRectF(left, top + textLineHeight(titleFont) + 1, width, textLineHeight(AppTheme::labelFont())),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetricsF(AppTheme::labelFont()).elidedText(subtitle, Qt::ElideRight, width));
    }
}

// The class stays the same for the button's whole life: the object name and the tile's click
// handler are both tied to it. The tile makes new buttons when the classes change and uses
// setSegment only for new measures.
RepositoryTreemapSegment::RepositoryTreemapSegment(const TreemapSliceSegment &segment, QWidget *parent)
    : PaintedButton(segmentRingRadius, parent)
    , m_segment(segment)
{
    setObjectName(QStringLiteral("treemapSegment-") + rawValue(segment.level));
}

void RepositoryTreemapSegment::setSegment(const TreemapSliceSegment &segment, const QPainterPath &clip)
{
    m_segment = segment;
    m_clip = clip;
    update();
}

// ┃ 1.2 GB        class colour at 14 %, a 2-point bar of the colour on the
// ┃ Rebuildable   leading edge; texts centred vertically.
void RepositoryTreemapSegment::paintContent(QPainter &painter)
{
    const QColor colour = AppTheme::color(m_segment.level);
    const QRectF r(rect());
    // A path that is still empty means that no clip has been set; clipping to it would hide the
    // whole segment.
    if (!m_clip.isEmpty())
        painter.setClipPath(m_clip);
    painter.fillRect(r, orv::withOpacity(colour, segmentFillOpacity));
    painter.fillRect(QRectF(r.left(), r.top(), orv::ORVLineWidth::marker, r.height()), colour);
    // Laid over the resting tint rather than replacing it, so the two opacities add to each other.
    if (isHovered())
        painter.fillRect(r, orv::withOpacity(colour, 0.08));

    const QRectF content = r.adjusted(m_segment.horizontalPadding, 0, -m_segment.horizontalPadding, 0);
    const QFont bytesFont = m_segment.largeByteFont ? AppTheme::subheadlineFont() : AppTheme::labelFont();
    const QString bytes = formatBytes(m_segment.bytes);
    const QString className = chartLabel(m_segment.level);
    // Each line whole or not at all; the tooltip always names the size.
    const TreemapSegmentFit fit = treemapSegmentFit(
        content.width(), [&](int percent) { return textAdvance(scaledFont(bytesFont, percent), bytes); },
        textAdvance(AppTheme::labelFont(), className), m_segment.showsClassName);
    // The height is that of the unscaled font, so shrinking the bytes does not move the class
    // name. Both lines are centred as one block: 16 + 4 + 13 = 33 in a segment 100 high starts at
    // 33.5.
    const qreal bytesHeight = fit.showsBytes() ? textLineHeight(bytesFont) : 0;
    const qreal nameHeight = fit.showsClassName ? textLineHeight(AppTheme::labelFont()) : 0;
    const qreal gap = fit.showsBytes() && fit.showsClassName ? 4 : 0;
    const qreal top = r.center().y() - (bytesHeight + gap + nameHeight) / 2;
    if (fit.showsBytes()) {
        // Not elided: the fit measured this very font, and eliding compares
        // fractional widths that can cut a text the rounded-up advance let in.
        painter.setPen(AppTheme::textPrimary());
        painter.setFont(scaledFont(bytesFont, fit.bytesScalePercent));
        painter.drawText(QRectF(content.left(), top, content.width() + 1, bytesHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, bytes);
    }
    if (fit.showsClassName) {
        painter.setFont(AppTheme::labelFont());
        painter.setPen(colour);
        painter.drawText(QRectF(content.left(), top + bytesHeight + gap, content.width() + 1, nameHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, className);
    }
}

RepositoryTreemapTile::RepositoryTreemapTile(QWidget *parent)
    : QWidget(parent)
    , m_header(new RepositoryTreemapTileHeader(this))
    , m_divider(new QWidget(this))
    , m_hoverAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("treemapTile"));
    // With this attribute Qt sends HoverEnter and HoverLeave besides Enter and Leave. The event
    // handler takes both pairs, and setHovering ignores the repeat.
    setAttribute(Qt::WA_Hover);
    fillBackground(m_divider, AppTheme::subtleFill());
    m_hoverAnimation->setDuration(hoverMilliseconds);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toReal();
        update();
    });
    // No class stands for the whole node; the segments send their own class through the same
    // signal.
    connect(m_header, &QAbstractButton::clicked, this, [this] { Q_EMIT reviewRequested(std::nullopt); });
}

void RepositoryTreemapTile::setNode(const RepositoryTreemapNode &node)
{
    m_node = node;
    setAccessibleName(treemapTileAccessibleName(node));
    arrange();
}

// Tile and header each hold a copy of the node, so both must be cleared for the cards to be let
// go. Nothing is arranged again, which leaves the segments and the layout as they are.
void RepositoryTreemapTile::releaseNode()
{
    m_node = {};
    m_header->releaseNode();
}

bool RepositoryTreemapTile::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        setHovering(true);
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        setHovering(false);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// The animation starts from the amount reached so far, so a change of direction halfway does not
// jump: leaving at 0.4 fades from 0.4 to 0, again over the full duration. The early return keeps a
// second enter event from restarting it.
void RepositoryTreemapTile::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverAmount);
    m_hoverAnimation->setEndValue(hovering ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

void RepositoryTreemapTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Runs after a new node and after a resize, since rules, header height and segments depend on
// both. Buttons are made or dropped first and placed afterwards, when m_segments and the segments
// computed here match index by index.
void RepositoryTreemapTile::arrange()
{
    m_rules = treemapTileRules(QSizeF(size()), m_node);
    m_header->setNode(m_node, m_rules, width());
    // The header must have its node and rules by now, or this would measure the previous ones. A
    // tile lower than the header needs gives it all the height there is.
    const int headerHeight = std::min(height(), m_header->neededHeight());

    // Stays empty when the rules show no bar; the comparison below then finds a different count
    // and removes the old buttons.
    QList<TreemapSliceSegment> segments;
    if (m_rules.showsSliceBar)
        segments = treemapSliceSegments(treemapNodeSlices(m_node), width());
    // Segments are rebuilt only when the classes change, so focus stays.
    bool same = segments.size() == m_segments.size();
    // Only the classes and their order are compared. New bytes or widths keep the buttons and
    // reach them through setSegment.
    for (qsizetype i = 0; same && i < segments.size(); ++i)
        same = m_segments.at(i)->segment().level == segments.at(i).level;
    if (!same) {
        qDeleteAll(m_segments);
        m_segments.clear();
        for (const TreemapSliceSegment &segment : segments) {
            auto *button = new RepositoryTreemapSegment(segment, this);
            const SafetyLevel level = segment.level;
            connect(button, &QAbstractButton::clicked, this, [this, level] { Q_EMIT reviewRequested(level); });
            // A child made after its parent became visible stays hidden until it is shown
            // explicitly.
            button->show();
            m_segments.append(button);
        }
    }

    if (m_rules.showsSliceBar) {
        m_header->setGeometry(0, 0, width(), headerHeight);
        constexpr int dividerWidth = int(orv::ORVLineWidth::divider);
        m_divider->setGeometry(0, headerHeight, width(), dividerWidth);
        m_divider->show();
        const int barTop = headerHeight + dividerWidth;
        // Zero when header and divider already fill the tile, as a negative height would make no
        // valid geometry.
        const int barHeight = std::max(0, height() - barTop);
        for (qsizetype i = 0; i < segments.size(); ++i) {
            RepositoryTreemapSegment *button = m_segments.at(i);
            const TreemapSliceSegment &segment = segments.at(i);
            const QRect geometry = roundedGeometry(QRectF(segment.x, barTop, segment.framedWidth, barHeight));
            button->setGeometry(geometry);
            // The shape is in tile coordinates, the clip in those of the button: for a segment at
            // (60, 41) the tile's corner moves to (-60, -41). Only the segments that reach a
            // rounded corner lose anything to it.
            button->setSegment(segment, tileShape(size()).translated(-geometry.topLeft()));
            button->setToolTip(orv::plainTextToolTip(treemapSegmentToolTip(m_node, {segment.level, segment.bytes})));
            button->setAccessibleName(treemapSegmentAccessibleName(m_node, {segment.level, segment.bytes}));
        }
    } else {
        m_header->setGeometry(0, 0, width(), headerHeight);
        m_divider->hide();
    }
    update();
}

// ╭──────────────────────────╮  panel, panel3 while hovered (0.12 s ease-out);
// │ header                   │  clipped to radius 8, stroked in white at 12 %.
// ├──────────────────────────┤
// │ ┃ safe   ┃ costly ┃ …    │
// ╰──────────────────────────╯
void RepositoryTreemapTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the tile's edge, inset by half its width so
    // that the widget's edge does not cut it.
    const qreal half = orv::ORVLineWidth::border / 2;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    QPainterPath shape;
    shape.addRoundedRect(r, tileRadius - half, tileRadius - half);
    const QColor base = AppTheme::panelFill();
    const QColor hover = AppTheme::hoverFill();
    const qreal t = m_hoverAmount;
    // Each channel moves by the share t from the base to the hover colour: 0.10 and 0.20 give 0.15
    // at t = 0.5. Alpha is not passed on, so the fill is opaque.
    const QColor fill = QColor::fromRgbF(base.redF() + (hover.redF() - base.redF()) * t,
                                         base.greenF() + (hover.greenF() - base.greenF()) * t,
                                         base.blueF() + (hover.blueF() - base.blueF()) * t);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(AppTheme::chartOutline(), orv::ORVLineWidth::border));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

RepositoryTreemapMap::RepositoryTreemapMap(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("repository-treemap"));
    // The height never follows the content; a resize changes the layout through the width alone.
    setFixedHeight(int(treemapMapHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RepositoryTreemapMap::sizeHint() const
{
    return QSize(400, int(treemapMapHeight));
}

// Cards and comparison are kept because a resize lays the map out again without new content.
void RepositoryTreemapMap::setContent(const QList<GroupCard> &cards,
                                      const std::optional<ScanGrowthComparison> &comparison)
{
    m_cards = cards;
    m_comparison = comparison;
    relayout();
}

void RepositoryTreemapMap::releaseCards()
{
    m_cards = {};
    for (const QPointer<RepositoryTreemapTile> &tile : std::as_const(m_tiles)) {
        if (tile)
            tile->releaseNode();
    }
}

// The hash has no order of its own, so m_order supplies it. A tile that has been destroyed leaves
// a null pointer and is skipped.
QList<RepositoryTreemapTile *> RepositoryTreemapMap::tiles() const
{
    QList<RepositoryTreemapTile *> tiles;
    for (const QString &id : m_order) {
        if (RepositoryTreemapTile *tile = m_tiles.value(id))
            tiles.append(tile);
    }
    return tiles;
}

void RepositoryTreemapMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Nodes, weights and rectangles correspond by index. The nodes themselves depend on the width, so
// a resize may change which tiles exist, not only where they lie.
void RepositoryTreemapMap::relayout()
{
    const QList<RepositoryTreemapNode> nodes = treemapNodes(width(), m_cards, m_comparison);
    QList<double> weights;
    weights.reserve(nodes.size());
    for (const RepositoryTreemapNode &node : nodes)
        weights.append(treemapNodeWeight(node));
    const QList<QRectF> rects = treemapRects(weights, QRectF(0, 0, width(), height()));

    QHash<QString, QPointer<RepositoryTreemapTile>> kept;
    QStringList order;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (i >= rects.size())
            break;
        // A rectangle with nothing left after the inset gets no tile. A tile the node had before
        // then stays in m_tiles and is removed with the stale ones.
        const std::optional<QRectF> inset = insetTreemapRect(rects.at(i), treemapTileInset);
        if (!inset)
            continue;
        const RepositoryTreemapNode &node = nodes.at(i);
        const QString id = treemapTileKey(node);
        // Taking the tile out of the old hash leaves behind exactly those that no node claimed,
        // which the loop further down removes.
        QPointer<RepositoryTreemapTile> tile = m_tiles.take(id);
        if (!tile) {
            tile = new RepositoryTreemapTile(this);
            RepositoryTreemapTile *raw = tile;
            // Connected once, when the tile is made. The handler reads the node at the time of the
            // click, because a reused tile may have been given newer cards since.
            connect(tile, &RepositoryTreemapTile::reviewRequested, this, [this, raw](std::optional<SafetyLevel> level) {
                Q_EMIT reviewRequested(raw->node().cardList(), level);
            });
        }
        // The geometry comes first, as setNode arranges the tile by its current size.
        tile->setGeometry(roundedGeometry(*inset));
        tile->setNode(node);
        tile->show();
        kept.insert(id, tile);
        order.append(id);
    }
    // Tiles of nodes that are gone; deleted later, as a click on one of them
    // may be what led here.
    for (const QPointer<RepositoryTreemapTile> &stale : std::as_const(m_tiles)) {
        if (stale) {
            // Deletion waits for the event loop, so without hiding, the old tile would stay
            // visible over the new layout until then.
            stale->hide();
            stale->deleteLater();
        }
    }
    m_tiles = std::move(kept);
    m_order = std::move(order);
    // Tiles made now would come last in the window's Tab chain, after the
    // cards below the map: they go where the map is read, in node order,
    // which runs left to right and top to bottom.
    QList<QWidget *> stops;
    // tiles() reads m_tiles and m_order, so this has to come after both are replaced. Each header
    // is followed by its own segments.
    for (RepositoryTreemapTile *tile : tiles()) {
        stops.append(tile->header());
        for (RepositoryTreemapSegment *segment : tile->segments())
            stops.append(segment);
    }
    chainTabStopsAt(this, stops);
}

RepositoryTreemapView::RepositoryTreemapView(QWidget *parent)
    : QWidget(parent)
    , m_total(textLabel({}, AppTheme::subheadlineFont(), AppTheme::textPrimary(), QStringLiteral("treemapTotal")))
    , m_map(new RepositoryTreemapMap)
{
    using namespace layouting;
    setObjectName(QStringLiteral("repositoryTreemapView"));
    QList<QWidget *> entries;
    // One entry for each safety class in the order of allCases, and after them one for the mark of
    // recent activity.
    for (const SafetyLevel level : allCases<SafetyLevel>())
        entries.append(legendEntry(treemapLegendText(level), AppTheme::color(level)));
    entries.append(legendEntry(recentlyActiveTitle(), AppTheme::accent()));
    QWidget *legend = Flow{Spacing{AppLayout::legendSpacing}, entries}.emerge(QStringLiteral("treemapLegend"));

    Column{Spacing{AppLayout::rowSpacing},
           Row{Spacing{AppLayout::rowSpacing},
               stretched(
                   Column{Spacing{AppLayout::textSpacing},
                          textLabel(treemapTitle(), AppTheme::headlineFont(), AppTheme::textPrimary()),
                          textLabel(treemapSubtitle(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)},
                   1),
               // A growth badge, when there is one, goes in under the total.
               Column{Spacing{AppLayout::textSpacing},
                      aligned(textLabel(treemapTotalCaption(), AppTheme::labelFont(), AppTheme::textTertiary()),
                              Qt::AlignRight),
                      aligned(m_total, Qt::AlignRight)}
                   .bindTo(m_totalColumn)},
           m_map, legend}
        .attachTo(this);
    connect(m_map, &RepositoryTreemapMap::reviewRequested, this, &RepositoryTreemapView::reviewRequested);
}

void RepositoryTreemapView::setContent(const QList<GroupCard> &cards,
                                       const std::optional<ScanGrowthComparison> &comparison)
{
    // The sum goes through saturatingAdd, since overflow of a signed integer is undefined in C++.
    // It covers all cards passed in, whatever the map can show of them.
    qint64 total = 0;
    for (const GroupCard &card : cards)
        total = saturatingAdd(total, detectedBytes(card));
    m_total->setText(formatBytes(total));
    // The QPointer becomes null with the deletion. Without a comparison it stays null, and
    // deleting it again on the next call does nothing.
    delete m_badge;
    if (comparison) {
        auto *badge = new ScanGrowthBadge(comparison->totalChange, false);
        m_totalColumn->addWidget(badge, 0, Qt::AlignRight);
        m_badge = badge;
    }
    m_map->setContent(cards, comparison);
}

} // namespace tarnel
