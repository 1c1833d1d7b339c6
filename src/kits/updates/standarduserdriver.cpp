/*
 * Builds plain-text message boxes for the three outcomes of an update check, and one for checks
 * being turned off. The driver's show methods get their box from openAlert, which swaps whatever
 * m_alert held, then add buttons and call open(), so control returns to the caller before the user
 * answers. A found update first passes the delegate, and the user's answer arrives later through
 * the box's signals. The turned-off notice shares the box builder but keeps a pointer of its own,
 * so it and a driver's alert do not replace each other.
 */
#include "kits/updates/standarduserdriver.h"

#include "platform/gui/urlopener.h"
#include "updatefeed/feed.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace orv {

StandardUserDriver::StandardUserDriver(UserDriverDelegate *delegate,
                                       std::shared_ptr<tarnel::platform::UrlOpener> urlOpener,
                                       StandardUserDriverOptions options, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_urlOpener(std::move(urlOpener))
    , m_options(std::move(options))
{
    // Calling an empty std::function throws, so filling the gap here lets showUpdateFound call it
    // without a check.
    if (!m_options.isInImmediateFocus) {
        m_options.isInImmediateFocus = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    }
}

StandardUserDriver::~StandardUserDriver()
{
    // The box has no parent that would delete it along with the driver. A box already closed and
    // deleted has set the QPointer to null. deleteLater waits for the event loop, so a driver
    // destroyed from inside one of the box's signals does not pull the box away mid-signal.
    if (m_alert)
        m_alert->deleteLater();
}

namespace {

QMessageBox *makeUpdateAlert(QMessageBox::Icon icon, const QString &mainText, const QString &informativeText)
{
    auto *box = new QMessageBox;
    // With no parent, the box is freed by being closed, so code that keeps a pointer to it needs a
    // QPointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("updateAlert"));
    box->setWindowTitle(QStringLiteral("Software Update"));
    box->setIcon(icon);
    // Versions, links and messages come from the feed or the network.
    box->setTextFormat(Qt::PlainText);
    box->setText(mainText);
    box->setInformativeText(informativeText);
    // QMessageBox decides the informative label's format on its own.
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

QMessageBox *StandardUserDriver::openAlert(QMessageBox::Icon icon, const QString &mainText,
                                           const QString &informativeText)
{
    // One alert at a time: a newer result replaces the one on screen.
    if (m_alert) {
        // Closing emits finished, which would report user attention for an alert that was merely
        // replaced. Cutting the connections first means the delegate gets no
        // didReceiveUserAttention for it.
        m_alert->disconnect(this);
        m_alert->close();
    }
    m_alert = makeUpdateAlert(icon, mainText, informativeText);
    return m_alert;
}

void StandardUserDriver::showUpdateFound(const FeedItem &item, const UserUpdateState &state)
{
    // Stays true for a check the user asked for, with no delegate, or with one that does not
    // support gentle reminders; the delegate can turn down a scheduled result and nothing else.
    bool handleShowing = true;
    if (!state.userInitiated && m_delegate && m_delegate->supportsGentleScheduledUpdateReminders())
        handleShowing = m_delegate->shouldHandleShowingScheduledUpdate(item, m_options.isInImmediateFocus());
    // Told before the early return, so the delegate also learns of an update that will not be
    // shown here.
    if (m_delegate)
        m_delegate->willHandleShowingUpdate(handleShowing, item, state);
    if (!handleShowing)
        return;

    QMessageBox *box = openAlert(QMessageBox::Information,
                                 QStringLiteral("A new version of %1 is available.").arg(m_options.productName),
                                 QStringLiteral("%1 %2 is available; you have %3.")
                                     .arg(m_options.productName, item.shownVersion(), m_options.runningVersion));
    const std::optional<QUrl> page = item.releasePage();
    if (page) {
        QPushButton *view = box->addButton(QStringLiteral("View Release Page"), QMessageBox::AcceptRole);
        view->setObjectName(QStringLiteral("viewReleasePageButton"));
        // The one RejectRole button also serves as the box's escape button; QMessageBox ignores a
        // close request when it finds none, and openAlert relies on close() working.
        QPushButton *later = box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        later->setObjectName(QStringLiteral("laterButton"));
        box->setDefaultButton(view);
        // The click comes after this method has returned, so the URL is copied into the lambda.
        // Passing this as context drops the connection if the driver goes first.
        connect(view, &QPushButton::clicked, this, [this, url = *page] {
            if (m_urlOpener)
                m_urlOpener->open(url);
        });
    } else {
        box->addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
    }
    // finished fires whichever way the box is dismissed, so pressing Later counts as attention
    // too. The item is copied because the caller's reference may be gone by then.
    connect(box, &QMessageBox::finished, this, [this, item] {
        if (m_delegate)
            m_delegate->didReceiveUserAttention(item);
    });
    box->open();
}

void StandardUserDriver::showUpdateNotFound()
{
    QMessageBox *box = openAlert(
        QMessageBox::Information, QStringLiteral("You're up to date!"),
        QStringLiteral("%1 %2 is the newest version available.").arg(m_options.productName, m_options.runningVersion));
    box->addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
    box->open();
}

void StandardUserDriver::showUpdaterError(const QString &message)
{
    QMessageBox *box = openAlert(QMessageBox::Warning, QStringLiteral("The update check failed."), message);
    box->addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
    box->open();
}

QMessageBox *showUpdateChecksTurnedOff(const QString &productName)
{
    // Without it the command would do nothing at all, which reads as broken.
    static QPointer<QMessageBox> shown;
    // The static pointer lasts between calls and turns null once a closed box has been deleted, so
    // it is not left dangling.
    if (shown)
        shown->close();
    QMessageBox *box = makeUpdateAlert(
        QMessageBox::Information, QStringLiteral("Update checks are turned off."),
        QStringLiteral("%1 does not look for newer versions while TARNEL_UPDATE_CHECKS=off is set in its environment.")
            .arg(productName));
    box->addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
    shown = box;
    box->open();
    return box;
}

} // namespace orv
