#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tarnel {

// The "Scan needed" banner the Overview and the group screen both show over a
// result that can no longer be cleaned: icon │ title, last scan, reason │ …
// │ Scan Again. The screen fills in the texts and wires the button.
struct ScanNeededBanner {
    QWidget *panel = nullptr;
    QLabel *lastScan = nullptr;
    QLabel *message = nullptr;
    QPushButton *scanAgain = nullptr;
};

// `namePrefix` goes before each piece's object name ("" gives
// "scanNeededTitle", "group" gives "groupScanNeededTitle"); the panel is named
// `panelName`.
ScanNeededBanner makeScanNeededBanner(const QString &panelName, const QString &namePrefix);

} // namespace tarnel
