#include "screens/settings/settingsrows.h"

#include "kits/ui/plaintext.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/toggleswitch.h"
#include "widgets/viewpieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarnel {

namespace {

constexpr int sectionInset = AppLayout::widePanelPadding;

// The capsule's inset around the badge's text: part of the badge's own
// painted shape, not a spacing between pieces.
constexpr int badgeInsetX = 6;
constexpr int badgeInsetY = 2;

// Title over detail, 2 apart; the detail wraps to its full height.
QVBoxLayout *titleAndDetail(const QString &title, const QString &detail, QWidget *titleRowExtra = nullptr)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(AppLayout::detailSpacing);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel *titleLabel = textLabel(title, AppTheme::bodyFont(), AppTheme::textPrimary(), QStringLiteral("row-title"),
                                   true);
    if (titleRowExtra) {
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(AppLayout::inlineSpacing);
        titleRow->addWidget(titleLabel);
        titleRow->addWidget(titleRowExtra, 0, Qt::AlignVCenter);
        titleRow->addStretch(1);
        column->addLayout(titleRow);
    } else {
        column->addWidget(titleLabel);
    }
    column->addWidget(
        textLabel(detail, AppTheme::captionFont(), AppTheme::textSecondary(), QStringLiteral("row-detail"), true));
    return column;
}

// The badge after a title: label font, tertiary text, on a capsule of white
// at 6 %, inset 6 by 2.
class BadgeLabel final : public QLabel {
public:
    explicit BadgeLabel(const QString &text)
    {
        setObjectName(QStringLiteral("row-badge"));
        orv::setPlainText(this, text);
        setFont(AppTheme::labelFont());
        setContentsMargins(badgeInsetX, badgeInsetY, badgeInsetX, badgeInsetY);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, AppTheme::textTertiary());
        setPalette(palette);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::badgeFill());
            const qreal radius = height() / 2.0;
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

SettingsSection::SettingsSection(const QString &title, const QString &subtitle, bool showsHeader, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_showsHeader(showsHeader)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(AppLayout::rowSpacing);
    if (showsHeader) {
        auto *header = new QVBoxLayout;
        header->setSpacing(AppLayout::detailSpacing);
        header->addWidget(
            textLabel(title, AppTheme::headlineFont(), AppTheme::textPrimary(), QStringLiteral("section-title"), true));
        header->addWidget(textLabel(subtitle, AppTheme::captionFont(), AppTheme::textSecondary(),
                                    QStringLiteral("section-subtitle"), true));
        outer->addLayout(header);
    }
    auto *panel = new GlassPanel(AppLayout::panelRadius, AppTheme::cardFill());
    panel->setObjectName(QStringLiteral("section-panel"));
    m_content = new QVBoxLayout(panel);
    m_content->setContentsMargins(sectionInset, sectionInset, sectionInset, sectionInset);
    m_content->setSpacing(AppLayout::rowSpacing);
    outer->addWidget(panel);
}

void SettingsSection::addRow(QWidget *row)
{
    m_content->addWidget(row);
}

SettingToggleRow::SettingToggleRow(const QString &title, const QString &detail, const std::optional<QString> &badge,
                                   const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppLayout::rowSpacing);
    if (badge)
        m_badge = new BadgeLabel(*badge);
    row->addLayout(titleAndDetail(title, detail, m_badge), 1);

    m_toggle = new ToggleSwitch(QString());
    m_toggle->setObjectName(QStringLiteral("row-switch"));
    m_toggle->setAccessibleName(title);
    auto *switchColumn = new QWidget;
    switchColumn->setFixedWidth(switchColumnWidth);
    auto *switchLayout = new QHBoxLayout(switchColumn);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addStretch(1);
    switchLayout->addWidget(m_toggle);
    row->addWidget(switchColumn, 0, Qt::AlignTop);

    connect(m_toggle, &ToggleSwitch::toggled, this, &SettingToggleRow::toggled);
}

bool SettingToggleRow::isOn() const
{
    return m_toggle->isChecked();
}

void SettingToggleRow::setOn(bool on)
{
    const QSignalBlocker blocker(m_toggle);
    m_toggle->setChecked(on);
    m_toggle->update();
}

LockedRow::LockedRow(const QString &title, const QString &detail, const QString &statusTitle,
                     const QString &statusSymbol, const QColor &statusColor, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_statusTitle(statusTitle)
{
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppLayout::rowSpacing);
    row->addLayout(titleAndDetail(title, detail), 1);

    auto *status = new QHBoxLayout;
    status->setSpacing(AppLayout::textSpacing);
    status->addWidget(symbolLabel(statusSymbol, statusColor, 11, QStringLiteral("row-status-symbol")));
    status->addWidget(textLabel(statusTitle, AppTheme::labelFont(), statusColor, QStringLiteral("row-status")));
    row->addLayout(status);
    row->setAlignment(status, Qt::AlignTop);
}

} // namespace tarnel
