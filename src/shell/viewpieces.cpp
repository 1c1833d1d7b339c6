/*
 * Builds and paints small widgets: translucent rounded panels, dismissible banners on top of them,
 * and pills. A panel paints its own fill and border, and a banner adds a row of icon, wrapped text
 * and dismiss button, passing the click on as a signal. Pills take another path: a free function
 * turns a level or a text into a CapsuleView::Style, and CapsuleView measures and paints from that
 * style and its font. Its size hint and its painting use the same layout calculation, so the drawn
 * pill matches the room it asked for. Panels and pills share the two path helpers for outline and
 * border.
 */
#include "shell/viewpieces.h"

#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "model/enumerations.h"
#include "platform/symbols/symbols.h"
#include "shell/apptheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

constexpr int kBannerIconSide = 18;
constexpr int kDismissIconSide = 12;
constexpr qreal kBannerFillOpacity = 0.08;
constexpr qreal kBadgeFillOpacity = 0.14;
constexpr qreal kBadgeBorderOpacity = 0.22;
constexpr qreal kRecentlyActiveFillOpacity = 0.16;
constexpr qreal kFullBadgeMargin = 9;
constexpr qreal kCompactBadgeMargin = 6;

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // The radius is held to half the shorter side, beyond which the corner arcs would overlap: a
    // radius of 20 on a 100 by 24 rectangle becomes 12, a full capsule.
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0)
        path.addRect(rect);
    else
        path.addRoundedRect(rect, r, r);
    return path;
}

// The whole of a 1-pixel line lies inside the shape: the path is inset by
// half the width.
void strokeInsideShape(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    constexpr qreal width = 1;
    // A stroke is centred on its path, so a path on the edge itself would lose half the line
    // outside. Reducing the radius by the same half pixel keeps the two curves concentric: a 100
    // by 24 capsule of radius 12 is stroked along 99 by 23 with radius 11.5.
    const qreal inset = width / 2;
    QPen pen(color, width);
    // At radius 0 the path is a plain rectangle, whose corners the pen's default bevel join would
    // cut off.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset)));
}

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName)
{
    // Messages and paths come from outside: never let them read as markup.
    QLabel *label = orv::plainTextLabel(text);
    label->setObjectName(objectName);
    label->setFont(font);
    label->setWordWrap(true);
    // The label's own palette is the starting point, so only the colour of its text changes and
    // the other roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel *symbolLabel(const QString &symbol, const QColor &color, const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    const qreal ratio = label->devicePixelRatioF();
    QImage image = platform::renderSymbol(symbol, color, QSize(kBannerIconSide, kBannerIconSide), ratio);
    label->setPixmap(QPixmap::fromImage(std::move(image)));
    // Pins the label to 18 by 18 logical pixels, so a wrapped, tall text beside it cannot make the
    // layout stretch the icon's column.
    label->setFixedSize(kBannerIconSide, kBannerIconSide);
    return label;
}

QToolButton *dismissButton(const QString &accessibleName)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("dismissButton"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(platform::symbolIcon(QStringLiteral("xmark"), AppTheme::textPrimary(), kDismissIconSide));
    button->setIconSize(QSize(kDismissIconSide, kDismissIconSide));
    button->setToolTip(QStringLiteral("Dismiss"));
    // The button shows only an icon, so a screen reader depends on this name; each banner passes
    // its own to tell which message goes away.
    button->setAccessibleName(accessibleName);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
    return button;
}

// icon │12│ text column (stretches) │12│ ✕, aligned to the top, 16 inside.
QHBoxLayout *bannerRow(QWidget *banner)
{
    // Passing the banner installs the row as its layout, which is what makes widgets added later
    // children of the banner.
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                            AppLayout::panelPadding);
    row->setSpacing(AppLayout::rowSpacing);
    return row;
}

// The text column takes the width the row offers; the row's own spacing of 12
// keeps it more than the least gap of 8 away from the dismiss button.
void finishBannerRow(QHBoxLayout *row, QWidget *icon, QVBoxLayout *text, QToolButton *dismiss)
{
    // Icon, button and labels are created without a parent. The row already belongs to the banner,
    // so these calls hand them over to it, including the labels that were waiting in the text
    // column.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    row->addWidget(dismiss, 0, Qt::AlignTop);
}

} // namespace

void paintGlassPanel(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill)
{
    // The helpers below change the render hint, pen and brush, so the caller's painter state is
    // saved and put back. The border comes after the fill because it is translucent and has to
    // blend over it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(rect, radius), fill);
    strokeInsideShape(painter, rect, radius, AppTheme::white7());
    painter.restore();
}

GlassPanel::GlassPanel(qreal radius, const QColor &fill, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
{
    setObjectName(QStringLiteral("GlassPanel"));
}

// ╭──────────────╮  fill: m_fill
// │   content    │  border: white at 7 %, 1 px, inside the edge
// ╰──────────────╯
void GlassPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Most repaints are of a child that changed, well inside the edge: there
    // the panel is its fill alone. The rounded outline, a path filled and
    // stroked with antialiasing, is drawn only where a repaint reaches it.
    const int corner = int(std::ceil(m_radius)) + 1;
    // Two overlapping bars form a cross that leaves out the corners and a 2-pixel rim. With radius
    // 12, corner is 13, and a 200 by 100 panel gets bars of 174 by 96 and 196 by 74.
    const QRegion plainFill = QRegion(rect().adjusted(corner, 2, -corner, -2))
                              + rect().adjusted(2, corner, -2, -corner);
    // The rectangles of a region never overlap, so a translucent fill is blended once per pixel,
    // even where the two bars cross.
    for (const QRect &area : event->region().intersected(plainFill))
        painter.fillRect(area, m_fill);
    const QRegion edge = event->region().subtracted(plainFill);
    if (edge.isEmpty())
        return;
    // paintGlassPanel fills the whole shape, so without this clip the parts already filled above
    // would be blended a second time and come out denser.
    painter.setClipRegion(edge);
    paintGlassPanel(painter, QRectF(rect()), m_radius, m_fill);
}

GlassPanel *glassPanel(QWidget *content, qreal radius, const QColor &fill)
{
    // The panel is returned without a parent, so the caller has to place it. The layout makes the
    // content its child, and the zero margins leave padding to the content.
    auto *panel = new GlassPanel(radius, fill);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return panel;
}

CleanOperationNoticeBanner::CleanOperationNoticeBanner(NoticeBannerKind kind, const QString &title,
                                                       const QString &message, QWidget *parent)
    : GlassPanel(AppLayout::panelRadius, QColor(), parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("CleanOperationNoticeBanner"));
    // The tone depends on m_kind, which is initialised after the base class. That is why the base
    // gets an empty colour first and the real fill is set here, in the body.
    const QColor tone = iconColor();
    QColor fill = tone;
    fill.setAlphaF(kBannerFillOpacity);
    setFillColor(fill);

    auto *row = bannerRow(this);
    auto *text = new QVBoxLayout;
    text->setSpacing(AppLayout::textSpacing);
    text->addWidget(
        plainLabel(title, AppTheme::subheadlineFont(), AppTheme::textPrimary(), QStringLiteral("noticeTitle")));
    text->addWidget(
        plainLabel(message, AppTheme::captionFont(), AppTheme::textSecondary(), QStringLiteral("noticeMessage")));
    QToolButton *dismiss = dismissButton(QStringLiteral("Dismiss cleaning notice"));
    // The click is only passed on; nothing connected here hides or deletes the banner.
    connect(dismiss, &QToolButton::clicked, this, &CleanOperationNoticeBanner::dismissRequested);
    finishBannerRow(row, symbolLabel(iconSymbol(), tone, QStringLiteral("noticeIcon")), text, dismiss);
}

QString CleanOperationNoticeBanner::iconSymbol() const
{
    // Any kind other than success takes the warning triangle, and iconColor() splits the same way,
    // so symbol and tone stay in step. A new kind would land on the warning side of both.
    return m_kind == NoticeBannerKind::success ? QStringLiteral("checkmark.circle.fill")
                                               : QStringLiteral("exclamationmark.triangle.fill");
}

QColor CleanOperationNoticeBanner::iconColor() const
{
    return m_kind == NoticeBannerKind::success ? AppTheme::safe() : AppTheme::review();
}

PersistenceErrorBanner::PersistenceErrorBanner(const QString &message, QWidget *parent)
    : GlassPanel(AppLayout::panelRadius, QColor(), parent)
{
    setObjectName(QStringLiteral("PersistenceErrorBanner"));
    // There is one kind of persistence error, so the tone is fixed and no helper has to choose it.
    QColor fill = AppTheme::costly();
    fill.setAlphaF(kBannerFillOpacity);
    setFillColor(fill);

    auto *row = bannerRow(this);
    auto *text = new QVBoxLayout;
    text->addWidget(plainLabel(message, AppTheme::captionFont(), AppTheme::textSecondary(),
                               QStringLiteral("persistenceErrorMessage")));
    QToolButton *dismiss = dismissButton(QStringLiteral("Dismiss persistence error"));
    connect(dismiss, &QToolButton::clicked, this, &PersistenceErrorBanner::dismissRequested);
    finishBannerRow(row,
                    symbolLabel(QStringLiteral("externaldrive.badge.exclamationmark"), AppTheme::costly(),
                                QStringLiteral("persistenceErrorIcon")),
                    text, dismiss);
}

CapsuleView::CapsuleView(Style style, QWidget *parent) : QWidget(parent), m_style(std::move(style))
{
    setFont(AppTheme::labelFont());
    // Layouts must neither stretch nor squeeze a pill, so the size hint is the size it gets.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The parameter has been moved from by now, so the body reads m_style. A pill without text
    // gets no name here and has to be given one by its subclass.
    if (!m_style.text.isEmpty())
        setAccessibleName(m_style.text);
}

PillLayout CapsuleView::pillLayout() const
{
    // A dot takes the icon's place in the layout, so either one reserves a square of iconSide. An
    // absent icon or text is passed on as a default QSizeF, which is invalid rather than zero by
    // zero.
    const bool hasIcon = m_style.symbol.has_value() || m_style.dot;
    const QSizeF iconSize = hasIcon ? QSizeF(m_style.iconSide, m_style.iconSide) : QSizeF();
    QSizeF textSize;
    if (!m_style.text.isEmpty()) {
        const QFontMetricsF metrics(font());
        // Rounded up to whole pixels, so a text 41.2 wide gets 42 and is not cut at its end.
        textSize = QSizeF(std::ceil(metrics.horizontalAdvance(m_style.text)), std::ceil(metrics.height()));
    }
    return layOutPill(iconSize, textSize, m_style.metrics);
}

QSize CapsuleView::sizeHint() const
{
    const QSizeF size = pillLayout().size;
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QRectF CapsuleView::capsuleRect() const
{
    const QSizeF size = pillLayout().size;
    // A widget larger than its pill keeps the pill at its own size and shares the slack: a pill 60
    // wide in a widget 64 wide starts at x = 2.
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void CapsuleView::changeEvent(QEvent *event)
{
    // The size hint is measured with the current font, so after a font change the layout has to
    // ask for it again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

// ╭────────────────────────────────╮  fill; border (when any) 1 px inside
// │ margin │ icon │5│ text │ margin │  4 above and below, centred
// ╰────────────────────────────────╯
void CapsuleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    const PillLayout layout = pillLayout();
    // The layout's rectangles count from the pill's own corner, so each is moved by this origin
    // before drawing.
    const QPointF origin = capsule.topLeft();
    const qreal radius = capsule.height() / 2;

    painter.fillPath(roundedRect(capsule, radius), m_style.fill);

    // The dot wins: a style that sets both a dot and a symbol shows only the dot.
    if (m_style.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.foreground);
        painter.drawEllipse(layout.iconRect.translated(origin));
    } else if (m_style.symbol) {
        platform::paintSymbol(painter, layout.iconRect.translated(origin), *m_style.symbol, m_style.foreground);
    }
    if (!m_style.text.isEmpty()) {
        painter.setPen(m_style.foreground);
        painter.setFont(font());
        painter.drawText(layout.textRect.translated(origin), Qt::AlignCenter | Qt::TextSingleLine, m_style.text);
    }
    // Drawn last so that the border blends over the fill; a style without one, such as the
    // recently active pill, ends at its fill.
    if (m_style.border)
        strokeInsideShape(painter, capsule, radius, *m_style.border);
}

namespace {

CapsuleView::Style safetyBadgeStyle(SafetyLevel level, bool compact)
{
    // Icon, text, fill and border all derive from this one tone, the last two at 14 and 22 %
    // opacity, so a level's colour is changed in one place.
    const QColor tone = AppTheme::color(level);
    CapsuleView::Style style;
    style.symbol = SafetyBadge::symbolFor(level);
    // An empty text makes the layout and the painting leave the text out; the constructor of
    // SafetyBadge makes up for the accessible name lost with it.
    style.text = compact ? QString() : shortTitle(level);
    style.foreground = tone;
    style.fill = orv::withOpacity(tone, kBadgeFillOpacity);
    style.border = orv::withOpacity(tone, kBadgeBorderOpacity);
    style.metrics.horizontalMargin = compact ? kCompactBadgeMargin : kFullBadgeMargin;
    return style;
}

CapsuleView::Style infoPillStyle(const QString &text, const std::optional<QString> &systemImage)
{
    CapsuleView::Style style;
    // Without an image the optional stays empty, and the pill is laid out as text alone.
    style.symbol = systemImage;
    style.text = text;
    style.foreground = AppTheme::textSecondary();
    style.fill = AppTheme::white5();
    style.border = AppTheme::white7();
    return style;
}

CapsuleView::Style recentlyActiveStyle()
{
    CapsuleView::Style style;
    style.dot = true;
    style.iconSide = 6;
    style.text = QStringLiteral("Recently active");
    style.foreground = AppTheme::accent();
    style.fill = orv::withOpacity(AppTheme::accent(), kRecentlyActiveFillOpacity);
    return style;
}

} // namespace

SafetyBadge::SafetyBadge(SafetyLevel level, bool compact, QWidget *parent)
    : CapsuleView(safetyBadgeStyle(level, compact), parent)
    , m_level(level)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("SafetyBadge"));
    // A compact badge has no text for CapsuleView to take its name from, so the level would
    // otherwise be told by icon and colour only.
    if (compact)
        setAccessibleName(shortTitle(level));
}

QString SafetyBadge::symbolFor(SafetyLevel level)
{
    // There is no default case, so compilers that check enum switches can point out a level added
    // later without a symbol. A value outside the enumeration falls through to the lock, the same
    // symbol as protected_.
    switch (level) {
    case SafetyLevel::safe:
        return QStringLiteral("checkmark.seal");
    case SafetyLevel::rebuildableButCostly:
        return QStringLiteral("clock.arrow.circlepath");
    case SafetyLevel::reviewFirst:
        return QStringLiteral("eye");
    case SafetyLevel::protected_:
        return QStringLiteral("lock");
    }
    return QStringLiteral("lock");
}

InfoPill::InfoPill(const QString &text, const std::optional<QString> &systemImage, QWidget *parent)
    : CapsuleView(infoPillStyle(text, systemImage), parent)
{
    setObjectName(QStringLiteral("InfoPill"));
}

RecentlyActivePill::RecentlyActivePill(QWidget *parent) : CapsuleView(recentlyActiveStyle(), parent)
{
    setObjectName(QStringLiteral("RecentlyActivePill"));
}

} // namespace tarnel
