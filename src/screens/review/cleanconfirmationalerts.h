#pragma once

// The window's clean confirmations and export alerts: a pending clean of
// either kind, an export error and an export success each open a message
// box, one at a time in that order. Confirming calls the store; closing
// writes back only what the box was shown for, so a confirmation that the
// store replaced by the other kind is left for the next box. When the store
// drops the state a box is up for (a new rule, a new scan, a new export),
// the box closes without acting.

#include "screens/review/cleanflowtexts.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace tarnel {

class AppStore;

class CleanConfirmationAlerts final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanConfirmationAlerts)
public:
    // The boxes are window-modal over `window`, which also owns this object.
    CleanConfirmationAlerts(AppStore &store, QWidget *window);

    QMessageBox *openBox() const { return m_box; }
    std::optional<review::CleanAlert> shownAlert() const { return m_box ? m_shown : std::nullopt; }

private:
    review::AlertState state() const;
    void scheduleUpdate();
    void update();
    void open(review::CleanAlert alert);
    void answered(review::CleanAlert alert, int button);

    AppStore &m_store;
    QWidget *m_window;
    QPointer<QMessageBox> m_box;
    std::optional<review::CleanAlert> m_shown;
    bool m_updatePending = false;
    bool m_closingForStore = false;
};

} // namespace tarnel
