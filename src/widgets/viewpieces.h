#pragma once

// The small pieces every screen and the shell share, so that panels,
// banners, badges and pills look the same everywhere. Each holds only what
// its creator passes in and reports a dismissal through a signal. The
// capsules are presets of the kit's one capsule.

#include "kits/ui/capsule.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace tarnel {

class PersistentStore;
enum class SafetyLevel : quint8;

// The rounded, filled panel with a 1-pixel line of the theme's hairline
// inside its edge, behind nearly every card, row group and banner. No shadow.
void paintGlassPanel(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill);

class GlassPanel : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlassPanel)
public:
    GlassPanel(qreal radius, const QColor &fill, QWidget *parent = nullptr);

    qreal radius() const { return m_radius; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void setFillColor(const QColor &fill)
    {
        m_fill = fill;
        update();
    }

private:
    qreal m_radius;
    QColor m_fill;
};

// Wraps `content` in a new glass panel, edge to edge, and returns the panel
// for the caller to place.
GlassPanel *glassPanel(QWidget *content, qreal radius, const QColor &fill);

enum class NoticeBannerKind { success, failure };

// The report of a finished or failed clean. Pressing the dismiss button only
// emits dismissRequested; the owner removes the notice and the banner.
class CleanOperationNoticeBanner final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanOperationNoticeBanner)
public:
    CleanOperationNoticeBanner(NoticeBannerKind kind, const QString &title, const QString &message,
                               QWidget *parent = nullptr);

    NoticeBannerKind kind() const { return m_kind; }
    QString iconSymbol() const;
    QColor iconColor() const;

Q_SIGNALS:
    void dismissRequested();

private:
    NoticeBannerKind m_kind;
};

// A store's last save or load error, until the user dismisses it (the
// owner drops the error on dismissRequested).
class PersistenceErrorBanner final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PersistenceErrorBanner)
public:
    explicit PersistenceErrorBanner(const QString &message, QWidget *parent = nullptr);

Q_SIGNALS:
    void dismissRequested();
};

// The coloured capsule naming a safety level; compact shows the icon alone.
class SafetyBadge final : public orv::ORVCapsule {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SafetyBadge)
public:
    explicit SafetyBadge(SafetyLevel level, bool compact = false, QWidget *parent = nullptr);

    SafetyLevel level() const { return m_level; }
    bool isCompact() const { return m_compact; }

    static QString symbolFor(SafetyLevel level);

private:
    SafetyLevel m_level;
    bool m_compact;
};

// A neutral capsule with a short text and an optional symbol.
class InfoPill final : public orv::ORVCapsule {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoPill)
public:
    explicit InfoPill(const QString &text, const std::optional<QString> &systemImage = std::nullopt,
                      QWidget *parent = nullptr);
};

// A count or a share with a dot in its own colour before it: "● Safe
// 1.2 GB" in the group's header, "● 3 growing" in the growth summary.
enum class DotChipLook {
    // Beside the info pills, in their look.
    pill,
    // On a card's fill, without a border: a summary's chip.
    summary,
};
class DotChip final : public orv::ORVCapsule {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DotChip)
public:
    DotChip(const QString &text, const QColor &dotColor, DotChipLook look, QWidget *parent = nullptr);

    QString text() const { return style().text; }
};

// The accent capsule "Recently active"; a fill and no border.
class RecentlyActivePill final : public orv::ORVCapsule {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecentlyActivePill)
public:
    explicit RecentlyActivePill(QWidget *parent = nullptr);
};

// Shows a store's last load or save error in a banner until it is dismissed.
// Takes no space while there is none.
class StoreErrorSlot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreErrorSlot)
public:
    StoreErrorSlot(PersistentStore &store, const QString &objectName, QWidget *parent = nullptr);

    PersistenceErrorBanner *banner() const { return m_banner; }

private:
    void showMessage(const std::optional<QString> &message);

    PersistentStore &m_store;
    QPointer<PersistenceErrorBanner> m_banner;
};

} // namespace tarnel
