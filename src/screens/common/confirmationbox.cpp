#include "screens/common/confirmationbox.h"

#include "screens/common/paddedbutton.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tarnel {

QMessageBox *openConfirmation(QWidget *parent, const Confirmation &confirmation,
                              std::function<void(int buttonIndex)> onChosen)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(confirmation.objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(confirmation.title);
    box->setText(confirmation.text);
    // The informative label has no format of its own: it follows the box's
    // only while the box has not guessed rich text from it, so set it plain.
    box->setInformativeText(confirmation.informativeText);
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);

    std::vector<QPushButton *> buttons;
    buttons.reserve(confirmation.buttons.size());
    for (const ConfirmationButton &spec : confirmation.buttons) {
        QPushButton *button = box->addButton(buttonText(spec.title), spec.role);
        button->setObjectName(spec.objectName);
        button->setAccessibleName(spec.title);
        // Return presses only the default button, never the one with focus.
        button->setAutoDefault(false);
        buttons.push_back(button);
    }
    auto valid = [&](int index) { return index >= 0 && index < int(buttons.size()); };
    if (valid(confirmation.defaultButton))
        box->setDefaultButton(buttons[size_t(confirmation.defaultButton)]);
    if (valid(confirmation.escapeButton))
        box->setEscapeButton(buttons[size_t(confirmation.escapeButton)]);

    const int escapeIndex = confirmation.escapeButton;
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, escapeIndex, onChosen]() {
        if (!onChosen)
            return;
        const auto clicked = std::find(buttons.begin(), buttons.end(), box->clickedButton());
        onChosen(clicked != buttons.end() ? int(clicked - buttons.begin()) : escapeIndex);
    });
    box->open();
    return box;
}

} // namespace tarnel
