#pragma once

// What the window's clean confirmations and export alerts show, worked out
// from the clean run's pending clean and the export actions' outcome, and
// what answering a box writes back. Changes are gathered into one delivery
// a turn later: a confirmation that leads to the next one changes the state
// twice before the first box has finished closing.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "screens/review/cleanflowtexts.h"

#include <QObject>

#include <optional>

#include <memory>

namespace tarnel {

class CleanRun;
class ExportActions;

class CleanAlertsPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanAlertsPresenter)

public:
    CleanAlertsPresenter(CleanRun &cleanRun, ExportActions &exportActions, QObject *parent = nullptr);

    // What is asked now, whatever box is up.
    review::AlertState state() const;
    // The box of `alert` as it reads now.
    review::AlertBox box(review::CleanAlert alert) const;
    // Delivers what is pending now instead of on the next turn.
    void refreshNow();

    // The box shown for `alert` closed with `button` (an index into its
    // buttons): the button's action runs first and still sees the state
    // that opened the box; the write-back of the close follows.
    void answer(review::CleanAlert alert, int button);

Q_SIGNALS:
    // One per delivery.
    void changed(const tarnel::review::AlertState &state, tarnel::ChangeCoalescer::Parts parts);

private:
    CleanRun &m_cleanRun;
    ExportActions &m_exportActions;
    ChangeCoalescer m_changes;
};

// The clean alerts' presenter over the application's parts; the one place
// its reading list is written, for the window and the tests alike.
std::unique_ptr<CleanAlertsPresenter> makeCleanAlertsPresenter(const AppParts &parts);

} // namespace tarnel
