#pragma once

// Text that comes from outside (folder names, paths, rule values, error
// messages) is shown as written: QLabel and tooltips would otherwise render
// anything that looks like HTML.

#include <QString>

class QLabel;

namespace tarnel {

// Shows `text` on the label as plain text.
void setPlainText(QLabel *label, const QString &text);

// A tooltip that shows `text` exactly as written, line breaks kept.
QString plainTextToolTip(const QString &text);

} // namespace tarnel
