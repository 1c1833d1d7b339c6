#pragma once

// The side panel of the review screen: the clean plan's size and counts by
// safety level, the two notes, and the buttons that move the plan to the
// Trash (Ctrl+Return) and export it (Ctrl+E). It reads no store: the screen
// hands it its values and actions.

#include "screens/review/cleanflowtexts.h"
#include "shell/viewpieces.h"

#include <QList>
#include <QString>

#include <utility>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnel {

class CleanPlanDrawer final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanPlanDrawer)
public:
    explicit CleanPlanDrawer(QWidget *parent = nullptr);

    void setState(const CleanPlanDrawerState &state);
    const CleanPlanDrawerState &state() const { return m_state; }

    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *exportButton() const { return m_export; }

Q_SIGNALS:
    // The primary button (or its shortcut): move the plan to the Trash.
    void primaryActionRequested();
    void exportPlanRequested();

private:
    // Shortcuts act only while their button may be pressed and the drawer is
    // on screen.
    void triggerIfAvailable(QPushButton *button);

    CleanPlanDrawerState m_state;
    QLabel *m_size = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_safetyRows = nullptr;
    QVBoxLayout *m_safetyLayout = nullptr;
    QList<std::pair<SafetyLevel, int>> m_shownSafetyRows;
    QLabel *m_protectedNote = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_export = nullptr;
};

} // namespace tarnel
