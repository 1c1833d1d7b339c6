#pragma once

// The window's clean confirmations and export alerts: a pending clean of
// either kind, an export error and an export success each open a message
// box, one at a time in that order. The presenter says what is asked and
// takes the answers; closing writes back only what the box was shown for,
// so a confirmation replaced by the other kind is left for the next box.
// When what a box is up for goes (a new rule, a new scan, a new export),
// the box closes without acting.

#include "screens/review/cleanalertspresenter.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace tarnel {

class CleanConfirmationAlerts final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanConfirmationAlerts)
public:
    // The boxes are window-modal over `window`, which also owns this object.
    CleanConfirmationAlerts(CleanAlertsPresenter &presenter, QWidget *window);

    CleanAlertsPresenter &presenter() const { return m_presenter; }

    QMessageBox *openBox() const { return m_box; }
    std::optional<review::CleanAlert> shownAlert() const { return m_box ? m_shown : std::nullopt; }

private:
    void update(const review::AlertState &current);
    void open(review::CleanAlert alert);
    void answered(review::CleanAlert alert, int button);

    CleanAlertsPresenter &m_presenter;
    QWidget *m_window;
    QPointer<QMessageBox> m_box;
    std::optional<review::CleanAlert> m_shown;
    bool m_closingForStore = false;
};

} // namespace tarnel
