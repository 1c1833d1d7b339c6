#include "screens/review/artefactcardlist.h"

#include "kits/ui/focuswatch.h"
#include "kits/ui/scrollpage.h"
#include "platform/gui/clipboardwriter.h"
#include "platform/platformwords.h"
#include "screens/common/commontexts.h"
#include "widgets/builders.h"

#include <QAccessible>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace tarnel {

namespace {

// The checkbox answers a click this far around its square.
constexpr int checkboxHitMargin = 4;

} // namespace

ArtefactCardListView::ArtefactCardListView(QWidget *parent)
    : QListView(parent)
    , m_delegate(new ArtefactCardDelegate(this))
{
    setObjectName(QStringLiteral("groupCardList"));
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
    setAccessibleName(cardListAccessibleName());
    setItemDelegate(m_delegate);
    setCardModel(new ArtefactCardModel(this));
}

void ArtefactCardListView::setCardModel(ArtefactCardModel *model)
{
    ArtefactCardModel *previous = std::exchange(m_model, model);
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    m_delegate->forgetAll();
    m_listHeight.reset();
    setModel(m_model);
    if (previous && previous->parent() == this)
        delete previous;
    updateGeometry();

    connect(m_model, &ArtefactCardModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = currentIndex();
        m_currentBeforeReset = current.isValid() ? m_model->card(current.row()).item().id : QUuid();
    });
    connect(m_model, &ArtefactCardModel::modelReset, this, [this] {
        m_delegate->forgetAll();
        m_listHeight.reset();
        updateGeometry();
        // A reset keeps the keyboard on the card it was on, when that is
        // still shown.
        const QUuid current = std::exchange(m_currentBeforeReset, QUuid());
        if (!current.isNull() && !currentIndex().isValid()) {
            const int row = m_model->rowOf(current);
            if (row >= 0)
                setCurrentIndex(m_model->index(row));
        }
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
    if (oldWidth != event->size().width()) {
        doItemsLayout();
        keepPlaceInView();
    }
}

void ArtefactCardListView::keepPlaceInView()
{
    // The cards reflowed (the detail panel came or went, the window was
    // resized), so the cards above the user's place grew or shrank: the card
    // whose panel is open stays in view, however the panel was opened, so
    // that the panel never stands beside another card; and the control the
    // keyboard is on stays in view too.
    const QList<ArtefactCardState> &cards = m_model->cards();
    const auto open = std::find_if(cards.begin(), cards.end(),
                                   [](const ArtefactCardState &card) { return card.isOpen; });
    if (open != cards.end())
        orv::bringIntoView(this, visualRect(m_model->index(int(open - cards.begin()))).translated(viewport()->pos()));
    if (showsFocusRing())
        announceFocus();
}

QRect ArtefactCardListView::controlRect(int row, CardControl control) const
{
    if (row < 0 || row >= m_model->rowCount() || control == CardControl::none)
        return {};
    const QRect card = visualRect(m_model->index(row));
    const CardGeometry geometry = m_delegate->geometry(m_model->card(row), card.width());
    QRectF rect = controlArea(geometry, control);
    if (control == CardControl::checkbox)
        rect.adjust(-checkboxHitMargin, -checkboxHitMargin, checkboxHitMargin, checkboxHitMargin);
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
        return cardIgnoreToolTip();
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

void ArtefactCardListView::returnFocusTo(const QUuid &id, CardControl control)
{
    const int row = m_model->rowOf(id);
    if (row >= 0) {
        setCurrentIndex(m_model->index(row));
        m_focusedControl = control;
    }
    // Given back, as by a closed popup: the focus follower leaves the page
    // where it is, and only the control is brought into view below.
    setFocus(Qt::PopupFocusReason);
    announceFocus();
}

void ArtefactCardListView::announceFocus()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    viewport()->update(visualRect(current));
    // Under a pressed button the control waits, so that it is still under
    // the pointer when the button is released.
    orv::afterButtonUp(this, [this] {
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return;
        QRect rect = controlRect(current.row(), m_focusedControl);
        if (rect.isNull())
            rect = visualRect(current);
        orv::bringIntoView(this, rect.translated(viewport()->pos()));
    });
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
    // The control first, so that the page moves once, as little as shows
    // it, rather than to the control the card before was on.
    const QList<CardControl> neighbourControls = focusableControls(neighbour);
    m_focusedControl = next ? neighbourControls.first() : neighbourControls.last();
    setCurrentIndex(m_model->index(neighbour));
    return true;
}

void ArtefactCardListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // A click chooses its own card and control as it is pressed; the first
    // card would scroll the page from under the pointer.
    if (m_model->rowCount() == 0 || event->reason() == Qt::MouseFocusReason)
        return;
    if (!currentIndex().isValid())
        setCurrentIndex(m_model->index(0));
    const QList<CardControl> controls = focusableControls(currentIndex().row());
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
    if (event->button() == Qt::LeftButton && control != CardControl::none) {
        m_pressedControl = control;
        m_pressedRow = row;
        setCurrentIndex(m_model->index(row));
        // The clicked control takes the keyboard's place, as a clicked
        // button takes the focus: Tab goes on from it, and the Details that
        // opened a panel gets the keyboard back when Escape closes it.
        if (focusableControls(row).contains(control))
            m_focusedControl = control;
        setFocus(Qt::MouseFocusReason);
        viewport()->update();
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
        // Released, the clicked control comes into view whole at once, in
        // place of what the press held back: before its action, whose menu
        // opens beside it.
        announceFocus();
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
    QAction *copy = menu->addAction(copyPathTitle());
    connect(copy, &QAction::triggered, this, [this, path = m_model->card(row).item().path] {
        static platform::SystemClipboardWriter systemClipboard;
        (m_clipboard ? *m_clipboard : systemClipboard).write(path);
    });
    menu->popup(event->globalPos());
}
} // namespace tarnel
