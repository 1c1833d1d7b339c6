#pragma once

// The History section: the clean records by day beside the chosen record's
// detail from 900 points on, one of the two at a time below. The screen holds
// only presentation state (the arrangement, the open confirmation); what it
// shows comes from its presenter, which also checks the Trash locations a
// detail shows.

#include "app/appparts.h"
#include "app/changecoalescer.h"
#include "app/cleanrecordfiles.h"
#include "screens/history/historydetailview.h"
#include "screens/history/historypresenter.h"
#include "screens/history/historytexts.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tarnel {

class HistoryListColumn;

class HistoryView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryView)

public:
    explicit HistoryView(HistoryPresenter &presenter, QWidget *parent = nullptr);
    ~HistoryView() override;

    HistoryArrangement arrangement() const { return m_arrangement; }
    bool showsCompactDetail() const { return m_showsCompactDetail; }
    HistoryListColumn *listColumn() const { return m_list; }
    HistoryDetailView *detailView() const { return m_detail; }
    QMessageBox *shownConfirmation() const { return m_confirmation; }
    // How many Trash checks were asked so far.
    int trashChecks() const { return m_presenter.trashChecks(); }
    // How many of them have answered.
    int trashAnswers() const { return m_presenter.trashAnswers(); }

Q_SIGNALS:
    // A Trash check's answer has been applied to the detail.
    void trashChecked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void apply(const HistoryScreenState &screen, ChangeCoalescer::Parts parts);
    void arrange();
    void showDetail();
    void confirmDelete(const CleanHistoryEntry &entry);
    void confirmClearAll();
    void setShowsCompactDetail(bool shows);

    HistoryPresenter &m_presenter;
    bool m_showsCompactDetail = false;
    std::optional<CleanHistoryEntry> m_deleteTarget;
    HistoryArrangement m_arrangement = HistoryArrangement::wide;

    HistoryListColumn *m_list = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_detailColumn = nullptr;
    QVBoxLayout *m_detailColumnLayout = nullptr;
    QWidget *m_placeholder = nullptr;
    QPointer<HistoryDetailView> m_detail;
    // What the detail on screen was built from, so that an unchanged rebuild
    // is skipped.
    struct DetailKey {
        CleanHistoryEntry entry;
        QStringList existing;
        bool showsBack = false;
        bool operator==(const DetailKey &) const = default;
    };
    std::optional<DetailKey> m_detailKey;
    QPointer<QMessageBox> m_confirmation;
};

// The History screen over the application's parts, owning its presenter;
// with `loadsOnAppear` its first showing loads the first page.
HistoryView *makeHistoryView(const AppParts &parts, bool loadsOnAppear, QWidget *parent);

} // namespace tarnel
