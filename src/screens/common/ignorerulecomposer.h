#pragma once

// The "Add Ignore Rule" sheet: one rule of one of the four kinds, with an
// optional label. Adding stores the rule, takes what the enabled rules now
// match out of the result on screen and closes the sheet. What it shows and
// adds comes from its presenter, which it owns. A window-modal dialog: the
// caller creates it, calls open() and may follow `finished` (Accepted after
// an add, Rejected after Cancel or Escape). It deletes itself once closed.

#include "app/folderasker.h"
#include "screens/common/ignorerulecomposerpresenter.h"
#include "screens/common/ignoreruledraft.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnel {

namespace layouting {
class Column;
}

class SegmentedControl;

class IgnoreRuleComposer final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IgnoreRuleComposer)
public:
    static constexpr int sheetWidth = 460;
    static constexpr int sheetMinimumHeight = 380;

    // Takes `presenter` over: it goes with the sheet.
    // "Choose…" asks for the folder through `askFolder`.
    IgnoreRuleComposer(IgnoreRuleComposerPresenter *presenter, FolderAsker askFolder, QWidget *parent);

    const IgnoreRuleDraft &draft() const { return m_presenter->draft(); }
    bool canAdd() const { return m_presenter->screen().canAdd; }
    // Why the value cannot be added, as the sheet shows it under the value.
    std::optional<QString> refusal() const { return m_presenter->screen().refusal; }
    // Stores the rule, re-applies the rules and closes; nothing while
    // "Add Rule" is disabled.
    void addRule();
    // Asks for a folder; a chosen one becomes the value, a cancel changes
    // nothing.
    void chooseFolder();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    layouting::Column kindSection();
    layouting::Column valueSection(const IgnoreRuleDraft &draft);
    void apply(const IgnoreRuleComposerScreen &screen);
    // What the page and the buttons need at the sheet's width.
    int neededHeight() const;
    void growWithThePage();

    IgnoreRuleComposerPresenter *m_presenter;
    FolderAsker m_askFolder;
    SegmentedControl *m_kinds = nullptr;
    QLabel *m_help = nullptr;
    QLabel *m_valueCaption = nullptr;
    QWidget *m_valueRow = nullptr;
    QLineEdit *m_value = nullptr;
    QPushButton *m_choose = nullptr;
    QComboBox *m_types = nullptr;
    QLabel *m_refusal = nullptr;
    QLineEdit *m_label = nullptr;
    QPushButton *m_add = nullptr;
    QWidget *m_page = nullptr;
    QWidget *m_buttons = nullptr;
};

} // namespace tarnel
