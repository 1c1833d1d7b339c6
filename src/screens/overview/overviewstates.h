#pragma once

// The panels the overview shows around or instead of a result: the starting
// panel (four situations), the first scan's progress, the sample-data banner
// and the list of locations a scan could not read. Each reads the store when
// told to refresh and calls the store's operations from its buttons.

#include "screens/overview/overviewtexts.h"
#include "widgets/viewpieces.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnel {

class AppStore;
class ElidedLabel;

class OverviewInitialState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewInitialState)

public:
    explicit OverviewInitialState(AppStore &store, QWidget *parent = nullptr);
    void refresh();
    const InitialStateContent &content() const { return m_content; }

private:
    void run(InitialStateButton::Action action);

    AppStore &m_store;
    InitialStateContent m_content;
    QLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_message;
    QLabel *m_lastScan;
    QHBoxLayout *m_buttons;
    bool m_built = false;
};

class ScanningState final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanningState)

public:
    explicit ScanningState(AppStore &store, QWidget *parent = nullptr);
    void refresh();

private:
    AppStore &m_store;
    QLabel *m_phase;
    ElidedLabel *m_path;
    QLabel *m_counts;
};

class DemoBanner final : public GlassPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoBanner)

public:
    explicit DemoBanner(AppStore &store, QWidget *parent = nullptr);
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
    QVBoxLayout *m_lines;
};

// The symbol at the button's font size (13 px for a font sized in points).
void setButtonSymbol(QPushButton *button, const QString &symbol, const QColor &color);

} // namespace tarnel
