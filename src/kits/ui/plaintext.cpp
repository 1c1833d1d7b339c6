#include "kits/ui/plaintext.h"

#include <QLabel>
#include <QTextDocument>

namespace orv {

void setPlainText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QLabel *plainTextLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    setPlainText(label, text);
    return label;
}

QLabel *plainTextLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    QLabel *label = plainTextLabel(text, parent);
    label->setFont(font);
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    return label;
}

QString plainTextToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Escaped inside a paragraph, so the tooltip is always read as rich text
    // and the escapes show as the characters they stand for.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

} // namespace orv
