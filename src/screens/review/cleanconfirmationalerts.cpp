/*
 * Puts the alert state delivered by the presenter on screen as one message box at a time. update()
 * holds each new state against the open box: a box that still applies stays, one that does not is
 * closed, and the first alert due is then opened. The button chosen returns through answered() to
 * the presenter, whose next delivery calls update() again, so boxes follow each other without a
 * loop here.
 */
#include "screens/review/cleanconfirmationalerts.h"

#include "widgets/confirmationbox.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace tarnel {

using review::CleanAlert;

namespace {

QMessageBox::ButtonRole buttonRole(review::AlertButtonRole role)
{
    switch (role) {
    case review::AlertButtonRole::destructive:
        return QMessageBox::DestructiveRole;
    case review::AlertButtonRole::reject:
        return QMessageBox::RejectRole;
    case review::AlertButtonRole::action:
        return QMessageBox::ActionRole;
    }
    return QMessageBox::RejectRole;
}

} // namespace

CleanConfirmationAlerts::CleanConfirmationAlerts(CleanAlertsPresenter &presenter, QWidget *window)
    : QObject(window)
    , m_presenter(presenter)
    , m_window(window)
{
    setObjectName(u"clean-confirmation-alerts"_s);
    connect(&presenter, &CleanAlertsPresenter::changed, this, &CleanConfirmationAlerts::update);
}

void CleanConfirmationAlerts::update(const review::AlertState &current)
{
    if (m_box) {
        // A simulator box stays up while an export error arrives, since its own kind is still
        // pending; the error waits for its turn.
        if (m_shown && review::isPresented(*m_shown, current))
            return;
        // What this box asks about went: close it, acting on nothing. The close comes back through answered(), which
        // ignores it.
        m_closingForStore = true;
        m_box->done(QMessageBox::Cancel);
        m_closingForStore = false;
    }
    if (const std::optional<CleanAlert> next = review::alertToShow(current))
        open(*next);
}

void CleanConfirmationAlerts::open(CleanAlert alert)
{
    const review::AlertBox box = m_presenter.box(alert);
    Confirmation confirmation;
    confirmation.objectName = box.objectName;
    confirmation.title = box.title;
    confirmation.message = box.message;
    for (const review::AlertButton &button : box.buttons)
        confirmation.buttons.push_back({button.title, buttonRole(button.role), button.objectName});
    confirmation.escapeButton = box.escapeButton;
    confirmation.defaultButton = box.defaultButton;
    // Keeps its value after the box closes, so it means something only while m_box is set.
    m_shown = alert;
    ConfirmationBox *opened = openConfirmation(m_window, confirmation);
    m_box = opened;
    // The alert is captured by value, so an answer is credited to the one this box was opened for,
    // whatever m_shown says by then.
    connect(opened, &ConfirmationBox::chosen, this, [this, alert](int button) { answered(alert, button); });
}

void CleanConfirmationAlerts::answered(CleanAlert alert, int button)
{
    // Forgotten before the presenter hears the answer: the delivery that follows must find no box
    // here, or an alert of the same kind would be taken for the one already shown.
    m_box = nullptr;
    if (m_closingForStore)
        return;
    m_presenter.answer(alert, button);
}

} // namespace tarnel
