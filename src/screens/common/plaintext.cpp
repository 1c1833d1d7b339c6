#include "screens/common/plaintext.h"

#include <QLabel>
#include <QTextDocument>

namespace tarnel {

void setPlainText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString plainTextToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Escaped inside a paragraph, so the tooltip is always read as rich text
    // and the escapes show as the characters they stand for.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

} // namespace tarnel
