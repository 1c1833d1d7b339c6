#pragma once

// The one main window: the sidebar, the detail column with the notice
// banner above it, and the onboarding cover over everything while onboarding
// is not completed. It creates the stores and the application state, and
// starts the restore of the saved scan once, when it is first shown.
//
// There is one main window per process and no command for another: two
// windows would each own stores over the same files, and each save would
// overwrite the other's settings, rules, snapshot and history.

#include "app/appstore.h"
#include "shell/detailhost.h"
#include "shell/screenfactory.h"
#include "shell/windowpresenter.h"

#include <QMainWindow>
#include <QPointer>

class QSplitter;

#include <functional>

namespace tarnel {

class OnboardingCover;
class Sidebar;
class TarnelCommands;

struct ContentViewOptions {
    // Empty members take the production pieces: the shell's save panel; the
    // desktop's file manager as the workspace and the shell's panel as the
    // folder asker. The two panels share the window's memory of where each
    // was last confirmed.
    FileExportHandler exportHandler;
    AppStoreServices services;
};

class ContentView final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentView)
public:
    // The window shows the screens `screens` builds; a screen it leaves out
    // is an empty column, and without an onboarding there is no cover.
    explicit ContentView(ScreenFactory screens = {}, ContentViewOptions options = {}, QWidget *parent = nullptr);
    ~ContentView() override;

    AppStore &store() const { return *m_store; }
    Sidebar *sidebar() const { return m_sidebar; }
    DetailHost *detailHost() const { return m_detail; }
    OnboardingCover *onboardingCover() const { return m_cover; }
    TarnelCommands *commands() const { return m_commands; }

    // Sizes the window for a screen whose available area (the screen less
    // the desktop's panels) is `available`, before it is first shown:
    // placeWithinArea with the window's default and minimum sizes, the
    // detail column giving way with the window's minimum, and again with its
    // frame once the window manager has framed it.
    void placeIn(const QRect &available);

    // How often the start-up task ran (once per window).
    int startCount() const { return m_startCount; }
    // Completes when the start-up task has finished; cancelled before it ran.
    QFuture<void> startUp() const { return m_startUp; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSplitter *splitView();
    void apply(const WindowScreen &screen, ChangeCoalescer::Parts parts, bool animated);
    QWidget *buildScreen(DetailScreen screen);

    ScreenFactory m_screens;
    AppStore *m_store = nullptr;
    WindowPresenter *m_presenter = nullptr;
    Sidebar *m_sidebar = nullptr;
    DetailHost *m_detail = nullptr;
    OnboardingCover *m_cover = nullptr;
    TarnelCommands *m_commands = nullptr;
    QSplitter *m_split = nullptr;
    bool m_started = false;
    int m_startCount = 0;
    QFuture<void> m_startUp;
    // Before its first placement.
    QSize m_ownMinimum;
};

} // namespace tarnel
