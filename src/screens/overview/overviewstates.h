#pragma once

// The panels the overview shows around or instead of a result: the starting
// panel (four situations), the first scan's progress, the sample-data banner
// and the list of locations a scan could not read. Each shows what it is
// given and hands its buttons' intents to the overview's presenter.

#include "app/folderasker.h"
#include "screens/overview/overviewtexts.h"
#include "widgets/viewpieces.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnel {

class ElidedLabel;
class EmptyState;
class OverviewPresenter;

class OverviewInitialState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewInitialState)

public:
    // "Add Folders" asks for the folder through `askFolder`.
    OverviewInitialState(OverviewPresenter &presenter, FolderAsker askFolder, QWidget *parent = nullptr);
    void apply(const InitialStateContent &content);
    const InitialStateContent &content() const { return m_content; }

private:
    void run(InitialStateButton::Action action);

    OverviewPresenter &m_presenter;
    FolderAsker m_askFolder;
    InitialStateContent m_content;
    QLabel *m_lastScan;
    EmptyState *m_state = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    bool m_built = false;
};

class ScanningState final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanningState)

public:
    explicit ScanningState(OverviewPresenter &presenter, QWidget *parent = nullptr);
    void apply(const ScanningStateTexts &texts);

private:
    QLabel *m_phase;
    ElidedLabel *m_path;
    QLabel *m_counts;
};

class DemoBanner final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoBanner)

public:
    explicit DemoBanner(OverviewPresenter &presenter, QWidget *parent = nullptr);
};

class ScanIssuesView final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanIssuesView)

public:
    explicit ScanIssuesView(QWidget *parent = nullptr);
    void setIssues(const QList<ScanIssue> &issues);
    const QList<ScanIssue> &issues() const { return m_issues; }

private:
    QList<ScanIssue> m_issues;
    QVBoxLayout *m_lines = nullptr;
};

// The symbol at the button's font size (13 px for a font sized in points).
void setButtonSymbol(QPushButton *button, const QString &symbol, const QColor &color);

} // namespace tarnel
