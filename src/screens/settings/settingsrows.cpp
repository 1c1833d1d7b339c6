/*
 * Builds the settings rows and their panel as widgets out of the layout builder's columns, rows
 * and flows. Each constructor lays out its whole widget at once, and a section then takes its rows
 * through addRow. Both row kinds share titleAndDetail for their leading side and hand it to a Flow
 * with the same narrowest width, so a switch and a status go under their texts by one rule. No
 * setting is read or written here: a caller reaches the switch through toggle() and binds it.
 */
#include "screens/settings/settingsrows.h"

#include "kits/ui/plaintext.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"
#include "widgets/toggleswitch.h"
#include "widgets/viewpieces.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnel {

namespace {

constexpr int sectionInset = AppLayout::widePanelPadding;

// The capsule's inset around the badge's text: part of the badge's own
// painted shape, not a spacing between pieces.
constexpr int badgeInsetX = 6;
constexpr int badgeInsetY = 2;

// Title over detail, 2 apart; the detail wraps to its full height.
layouting::Column titleAndDetail(const QString &title, const QString &detail, QWidget *titleRowExtra = nullptr)
{
    using namespace layouting;
    QLabel *titleLabel = textLabel(title, AppTheme::bodyFont(), AppTheme::textPrimary(), QStringLiteral("row-title"),
                                   true);
    QLabel *detailLabel = textLabel(detail, AppTheme::captionFont(), AppTheme::textSecondary(),
                                    QStringLiteral("row-detail"), true);
    // Without an extra the title stands in the column itself. With one, the stretch at the end of
    // the row takes the spare width, so the extra stays beside the title.
    if (!titleRowExtra)
        return Column{Spacing{AppLayout::detailSpacing}, titleLabel, detailLabel};
    return Column{
        Spacing{AppLayout::detailSpacing},
        Row{Spacing{AppLayout::inlineSpacing}, titleLabel, aligned(titleRowExtra, Qt::AlignVCenter), Stretch{}},
        detailLabel};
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
        // The margins count in the label's size hint, so the capsule is 12 wider and 4 higher than
        // the text it holds.
        setContentsMargins(badgeInsetX, badgeInsetY, badgeInsetX, badgeInsetY);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, AppTheme::textTertiary());
        setPalette(palette);
        // Held to its hint in both directions: a layout that stretched the label would stretch the
        // painted capsule with it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The block ends this painter before QLabel opens its own, as a widget takes one
            // active painter at a time. The capsule goes first so that the text lands on top.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::badgeFill());
            // Half the height rounds the ends into half circles: a badge 18 high gets a radius of
            // 9.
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
    using namespace layouting;
    // bindTo sets m_content to the layout inside the panel, so addRow puts its rows on the glass
    // rather than under it.
    GlassPanel *panel = glass(Column{margins(sectionInset), Spacing{AppLayout::rowSpacing}}.bindTo(m_content),
                              AppLayout::panelRadius, AppTheme::cardFill(), QStringLiteral("section-panel"));
    if (!showsHeader) {
        Column{Spacing{AppLayout::rowSpacing}, panel}.attachTo(this);
        return;
    }
    Column{Spacing{AppLayout::rowSpacing},
           Column{Spacing{AppLayout::detailSpacing},
                  textLabel(title, AppTheme::headlineFont(), AppTheme::textPrimary(), QStringLiteral("section-title"),
                            true),
                  textLabel(subtitle, AppTheme::captionFont(), AppTheme::textSecondary(),
                            QStringLiteral("section-subtitle"), true)},
           panel}
        .attachTo(this);
}

void SettingsSection::addRow(QWidget *row)
{
    m_content->addWidget(row);
}

SettingToggleRow::SettingToggleRow(const QString &title, const QString &detail, const std::optional<QString> &badge,
                                   const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    using namespace layouting;
    setObjectName(objectName);
    // Made before the texts are laid out, since titleAndDetail takes it as the extra; without a
    // badge m_badge stays null and the title stands alone.
    if (badge)
        m_badge = new BadgeLabel(*badge);
    m_toggle = new ToggleSwitch(QString());
    m_toggle->setObjectName(QStringLiteral("row-switch"));
    m_toggle->setAccessibleName(title);
    QWidget *switchColumn = Row{Stretch{}, m_toggle}.emerge();
    // One fixed width, with the stretch before the switch, lines up the switches of stacked rows
    // at the trailing edge.
    switchColumn->setFixedWidth(switchColumnWidth);
    Flow{Spacing{AppLayout::rowSpacing}, {titleAndDetail(title, detail, m_badge).emerge(), switchColumn}}
        .leadingFillsLine(narrowestTextsBesideControl)
        .attachTo(this);
}

LockedRow::LockedRow(const QString &title, const QString &detail, const QString &statusTitle,
                     const QString &statusSymbol, const QColor &statusColor, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_statusTitle(statusTitle)
{
    using namespace layouting;
    setObjectName(objectName);
    // Unlike the switch column this one has no fixed width, so a longer status leaves less room
    // for the texts.
    QWidget *status = Row{Spacing{AppLayout::textSpacing},
                          symbolLabel(statusSymbol, statusColor, 11, QStringLiteral("row-status-symbol")),
                          textLabel(statusTitle, AppTheme::labelFont(), statusColor, QStringLiteral("row-status"))}
                          .emerge();
    Flow{Spacing{AppLayout::rowSpacing}, {titleAndDetail(title, detail).emerge(), status}}
        .leadingFillsLine(narrowestTextsBesideControl)
        .attachTo(this);
}

} // namespace tarnel
