#include "screens/support/layoutcheck.h"

#include "screens/common/rowtextgeometry.h"
#include "widgets/elidedlabel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tarnel::testing {

namespace {

// Outside text drawn as it stands: measured without its line breaks and
// with a tab stop, drawn with a space for each on one line, or broken into
// lines where a name is one. Screens show a name through its one-line text.
bool holdsBreakOrTab(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85)
               || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1\u00D7%2").arg(size.width()).arg(size.height());
}

QString widgetText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text().isEmpty() ? button->accessibleName() : button->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    return widget->accessibleName();
}

// "objectName \"text\"" (the class when the widget has no name), with the
// nearest named ancestor so that a nameless piece can still be found.
QString describe(const QWidget *widget)
{
    QString name = widget->objectName();
    if (name.isEmpty()) {
        name = QString::fromLatin1(widget->metaObject()->className());
        for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (!up->objectName().isEmpty()) {
                name += QStringLiteral(" in ") + up->objectName();
                break;
            }
        }
    }
    QString text = widgetText(widget).simplified();
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("\u2026");
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text);
}

// What a widget draws of its text, where that can be told: a label's text,
// an elided label's shown text, a button's title, a read-only text box's.
std::optional<QString> drawnText(const QWidget *widget)
{
    if (const auto *elided = qobject_cast<const ElidedLabel *>(widget))
        return elided->displayedText();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *box = qobject_cast<const QTextEdit *>(widget); box && box->isReadOnly())
        return box->toPlainText();
    return std::nullopt;
}

bool isTextBearing(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget);
}

bool isScrollViewport(const QWidget *widget)
{
    const auto *area = widget ? qobject_cast<const QAbstractScrollArea *>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

// The part of `widget` that can be seen, in `root`'s coordinates: its
// rectangle cut by each ancestor's, so that rows scrolled out of a viewport
// take no room.
QRect visibleRect(const QWidget *widget, const QWidget *root)
{
    QRect rect(widget->mapTo(root, QPoint(0, 0)), widget->size());
    for (const QWidget *up = widget->parentWidget(); up && up != root; up = up->parentWidget())
        rect &= QRect(up->mapTo(root, QPoint(0, 0)), up->size());
    return rect & root->rect();
}

// The part of `widget` its ancestors leave uncut, in its own coordinates,
// up to the nearest scroll area: what lies beyond a scroll viewport's edge
// is that scroll area's to bring into view.
QRect reachableRect(const QWidget *widget, const QWidget *root)
{
    QRect rect = widget->rect();
    QPoint offset;
    const QWidget *child = widget;
    for (const QWidget *up = widget->parentWidget(); up && child != root; up = up->parentWidget()) {
        if (isScrollViewport(up))
            break;
        offset += child->pos();
        rect &= up->rect().translated(-offset);
        child = up;
    }
    return rect;
}

// Visible descendants of `root`, not crossing into separate windows.
QList<QWidget *> visibleWidgets(QWidget *root)
{
    QList<QWidget *> found;
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (child->isWindow() || !child->isVisibleTo(root))
            continue;
        bool inWindow = false;
        for (QWidget *up = child->parentWidget(); up && up != root; up = up->parentWidget())
            inWindow = inWindow || up->isWindow();
        if (!inWindow)
            found.append(child);
    }
    return found;
}

class FaultList {
public:
    FaultList(QWidget *root, const QString &screen, const QString &state)
        : m_where(QStringLiteral("%1 / %2 at %3: ").arg(screen, state, sizeText(root->size())))
    {
    }
    void add(const QString &fault) { m_faults.append(m_where + fault); }
    void addWhole(const QString &fault) { m_faults.append(fault); }
    const QString &where() const { return m_where; }
    QStringList take() { return std::move(m_faults); }

private:
    QString m_where;
    QStringList m_faults;
};

void checkOverlaps(QWidget *root, const QList<QWidget *> &widgets, FaultList &faults)
{
    QList<std::pair<QWidget *, QRect>> texts;
    for (QWidget *widget : widgets) {
        if (!isTextBearing(widget))
            continue;
        const QRect rect = visibleRect(widget, root);
        if (!rect.isEmpty())
            texts.append({widget, rect});
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            QWidget *a = texts[i].first;
            QWidget *b = texts[j].first;
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect shared = texts[i].second & texts[j].second;
            if (!shared.isEmpty()) {
                faults.add(QStringLiteral("%1 overlaps %2 (%3\u00D7%4 px)")
                               .arg(describe(a), describe(b))
                               .arg(shared.width())
                               .arg(shared.height()));
            }
        }
    }
}

void checkInsideParents(const QList<QWidget *> &widgets, FaultList &faults)
{
    for (QWidget *widget : widgets) {
        QWidget *parent = widget->parentWidget();
        if (!parent || isScrollViewport(parent))
            continue;
        if (!parent->rect().contains(widget->geometry())) {
            const QRect g = widget->geometry();
            faults.add(QStringLiteral("%1 at (%2,%3 %4\u00D7%5) lies outside %6 (%7)")
                           .arg(describe(widget))
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(describe(parent), sizeText(parent->size())));
        }
    }
}

void checkMinimumSizes(QWidget *root, const QList<QWidget *> &widgets, FaultList &faults)
{
    QList<QWidget *> all = widgets;
    all.prepend(root);
    for (QWidget *widget : all) {
        // A scroll bar belongs to its scroll area, which sizes it.
        if (qobject_cast<QScrollBar *>(widget))
            continue;
        const QSizePolicy policy = widget->sizePolicy();
        // An explicit minimum is the size the layout honours; without one the
        // hint is, unless the policy says to ignore it. A height that may not
        // shrink (Fixed, Minimum) makes the size hint's height the minimum, as
        // layouts read it: a painted row squeezed below it cuts its text,
        // where a text too wide is elided.
        QSize hint = widget->minimumSizeHint();
        if (!(policy.verticalPolicy() & QSizePolicy::ShrinkFlag))
            hint.setHeight(std::max(hint.height(), widget->sizeHint().height()));
        const int minWidth = widget->minimumWidth() > 0                          ? widget->minimumWidth()
                             : policy.horizontalPolicy() == QSizePolicy::Ignored ? 0
                                                                                 : hint.width();
        int minHeight = widget->minimumHeight() > 0                       ? widget->minimumHeight()
                        : policy.verticalPolicy() == QSizePolicy::Ignored ? 0
                                                                          : hint.height();
        // A widget whose height follows its width (a wrapped label, a
        // layout holding one) needs the height it asks for at its width,
        // not its minimum at some other width.
        if (widget->hasHeightForWidth() && widget->minimumHeight() == 0
            && policy.verticalPolicy() != QSizePolicy::Ignored) {
            const int needed = widget->heightForWidth(widget->width());
            if (needed > 0)
                minHeight = needed;
        }
        if (widget->width() < minWidth || widget->height() < minHeight) {
            faults.add(QStringLiteral("%1 is %2, less than its minimum %3")
                           .arg(describe(widget), sizeText(widget->size()),
                                sizeText(QSize(std::max(minWidth, 0), std::max(minHeight, 0)))));
        }
    }
}

void checkScrollEnds(QWidget *root, const QList<QWidget *> &widgets, FaultList &faults)
{
    for (QWidget *widget : widgets) {
        auto *area = qobject_cast<QAbstractScrollArea *>(widget);
        if (!area || visibleRect(area, root).isEmpty())
            continue;
        QScrollBar *bar = area->verticalScrollBar();
        const int before = bar->value();
        // What of the viewport can be reached: a parent that cuts the list
        // off hides its end as surely as a missing scroll bar.
        const QRect viewport = reachableRect(area->viewport(), root);
        if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
            QAbstractItemModel *model = view->model();
            if (!model || model->rowCount(view->rootIndex()) == 0)
                continue;
            const QModelIndex last = model->index(model->rowCount(view->rootIndex()) - 1, 0, view->rootIndex());
            view->scrollToBottom();
            QCoreApplication::processEvents();
            const QRect row = view->visualRect(last);
            // A row taller than the viewport shows at least its top.
            // Only the vertical reach counts: a row may be a pixel wider than
            // the viewport it scrolls in.
            const bool seen = row.height() > viewport.height()
                                  ? row.top() >= viewport.top() && row.top() < viewport.bottom()
                                  : row.top() >= viewport.top() && row.bottom() <= viewport.bottom();
            if (!row.isValid() || !seen) {
                faults.add(QStringLiteral("%1: the last row (%2,%3 %4) is not fully in the viewport (%5) at the end")
                               .arg(describe(view))
                               .arg(row.x())
                               .arg(row.y())
                               .arg(sizeText(row.size()), sizeText(viewport.size())));
            }
        } else if (auto *scroll = qobject_cast<QScrollArea *>(area)) {
            QWidget *content = scroll->widget();
            if (!content || !content->isVisibleTo(root))
                continue;
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            QWidget *lastChild = nullptr;
            for (QWidget *child : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisibleTo(content) && !child->isWindow()
                    && (!lastChild || child->geometry().bottom() > lastChild->geometry().bottom()))
                    lastChild = child;
            }
            if (lastChild) {
                const QRect inViewport(lastChild->mapTo(scroll->viewport(), QPoint(0, 0)), lastChild->size());
                // Its end is reached: its bottom edge shows.
                if (inViewport.bottom() > viewport.bottom() || inViewport.bottom() < viewport.top()) {
                    faults.add(QStringLiteral("%1: its last child %2 (%3,%4 %5 at scroll %6 of %7) is not fully in the "
                                              "viewport (%8) at the end")
                                   .arg(describe(scroll), describe(lastChild))
                                   .arg(inViewport.x())
                                   .arg(inViewport.y())
                                   .arg(sizeText(inViewport.size()))
                                   .arg(bar->value())
                                   .arg(bar->maximum())
                                   .arg(sizeText(viewport.size())));
                }
            }
        }
        bar->setValue(before);
    }
}

// A scroll area that does not scroll sideways (its horizontal bar off or
// hidden) must not hold content wider than its viewport: what lies beyond
// the edge can never be brought into view.
void checkSidewaysReach(QWidget *root, const QList<QWidget *> &widgets, FaultList &faults)
{
    for (QWidget *widget : widgets) {
        auto *scroll = qobject_cast<QScrollArea *>(widget);
        if (!scroll || visibleRect(scroll, root).isEmpty())
            continue;
        QWidget *content = scroll->widget();
        if (!content || !content->isVisibleTo(root) || scroll->horizontalScrollBar()->isVisibleTo(scroll))
            continue;
        const int viewportWidth = scroll->viewport()->width();
        const int cut = std::max(-content->x(), 0) + std::max(content->x() + content->width() - viewportWidth, 0);
        if (cut > 0) {
            faults.add(QStringLiteral("%1 does not scroll sideways, yet its content %2 is %3 wide in a viewport %4 "
                                      "wide (%5 px cannot be reached)")
                           .arg(describe(scroll), describe(content))
                           .arg(content->width())
                           .arg(viewportWidth)
                           .arg(cut));
        }
    }
}

void checkDrawnTexts(const QList<QWidget *> &widgets, FaultList &faults)
{
    for (QWidget *widget : widgets) {
        const std::optional<QString> text = drawnText(widget);
        if (text && holdsBreakOrTab(*text))
            faults.add(QStringLiteral("%1 draws a line break or a tab as it stands").arg(describe(widget)));
    }
}

void checkPaintedRows(QWidget *root, const QList<QWidget *> &widgets, FaultList &faults)
{
    for (QWidget *widget : widgets) {
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        if (!view || !view->model() || visibleRect(view, root).isEmpty())
            continue;
        const auto *geometry = dynamic_cast<const RowTextGeometry *>(view->itemDelegate());
        if (!geometry)
            continue;
        QAbstractItemModel *model = view->model();
        const int rows = model->rowCount(view->rootIndex());
        // The first rows and the last show every kind of row without
        // walking thousands.
        for (int row = 0; row < rows; ++row) {
            if (row >= 40 && row < rows - 10)
                continue;
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            const QRect rect = view->visualRect(index);
            if (rect.isEmpty())
                continue;
            QList<RowText> texts;
            for (const RowTextGeometry::Text &text : geometry->rowTexts(rect, index))
                texts.append({text.text, text.rect, text.controlTitle});
            const QString where = faults.where() + describe(view) + QStringLiteral(" row %1").arg(row);
            for (const QString &fault : rowTextFaults(rect, texts, where))
                faults.addWhole(fault);
        }
    }
}

void settleLayout()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void reportFaults(const QStringList &faults)
{
    for (const QString &fault : faults)
        ADD_FAILURE() << qPrintable(fault);
}

} // namespace

QStringList layoutFaults(QWidget *root, const QString &screen, const QString &state)
{
    settleLayout();
    FaultList faults(root, screen, state);
    const QList<QWidget *> widgets = visibleWidgets(root);
    checkOverlaps(root, widgets, faults);
    checkInsideParents(widgets, faults);
    checkMinimumSizes(root, widgets, faults);
    checkPaintedRows(root, widgets, faults);
    checkDrawnTexts(widgets, faults);
    checkSidewaysReach(root, widgets, faults);
    checkScrollEnds(root, widgets, faults);
    settleLayout();
    return faults.take();
}

QStringList rowTextFaults(const QRect &row, const QList<RowText> &texts, const QString &where)
{
    QStringList faults;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const RowText &text = texts[i];
        if (!row.contains(text.rect)) {
            faults.append(QStringLiteral("%1: \"%2\" (%3,%4 %5) lies outside the row (%6)")
                              .arg(where, text.text)
                              .arg(text.rect.x() - row.x())
                              .arg(text.rect.y() - row.y())
                              .arg(sizeText(text.rect.size()), sizeText(row.size())));
        }
        if (holdsBreakOrTab(text.text))
            faults.append(
                QStringLiteral("%1: \"%2\" is drawn with a line break or a tab as it stands").arg(where, text.text));
        if (!text.controlTitle.isEmpty() && text.text != text.controlTitle)
            faults.append(
                QStringLiteral("%1: the control \"%2\" is cut to \"%3\"").arg(where, text.controlTitle, text.text));
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            if (text.rect.intersects(texts[j].rect))
                faults.append(QStringLiteral("%1: \"%2\" overlaps \"%3\"").arg(where, text.text, texts[j].text));
        }
    }
    return faults;
}

void expectLayoutHolds(QWidget *root, const QString &screen, const QString &state, const std::function<void()> &settle)
{
    const QSize before = root->size();
    for (const QSize size : layoutCheckSizes) {
        root->resize(size);
        settleLayout();
        if (settle)
            settle();
        reportFaults(layoutFaults(root, screen, state));
    }
    root->resize(before);
    settleLayout();
    if (settle)
        settle();
}

void expectLayoutHoldsAsShown(QWidget *root, const QString &screen, const QString &state)
{
    reportFaults(layoutFaults(root, screen, state));
}

} // namespace tarnel::testing
