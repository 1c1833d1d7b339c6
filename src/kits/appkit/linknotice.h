#pragma once

#include <QUrl>

class QMessageBox;
class QWidget;

namespace orv {

// Tells the user that nothing opened a link, with the address as selectable
// text: window-modal over the window of `near`, or a window of its own
// without one. It closes itself with its button or Escape.
QMessageBox *showLinkNotOpened(QWidget *near, const QUrl &url);

} // namespace orv
