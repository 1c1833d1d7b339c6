#pragma once

// The Scan page of the Settings screen: the scan roots (add, quick add,
// re-grant, remove), "Scan These Folders", the walk's options, the
// recent-activity window and the guarantees that cannot be switched off.
// What it shows comes from its presenter; the switches bind to the settings
// store directly, each shown where its setting's row places it.

#include "config/scanroot.h"
#include "config/scansettings.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnel {

class FlowRowLayout;
class ScanSettingsPresenter;
class SettingsStore;
struct ScanSettingsScreen;

class ScanSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanSettingsPage)
public:
    ScanSettingsPage(ScanSettingsPresenter &presenter, SettingsStore &settings, QWidget *parent = nullptr);

    // As last looked up: when the roots changed or the page was shown.
    const QList<QString> &suggestions() const { return m_suggestions; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *foldersBlock();
    QWidget *recentActivityRow(const ScanSettingField<RecentActivityWindow> &field);
    void apply(const ScanSettingsScreen &screen);
    void showRoots(const QList<ScanRoot> &roots);
    void showSuggestions(const QList<QString> &suggestions);
    void addFolder();
    void regrant(const QUuid &id);

    ScanSettingsPresenter &m_presenter;
    QLabel *m_noRoots = nullptr;
    QWidget *m_rootPanel = nullptr;
    QVBoxLayout *m_roots = nullptr;
    std::optional<QList<ScanRoot>> m_shownRoots;
    QWidget *m_quickAdd = nullptr;
    FlowRowLayout *m_chips = nullptr;
    QPushButton *m_scan = nullptr;
    QComboBox *m_recentActivity = nullptr;
    QGraphicsOpacityEffect *m_recentActivityDim = nullptr;
    QList<QString> m_suggestions;
};

} // namespace tarnel
