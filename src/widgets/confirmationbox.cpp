#include "widgets/confirmationbox.h"

#include "kits/ui/fonts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tarnel {

ConfirmationBox *openConfirmation(QWidget *parent, const Confirmation &confirmation)
{
    auto *box = new ConfirmationBox(parent);
    box->setObjectName(confirmation.objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(confirmation.title);
    box->setText(confirmation.title);
    // The informative label has no format of its own: it follows the box's
    // only while the box has not guessed rich text from it, so set it plain.
    box->setInformativeText(confirmation.message);
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);

    // The application's fonts, as everywhere else in the window, instead of
    // the platform's default.
    box->setFont(orv::ORVFonts::display(13, QFont::Normal));
    auto *mainText = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (mainText) {
        mainText->setFont(orv::ORVFonts::display(13, QFont::DemiBold));
        // A window manager cuts a title wider than the window; the box is
        // made wide enough for its title beside the title bar's buttons, up
        // to a width that still reads as an alert.
        constexpr int titleBarAllowance = 160;
        constexpr int widest = 560;
        const int titleWidth =
            QFontMetrics(orv::ORVFonts::display(13, QFont::DemiBold)).horizontalAdvance(confirmation.title);
        mainText->setMinimumWidth(std::min(widest, titleWidth + titleBarAllowance));
    }

    std::vector<QPushButton *> buttons;
    buttons.reserve(confirmation.buttons.size());
    for (const ConfirmationButton &spec : confirmation.buttons) {
        QPushButton *button = box->addButton(buttonText(spec.title), spec.role);
        button->setObjectName(spec.objectName);
        button->setAccessibleName(spec.title);
        // What cannot be undone reads in the colour the screens give it
        // ("Delete Record"), so it stands apart from the way out.
        if (spec.role == QMessageBox::DestructiveRole)
            setTextColor(button, AppTheme::protectedColor());
        // Left as the box's own buttons are: the default moves with the
        // focus, so the button Return presses is the one that shows it.
        buttons.push_back(button);
    }
    auto valid = [&](int index) { return index >= 0 && index < int(buttons.size()); };
    // The box opens with its default focused; without one named, the
    // safe way out is the default, never a guess of the style's.
    const int defaultIndex = valid(confirmation.defaultButton) ? confirmation.defaultButton : confirmation.escapeButton;
    if (valid(defaultIndex))
        box->setDefaultButton(buttons[size_t(defaultIndex)]);
    if (valid(confirmation.escapeButton))
        box->setEscapeButton(buttons[size_t(confirmation.escapeButton)]);

    const int escapeIndex = confirmation.escapeButton;
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, escapeIndex]() {
        const auto clicked = std::find(buttons.begin(), buttons.end(), box->clickedButton());
        Q_EMIT box->chosen(clicked != buttons.end() ? int(clicked - buttons.begin()) : escapeIndex);
    });
    box->open();
    return box;
}

ConfirmationBox *openDestructiveConfirmation(QWidget *parent, const QString &name,
                                             const DestructiveConfirmationTexts &texts)
{
    constexpr int cancelAnswer = 1;
    return openConfirmation(
        parent, {.objectName = name + QStringLiteral("-confirmation"),
                 .title = texts.title,
                 .message = texts.message,
                 .buttons = {{texts.confirm, QMessageBox::DestructiveRole, name + QStringLiteral("-confirm")},
                             {texts.cancel, QMessageBox::RejectRole, name + QStringLiteral("-cancel")}},
                 .defaultButton = cancelAnswer,
                 .escapeButton = cancelAnswer});
}

} // namespace tarnel
