#pragma once

// A confirmation asked without blocking: a window-modal message box opened
// with open(), its texts plain, each button with its role and objectName; a
// destructive button's title is drawn in the destructive colour.
// The box deletes itself once answered; its `chosen` signal tells which
// button was pressed, or the cancel button's index when Escape closes the box.

#include "widgets/controltexts.h"

#include <QMessageBox>
#include <QString>

#include <vector>

namespace tarnel {

struct ConfirmationButton {
    QString title;
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    QString objectName;
};

struct Confirmation {
    QString objectName;
    // The window's title, and the box's text in bold.
    QString title;
    QString message;
    std::vector<ConfirmationButton> buttons;
    // Indexes into `buttons`. The default button has the focus when the box
    // opens, so it is the safe choice; -1 makes the escape button default.
    int defaultButton = -1;
    int escapeButton = -1;
};

class ConfirmationBox final : public QMessageBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmationBox)
public:
    using QMessageBox::QMessageBox;

Q_SIGNALS:
    // Once, as the box closes: an index into the confirmation's buttons.
    void chosen(int buttonIndex);
};

// Opened before it is returned; connect to `chosen` at once.
ConfirmationBox *openConfirmation(QWidget *parent, const Confirmation &confirmation);

// The question before something that cannot be undone: the destructive
// button and the way out, which has the focus and answers Escape. The box is
// `<name>-confirmation`, its buttons `<name>-confirm` and `<name>-cancel`;
// `chosen` gives confirmedAnswer for the first.
ConfirmationBox *openDestructiveConfirmation(QWidget *parent, const QString &name,
                                             const DestructiveConfirmationTexts &texts);
inline constexpr int confirmedAnswer = 0;

} // namespace tarnel
