/*
 * Turns update states into badge and detail text, and shows them in a status view and in a pane
 * with a check button. A value announced by the manager is copied into the pane, whose refresh()
 * hands the state and date to the status view and sets the button and the busy indicator. The
 * status view gets its words from updateStatusPresentation(), which touches no widget. Clicks
 * travel the other way, to the manager's checkForUpdates(), and the pane changes once the manager
 * announces something.
 */
#include "kits/appkit/updateviews.h"

#include "base/localdatetext.h"
#include "kits/appkit/viewparts.h"
#include "kits/ui/button.h"
#include "kits/ui/card.h"
#include "kits/ui/fonts.h"
#include "kits/ui/sectionheader.h"
#include "kits/ui/tokens.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace orv {

namespace {

using Case = ORVAppUpdateState::Case;

// An absent version and an empty one both give the base text alone, so no empty brackets appear;
// "2.1" gives "Update available (2.1)". The base is read as Latin-1, so it can't carry a character
// such as the ellipsis.
QString withVersion(const char *base, const std::optional<QString> &version)
{
    const QString text = QString::fromLatin1(base);
    if (version && !version->isEmpty())
        return text + QStringLiteral(" (") + *version + u')';
    return text;
}

// The platform's small indeterminate progress indicator: an arc that turns.
class BusyIndicator final : public QWidget {
public:
    explicit BusyIndicator(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(16, 16);
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A step of 30 degrees every 50 ms makes 12 steps a turn, or 600 ms. The remainder
            // keeps the angle below 360 however long the indicator runs.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override
    {
        // The timer runs only while the widget is shown. With animations off it never starts, and
        // the arc is still painted, at rest.
        if (ORVMotion::animationsEnabled())
            m_timer.start();
    }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so half its width falls outside the box; the inset
        // leaves room for it inside the widget.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(ORVColors::line, ORVLineWidth::busyRing));
        painter.drawEllipse(box);
        painter.setPen(QPen(ORVColors::textSecondary, ORVLineWidth::busyRing, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, with positive angles running
        // counter-clockwise. Negating the start makes a growing angle turn the arc clockwise; the
        // arc spans 100 degrees.
        painter.drawArc(box, -m_angle * 16, 100 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 90;
};

} // namespace

std::optional<qint64> downloadPercentage(double progress)
{
    // There is no clamping to 0..100: 0.426 gives 42 and 1.5 gives 150. Truncation also exposes
    // binary rounding: 0.29 * 100 is slightly under 29 and gives 28.
    const double percentage = progress * 100;
    // 2^63: the first value beyond qint64; its negative is the last within.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(percentage) || percentage >= limit || percentage < -limit)
        return std::nullopt;
    return static_cast<qint64>(percentage);
}

ORVUpdateStatusPresentation updateStatusPresentation(const ORVAppUpdateState &state)
{
    // The switch has no default, so a compiler can warn when a new case is added without its
    // texts. The empty result after it is reached only by a value outside the enum.
    switch (state.kind()) {
    case Case::updateAvailable:
        return {QStringLiteral("Available"), ORVBadgeVariant::accent, withVersion("Update available", state.version())};
    case Case::downloading: {
        // An unknown progress and one that can't be expressed as a percentage end the same way:
        // the detail line shows the plain text without a number.
        const std::optional<qint64> percent = state.progress() ? downloadPercentage(*state.progress()) : std::nullopt;
        return {QStringLiteral("Downloading"), ORVBadgeVariant::neutral,
                percent ? QStringLiteral("Downloading\u2026 ") + QString::number(*percent) + u'%'
                        : QStringLiteral("Downloading\u2026")};
    }
    case Case::readyToInstall:
        return {QStringLiteral("Ready"), ORVBadgeVariant::accent, withVersion("Ready to install", state.version())};
    case Case::failed:
        // The message is shown word for word; an empty one gets a general sentence so that the
        // detail line is never blank.
        return {QStringLiteral("Failed"), ORVBadgeVariant::danger,
                state.message().isEmpty() ? QStringLiteral("Update failed.") : state.message()};
    case Case::idle:
        return {QStringLiteral("Idle"), ORVBadgeVariant::neutral, QStringLiteral("Idle")};
    case Case::checking:
        return {QStringLiteral("Checking"), ORVBadgeVariant::neutral, QStringLiteral("Checking\u2026")};
    case Case::noUpdateAvailable:
        return {QStringLiteral("Up to date"), ORVBadgeVariant::success, QStringLiteral("Up to date")};
    case Case::installing:
        return {QStringLiteral("Installing"), ORVBadgeVariant::neutral, QStringLiteral("Installing\u2026")};
    }
    return {};
}

QString lastCheckedText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return QStringLiteral("Last checked: %1").arg(tarnel::mediumDateShortTimeText(date, locale, zone));
}

ORVUpdateStatusView::ORVUpdateStatusView(const ORVAppUpdateState &state, const std::optional<QDateTime> &lastCheckedAt,
                                         QWidget *parent)
    : QWidget(parent)
    , m_badge(new ORVBadge(QString()))
    , m_detail(appkit::makeLabel(QString(), ORVFonts::bodyText(), ORVColors::textPrimary))
    , m_lastChecked(appkit::makeLabel(QString(), ORVFonts::caption(), ORVColors::textSecondary))
{
    m_badge->setObjectName(QStringLiteral("ORVUpdateStatusView.badge"));
    m_detail->setObjectName(QStringLiteral("ORVUpdateStatusView.detail"));
    m_lastChecked->setObjectName(QStringLiteral("ORVUpdateStatusView.lastChecked"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ORVSpacing::xs);
    auto *row = new QHBoxLayout;
    row->setSpacing(ORVSpacing::sm);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addWidget(m_detail, 1, Qt::AlignVCenter);
    column->addLayout(row);
    column->addWidget(m_lastChecked);
    // Filling the parts through setValues() keeps first display and later changes on one path. It
    // must come after the layouts have adopted the children: making a label visible while it has
    // no parent would open it as a window of its own.
    setValues(state, lastCheckedAt);
}

void ORVUpdateStatusView::setValues(const ORVAppUpdateState &state, const std::optional<QDateTime> &lastCheckedAt)
{
    const ORVUpdateStatusPresentation shown = updateStatusPresentation(state);
    m_badge->setText(shown.badgeText);
    m_badge->setVariant(shown.variant);
    m_detail->setText(shown.detail);
    m_lastChecked->setText(lastCheckedAt ? lastCheckedText(*lastCheckedAt) : QString());
    // A hidden label takes no room in the layout, so without a date the column closes up instead
    // of leaving an empty line.
    m_lastChecked->setVisible(lastCheckedAt.has_value());
}

ORVUpdatesView::ORVUpdatesView(const ORVAppIdentity &identity, AnyORVUpdateManager *updates, QWidget *parent)
    : QWidget(parent)
    , m_updates(updates)
    , m_state(updates ? updates->state() : ORVAppUpdateState())
    , m_canCheck(updates && updates->canCheckForUpdates())
    , m_lastCheck(updates ? updates->lastCheckDate() : std::nullopt)
    , m_status(new ORVUpdateStatusView(m_state, m_lastCheck))
    // The kit's secondary fill is the card's own, so on the card only the
    // primary look shows the button's shape.
    , m_check(new ORVButton(ORVButtonVariant::primary, ORVButtonSize::lg, QStringLiteral("Check for Updates\u2026")))
    , m_busy(new BusyIndicator)
{
    appkit::paintKitBackground(this);
    m_check->setObjectName(QStringLiteral("ORVUpdatesView.check"));
    m_busy->setObjectName(QStringLiteral("ORVUpdatesView.busy"));

    auto *inner = new QWidget;
    auto *stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ORVSpacing::md);
    QLabel *name = appkit::makeLabel(identity.productDisplayName(), ORVFonts::headline(), ORVColors::textPrimary);
    name->setObjectName(QStringLiteral("ORVUpdatesView.name"));
    stack->addWidget(name);
    stack->addWidget(m_status);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(ORVSpacing::sm);
    buttons->addWidget(m_check, 0, Qt::AlignVCenter);
    buttons->addWidget(m_busy, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    stack->addLayout(buttons);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ORVSpacing::lg, ORVSpacing::lg, ORVSpacing::lg, ORVSpacing::lg);
    column->setSpacing(ORVSpacing::lg);
    column->addWidget(new ORVSectionHeader(QStringLiteral("Updates")));
    column->addWidget(new ORVCard(ORVSpacing::lg, false, inner));
    column->addStretch(1);

    connect(m_check, &QAbstractButton::clicked, this, [this] {
        // The QPointer turns null when the manager is destroyed before the pane. The last
        // announced values then stay on display and a click does nothing.
        if (m_updates)
            m_updates->checkForUpdates();
    });
    if (updates) {
        // Passing the pane as context ends these connections when the pane is destroyed, so the
        // captured pointer is not used after that.
        connect(updates, &AnyORVUpdateManager::stateChanged, this, [this](const ORVAppUpdateState &state) {
            m_state = state;
            refresh();
        });
        connect(updates, &AnyORVUpdateManager::canCheckForUpdatesChanged, this, [this](bool canCheck) {
            m_canCheck = canCheck;
            refresh();
        });
        connect(updates, &AnyORVUpdateManager::lastCheckDateChanged, this,
                [this](const std::optional<QDateTime> &date) {
                    m_lastCheck = date;
                    refresh();
                });
    }
    // Runs last because the busy indicator must already have a parent before its visibility is
    // set. It also sets the button's first enabled state, which no signal has announced yet.
    refresh();
}

void ORVUpdatesView::refresh()
{
    m_status->setValues(m_state, m_lastCheck);
    // The button follows the manager's own flag, not the state: a manager that wants it disabled
    // during a check has to announce that as well.
    m_check->setEnabled(m_canCheck);
    // Changing the visibility also starts and stops the indicator's timer, through its show and
    // hide events.
    m_busy->setVisible(m_state.kind() == Case::checking);
}

} // namespace orv
