#pragma once

// The first-run flow that covers the window until onboarding is completed:
// a welcome step with three ways in, and the folder step where the user
// picks the scan roots and developer locations and starts the first scan.
// What it shows and does is its presenter's; the widgets keep only the
// fading between steps.

#include "app/appparts.h"
#include "screens/settings/onboardingpresenter.h"

#include <QWidget>

class QPushButton;
class QStackedLayout;

namespace tarnel {

class ScanFoldersBlock;
class SettingsStore;

// The welcome card. It shows the settings' save error too, so that
// "Explore with sample data" that could not complete onboarding does not
// fail without a word.
class WelcomeStep final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WelcomeStep)
public:
    explicit WelcomeStep(SettingsStore &settings, QWidget *parent = nullptr);

Q_SIGNALS:
    void chooseFoldersRequested();
    void scanDeveloperLocationsRequested();
    void exploreSampleRequested();
};

// The folder step. "Start Scan" is enabled only while a root resolves to a
// folder; Escape goes back and Return starts the scan while it can.
class FolderAccessStep final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderAccessStep)
public:
    FolderAccessStep(OnboardingPresenter &presenter, SettingsStore &settings, FolderAsker askFolder,
                     QWidget *parent = nullptr);

Q_SIGNALS:
    void backRequested();
    void startScanRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void apply(const OnboardingScreen &screen);

    OnboardingPresenter &m_presenter;
    ScanFoldersBlock *m_folders = nullptr;
    QPushButton *m_start = nullptr;
};

class OnboardingView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnboardingView)
public:
    using Step = OnboardingStep;

    static constexpr int maximumStepWidth = 620;
    // Beside the step always; above the folder step only while the window
    // has the room (a short window gives it to the step first).
    static constexpr int stepPadding = 48;

    OnboardingView(OnboardingPresenter &presenter, SettingsStore &settings, FolderAsker askFolder,
                   QWidget *parent = nullptr);

    Step step() const;
    QWidget *currentStep() const;

    // The flow's actions, as its steps call them.
    void chooseFolders();
    void addSuggestedLocations();
    void exploreSampleData();
    void back();
    void startFirstScan();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void apply(const OnboardingScreen &screen);
    void showStep(Step step);

    OnboardingPresenter &m_presenter;
    Step m_shownStep = Step::welcome;
    QStackedLayout *m_steps = nullptr;
    WelcomeStep *m_welcome = nullptr;
    FolderAccessStep *m_folders = nullptr;
};

// The first-run flow over the application's parts, owning its presenter.
OnboardingView *makeOnboardingView(const AppParts &parts, QWidget *parent);

} // namespace tarnel
