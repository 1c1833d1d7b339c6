#pragma once

// The Scan page of the Settings screen: the scan roots (add, quick add,
// re-grant, remove), "Scan These Folders", the walk's options, the
// recent-activity window and the guarantees that cannot be switched off.

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnel {

class AppStore;
class FlowRowLayout;

class ScanSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanSettingsPage)
public:
    explicit ScanSettingsPage(AppStore &store, QWidget *parent = nullptr);

    // As last looked up: when the roots changed or the page was shown.
    const QList<QString> &suggestions() const { return m_suggestions; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *foldersBlock();
    QWidget *recentActivityRow();
    void showRoots();
    void showSuggestions();
    void showScanButton();
    void addFolder();
    void regrant(const QUuid &id);

    AppStore &m_store;
    QLabel *m_noRoots = nullptr;
    QWidget *m_rootPanel = nullptr;
    QVBoxLayout *m_roots = nullptr;
    QWidget *m_quickAdd = nullptr;
    FlowRowLayout *m_chips = nullptr;
    QPushButton *m_scan = nullptr;
    QList<QString> m_suggestions;
};

} // namespace tarnel
