#pragma once

// The update kit's user driver: the update-feed layer decides what to
// say, this shows it in a message box, so that the layer itself needs no
// Widgets.

#include "updatefeed/updater.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace tarnel::platform {
class UrlOpener;
}

namespace orv {

using tarnel::updatefeed::FeedItem;
using tarnel::updatefeed::UserDriver;
using tarnel::updatefeed::UserDriverDelegate;
using tarnel::updatefeed::UserUpdateState;

struct StandardUserDriverOptions {
    QString productName;
    QString runningVersion;
    // Whether an alert shown now would be in front of the user; by default,
    // whether the application is the active one.
    std::function<bool()> isInImmediateFocus;
};

// Shows check results in a message box opened without blocking. Its one
// action opens the release's https page; nothing is downloaded. An update
// found by a background check is shown only when the delegate lets it, and
// the delegate hears of every update about to be shown and of the user
// having seen it.
class StandardUserDriver final : public QObject, public UserDriver {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StandardUserDriver)
public:
    StandardUserDriver(UserDriverDelegate *delegate, std::shared_ptr<tarnel::platform::UrlOpener> urlOpener,
                       StandardUserDriverOptions options, QObject *parent = nullptr);
    ~StandardUserDriver() override;

    void showUpdateFound(const FeedItem &item, const UserUpdateState &state) override;
    void showUpdateNotFound() override;
    void showUpdaterError(const QString &message) override;

    // The alert on screen, if any (objectName "updateAlert").
    QMessageBox *alert() const { return m_alert; }

private:
    QMessageBox *openAlert(QMessageBox::Icon icon, const QString &text, const QString &informativeText);

    UserDriverDelegate *m_delegate;
    std::shared_ptr<tarnel::platform::UrlOpener> m_urlOpener;
    StandardUserDriverOptions m_options;
    QPointer<QMessageBox> m_alert;
};

// Says that update checks are turned off, in the message box a check's
// result is shown in (objectName "updateAlert"), for a check the user asked
// for when there is no updater to ask. A second call replaces the box.
QMessageBox *showUpdateChecksTurnedOff(const QString &productName);

} // namespace orv
