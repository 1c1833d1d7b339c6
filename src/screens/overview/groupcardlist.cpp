#include "screens/overview/groupcardlist.h"

#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "screens/common/builders.h"
#include "screens/common/fittedtext.h"
#include "screens/common/paintedbutton.h"
#include "screens/overview/growthviews.h"
#include "shell/apptheme.h"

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

constexpr int kPadding = 16;
constexpr int kSpacing = 16;
constexpr int kIconSide = 30;
constexpr int kChevronSide = 11;
constexpr qreal kTitleBlockMinimum = 180;
constexpr qreal kSizeBlockMinimum = 150;
constexpr qreal kBreakdownMinimum = 180;
constexpr qreal kChipDot = 7;
constexpr qreal kChipGap = 5;
constexpr qreal kChipSpacing = 16;
constexpr qreal kCardIconFillOpacity = 0.12;
constexpr qreal kPillSpacing = orv::ORVSpacing::sm;

// The width the chips of the breakdown take side by side.
qreal chipsWidth(const GroupCardTexts &texts)
{
    const QFont font = AppTheme::labelFont();
    qreal width = 0;
    for (const BreakdownChip &chip : texts.chips)
        width += kChipDot + kChipGap + textAdvance(font, chip.text);
    return width + kChipSpacing * std::max<qsizetype>(0, texts.chips.size() - 1);
}

// The chips of the breakdown from the trailing edge of `area` leftwards,
// in their order; their rectangles are returned in the same order.
QList<QRectF> chipRects(const GroupCardTexts &texts, const QRectF &area)
{
    const QFont font = AppTheme::labelFont();
    QList<QRectF> rects;
    qreal x = area.right() - chipsWidth(texts);
    const qreal height = textLineHeight(font);
    for (const BreakdownChip &chip : texts.chips) {
        const qreal w = kChipDot + kChipGap + textAdvance(font, chip.text);
        rects.append(QRectF(x, area.center().y() - height / 2, w, height));
        x += w + kChipSpacing;
    }
    return rects;
}

// The width a Recently active pill takes beside a title.
qreal pillRoom()
{
    static const qreal room = RecentlyActivePill().sizeHint().width() + kPillSpacing;
    return room;
}

// The pill's size when the card shows it, else empty.
QSizeF pillSize(const GroupCardTexts &texts)
{
    if (!texts.showsRecentlyActive)
        return {};
    static const QSizeF size = RecentlyActivePill().sizeHint();
    return size;
}

// The growth badge's size when the row shows one, else empty.
QSizeF badgeSize(const GroupCardListModel &model, int row)
{
    const std::optional<ScanGrowthChange> &change = model.row(row).growthChange;
    if (!model.isProject() || !change)
        return {};
    return ScanGrowthBadge(*change, false).sizeHint();
}

void renderWidget(QPainter *painter, QWidget &widget, const QPointF &topLeft)
{
    widget.resize(widget.sizeHint());
    painter->save();
    painter->translate(topLeft);
    widget.render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}

} // namespace

GroupCardListModel::GroupCardListModel(QObject *parent) : QAbstractListModel(parent) {}

void GroupCardListModel::setRows(QList<Row> rows, bool isProject)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_isProject = isProject;
    m_texts.assign(std::size_t(m_rows.size()), std::nullopt);
    endResetModel();
}

int GroupCardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const GroupCardTexts &GroupCardListModel::texts(int index) const
{
    std::optional<GroupCardTexts> &slot = m_texts.at(std::size_t(index));
    if (!slot)
        slot = groupCardTexts(m_rows.at(index).card, m_isProject);
    return *slot;
}

QVariant GroupCardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return texts(index.row()).displayTitle;
    case Qt::AccessibleTextRole:
        return texts(index.row()).accessibleName;
    case Qt::AccessibleDescriptionRole:
        return groupCardAccessibleHint();
    case CardIdRole:
        return m_rows.at(index.row()).card.id;
    default:
        return {};
    }
}

ProjectGroupCardView::ProjectGroupCardView(QObject *parent) : QStyledItemDelegate(parent) {}

ProjectGroupCardView::Geometry ProjectGroupCardView::geometry(const QRect &row, qreal breakdownWidth, qreal sizeWidth)
{
    Geometry g;
    const QRectF r(row);
    const qreal centreY = r.center().y();
    g.icon = QRectF(r.left() + kPadding, centreY - kIconSide / 2.0, kIconSide, kIconSide);
    g.chevron = QRectF(r.right() + 1 - kPadding - kChevronSide, centreY - kChevronSide / 2.0, kChevronSide,
                       kChevronSide);
    const qreal top = r.top() + kPadding;
    const qreal height = r.height() - 2 * kPadding;
    g.breakdown = QRectF(g.chevron.left() - kSpacing - breakdownWidth, top, breakdownWidth, height);
    const qreal sizeRight = breakdownWidth > 0 ? g.breakdown.left() - kSpacing : g.chevron.left() - kSpacing;
    g.sizeBlock = QRectF(sizeRight - sizeWidth, top, sizeWidth, height);
    const qreal titleLeft = g.icon.right() + kSpacing;
    g.titleBlock = QRectF(titleLeft, top, std::max(0.0, g.sizeBlock.left() - 12 - titleLeft), height);
    return g;
}

ProjectGroupCardView::TextLayout ProjectGroupCardView::textLayout(const GroupCardTexts &texts, QSizeF pillSize,
                                                                  QSizeF badgeSize, const QRect &row)
{
    const QFont titleFont = AppTheme::subheadlineFont();
    const QFont labelFont = AppTheme::labelFont();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF labelMetrics(labelFont);
    const qreal titleHeight = titleMetrics.height();
    const qreal labelHeight = labelMetrics.height();
    const qreal centreY = QRectF(row).center().y();

    TextLayout layout;
    // The breakdown as wide as its chips (at least its minimum), unless the
    // title block would then leave its title less than its minimum beside
    // a Recently active pill: then no chips. Every row reckons with the
    // pill, so that the rows of one list keep or drop their chips alike.
    const qreal noneWidth = textAdvance(labelFont, QStringLiteral("None"));
    const qreal wanted = std::max(kBreakdownMinimum, texts.chips.isEmpty() ? noneWidth : chipsWidth(texts));
    const qreal breakdownWidth =
        geometry(row, wanted, kSizeBlockMinimum).titleBlock.width() - pillRoom() < kTitleBlockMinimum ? 0 : wanted;
    // The size block as wide as the amount, or as the badge and the whole
    // phrase, as far as the title block keeps its minimum beside a pill.
    const qreal badgeRoom = badgeSize.isEmpty() ? 0 : badgeSize.width() + 8;
    const qreal sizeWanted = std::max({kSizeBlockMinimum, textAdvance(titleFont, texts.sizeText),
                                       badgeRoom + textAdvance(labelFont, texts.safetyPhrase)});
    const qreal titleSpare = geometry(row, breakdownWidth, kSizeBlockMinimum).titleBlock.width() - pillRoom()
                             - kTitleBlockMinimum;
    const qreal sizeGrowth = std::clamp(sizeWanted - kSizeBlockMinimum, 0.0, std::max(0.0, titleSpare));
    layout.blocks = geometry(row, breakdownWidth, kSizeBlockMinimum + sizeGrowth);
    const Geometry &g = layout.blocks;

    // Title block: title (and pill), subtitle.
    const qreal blockTop = centreY - (titleHeight + 2 + labelHeight) / 2;
    const qreal titleRoom = std::max(0.0,
                                     g.titleBlock.width() - (pillSize.isEmpty() ? 0 : pillSize.width() + kPillSpacing));
    layout.elidedTitle = titleMetrics.elidedText(texts.displayTitle, Qt::ElideRight, titleRoom);
    layout.title = QRectF(g.titleBlock.left(), blockTop,
                          std::min(titleRoom, textAdvance(titleFont, layout.elidedTitle)), titleHeight);
    if (!pillSize.isEmpty() && g.titleBlock.width() >= pillSize.width()) {
        layout.pill = QRectF(
            QPointF(layout.title.right() + kPillSpacing, layout.title.center().y() - pillSize.height() / 2), pillSize);
    }
    layout.elidedSubtitle = labelMetrics.elidedText(texts.subtitle, Qt::ElideRight, g.titleBlock.width());
    layout.subtitle = QRectF(g.titleBlock.left(), blockTop + titleHeight + 2,
                             std::min(g.titleBlock.width(), textAdvance(labelFont, layout.elidedSubtitle)),
                             labelHeight);

    // Size block: the amount, then the badge and the safety phrase, trailing.
    const qreal secondHeight = std::max(labelHeight, badgeSize.height());
    const qreal sizeTop = centreY - (titleHeight + 2 + secondHeight) / 2;
    const qreal sizeWidth = std::min(g.sizeBlock.width(), textAdvance(titleFont, texts.sizeText));
    layout.size = QRectF(g.sizeBlock.right() - sizeWidth, sizeTop, sizeWidth, titleHeight);
    const qreal secondTop = sizeTop + titleHeight + 2;
    const qreal phraseRoom = std::max(0.0, g.sizeBlock.width() - badgeRoom);
    layout.elidedPhrase = labelMetrics.elidedText(texts.safetyPhrase, Qt::ElideRight, phraseRoom);
    const qreal phraseWidth = std::min(phraseRoom, textAdvance(labelFont, layout.elidedPhrase));
    layout.phrase = QRectF(g.sizeBlock.right() - phraseWidth, secondTop, phraseWidth, secondHeight);
    if (!badgeSize.isEmpty()) {
        layout.badge = QRectF(
            QPointF(layout.phrase.left() - 8 - badgeSize.width(), secondTop + (secondHeight - badgeSize.height()) / 2),
            badgeSize);
    }

    // Breakdown: the chips, or "None".
    if (g.breakdown.width() > 0) {
        if (texts.chips.isEmpty())
            layout.none = QRectF(g.breakdown.right() - noneWidth, centreY - labelHeight / 2, noneWidth, labelHeight);
        else
            layout.chips = chipRects(texts, g.breakdown);
    }
    return layout;
}

QList<RowTextGeometry::Text> ProjectGroupCardView::rowTexts(const QRect &row, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const GroupCardListModel *>(index.model());
    if (!model)
        return {};
    const GroupCardTexts &texts = model->texts(index.row());
    const TextLayout layout = textLayout(texts, pillSize(texts), badgeSize(*model, index.row()), row);
    QList<Text> result{{layout.elidedTitle, layout.title.toAlignedRect()},
                       {layout.elidedSubtitle, layout.subtitle.toAlignedRect()},
                       {texts.sizeText, layout.size.toAlignedRect()},
                       {layout.elidedPhrase, layout.phrase.toAlignedRect()}};
    if (!layout.pill.isEmpty())
        result.append({QStringLiteral("Recently active"), layout.pill.toAlignedRect()});
    if (!layout.badge.isEmpty())
        result.append({QStringLiteral("growth badge"), layout.badge.toAlignedRect()});
    for (qsizetype i = 0; i < layout.chips.size(); ++i)
        result.append({texts.chips.at(i).text, layout.chips.at(i).toAlignedRect()});
    if (!layout.none.isEmpty())
        result.append({QStringLiteral("None"), layout.none.toAlignedRect()});
    // Rounded out to whole pixels, neighbours may touch: compare the
    // rectangles one pixel in from each side.
    for (Text &text : result)
        text.rect = text.rect.adjusted(0, 0, -1, -1);
    return result;
}

QSize ProjectGroupCardView::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(int(2 * kPadding + kIconSide + kTitleBlockMinimum + kSizeBlockMinimum + kBreakdownMinimum
                     + kChevronSide + 12 + 3 * kSpacing),
                 rowHeight);
}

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
    const Geometry &g = layout.blocks;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (view->hoveredRow() == row)
        painter->fillRect(rowRect, AppTheme::panel3());
    if (row > 0)
        painter->fillRect(QRect(rowRect.left(), rowRect.top(), rowRect.width(), 1), AppTheme::white5());
    if (option.state & QStyle::State_HasFocus && view->hasFocus()) {
        painter->setPen(QPen(orv::withOpacity(AppTheme::accent(), 0.9), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rowRect).adjusted(2, 2, -2, -2), 8, 8);
    }

    // Icon on its tinted circle.
    const QColor iconColor = isProject ? AppTheme::accent() : AppTheme::costly();
    painter->setPen(Qt::NoPen);
    painter->setBrush(orv::withOpacity(iconColor, kCardIconFillOpacity));
    painter->drawEllipse(g.icon);
    platform::paintSymbol(*painter, QRectF(g.icon.center() - QPointF(7, 7), QSizeF(14, 14)), texts.symbol, iconColor);

    // Title block: title (and pill), subtitle.
    const int line = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->setFont(AppTheme::subheadlineFont());
    painter->setPen(AppTheme::textPrimary());
    painter->drawText(layout.title, line, layout.elidedTitle);
    if (!layout.pill.isEmpty()) {
        RecentlyActivePill pill;
        renderWidget(painter, pill, layout.pill.topLeft());
    }
    painter->setFont(AppTheme::labelFont());
    painter->setPen(AppTheme::textTertiary());
    painter->drawText(layout.subtitle, line, layout.elidedSubtitle);

    // Size block: amount, then badge and safety phrase, trailing.
    const int trailing = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->setFont(AppTheme::subheadlineFont());
    painter->setPen(texts.sizeIsMeasured ? AppTheme::textPrimary() : AppTheme::textTertiary());
    painter->drawText(layout.size, trailing, texts.sizeText);
    painter->setFont(AppTheme::labelFont());
    painter->setPen(AppTheme::color(data.card.dominantSafety));
    painter->drawText(layout.phrase, trailing, layout.elidedPhrase);
    if (!layout.badge.isEmpty()) {
        ScanGrowthBadge badge(*data.growthChange, false);
        renderWidget(painter, badge, layout.badge.topLeft());
    }

    // Breakdown chips, or "None".
    if (!layout.none.isEmpty()) {
        painter->setPen(AppTheme::textTertiary());
        painter->drawText(layout.none, trailing, QStringLiteral("None"));
    }
    for (qsizetype i = 0; i < layout.chips.size(); ++i) {
        const BreakdownChip &chip = texts.chips.at(i);
        const QRectF &r = layout.chips.at(i);
        painter->setPen(Qt::NoPen);
        painter->setBrush(chip.colourLevel ? AppTheme::color(*chip.colourLevel) : AppTheme::textTertiary());
        painter->drawEllipse(QRectF(r.left(), r.center().y() - kChipDot / 2, kChipDot, kChipDot));
        painter->setPen(AppTheme::textSecondary());
        painter->drawText(r.adjusted(kChipDot + kChipGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, chip.text);
    }

    platform::paintSymbol(*painter, g.chevron, QStringLiteral("chevron.right"), AppTheme::textTertiary());
    painter->restore();
}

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
    if (model->isProject() && data.growthChange && layout.blocks.sizeBlock.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), growthBadge(*data.growthChange, false).helpText, view);
        return true;
    }
    QToolTip::hideText();
    return true;
}

GroupCardListView::GroupCardListView(QWidget *parent) : QListView(parent), m_model(new GroupCardListModel(this))
{
    setModel(m_model);
    setItemDelegate(new ProjectGroupCardView(this));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_hoveredRow = -1;
        fitHeight();
    });
}

void GroupCardListView::openRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        Q_EMIT opened(m_model->row(row).card);
}

QRect GroupCardListView::rowRect(int row) const
{
    return visualRect(m_model->index(row, 0)).translated(viewport()->pos());
}

QSize GroupCardListView::sizeHint() const
{
    return QSize(QListView::sizeHint().width(), m_model->rowCount() * ProjectGroupCardView::rowHeight);
}

void GroupCardListView::fitHeight()
{
    setFixedHeight(m_model->rowCount() * ProjectGroupCardView::rowHeight);
    updateGeometry();
}

void GroupCardListView::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    m_hoveredRow = row;
    viewport()->update();
}

bool GroupCardListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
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
    connect(m_view, &GroupCardListView::opened, this, &GroupCardList::opened);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_title, 0, Qt::AlignBaseline);
    header->addWidget(m_subtitle, 0, Qt::AlignBaseline);
    header->addStretch(1);
    column->addLayout(header);
    // No explicit minimum on the panel: it would replace the list's own, and
    // the storage section would squeeze the cards instead of scrolling.
    auto *panel = glassPanel(m_view, 12, AppTheme::panel());
    column->addWidget(panel);
}

void GroupCardList::setContent(const QString &title, const std::optional<QString> &subtitle,
                               QList<GroupCardListModel::Row> rows, bool isProject)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
    m_view->cardModel()->setRows(std::move(rows), isProject);
}

QString GroupCardList::title() const
{
    return m_title->text();
}

QString GroupCardList::subtitle() const
{
    return m_subtitle->isHidden() ? QString() : m_subtitle->text();
}

} // namespace tarnel
