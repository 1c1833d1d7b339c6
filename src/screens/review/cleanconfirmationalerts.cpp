#include "screens/review/cleanconfirmationalerts.h"

#include "app/appstore.h"
#include "platform/platformwords.h"
#include "screens/common/confirmationbox.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace tarnel {

using review::CleanAlert;

namespace {

QString alertName(CleanAlert alert)
{
    switch (alert) {
    case CleanAlert::simulator:
        return u"alert-simulator"_s;
    case CleanAlert::review:
        return u"alert-review"_s;
    case CleanAlert::exportError:
        return u"alert-export-error"_s;
    case CleanAlert::exportSuccess:
        return u"alert-export-success"_s;
    }
    return {};
}

} // namespace

CleanConfirmationAlerts::CleanConfirmationAlerts(AppStore &store, QWidget *window)
    : QObject(window)
    , m_store(store)
    , m_window(window)
{
    setObjectName(u"clean-confirmation-alerts"_s);
    connect(&store.cleanRun(), &CleanRun::pendingCleanChanged, this, &CleanConfirmationAlerts::scheduleUpdate);
    connect(&store.exportActions(), &ExportActions::exportErrorMessageChanged, this,
            &CleanConfirmationAlerts::scheduleUpdate);
    connect(&store.exportActions(), &ExportActions::exportSuccessChanged, this,
            &CleanConfirmationAlerts::scheduleUpdate);
    scheduleUpdate();
}

review::AlertState CleanConfirmationAlerts::state() const
{
    review::AlertState state;
    if (const auto &pending = m_store.cleanRun().pendingClean())
        state.pendingKind = pending->kind;
    state.hasExportError = m_store.exportActions().exportErrorMessage().has_value();
    state.hasExportSuccess = m_store.exportActions().exportSuccess().has_value();
    return state;
}

// Deferred a turn: a confirmation that leads to the next one changes the
// state twice before the first box has finished closing.
void CleanConfirmationAlerts::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &CleanConfirmationAlerts::update, Qt::QueuedConnection);
}

void CleanConfirmationAlerts::update()
{
    m_updatePending = false;
    const review::AlertState current = state();
    if (m_box) {
        if (m_shown && review::isPresented(*m_shown, current))
            return;
        // The store dropped what this box asks about: close it, acting on
        // nothing. The close comes back through answered(), which ignores it.
        m_closingForStore = true;
        m_box->done(QMessageBox::Cancel);
        m_closingForStore = false;
    }
    if (const std::optional<CleanAlert> next = review::alertToShow(current))
        open(*next);
}

void CleanConfirmationAlerts::open(CleanAlert alert)
{
    Confirmation confirmation;
    confirmation.objectName = alertName(alert);
    confirmation.title = review::alertTitle(alert, m_store.exportActions().exportSuccess());
    confirmation.text = confirmation.title;
    confirmation.informativeText = review::alertMessage(alert, m_store.exportActions().exportErrorMessage(),
                                                        m_store.exportActions().exportSuccess());
    const QString name = alertName(alert);
    switch (alert) {
    case CleanAlert::simulator:
        confirmation.buttons = {{u"Remove and Continue"_s, QMessageBox::DestructiveRole, name + u"-confirm"_s},
                                {u"Cancel"_s, QMessageBox::RejectRole, name + u"-cancel"_s}};
        confirmation.escapeButton = 1;
        confirmation.defaultButton = 1;
        break;
    case CleanAlert::review:
        confirmation.buttons = {{u"Move to Trash"_s, QMessageBox::DestructiveRole, name + u"-confirm"_s},
                                {u"Cancel"_s, QMessageBox::RejectRole, name + u"-cancel"_s}};
        confirmation.escapeButton = 1;
        confirmation.defaultButton = 1;
        break;
    case CleanAlert::exportError:
        confirmation.buttons = {{u"OK"_s, QMessageBox::RejectRole, name + u"-ok"_s}};
        confirmation.escapeButton = 0;
        confirmation.defaultButton = 0;
        break;
    case CleanAlert::exportSuccess:
        confirmation.buttons = {{platform::platformWords().revealCommand, QMessageBox::ActionRole, name + u"-reveal"_s},
                                {u"OK"_s, QMessageBox::RejectRole, name + u"-ok"_s}};
        confirmation.escapeButton = 1;
        confirmation.defaultButton = 1;
        break;
    }
    m_shown = alert;
    ConfirmationBox *box = openConfirmation(m_window, confirmation);
    m_box = box;
    connect(box, &ConfirmationBox::chosen, this, [this, alert](int button) { answered(alert, button); });
}

void CleanConfirmationAlerts::answered(CleanAlert alert, int button)
{
    m_box = nullptr;
    if (m_closingForStore)
        return;
    // The button's action runs first and still sees the state that opened
    // the box; the write-back of the close follows.
    switch (alert) {
    case CleanAlert::simulator:
    case CleanAlert::review:
        if (button == 0)
            m_store.cleanRun().confirmPendingClean();
        if (const auto &pending = m_store.cleanRun().pendingClean();
            review::closingClearsPendingClean(alert, pending ? std::optional(pending->kind) : std::nullopt))
            m_store.cleanRun().setPendingClean(std::nullopt);
        break;
    case CleanAlert::exportError:
        m_store.exportActions().setExportErrorMessage(std::nullopt);
        break;
    case CleanAlert::exportSuccess:
        if (button == 0)
            m_store.exportActions().revealExportedFile();
        m_store.exportActions().setExportSuccess(std::nullopt);
        break;
    }
    scheduleUpdate();
}

} // namespace tarnel
