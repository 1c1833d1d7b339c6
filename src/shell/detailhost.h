#pragma once

// The right column: the screen of the current branch, with the clean notice
// banner above it. The screen is rebuilt whenever the branch changes, so a
// screen's own state starts fresh each time it is shown.

#include "app/appsection.h"
#include "shell/detailscreen.h"
#include "widgets/viewpieces.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tarnel {

// Builds the widget of a screen; the host owns what it returns.
using DetailScreenBuilder = std::function<QWidget *(DetailScreen screen)>;

struct NoticeContent {
    NoticeBannerKind kind = NoticeBannerKind::success;
    QString title;
    QString message;

    bool operator==(const NoticeContent &) const = default;
};

// The banner's place above the screen: 24 at the sides, 12 at the top; it
// takes no space while there is no notice.
class NoticeSlot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeSlot)
public:
    explicit NoticeSlot(QWidget *parent = nullptr);

    void setNotice(const std::optional<NoticeContent> &notice);
    CleanOperationNoticeBanner *banner() const { return m_banner; }

Q_SIGNALS:
    // The banner's dismiss button; the owner drops the notice.
    void dismissRequested();

private:
    std::optional<NoticeContent> m_notice;
    QPointer<CleanOperationNoticeBanner> m_banner;
};

class DetailHost final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailHost)
public:
    static constexpr int minimumScreenWidth = 720;
    static constexpr int minimumScreenHeight = 480;

    explicit DetailHost(DetailScreenBuilder builder, QWidget *parent = nullptr);

    // Rebuilds the screen when `screen` differs from the one shown.
    void showScreen(DetailScreen screen);
    std::optional<DetailScreen> shownScreen() const { return m_shown; }
    QWidget *screenWidget() const { return m_screen; }
    // How many screens were built so far (each branch change builds one).
    int buildCount() const { return m_builds; }

    NoticeSlot *noticeSlot() const { return m_notice; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DetailScreenBuilder m_builder;
    NoticeSlot *m_notice = nullptr;
    QVBoxLayout *m_screenArea = nullptr;
    QPointer<QWidget> m_screen;
    std::optional<DetailScreen> m_shown;
    int m_builds = 0;
};

} // namespace tarnel
