#pragma once

#include <QList>
#include <QModelIndex>
#include <QRect>
#include <QString>

namespace tarnel {

// Implemented by a delegate whose rows are laid out by one function of the
// row's content and width, the function its sizeHint and paint also use: it
// tells where each text of a row is drawn, so that a row's texts can be
// checked to lie inside the row and apart.
class RowTextGeometry {
public:
    struct Text {
        QString text; // as drawn: shortened where it is shortened to fit
        QRect rect;
        // A control's whole title, which is never cut: drawn shorter than
        // that, the control reads wrong.
        QString controlTitle = {};
    };

    virtual ~RowTextGeometry() = default;
    // The texts drawn for `index` in a row occupying `row`.
    virtual QList<Text> rowTexts(const QRect &row, const QModelIndex &index) const = 0;
};

} // namespace tarnel
