#pragma once

// Small builders the onboarding, settings and rule screens share, so that
// their labels, buttons, dividers and error banners look and behave alike.

#include "shell/viewpieces.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QPushButton;

namespace tarnel {

class PersistentStore;

// The corner radius of the glass panels that hold the onboarding and settings
// sections.
inline constexpr qreal kSettingsPanelRadius = 16;

// A label of plain text (outside text never reads as markup), wrapping
// unless told otherwise.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName = {},
                  bool wraps = true);

class ElidedLabel;

// One line of outside text, shortened in the middle when it does not fit.
ElidedLabel *elidedLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName);

// A symbol image at a fixed side.
QLabel *symbolLabel(const QString &symbol, const QColor &color, int side, const QString &objectName = {});
QIcon symbolIcon(const QString &symbol, const QColor &color, int side);

// A bordered push button. Never a dialog's automatic default: only the
// button a screen makes default answers Return.
QPushButton *borderedButton(const QString &title, const QString &objectName,
                            const std::optional<QString> &symbol = std::nullopt);
// The accent-filled look of a screen's main action.
void makeProminent(QPushButton *button);
// A flat button showing only a symbol.
QPushButton *symbolButton(const QString &symbol, const QColor &color, int side, const QString &objectName,
                          const QString &toolTip, const QString &accessibleName);

// A one-pixel line in the theme's white at 5 %.
QWidget *divider(Qt::Orientation orientation = Qt::Horizontal);

// Fills the widget with the window's background gradient.
void paintScreenBackground(QWidget *widget);

// Takes every item out of the layout; widgets are hidden and deleted later,
// because one of them may be the sender of the signal being handled. (A
// widget added in their place to a shown parent needs show(): the layout
// would show it only on a later turn of the event loop.)
void clearLayout(QLayout *layout);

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
