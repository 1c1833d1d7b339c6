#pragma once

// The "Ignore Rules" sheet: every rule, enabled and paused, with a switch to
// pause or re-activate it and a button to remove it, and "Add Rule", which
// opens the composer over it. Each change is saved by the store as it is
// made; "Done" only closes. A window-modal dialog opened with open(); it
// deletes itself once closed. What it shows comes from its presenter; the
// composer is opened by the caller's opener, which knows what a new rule
// reaches.

#include "config/ignorerule.h"
#include "screens/common/ignorerulecomposer.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QUuid>

#include <functional>

class QGraphicsOpacityEffect;
class QScrollArea;
class QVBoxLayout;

namespace tarnel {

class ElidedLabel;
class IgnoreRulesPresenter;
struct IgnoreRulesScreen;
class ToggleSwitch;
class IgnoreRuleRow;

class IgnoreRulesView final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IgnoreRulesView)
public:
    static constexpr int sheetWidth = 560;
    static constexpr int sheetHeight = 520;

    // Opens the rule composer over `parent` and returns it.

    IgnoreRulesView(IgnoreRulesPresenter &presenter, FolderAsker askFolder, QWidget *parent);

    bool isShowingComposer() const { return !m_composer.isNull(); }
    IgnoreRuleComposer *composer() const { return m_composer; }
    // The row of a rule, in the store's order; null when none.
    IgnoreRuleRow *row(const QUuid &id) const { return m_rows.value(id); }
    void showComposer();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void apply(const IgnoreRulesScreen &screen);

    IgnoreRulesPresenter &m_presenter;
    FolderAsker m_askFolder;
    QWidget *m_bannerBox = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_list = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QHash<QUuid, IgnoreRuleRow *> m_rows;
    QPointer<IgnoreRuleComposer> m_composer;
};

// One rule: the kind's symbol, the title over the caption, the switch and
// the remove button, on a glass panel; drawn at 55 % while paused.
class IgnoreRuleRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IgnoreRuleRow)
public:
    static constexpr qreal pausedOpacity = 0.55;

    explicit IgnoreRuleRow(const IgnoreRule &rule, QWidget *parent = nullptr);

    // Shows the rule as it is now; moves the switch without reporting it.
    void setRule(const IgnoreRule &rule);
    qreal rowOpacity() const;

Q_SIGNALS:
    void enabledToggled(const QUuid &id, bool enabled);
    void removeRequested(const QUuid &id);

private:
    QUuid m_id;
    ElidedLabel *m_title;
    ElidedLabel *m_caption;
    ToggleSwitch *m_switch;
    QGraphicsOpacityEffect *m_opacity;
};

} // namespace tarnel
