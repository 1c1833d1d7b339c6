#include "screens/review/artefactcardlist.h"

#include "kits/ui/painting.h"
#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "platform/gui/clipboardwriter.h"
#include "platform/platformwords.h"
#include "platform/symbols/symbols.h"
#include "screens/review/selectedrows.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/paddedbutton.h"
#include "widgets/viewpieces.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

constexpr qreal kCardRadius = 16;
constexpr qreal kCheckboxSide = 18;
constexpr qreal kActionIconSide = 12;
constexpr qreal kHintIconSide = 11;
constexpr qreal kIconSpacing = 5;
constexpr qreal kOpenBorderOpacity = 0.5;
constexpr int kCheckboxHitMargin = 4;

QString revealTitle()
{
    return platform::platformWords().revealCommand;
}
QString ignoreTitle()
{
    return QStringLiteral("Ignore");
}
QString detailsTitle()
{
    return QStringLiteral("Details");
}

// A symbol followed by a text, as the card's action labels and hint show them.
QSizeF iconLabelSize(const QFontMetricsF &metrics, qreal textWidth, qreal iconSide)
{
    return QSizeF(std::ceil(iconSide + kIconSpacing + textWidth), std::ceil(std::max(iconSide, metrics.height())));
}

QSizeF iconLabelSize(const QFontMetricsF &metrics, const QString &text, qreal iconSide)
{
    return iconLabelSize(metrics, metrics.horizontalAdvance(text), iconSide);
}

void paintIconLabel(QPainter &painter, const QRectF &rect, const QString &symbol, qreal iconSide, const QString &text,
                    const QFont &font, const QColor &color)
{
    const QRectF icon(rect.left(), rect.center().y() - iconSide / 2, iconSide, iconSide);
    platform::paintSymbol(painter, icon, symbol, color);
    const QRectF textRect = rect.adjusted(iconSide + kIconSpacing, 0, 0, 0);
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

QString oneLine(QString text)
{
    // A line break in outside text would otherwise start a line nobody sees.
    text.replace(QLatin1Char('\n'), QChar(0x21B5));
    return text;
}

QPixmap renderedPixmap(QWidget &widget, qreal ratio)
{
    widget.ensurePolished();
    widget.resize(widget.sizeHint());
    QPixmap pixmap(widget.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    widget.render(&pixmap, QPoint(), QRegion(), QWidget::RenderFlags());
    return pixmap;
}

QSizeF logicalSize(const QPixmap &pixmap)
{
    return QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
}

} // namespace

// Model ---------------------------------------------------------------------

ArtefactCardState ArtefactCardState::of(ArtefactItem item)
{
    ArtefactCardState card;
    card.items.append(std::move(item));
    return card;
}

bool ArtefactCardState::showsSameArtefact(const ArtefactCardState &other) const
{
    // Cards made from one list are the same artefact by place, with no
    // field compared.
    return (items.constData() == other.items.constData() && index == other.index) || item() == other.item();
}

bool ArtefactCardState::operator==(const ArtefactCardState &other) const
{
    return isSelected == other.isSelected && lock == other.lock && isOpen == other.isOpen
           && canIgnoreProject == other.canIgnoreProject && showsSameArtefact(other);
}

ArtefactCardModel::ArtefactCardModel(QObject *parent) : QAbstractListModel(parent) {}

void ArtefactCardModel::setCards(const QList<ArtefactCardState> &cards)
{
    bool sameArtefacts = cards.size() == m_cards.size();
    for (qsizetype row = 0; sameArtefacts && row < cards.size(); ++row)
        sameArtefacts = cards.at(row).item().id == m_cards.at(row).item().id;
    if (!sameArtefacts) {
        beginResetModel();
        m_cards = cards;
        m_rows.clear();
        m_rows.reserve(m_cards.size());
        // Read through at(): the list is shared with the caller's, and a
        // write access would copy every card.
        for (qsizetype row = 0; row < m_cards.size(); ++row)
            m_rows.insert(m_cards.at(row).item().id, int(row));
        endResetModel();
        return;
    }
    QList<QUuid> changedContent;
    for (qsizetype row = 0; row < cards.size(); ++row) {
        if (m_cards.at(row) == cards.at(row))
            continue;
        if (!m_cards.at(row).showsSameArtefact(cards.at(row)))
            changedContent.append(cards[row].item().id);
        m_cards[row] = cards[row];
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }
    if (!changedContent.isEmpty())
        Q_EMIT contentChanged(changedContent);
}

void ArtefactCardModel::selectionChanged(const QList<QUuid> &ids, const QSet<QUuid> &selected)
{
    const auto span = review::applySelectionChange(
        ids, selected, [this](const QUuid &id) { return rowOf(id); },
        [this](int row, bool isSelected) {
            if (m_cards.at(row).isSelected == isSelected)
                return false;
            m_cards[row].isSelected = isSelected;
            return true;
        });
    if (span)
        Q_EMIT dataChanged(index(span->first), index(span->last), {SelectedRole});
}

int ArtefactCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant ArtefactCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const ArtefactCardState &card = m_cards.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.item().displayName;
    case Qt::AccessibleDescriptionRole:
        return card.item().path;
    case IdRole:
        return card.item().id;
    case SelectedRole:
        return card.isSelected;
    case OpenRole:
        return card.isOpen;
    default:
        return {};
    }
}

// Delegate --------------------------------------------------------------------

ArtefactCardDelegate::ArtefactCardDelegate(ArtefactCardListView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_nameMetrics(AppTheme::subheadlineFont())
    , m_titleMetrics(AppTheme::titleFont())
    , m_captionMetrics(AppTheme::captionFont())
    , m_monoMetrics(AppTheme::monoFont())
    , m_labelMetrics(AppTheme::labelFont())
{
    m_heightWidths.fill(-1);
}

qreal ArtefactCardDelegate::reasonHeight(const QString &reason, qreal width) const
{
    // Many artefacts share a reason; it is measured once per width.
    const std::pair<int, QString> key(int(width), reason);
    const auto found = m_reasonHeights.constFind(key);
    if (found != m_reasonHeights.constEnd())
        return *found;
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
    const int key = int(level) * 100 + int(ratio * 10);
    auto found = m_badges.constFind(key);
    if (found != m_badges.constEnd())
        return *found;
    SafetyBadge badge(level, false);
    const QPixmap pixmap = renderedPixmap(badge, ratio);
    m_badges.insert(key, pixmap);
    return pixmap;
}

QPixmap ArtefactCardDelegate::recentlyActivePixmap(qreal ratio) const
{
    if (m_recentlyActive.isNull() || !qFuzzyCompare(m_recentlyActive.devicePixelRatio(), ratio)) {
        RecentlyActivePill pill;
        m_recentlyActive = renderedPixmap(pill, ratio);
    }
    return m_recentlyActive;
}

qreal ArtefactCardDelegate::textWidth(const QFontMetricsF &metrics, QHash<QString, qreal> &cache,
                                      const QString &text) const
{
    const auto found = cache.constFind(text);
    if (found != cache.constEnd())
        return *found;
    return *cache.insert(text, metrics.horizontalAdvance(text));
}

CardPartSizes ArtefactCardDelegate::partSizes(const ArtefactItem &item, bool withName) const
{
    const qreal ratio = m_view->devicePixelRatioF();
    CardPartSizes sizes;
    sizes.checkbox = QSizeF(kCheckboxSide, kCheckboxSide);
    const qreal nameWidth = withName ? textWidth(m_nameMetrics, m_nameWidths, oneLine(item.displayName)) : 0;
    sizes.name = QSizeF(std::ceil(nameWidth), std::ceil(m_nameMetrics.height()));
    if (item.isRecentlyActive)
        sizes.pill = logicalSize(recentlyActivePixmap(ratio));
    const SizeText size = artefactSizeText(item);
    const QFontMetricsF &sizeMetrics = size.hasSize ? m_titleMetrics : m_captionMetrics;
    const qreal sizeWidth = textWidth(sizeMetrics, size.hasSize ? m_sizeTextWidths : m_pendingSizeTextWidths,
                                      size.text);
    sizes.sizeText = QSizeF(std::ceil(sizeWidth), std::ceil(sizeMetrics.height()));
    sizes.badge = logicalSize(badgePixmap(item.safetyLevel, ratio));
    sizes.pathHeight = std::ceil(m_monoMetrics.height());
    if (item.rebuildHint) {
        const qreal hintWidth = textWidth(m_labelMetrics, m_hintWidths, oneLine(*item.rebuildHint));
        sizes.hint = iconLabelSize(m_labelMetrics, hintWidth, kHintIconSide);
    }
    static const QSizeF reveal = iconLabelSize(m_labelMetrics, revealTitle(), kActionIconSide);
    static const QSizeF ignore = iconLabelSize(m_labelMetrics, ignoreTitle(), kActionIconSide);
    static const QSizeF details = iconLabelSize(m_labelMetrics, detailsTitle(), kActionIconSide);
    sizes.reveal = reveal;
    sizes.ignore = ignore;
    sizes.details = details;
    return sizes;
}

CardGeometry ArtefactCardDelegate::layOut(const ArtefactCardState &card, qreal width, bool withName) const
{
    CardPartSizes sizes = partSizes(card.item(), withName);
    const QString &reason = card.item().reason;
    sizes.reasonHeight = [this, &reason](qreal reasonWidth) { return reasonHeight(reason, reasonWidth); };
    return layOutCard(width, sizes);
}

CardGeometry ArtefactCardDelegate::geometry(const ArtefactCardState &card, qreal width) const
{
    return layOut(card, width, true);
}

int ArtefactCardDelegate::widthSlot(int width) const
{
    const auto found = std::find(m_heightWidths.cbegin(), m_heightWidths.cend(), width);
    if (found != m_heightWidths.cend())
        return int(found - m_heightWidths.cbegin());
    const int slot = m_nextWidthSlot;
    m_nextWidthSlot = (m_nextWidthSlot + 1) % rememberedWidths;
    m_heightWidths[slot] = width;
    for (RowHeights &row : m_rowHeights)
        row.heights[slot] = -1;
    return slot;
}

int ArtefactCardDelegate::rowHeight(int row, int width) const
{
    const ArtefactCardState &card = m_view->cardModel()->card(row);
    const int slot = widthSlot(width);
    if (std::size_t(row) >= m_rowHeights.size())
        m_rowHeights.resize(std::max<std::size_t>(row + 1, m_view->cardModel()->rowCount()));
    RowHeights &remembered = m_rowHeights[row];
    // A row that showed another artefact when it was measured is measured
    // again.
    if (remembered.id != card.item().id) {
        remembered.id = card.item().id;
        remembered.heights.fill(-1);
    }
    if (remembered.heights[slot] < 0)
        remembered.heights[slot] = int(std::ceil(layOut(card, width, false).height));
    return remembered.heights[slot];
}

int ArtefactCardDelegate::cardHeight(const ArtefactCardState &card, int width) const
{
    const int row = m_view->cardModel()->rowOf(card.item().id);
    if (row >= 0 && m_view->cardModel()->card(row).showsSameArtefact(card))
        return rowHeight(row, width);
    return int(std::ceil(layOut(card, width, false).height));
}

void ArtefactCardDelegate::forget(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids) {
        const int row = m_view->cardModel()->rowOf(id);
        if (row >= 0 && std::size_t(row) < m_rowHeights.size())
            m_rowHeights[row].heights.fill(-1);
    }
}

void ArtefactCardDelegate::forgetAll()
{
    m_rowHeights.clear();
}

QString ArtefactCardDelegate::shownName(const ArtefactItem &item, const CardGeometry &geometry) const
{
    return m_nameMetrics.elidedText(oneLine(item.displayName), Qt::ElideRight, geometry.name.width() + 0.5);
}

QList<RowTextGeometry::Text> ArtefactCardDelegate::rowTexts(const QRect &row, const QModelIndex &index) const
{
    if (index.model() != m_view->cardModel())
        return {};
    const ArtefactItem &item = m_view->cardModel()->card(index.row()).item();
    const CardGeometry geometry = this->geometry(m_view->cardModel()->card(index.row()), row.width());
    const QString name = shownName(item, geometry);
    const QRectF nameRect(
        geometry.name.topLeft(),
        QSizeF(std::min(geometry.name.width(), m_nameMetrics.horizontalAdvance(name)), geometry.name.height()));
    const QList<std::pair<QString, QRectF>> parts = {
        {name, nameRect},
        {QStringLiteral("Recently active"), geometry.pill},
        {item.reason, geometry.reason},
        {artefactSizeText(item).text, geometry.sizeText},
        {QStringLiteral("safety badge"), geometry.badge},
        {item.path, geometry.path},
        {item.rebuildHint.value_or(QString()), geometry.hint},
        {revealTitle(), geometry.reveal},
        {ignoreTitle(), geometry.ignore},
        {detailsTitle(), geometry.details},
    };
    QList<Text> texts;
    for (const auto &[text, rect] : parts) {
        if (rect.isEmpty())
            continue;
        // Rounded out to whole pixels, neighbours may touch: compare the
        // rectangles one pixel in from each side.
        texts.append({text, rect.translated(row.topLeft()).toAlignedRect().adjusted(0, 0, -1, -1)});
    }
    return texts;
}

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
    const qreal ratio = painter->device()->devicePixelRatioF();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF cardRect(QPointF(option.rect.topLeft()), QSizeF(option.rect.width(), geometry.height));
    paintGlassPanel(*painter, cardRect, kCardRadius, AppTheme::cardFill());
    // Every card has the border's room; only the open one shows it, so
    // nothing moves when the panel opens or closes.
    if (card.isOpen)
        orv::strokeInside(*painter, cardRect, kCardRadius, orv::withOpacity(AppTheme::accent(), kOpenBorderOpacity), 2);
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
    painter->setFont(size.hasSize ? AppTheme::titleFont() : AppTheme::captionFont());
    painter->setPen(size.hasSize ? AppTheme::textPrimary() : AppTheme::textTertiary());
    painter->drawText(geometry.sizeText, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, size.text);
    painter->drawPixmap(geometry.badge.topLeft(), badgePixmap(item.safetyLevel, ratio));

    painter->setFont(AppTheme::monoFont());
    painter->setPen(AppTheme::textTertiary());
    painter->drawText(geometry.path, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      m_monoMetrics.elidedText(oneLine(item.path), Qt::ElideMiddle, geometry.path.width()));

    if (item.rebuildHint) {
        paintIconLabel(*painter, geometry.hint, QStringLiteral("arrow.clockwise"), kHintIconSide,
                       oneLine(*item.rebuildHint), AppTheme::labelFont(), AppTheme::textSecondary());
    }

    painter->fillRect(geometry.divider, AppTheme::hairline());

    paintIconLabel(*painter, geometry.reveal, QStringLiteral("folder"), kActionIconSide, revealTitle(),
                   AppTheme::labelFont(), AppTheme::textSecondary());
    paintIconLabel(*painter, geometry.ignore, QStringLiteral("minus.circle"), kActionIconSide, ignoreTitle(),
                   AppTheme::labelFont(), AppTheme::textSecondary());
    paintIconLabel(*painter, geometry.details, QStringLiteral("sidebar.right"), kActionIconSide, detailsTitle(),
                   AppTheme::labelFont(), AppTheme::accent());

    // The keyboard's place inside the current card.
    if (m_view->showsFocusRing() && m_view->currentIndex() == index && m_view->focusedControl() != CardControl::none) {
        QRectF ring;
        switch (m_view->focusedControl()) {
        case CardControl::checkbox:
            ring = geometry.checkbox;
            break;
        case CardControl::path:
            ring = geometry.path;
            break;
        case CardControl::reveal:
            ring = geometry.reveal;
            break;
        case CardControl::ignore:
            ring = geometry.ignore;
            break;
        case CardControl::details:
            ring = geometry.details;
            break;
        case CardControl::none:
            break;
        }
        orv::strokeInside(*painter, ring.adjusted(-4, -3, 4, 3), 5, AppTheme::accent(), 4);
    }
    painter->restore();
}

bool ArtefactCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = m_view->toolTipAt(event->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), orv::plainTextToolTip(text), view->viewport());
    return true;
}

// View ------------------------------------------------------------------------

ArtefactCardListView::ArtefactCardListView(QWidget *parent)
    : QListView(parent)
    , m_model(new ArtefactCardModel(this))
    , m_delegate(new ArtefactCardDelegate(this))
{
    setObjectName(QStringLiteral("groupCardList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setMouseTracking(true);
    setAutoScroll(false);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    showBackgroundThrough(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(QStringLiteral("Artefacts"));

    connect(m_model, &ArtefactCardModel::modelReset, this, [this] {
        m_delegate->forgetAll();
        m_listHeight.reset();
        updateGeometry();
    });
    connect(m_model, &ArtefactCardModel::contentChanged, this, [this](const QList<QUuid> &ids) {
        m_delegate->forget(ids);
        m_listHeight.reset();
        scheduleDelayedItemsLayout();
        updateGeometry();
    });
}

int ArtefactCardListView::heightForWidth(int width) const
{
    // Asked on every layout of the screen, such as one for a new text in
    // the selection bar: summed once per width and set of cards.
    if (m_listHeight && m_listHeight->first == width)
        return m_listHeight->second;
    const int rows = m_model->rowCount();
    qint64 height = rows == 0 ? 0 : qint64(CardMetrics().gap) * (rows - 1);
    for (int row = 0; row < rows; ++row)
        height += m_delegate->rowHeight(row, width);
    m_listHeight = std::pair(width, int(std::min<qint64>(height, QWIDGETSIZE_MAX)));
    return m_listHeight->second;
}

QSize ArtefactCardListView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 480;
    return QSize(width, heightForWidth(width));
}

QSize ArtefactCardListView::minimumSizeHint() const
{
    return QSize(240, 0);
}

void ArtefactCardListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    if (roles != QList<int>{ArtefactCardModel::SelectedRole})
        QListView::dataChanged(topLeft, bottomRight, roles);
    // A selection leaves every card's height as it was (a change of content
    // says so through contentChanged), so the cards are repainted without
    // laying every card out again or placing each card of a span.
    else if (topLeft == bottomRight || QAccessible::isActive())
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        viewport()->update();
}

void ArtefactCardListView::resizeEvent(QResizeEvent *event)
{
    const int oldWidth = event->oldSize().width();
    QListView::resizeEvent(event);
    // A list that does not wrap lays out again only when its height changes;
    // the cards' heights follow the width, so a new width needs a new layout.
    if (oldWidth != event->size().width())
        doItemsLayout();
}

QRect ArtefactCardListView::controlRect(int row, CardControl control) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const QRect card = visualRect(m_model->index(row));
    const CardGeometry geometry = m_delegate->geometry(m_model->card(row), card.width());
    QRectF rect;
    switch (control) {
    case CardControl::checkbox:
        rect = geometry.checkbox.adjusted(-kCheckboxHitMargin, -kCheckboxHitMargin, kCheckboxHitMargin,
                                          kCheckboxHitMargin);
        break;
    case CardControl::path:
        rect = geometry.path;
        break;
    case CardControl::reveal:
        rect = geometry.reveal;
        break;
    case CardControl::ignore:
        rect = geometry.ignore;
        break;
    case CardControl::details:
        rect = geometry.details;
        break;
    case CardControl::none:
        return {};
    }
    return rect.translated(card.topLeft()).toAlignedRect();
}

CardControl ArtefactCardListView::controlAt(const QPoint &position, int *row) const
{
    const QModelIndex index = indexAt(position);
    if (row)
        *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return CardControl::none;
    for (CardControl control :
         {CardControl::checkbox, CardControl::reveal, CardControl::ignore, CardControl::details, CardControl::path}) {
        if (controlRect(index.row(), control).contains(position))
            return control;
    }
    return CardControl::none;
}

QString ArtefactCardListView::toolTipAt(const QPoint &position) const
{
    int row = -1;
    const CardControl control = controlAt(position, &row);
    if (row < 0)
        return {};
    const ArtefactCardState &card = m_model->card(row);
    switch (control) {
    case CardControl::checkbox:
        return cardCheckbox(card.lock, card.isSelected).toolTip;
    case CardControl::path:
        return card.item().path;
    case CardControl::reveal:
        return platform::platformWords().showCommand;
    case CardControl::ignore:
        return QStringLiteral("Stop showing this in scans");
    case CardControl::details:
    case CardControl::none:
        break;
    }
    return {};
}

QList<CardControl> ArtefactCardListView::focusableControls(int row) const
{
    QList<CardControl> controls;
    if (row < 0 || row >= m_model->rowCount())
        return controls;
    if (m_model->card(row).lock == CardLock::none)
        controls.append(CardControl::checkbox);
    controls << CardControl::path << CardControl::reveal << CardControl::ignore << CardControl::details;
    return controls;
}

void ArtefactCardListView::setFocusedControl(CardControl control)
{
    if (m_focusedControl == control)
        return;
    m_focusedControl = control;
    announceFocus();
}

void ArtefactCardListView::announceFocus()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    viewport()->update(visualRect(current));
    QRect rect = controlRect(current.row(), m_focusedControl);
    if (rect.isNull())
        rect = visualRect(current);
    Q_EMIT focusRectChanged(rect.translated(viewport()->pos()));
}

void ArtefactCardListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (previous.isValid())
        viewport()->update(visualRect(previous));
    const QList<CardControl> controls = focusableControls(current.row());
    if (!controls.contains(m_focusedControl))
        m_focusedControl = controls.isEmpty() ? CardControl::none : controls.first();
    announceFocus();
}

bool ArtefactCardListView::focusNextPrevChild(bool next)
{
    const int row = currentIndex().row();
    if (!hasFocus() || row < 0)
        return QListView::focusNextPrevChild(next);
    m_keyboardFocus = true;
    const QList<CardControl> controls = focusableControls(row);
    const qsizetype position = controls.indexOf(m_focusedControl);
    if (next && position + 1 < controls.size()) {
        setFocusedControl(controls[position + 1]);
        return true;
    }
    if (!next && position > 0) {
        setFocusedControl(controls[position - 1]);
        return true;
    }
    const int neighbour = next ? row + 1 : row - 1;
    if (neighbour < 0 || neighbour >= m_model->rowCount())
        return QListView::focusNextPrevChild(next);
    setCurrentIndex(m_model->index(neighbour));
    const QList<CardControl> neighbourControls = focusableControls(neighbour);
    setFocusedControl(next ? neighbourControls.first() : neighbourControls.last());
    return true;
}

void ArtefactCardListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    if (m_model->rowCount() == 0)
        return;
    if (!currentIndex().isValid())
        setCurrentIndex(m_model->index(0));
    const QList<CardControl> controls = focusableControls(currentIndex().row());
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (event->reason() == Qt::TabFocusReason)
        m_focusedControl = controls.first();
    else if (event->reason() == Qt::BacktabFocusReason)
        m_focusedControl = controls.last();
    else if (!controls.contains(m_focusedControl))
        m_focusedControl = controls.first();
    announceFocus();
}

void ArtefactCardListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (event->matches(QKeySequence::Copy) && current.isValid()) {
        copyPath(current.row());
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid() && event->modifiers() == Qt::NoModifier) {
            activate(current.row(), m_focusedControl == CardControl::none ? CardControl::checkbox : m_focusedControl);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        // The screen's: it closes the panel or the group.
        event->ignore();
        return;
    default:
        break;
    }
    m_keyboardFocus = true;
    QListView::keyPressEvent(event);
}

void ArtefactCardListView::activate(int row, CardControl control)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy: the action may replace the model's cards.
    const ArtefactCardState card = m_model->card(row);
    switch (control) {
    case CardControl::checkbox:
        if (card.lock == CardLock::none)
            Q_EMIT toggleRequested(card.item());
        break;
    case CardControl::reveal:
        Q_EMIT revealRequested(card.item());
        break;
    case CardControl::ignore:
        openIgnoreMenu(row);
        break;
    case CardControl::details:
        Q_EMIT detailsRequested(card.item());
        break;
    case CardControl::path:
    case CardControl::none:
        break;
    }
}

void ArtefactCardListView::openIgnoreMenu(int row)
{
    if (m_ignoreMenu)
        m_ignoreMenu->close();
    const ArtefactCardState card = m_model->card(row);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("artefactIgnoreMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const IgnoreMenuItem &entry : ignoreMenuItems(card.item().artefactType, card.canIgnoreProject)) {
        QAction *action = menu->addAction(buttonText(entry.title));
        void (ArtefactCardListView::*request)(const ArtefactItem &) = nullptr;
        switch (entry.action) {
        case IgnoreAction::folder:
            action->setObjectName(QStringLiteral("ignoreFolder"));
            request = &ArtefactCardListView::ignoreFolderRequested;
            break;
        case IgnoreAction::project:
            action->setObjectName(QStringLiteral("ignoreProject"));
            request = &ArtefactCardListView::ignoreProjectRequested;
            break;
        case IgnoreAction::artefactType:
            action->setObjectName(QStringLiteral("ignoreType"));
            request = &ArtefactCardListView::ignoreTypeRequested;
            break;
        }
        connect(action, &QAction::triggered, this, [this, request, item = card.item()] {
            if (request)
                Q_EMIT(this->*request)(item);
        });
    }
    m_ignoreMenu = menu;
    menu->popup(viewport()->mapToGlobal(controlRect(row, CardControl::ignore).bottomLeft()));
}

void ArtefactCardListView::copyPath(int row) const
{
    static platform::SystemClipboardWriter systemClipboard;
    (m_clipboard ? *m_clipboard : systemClipboard).write(m_model->card(row).item().path);
}

void ArtefactCardListView::mousePressEvent(QMouseEvent *event)
{
    int row = -1;
    const CardControl control = controlAt(event->position().toPoint(), &row);
    m_keyboardFocus = false;
    if (event->button() == Qt::LeftButton && control != CardControl::none) {
        m_pressedControl = control;
        m_pressedRow = row;
        setFocus(Qt::MouseFocusReason);
        setCurrentIndex(m_model->index(row));
        if (control == CardControl::path)
            setFocusedControl(CardControl::path);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void ArtefactCardListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedControl != CardControl::none) {
        int row = -1;
        const CardControl control = controlAt(event->position().toPoint(), &row);
        const CardControl pressed = std::exchange(m_pressedControl, CardControl::none);
        const int pressedRow = std::exchange(m_pressedRow, -1);
        if (event->button() == Qt::LeftButton && control == pressed && row == pressedRow)
            activate(row, control);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void ArtefactCardListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second click on a control is a second click, not an edit.
    mousePressEvent(event);
}

void ArtefactCardListView::mouseMoveEvent(QMouseEvent *event)
{
    int row = -1;
    const CardControl control = controlAt(event->position().toPoint(), &row);
    const bool actionable = control != CardControl::none && control != CardControl::path
                            && !(control == CardControl::checkbox && m_model->card(row).lock != CardLock::none);
    viewport()->setCursor(actionable                     ? Qt::PointingHandCursor
                          : control == CardControl::path ? Qt::IBeamCursor
                                                         : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void ArtefactCardListView::contextMenuEvent(QContextMenuEvent *event)
{
    int row = -1;
    if (controlAt(event->pos(), &row) != CardControl::path) {
        QListView::contextMenuEvent(event);
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("artefactPathMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(QStringLiteral("Copy Path"));
    connect(copy, &QAction::triggered, this, [this, path = m_model->card(row).item().path] {
        static platform::SystemClipboardWriter systemClipboard;
        (m_clipboard ? *m_clipboard : systemClipboard).write(path);
    });
    menu->popup(event->globalPos());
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
    return AppTheme::textSecondary();
}

} // namespace tarnel
