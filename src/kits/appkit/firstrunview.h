#pragma once

#include "kits/appkit/firstrun.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace orv {

// A switch: a capsule track with a round knob, the accent when on.
class ORVSwitch final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVSwitch)
public:
    explicit ORVSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The first-run window's content: a welcome line, an explanation or the
// highlights, for a menu-bar application a switch that opens it at login,
// and the primary button. Named parts: "ORVFirstRunOnboardingView.title",
// ".tagline", ".body", ".highlights", ".loginRow", ".loginSwitch",
// ".loginError", ".primary", ".done".
class ORVFirstRunOnboardingView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVFirstRunOnboardingView)
public:
    // The login item is read once, now; null means the application's own.
    explicit ORVFirstRunOnboardingView(ORVFirstRunOnboarding config,
                                       std::shared_ptr<tarnel::platform::LoginItemService> loginItem = nullptr,
                                       QWidget *parent = nullptr);

    bool launchAtLogin() const;
    std::optional<QString> launchAtLoginError() const;

Q_SIGNALS:
    // The primary button (after its action) or "Done": the greeting is finished.
    void dismissRequested();

private:
    void loginSwitchToggled(bool enabled);

    ORVFirstRunOnboarding m_config;
    std::shared_ptr<tarnel::platform::LoginItemService> m_loginItem;
    ORVSwitch *m_loginSwitch = nullptr;
    QLabel *m_loginError = nullptr;
};

} // namespace orv
