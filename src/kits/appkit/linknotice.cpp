#include "kits/appkit/linknotice.h"

#include "kits/appkit/appkittexts.h"

#include <QMessageBox>

namespace orv {

QMessageBox *showLinkNotOpened(QWidget *near, const QUrl &url)
{
    auto *box = new QMessageBox(near ? near->window() : nullptr);
    box->setObjectName(QStringLiteral("ORVLinkNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(linkNotOpenedTitle());
    // The address comes from outside: plain text, and selectable, since
    // copying it is the way on.
    box->setTextFormat(Qt::PlainText);
    box->setText(linkNotOpenedMessage(url));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(near ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

} // namespace orv
