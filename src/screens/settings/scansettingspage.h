#pragma once

// The Scan page of the Settings screen: the scan roots (add, quick add,
// re-grant, remove), "Scan These Folders", the walk's options, the
// recent-activity window and the guarantees that cannot be switched off.
// What it shows comes from its presenter; the switches bind to the settings
// store directly, each shown where its setting's row places it.

#include "app/folderasker.h"
#include "config/scansettings.h"

#include <QWidget>

class QComboBox;
class QGraphicsOpacityEffect;
class QPushButton;

namespace tarnel {

class ScanFoldersBlock;
class ScanSettingsPresenter;
class SettingsStore;
struct ScanSettingsScreen;

class ScanSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanSettingsPage)
public:
    ScanSettingsPage(ScanSettingsPresenter &presenter, SettingsStore &settings, FolderAsker askFolder,
                     QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *foldersBlock(FolderAsker askFolder);
    QWidget *recentActivityRow(const ScanSettingField<RecentActivityWindow> &field);
    void apply(const ScanSettingsScreen &screen);

    ScanSettingsPresenter &m_presenter;
    ScanFoldersBlock *m_folders = nullptr;
    QPushButton *m_scan = nullptr;
    QComboBox *m_recentActivity = nullptr;
    QGraphicsOpacityEffect *m_recentActivityDim = nullptr;
};

} // namespace tarnel
