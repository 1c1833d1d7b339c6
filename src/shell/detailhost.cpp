/*
 * Lays out the detail column as a notice slot above a stretching screen area, and swaps what each
 * holds on request. NoticeSlot replaces its banner when the notice differs, and DetailHost asks
 * the builder for a new widget when the screen differs. Both keep the last request beside a
 * QPointer to the widget, so a widget destroyed elsewhere reads as null and is built again on the
 * next call.
 */
#include "shell/detailhost.h"

#include "widgets/apptheme.h"
#include "widgets/layoutbuilder.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tarnel {

NoticeSlot::NoticeSlot(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noticeSlot"));
    using namespace layouting;
    Column{margins(AppLayout::noticeSlotMargin, AppLayout::noticeSlotTopMargin, AppLayout::noticeSlotMargin, 0)}
        .attachTo(this);
    setVisible(false);
}

void NoticeSlot::setNotice(const std::optional<NoticeContent> &notice)
{
    if (m_notice == notice && (m_banner || !notice))
        return;
    m_notice = notice;
    if (m_banner) {
        layout()->removeWidget(m_banner);
        // Deleting also clears the QPointer, so with no new notice banner() returns null.
        delete m_banner;
    }
    if (notice) {
        m_banner = new CleanOperationNoticeBanner(notice->kind, notice->title, notice->message, this);
        connect(m_banner, &CleanOperationNoticeBanner::dismissRequested, this, &NoticeSlot::dismissRequested);
        layout()->addWidget(m_banner);
    }
    // Hidden, the slot takes no space in the column.
    setVisible(notice.has_value());
}

DetailHost::DetailHost(DetailScreenBuilder builder, QWidget *parent) : QWidget(parent), m_builder(std::move(builder))
{
    setObjectName(QStringLiteral("detailHost"));
    setMinimumSize(minimumScreenWidth, minimumScreenHeight);
    using namespace layouting;
    m_notice = new NoticeSlot;
    Column{m_notice, stretched(Column{}.bindTo(m_screenArea))}.attachTo(this);
}

void DetailHost::showScreen(DetailScreen screen)
{
    if (m_shown == screen && m_screen)
        return;
    m_shown = screen;
    if (m_screen) {
        m_screenArea->removeWidget(m_screen);
        // Deleted later: the old screen may be the sender of the change that
        // brought us here.
        m_screen->hide();
        // It stays a child of the host until the event loop runs the deletion, which is why it is
        // hidden first.
        m_screen->deleteLater();
    }
    QWidget *built = m_builder ? m_builder(screen) : nullptr;
    if (!built) {
        // A screen the window was not given: an empty column, named so.
        built = new QWidget;
        // For the history screen the name is noScreen-HistoryView.
        built->setObjectName(QStringLiteral("noScreen-") + objectNameFor(screen));
    }
    m_screen = built;
    ++m_builds;
    m_screenArea->addWidget(built);
    built->show();
}

void DetailHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

} // namespace tarnel
