#pragma once

// The report of a finished clean, shown in place of the selected section
// while the store holds a clean result: the headline, what moved and what the
// simulator tool removed, the moved bytes by project, the failures, what
// happens to the space, and Reveal in Trash, Save Report (Ctrl+S) and Done
// (Return). It shows what its presenter hands it: the figures of the result,
// and live the errors and whether a report can be saved.

#include "screens/review/cleaningresultpresenter.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnel {

class CleaningResultView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleaningResultView)
public:
    explicit CleaningResultView(CleaningResultPresenter &presenter, QWidget *parent = nullptr);

    CleaningResultPresenter &presenter() const { return m_presenter; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildByProject(const review::ResultsLabels &labels);
    QWidget *buildErrors(const review::ResultsLabels &labels);
    QWidget *buildNotes();
    QWidget *buildActions(const review::ResultsLabels &labels);
    void apply(const CleaningResultScreen &screen, ChangeCoalescer::Parts parts);
    void showReport(const CleaningResultScreen &screen);
    void showErrors(const CleaningResultScreen &screen);
    // Shortcuts act only while this screen is shown and the button enabled.
    void triggerIfAvailable(QPushButton *button);

    CleaningResultPresenter &m_presenter;
    QLabel *m_warningStatus = nullptr;
    QLabel *m_doneStatus = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_moved = nullptr;
    QWidget *m_simulators = nullptr;
    QLabel *m_simulatorsText = nullptr;
    QWidget *m_byProject = nullptr;
    QVBoxLayout *m_projectRows = nullptr;
    QWidget *m_notes = nullptr;
    QVBoxLayout *m_noteLines = nullptr;
    QWidget *m_errors = nullptr;
    QVBoxLayout *m_errorLines = nullptr;
    QPushButton *m_reveal = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace tarnel
