#pragma once

// The report of a finished clean, shown in place of the selected section
// while the store holds a clean result: the headline, what moved and what the
// simulator tool removed, the moved bytes by project, the failures, what
// happens to the space, and Reveal in Trash, Save Report (Ctrl+S) and Done
// (Return). The figures come from the result; the errors and whether a report
// can be saved are read live from the store.

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnel {

class AppStore;

class CleaningResultView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleaningResultView)
public:
    explicit CleaningResultView(AppStore &store, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void updateErrors();
    void updateSaveButton();
    // Shortcuts act only while this screen is shown and the button enabled.
    void triggerIfAvailable(QPushButton *button);

    AppStore &m_store;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_blocks = nullptr;
    QWidget *m_errors = nullptr;
    QVBoxLayout *m_errorLines = nullptr;
    QPushButton *m_reveal = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace tarnel
