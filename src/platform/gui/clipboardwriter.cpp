/*
 * Replaces the clipboard's content with plain text through QGuiApplication, which must therefore
 * exist before write is called.
 */
#include "clipboardwriter.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tarnel::platform {

void SystemClipboardWriter::write(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace tarnel::platform
