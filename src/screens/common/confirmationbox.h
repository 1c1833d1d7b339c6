#pragma once

// A confirmation asked without blocking: a window-modal message box opened
// with open(), its texts plain, each button with its role and objectName.
// The box deletes itself once answered; `onChosen` hears which button was
// pressed, or the cancel button's index when Escape closes the box.

#include <QMessageBox>
#include <QString>

#include <functional>
#include <vector>

namespace tarnel {

struct ConfirmationButton {
    QString title;
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    QString objectName;
};

struct Confirmation {
    QString objectName;
    QString title;
    QString text;
    QString informativeText;
    std::vector<ConfirmationButton> buttons;
    // Indexes into `buttons`; -1 leaves the choice to the style.
    int defaultButton = -1;
    int escapeButton = -1;
};

QMessageBox *openConfirmation(QWidget *parent, const Confirmation &confirmation,
                              std::function<void(int buttonIndex)> onChosen);

} // namespace tarnel
