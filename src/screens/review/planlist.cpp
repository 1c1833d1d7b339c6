#include "screens/review/planlist.h"

#include "app/appstore.h"
#include "kits/ui/style.h"
#include "platform/symbols/symbols.h"
#include "shell/apptheme.h"
#include "shell/viewpieces.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

using Kind = review::PlanEntry::Kind;

// Spacing of the list, in logical pixels.
constexpr int sectionGap = 24;    // between sections, and above the first
constexpr int headerGap = 12;     // header, description and panel of a section
constexpr int rowHorizontal = 16; // inside a row
constexpr int rowVertical = 12;
constexpr int rowSpacing = 12;
constexpr int markSide = 16;
constexpr int infoSpacing = 3;
constexpr int sizeSpacing = 4;
constexpr int lineSpacing = 8;
constexpr int panelRadius = 12;
constexpr int headerLineHeight = 26;

QString dockerDescription()
{
    return u"Inspection only. Tarnel shows Docker\u2019s reported reclaimable space but never mutates Docker objects; "
           u"volumes remain Protected."_s;
}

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
    static const LineHeights heights{
        QFontMetrics(AppTheme::subheadlineFont()).height(),
        QFontMetrics(AppTheme::captionFont()).height(),
        QFontMetrics(AppTheme::monoFont()).height(),
        QFontMetrics(AppTheme::labelFont()).height(),
    };
    return heights;
}

int lineHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

int infoHeight(const ArtefactItem &item)
{
    const LineHeights &lines = lineHeights();
    int height = std::max(lines.subheadline, 18) + infoSpacing + std::max(lines.caption, lines.mono);
    if (item.rebuildHint)
        height += infoSpacing + lines.label;
    return height;
}

int sizeColumnHeight()
{
    return lineHeights().subheadline + sizeSpacing + 20;
}

} // namespace

PlanListModel::PlanListModel(QObject *parent) : QAbstractListModel(parent) {}

void PlanListModel::setEntries(const QList<ArtefactItem> &artefacts, QList<review::PlanEntry> entries, bool authorized)
{
    beginResetModel();
    m_artefacts = artefacts;
    m_entries = std::move(entries);
    m_authorized = authorized;
    m_rowByID.clear();
    m_rowByID.reserve(m_entries.size());
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).kind == Kind::row)
            m_rowByID.insert(item(row).id, row);
    }
    endResetModel();
}

void PlanListModel::setSelectedIDs(const QSet<QUuid> &ids)
{
    if (ids == m_selected)
        return;
    QList<int> changed;
    for (const QUuid &id : ids) {
        if (!m_selected.contains(id))
            changed.append(rowOf(id));
    }
    for (const QUuid &id : std::as_const(m_selected)) {
        if (!ids.contains(id))
            changed.append(rowOf(id));
    }
    m_selected = ids;
    changed.removeAll(-1);
    std::sort(changed.begin(), changed.end());
    // One signal per run of neighbouring rows.
    for (qsizetype i = 0; i < changed.size();) {
        qsizetype end = i;
        while (end + 1 < changed.size() && changed.at(end + 1) == changed.at(end) + 1)
            ++end;
        Q_EMIT dataChanged(index(changed.at(i)), index(changed.at(end)),
                           {SelectedRole, AccessibilityValueRole, Qt::AccessibleTextRole});
        i = end + 1;
    }
}

bool PlanListModel::isInteractive(int row) const
{
    const review::PlanEntry &entry = m_entries.at(row);
    return entry.kind == Kind::row && !entry.docker && m_authorized && AppStore::canSelect(item(row));
}

bool PlanListModel::isSelected(int row) const
{
    const review::PlanEntry &entry = m_entries.at(row);
    // Docker rows never show a selection, whatever the id set holds.
    return entry.kind == Kind::row && !entry.docker && m_selected.contains(item(row).id);
}

int PlanListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PlanListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const int row = index.row();
    const review::PlanEntry &entry = m_entries.at(row);
    const bool isRow = entry.kind == Kind::row;
    const bool interactive = isInteractive(row);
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
            return u"Docker"_s;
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
    case Qt::AccessibleTextRole:
        return isRow ? review::accessibilitySummary(artefact) : data(index, Qt::DisplayRole);
    case AccessibilityHintRole:
    case Qt::AccessibleDescriptionRole:
        if (!isRow)
            return QString();
        return interactive ? review::toggleHint() : review::readOnlyHint(entry.docker);
    default:
        return {};
    }
}

Qt::ItemFlags PlanListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

PlanRowDelegate::PlanRowDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}

int PlanRowDelegate::contentWidth() const
{
    return std::max(120, m_view->viewport()->width() - 2 * m_edgePadding);
}

int PlanRowDelegate::wrappedTextHeight(const QString &text, const QFont &font, int width) const
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text).height();
}

QRect PlanRowDelegate::rowRect(const QRect &itemRect) const
{
    return itemRect.adjusted(m_edgePadding, 0, -m_edgePadding, 0);
}

QSize PlanRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = static_cast<const PlanListModel *>(index.model());
    const review::PlanEntry &entry = model->entry(index.row());
    const int width = contentWidth();
    int height = 0;
    switch (entry.kind) {
    case Kind::sectionHeader:
        height = sectionGap + headerLineHeight + headerGap
                 + wrappedTextHeight(review::sectionDescription(entry.level), AppTheme::captionFont(), width)
                 + headerGap;
        break;
    case Kind::dockerHeader:
        height = sectionGap + headerLineHeight + headerGap
                 + wrappedTextHeight(dockerDescription(), AppTheme::captionFont(), width) + headerGap;
        break;
    case Kind::row:
        height = 2 * rowVertical + std::max(infoHeight(model->item(index.row())), sizeColumnHeight());
        break;
    case Kind::note:
        height = sectionGap + wrappedTextHeight(closingNote(), AppTheme::captionFont(), width - 22);
        break;
    case Kind::emptyFocus:
        height = 0;
        break;
    }
    if (index.row() == model->rowCount() - 1)
        height += m_edgePadding;
    return {width + 2 * m_edgePadding, height};
}

const QPixmap &PlanRowDelegate::badge(SafetyLevel level) const
{
    auto found = m_badges.find(int(level));
    if (found == m_badges.end()) {
        SafetyBadge badge(level, false);
        badge.resize(badge.sizeHint());
        QPixmap pixmap(badge.size() * qApp->devicePixelRatio());
        pixmap.setDevicePixelRatio(qApp->devicePixelRatio());
        pixmap.fill(Qt::transparent);
        badge.render(&pixmap, {}, {}, QWidget::DrawChildren);
        found = m_badges.insert(int(level), pixmap);
    }
    return *found;
}

const QPixmap &PlanRowDelegate::recentlyActivePill() const
{
    if (m_pill.isNull()) {
        RecentlyActivePill pill;
        pill.resize(pill.sizeHint());
        m_pill = QPixmap(pill.size() * qApp->devicePixelRatio());
        m_pill.setDevicePixelRatio(qApp->devicePixelRatio());
        m_pill.fill(Qt::transparent);
        pill.render(&m_pill, {}, {}, QWidget::DrawChildren);
    }
    return m_pill;
}

const QPixmap &PlanRowDelegate::symbol(const QString &name, const QColor &color, int side) const
{
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(side);
    auto found = m_symbols.find(key);
    if (found == m_symbols.end()) {
        const qreal ratio = qApp->devicePixelRatio();
        QImage image = platform::renderSymbol(name, color, QSize(side, side), ratio);
        image.setDevicePixelRatio(ratio);
        found = m_symbols.insert(key, QPixmap::fromImage(image));
    }
    return *found;
}

// A section header:          A row (one slice of the section's panel):
//   ↕ 24                       ╭──────────────────────────────────────────╮
//   [badge] Title  3 found     │ ☐  name [Recently active]        1.2 GB  │
//   ↕ 12                       │    folder  location…             [badge] │
//   description (wraps)        │    ↻ rebuild hint                        │
//   ↕ 12                       ├──────────────────────────────────────────┤ divider above all but the first
void PlanRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const PlanListModel *>(index.model());
    const review::PlanEntry &entry = model->entry(index.row());
    const QRect area = rowRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    if (entry.kind == Kind::sectionHeader || entry.kind == Kind::dockerHeader) {
        const QRect line(area.left(), area.top() + sectionGap, area.width(), headerLineHeight);
        int x = line.left();
        if (entry.kind == Kind::sectionHeader) {
            const QPixmap &pixmap = badge(entry.level);
            const QSizeF size = pixmap.deviceIndependentSize();
            painter->drawPixmap(QPointF(x, line.center().y() - size.height() / 2 + 0.5), pixmap);
            x += int(size.width()) + lineSpacing;
        } else {
            const QPixmap &pixmap = symbol(u"cube.box"_s, AppTheme::textSecondary(), 18);
            painter->drawPixmap(QPointF(x, line.center().y() - 9 + 0.5), pixmap);
            x += 18 + lineSpacing;
        }
        const QString title = entry.kind == Kind::sectionHeader ? review::sectionTitle(entry.level) : u"Docker"_s;
        painter->setFont(AppTheme::headlineFont());
        painter->setPen(AppTheme::textPrimary());
        const int titleWidth = QFontMetrics(AppTheme::headlineFont()).horizontalAdvance(title);
        painter->drawText(QRect(x, line.top(), titleWidth + 2, line.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        x += titleWidth + lineSpacing;
        painter->setFont(AppTheme::captionFont());
        painter->setPen(AppTheme::textTertiary());
        painter->drawText(QRect(x, line.top(), area.right() - x, line.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          review::foundText(entry.count));
        const QString description = entry.kind == Kind::sectionHeader ? review::sectionDescription(entry.level)
                                                                      : dockerDescription();
        painter->setPen(AppTheme::textSecondary());
        painter->drawText(QRect(area.left(), line.bottom() + 1 + headerGap, area.width(), 100000),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, description);
    } else if (entry.kind == Kind::note) {
        const int top = area.top() + sectionGap;
        painter->drawPixmap(QPointF(area.left(), top + 1), symbol(u"checkmark.shield"_s, AppTheme::safe(), 14));
        painter->setFont(AppTheme::captionFont());
        painter->setPen(AppTheme::textSecondary());
        painter->drawText(QRect(area.left() + 22, top, area.width() - 22, 100000),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, closingNote());
    } else if (entry.kind == Kind::row) {
        const QRect row(area.left(), option.rect.top(), area.width(),
                        option.rect.height() - (index.row() == model->rowCount() - 1 ? m_edgePadding : 0));
        // The slice of the rounded panel: extend the panel past the row where
        // the panel goes on, and clip to the row.
        const QRectF panel = QRectF(row).adjusted(0, entry.first ? 0 : -2 * panelRadius, 0,
                                                  entry.last ? 0 : 2 * panelRadius);
        painter->save();
        painter->setClipRect(row);
        paintGlassPanel(*painter, panel, panelRadius, AppTheme::panel());
        const bool selected = model->isSelected(index.row());
        if (selected) {
            QPainterPath shape;
            shape.addRoundedRect(panel, panelRadius, panelRadius);
            QColor tint = AppTheme::accent();
            tint.setAlphaF(0.16f);
            painter->fillPath(shape, tint);
        }
        if (!entry.first)
            painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), AppTheme::white5());
        if (option.state & QStyle::State_HasFocus && m_view->hasFocus())
            orv::ORVStyle::drawFocusRing(*painter, QRectF(row), 4);
        painter->restore();

        const ArtefactItem &item = model->item(index.row());
        const bool interactive = model->isInteractive(index.row());
        const QRect content = row.adjusted(rowHorizontal, rowVertical, -rowHorizontal, -rowVertical);
        QString markName;
        QColor markColor;
        switch (review::rowMark(interactive, selected, entry.docker, entry.level)) {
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
        painter->drawPixmap(QPointF(content.left(), content.center().y() - markSide / 2.0 + 1),
                            symbol(markName, markColor, markSide));

        // Size column, trailing.
        const QString size = review::sizeText(item);
        const bool known = review::showsSize(item);
        const QFont sizeFont = known ? AppTheme::subheadlineFont() : AppTheme::captionFont();
        const QPixmap &levelBadge = badge(item.safetyLevel);
        const QSizeF badgeSize = levelBadge.deviceIndependentSize();
        const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(size);
        const int columnWidth = std::max(sizeWidth, int(badgeSize.width()));
        const int columnHeight = sizeColumnHeight();
        const int columnTop = content.center().y() - columnHeight / 2;
        painter->setFont(sizeFont);
        painter->setPen(known ? AppTheme::textPrimary() : AppTheme::textTertiary());
        painter->drawText(
            QRect(content.right() - columnWidth, columnTop, columnWidth + 1, lineHeight(AppTheme::subheadlineFont())),
            Qt::AlignRight | Qt::AlignVCenter, size);
        painter->drawPixmap(QPointF(content.right() + 1 - badgeSize.width(),
                                    columnTop + lineHeight(AppTheme::subheadlineFont()) + sizeSpacing),
                            levelBadge);

        // Info column.
        const int left = content.left() + markSide + rowSpacing;
        const int right = content.right() - columnWidth - rowSpacing;
        const int width = std::max(0, right - left);
        int y = content.center().y() - infoHeight(item) / 2;
        const int titleHeight = std::max(lineHeight(AppTheme::subheadlineFont()), 18);
        const QFontMetrics titleMetrics(AppTheme::subheadlineFont());
        const int pillWidth = item.isRecentlyActive ? int(recentlyActivePill().deviceIndependentSize().width()) : 0;
        const QString name = titleMetrics.elidedText(item.displayName, Qt::ElideRight,
                                                     std::max(0, width - (pillWidth ? pillWidth + lineSpacing : 0)));
        painter->setFont(AppTheme::subheadlineFont());
        painter->setPen(AppTheme::textPrimary());
        painter->drawText(QRect(left, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (pillWidth) {
            const QPixmap &pill = recentlyActivePill();
            painter->drawPixmap(QPointF(left + titleMetrics.horizontalAdvance(name) + lineSpacing,
                                        y + (titleHeight - pill.deviceIndependentSize().height()) / 2),
                                pill);
        }
        y += titleHeight + infoSpacing;

        const int locationHeight = std::max(lineHeight(AppTheme::captionFont()), lineHeight(AppTheme::monoFont()));
        int x = left;
        const QString folder = review::projectFolderName(item);
        if (item.project) {
            painter->setFont(AppTheme::captionFont());
            painter->setPen(AppTheme::textSecondary());
            const QString shown = QFontMetrics(AppTheme::captionFont()).elidedText(folder, Qt::ElideRight, width / 2);
            painter->drawText(QRect(x, y, width / 2, locationHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
            x += QFontMetrics(AppTheme::captionFont()).horizontalAdvance(shown) + lineSpacing;
        }
        painter->setFont(AppTheme::monoFont());
        painter->setPen(AppTheme::textTertiary());
        const int locationWidth = std::max(0, left + width - x);
        painter->drawText(
            QRect(x, y, locationWidth, locationHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(AppTheme::monoFont()).elidedText(review::locationText(item), Qt::ElideMiddle, locationWidth));
        y += locationHeight;

        if (item.rebuildHint) {
            y += infoSpacing;
            const int hintHeight = lineHeight(AppTheme::labelFont());
            painter->drawPixmap(QPointF(left, y + (hintHeight - 11) / 2.0),
                                symbol(u"arrow.clockwise"_s, AppTheme::textSecondary(), 11));
            painter->setFont(AppTheme::labelFont());
            painter->setPen(AppTheme::textSecondary());
            painter->drawText(
                QRect(left + 15, y, width - 15, hintHeight), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(AppTheme::labelFont()).elidedText(*item.rebuildHint, Qt::ElideRight, width - 15));
        }
    }
    painter->restore();
}

PlanListView::PlanListView(PlanListModel *model, std::function<void(const ArtefactItem &)> onToggle, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new PlanRowDelegate(this))
    , m_onToggle(std::move(onToggle))
{
    setObjectName(u"review-card-scroll"_s);
    setModel(model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Laid out again only when the width changes (resizeEvent): a header
    // that grows by a line must not re-measure thousands of rows.
    setResizeMode(QListView::Fixed);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(24);
    // The style's light scroll bar would glare on the dark screen.
    QPalette bar = verticalScrollBar()->palette();
    bar.setColor(QPalette::Window, AppTheme::panel());
    bar.setColor(QPalette::Base, AppTheme::panel());
    bar.setColor(QPalette::Button, AppTheme::panel2());
    bar.setColor(QPalette::Light, AppTheme::panel2());
    bar.setColor(QPalette::Midlight, AppTheme::panel2());
    bar.setColor(QPalette::Mid, AppTheme::panel());
    bar.setColor(QPalette::Dark, AppTheme::panel());
    bar.setColor(QPalette::Shadow, AppTheme::panel());
    verticalScrollBar()->setPalette(bar);
    // The screen's gradient shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(u"QListView { background: transparent; }"_s);
}

QRect PlanListView::rowRectOf(const QUuid &id) const
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return {};
    return m_delegate->rowRect(visualRect(m_model->index(row)));
}

void PlanListView::toggleRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_model->isInteractive(row) || !m_onToggle)
        return;
    m_onToggle(m_model->item(row));
}

void PlanListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

void PlanListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (currentIndex().isValid())
            toggleRow(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void PlanListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Focus from the keyboard lands on the first artefact row rather than a
    // section header, so Space acts at once and the ring shows where.
    if (event->reason() == Qt::MouseFocusReason)
        return;
    if (currentIndex().isValid() && m_model->entry(currentIndex().row()).kind == Kind::row)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->entry(row).kind == Kind::row) {
            setCurrentIndex(m_model->index(row));
            return;
        }
    }
}

void PlanListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() && m_delegate->rowRect(visualRect(index)).contains(event->position().toPoint())
                       ? index.row()
                       : -1;
    QListView::mousePressEvent(event);
}

void PlanListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const int pressed = std::exchange(m_pressedRow, -1);
    if (index.isValid() && index.row() == pressed
        && m_delegate->rowRect(visualRect(index)).contains(event->position().toPoint()))
        toggleRow(index.row());
}

} // namespace tarnel
