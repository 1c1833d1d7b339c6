/*
 * Builds the shared panels, banners and capsules and paints the panel behind them. The banners
 * derive from GlassPanel, which paints fill and border, and lay an icon, text and a dismiss button
 * on it. Each capsule gets its look from a free function that fills in a style before the base
 * class is constructed. StoreErrorSlot ties a banner to a store: the store's signal brings a
 * message in, and a dismissal goes back to the store.
 */
#include "widgets/viewpieces.h"

#include "config/persistence.h"
#include "kits/ui/painting.h"
#include "kits/ui/tokens.h"
#include "model/enumerations.h"
#include "model/modeltexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

namespace tarnel {

namespace {

constexpr int bannerIconSide = 18;
constexpr qreal bannerFillOpacity = 0.08;
constexpr qreal badgeFillOpacity = 0.14;
constexpr qreal badgeBorderOpacity = 0.22;
constexpr qreal fullBadgeMargin = 9;
constexpr qreal compactBadgeMargin = 6;

// icon │12│ text column (stretches) │12│ ✕, aligned to the top, 16 inside.
QHBoxLayout *bannerRow(QWidget *banner)
{
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                            AppLayout::panelPadding);
    row->setSpacing(AppLayout::rowSpacing);
    return row;
}

// The text column takes the width the row offers; the row's own spacing of 12
// keeps it more than the least gap of 8 away from the dismiss button.
void finishBannerRow(QHBoxLayout *row, QWidget *icon, QVBoxLayout *text, QPushButton *dismiss)
{
    row->addWidget(icon, 0, Qt::AlignTop);
    // The text layout belongs to no widget until now: adding it to the row makes the labels in it
    // children of the banner.
    row->addLayout(text, 1);
    row->addWidget(dismiss, 0, Qt::AlignTop);
}

} // namespace

void paintGlassPanel(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill)
{
    // The render hint set here ends at restore, so the caller's painter comes back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(orv::roundedPath(rect, radius), fill);
    orv::strokeInside(painter, rect, radius, AppTheme::hairline(),
                      orv::centredStrokeShowing(orv::ORVLineWidth::border));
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
// │   content    │  border: hairline, 1 px, inside the edge
// ╰──────────────╯
void GlassPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Most repaints are of a child that changed, well inside the edge: there
    // the panel is its fill alone. The rounded outline, a path filled and
    // stroked with antialiasing, is drawn only where a repaint reaches it.
    const int corner = int(std::ceil(m_radius)) + 1;
    // With a radius of 12, corner is 13: the two rectangles form a cross that leaves out a 13 by
    // 13 square at each corner and a rim 2 pixels wide. On a panel too small for one of them, that
    // rectangle is empty and the outline path covers its area.
    const QRegion plainFill = QRegion(rect().adjusted(corner, 2, -corner, -2))
                              + rect().adjusted(2, corner, -2, -corner);
    // The rectangles of a region do not overlap, and the edge below excludes them, so each pixel
    // is filled once. A translucent fill, such as a banner's at 0.08, would come out stronger
    // wherever it was painted twice.
    for (const QRect &area : event->region().intersected(plainFill))
        painter.fillRect(area, m_fill);
    const QRegion edge = event->region().subtracted(plainFill);
    if (edge.isEmpty())
        return;
    // paintGlassPanel fills the whole rounded shape; the clip keeps it off the area already filled
    // above.
    painter.setClipRegion(edge);
    paintGlassPanel(painter, QRectF(rect()), m_radius, m_fill);
}

GlassPanel *glassPanel(QWidget *content, qreal radius, const QColor &fill)
{
    // The panel has no parent yet, so it is the caller's until placed. The layout makes the
    // content a child of the panel, which then deletes it along with itself.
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
    // iconColor reads m_kind, which is set only after the base is constructed, so the panel starts
    // with an invalid colour and gets its real fill here. The opacity goes on a copy, and the icon
    // keeps the full tone.
    const QColor tone = iconColor();
    QColor fill = tone;
    fill.setAlphaF(bannerFillOpacity);
    setFillColor(fill);

    auto *row = bannerRow(this);
    auto *text = new QVBoxLayout;
    text->setSpacing(AppLayout::textSpacing);
    // Messages and paths come from outside: the labels show plain text.
    text->addWidget(
        textLabel(title, AppTheme::subheadlineFont(), AppTheme::textPrimary(), QStringLiteral("noticeTitle"), true));
    text->addWidget(
        textLabel(message, AppTheme::captionFont(), AppTheme::textSecondary(), QStringLiteral("noticeMessage"), true));
    QPushButton *dismiss = dismissButton(QStringLiteral("Dismiss cleaning notice"));
    connect(dismiss, &QPushButton::clicked, this, &CleanOperationNoticeBanner::dismissRequested);
    finishBannerRow(row, symbolLabel(iconSymbol(), tone, bannerIconSide, QStringLiteral("noticeIcon")), text, dismiss);
}

QString CleanOperationNoticeBanner::iconSymbol() const
{
    // Whatever is not a success takes the warning symbol. iconColor makes the same choice, so the
    // two must change together.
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
    QColor fill = AppTheme::costly();
    fill.setAlphaF(bannerFillOpacity);
    setFillColor(fill);

    auto *row = bannerRow(this);
    auto *text = new QVBoxLayout;
    text->addWidget(textLabel(message, AppTheme::captionFont(), AppTheme::textSecondary(),
                              QStringLiteral("persistenceErrorMessage"), true));
    QPushButton *dismiss = dismissButton(QStringLiteral("Dismiss persistence error"));
    connect(dismiss, &QPushButton::clicked, this, &PersistenceErrorBanner::dismissRequested);
    finishBannerRow(row,
                    symbolLabel(QStringLiteral("externaldrive.badge.exclamationmark"), AppTheme::costly(),
                                bannerIconSide, QStringLiteral("persistenceErrorIcon")),
                    text, dismiss);
}

namespace {

orv::ORVCapsule::Style safetyBadgeStyle(SafetyLevel level, bool compact)
{
    // One tone in three strengths: as it is for text and symbol, 0.14 for the fill and 0.22 for
    // the border, which keeps the edge visible against the fill.
    const QColor tone = AppTheme::color(level);
    orv::ORVCapsule::Style style;
    style.symbol = SafetyBadge::symbolFor(level);
    style.text = compact ? QString() : shortTitle(level);
    style.foreground = tone;
    style.fill = orv::withOpacity(tone, badgeFillOpacity);
    style.border = orv::withOpacity(tone, badgeBorderOpacity);
    style.metrics.horizontalMargin = compact ? compactBadgeMargin : fullBadgeMargin;
    return style;
}

orv::ORVCapsule::Style infoPillStyle(const QString &text, const std::optional<QString> &systemImage)
{
    orv::ORVCapsule::Style style;
    style.symbol = systemImage;
    style.text = text;
    style.foreground = AppTheme::textSecondary();
    // Fill, border and foreground match DotChipLook::pill below; change both together, or pills
    // and chips side by side will differ.
    style.fill = AppTheme::subtleFill();
    style.border = AppTheme::hairline();
    return style;
}

orv::ORVCapsule::Style recentlyActiveStyle()
{
    orv::ORVCapsule::Style style;
    // Neither dotColor nor border is set, so both stay at the defaults of the capsule's Style.
    style.dot = true;
    style.iconSide = 6;
    style.text = recentlyActiveTitle();
    style.foreground = AppTheme::accent();
    style.fill = AppTheme::highlightFill();
    return style;
}

} // namespace

SafetyBadge::SafetyBadge(SafetyLevel level, bool compact, QWidget *parent)
    : orv::ORVCapsule(safetyBadgeStyle(level, compact), parent)
    , m_level(level)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("SafetyBadge"));
    // The compact style has an empty text, so the level's title is given to assistive technology
    // here instead.
    if (compact)
        setAccessibleName(shortTitle(level));
}

// Static, because safetyBadgeStyle needs the symbol before the badge object exists.
QString SafetyBadge::symbolFor(SafetyLevel level)
{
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
    // A value that none of the cases names gets the lock, the same as protected_, so an unknown
    // level looks like the most restricted one.
    return QStringLiteral("lock");
}

InfoPill::InfoPill(const QString &text, const std::optional<QString> &systemImage, QWidget *parent)
    : orv::ORVCapsule(infoPillStyle(text, systemImage), parent)
{
    setObjectName(QStringLiteral("InfoPill"));
}

namespace {

// ╭ ● text ╮  the dot 7 points across; the capsule's own margins, as the
// info pills beside it have.
orv::ORVCapsule::Style dotChipStyle(const QString &text, const QColor &dotColor, DotChipLook look)
{
    orv::ORVCapsule::Style style;
    style.dot = true;
    style.iconSide = 7;
    style.dotColor = dotColor;
    style.text = text;
    style.font = AppTheme::labelFont();
    style.foreground = AppTheme::textSecondary();
    switch (look) {
    case DotChipLook::pill:
        style.fill = AppTheme::subtleFill();
        style.border = AppTheme::hairline();
        break;
    case DotChipLook::summary:
        style.fill = AppTheme::cardFill();
        break;
    }
    return style;
}

} // namespace

DotChip::DotChip(const QString &text, const QColor &dotColor, DotChipLook look, QWidget *parent)
    : orv::ORVCapsule(dotChipStyle(text, dotColor, look), parent)
{
    setObjectName(QStringLiteral("DotChip"));
}

RecentlyActivePill::RecentlyActivePill(QWidget *parent) : orv::ORVCapsule(recentlyActiveStyle(), parent)
{
    setObjectName(QStringLiteral("RecentlyActivePill"));
}

StoreErrorSlot::StoreErrorSlot(PersistentStore &store, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The store is held by reference and used again on a dismissal, so it must outlive the slot.
    // The current message is also read once below, since an error set before this connection would
    // otherwise not appear.
    connect(&store, &PersistentStore::persistenceErrorMessageChanged, this, &StoreErrorSlot::showMessage);
    showMessage(store.persistenceErrorMessage());
}

// Makes a new banner for each message, because PersistenceErrorBanner takes its text only at
// construction. Without a message the slot ends up hidden and has no banner.
void StoreErrorSlot::showMessage(const std::optional<QString> &message)
{
    if (m_banner) {
        // The banner's own dismiss button may be what got us here.
        m_banner->hide();
        m_banner->deleteLater();
        // Cleared at once: the QPointer would go on answering the old banner until the event loop
        // deletes it.
        m_banner = nullptr;
    }
    setVisible(message.has_value());
    if (!message)
        return;
    m_banner = new PersistenceErrorBanner(*message, this);
    // The click only tells the store; taking the banner away is left to the next call of this
    // method.
    connect(m_banner, &PersistenceErrorBanner::dismissRequested, this, [this] { m_store.dismissPersistenceError(); });
    // The layout also shows the banner if the slot is already on screen, where a child added later
    // would otherwise stay hidden.
    layout()->addWidget(m_banner);
}

} // namespace tarnel
