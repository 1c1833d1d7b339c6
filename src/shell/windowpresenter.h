#pragma once

// What the window's frame shows: the section the sidebar marks, the screen
// of the detail column, the clean notice above it and whether onboarding
// still covers everything. It reads the navigation's section, the clean
// run's result and notice and the settings' onboarding; their signals are
// gathered into one delivery per turn, which hands the frame one value.

#include "app/appparts.h"
#include "app/appsection.h"
#include "app/changecoalescer.h"
#include "app/cleanrun.h"
#include "shell/detailscreen.h"

#include <QFuture>
#include <QObject>

#include <memory>
#include <optional>

namespace tarnel {

class Navigation;
class ScanActions;
class SettingsStore;

struct WindowScreen {
    AppSection section = AppSection::overview;
    DetailScreen detail = DetailScreen::overview;
    std::optional<CleanNotice> notice;
    // Until onboarding is completed it covers the window.
    bool showsOnboarding = true;

    bool operator==(const WindowScreen &) const = default;
};

class WindowPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowPresenter)

public:
    // What a delivery changed.
    enum Part : ChangeCoalescer::Parts {
        sectionPart = 1,
        detailPart = 2,
        noticePart = 4,
        onboardingPart = 8,
    };

    WindowPresenter(const SettingsStore &settings, Navigation &navigation, CleanRun &cleanRun, ScanActions &scans,
                    QObject *parent = nullptr);

    const WindowScreen &screen() const { return m_screen; }

    // Intents of the frame.
    void chooseSection(AppSection section);
    void dismissNotice();
    // Restores the saved scan of the last run.
    QFuture<void> start();

Q_SIGNALS:
    void changed(const tarnel::WindowScreen &screen, tarnel::ChangeCoalescer::Parts parts);

private:
    void deliver(ChangeCoalescer::Parts parts);
    WindowScreen workedOut() const;

    const SettingsStore &m_settings;
    Navigation &m_navigation;
    CleanRun &m_cleanRun;
    ScanActions &m_scans;
    WindowScreen m_screen;
    ChangeCoalescer m_changes;
};

// The frame's presenter over the application's parts.
std::unique_ptr<WindowPresenter> makeWindowPresenter(const AppParts &parts);

} // namespace tarnel
