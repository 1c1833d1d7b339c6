#pragma once

// Words the painted controls say of themselves to assistive technology, kept
// together as every feature keeps its sentences.

#include <QString>

namespace tarnel {

// What a filter chip tells assistive technology of its state.
QString chipStateDescription(bool isOn);

// The words of the question before something that cannot be undone: the
// box's title, what will happen, the button that does it and the way out.
struct DestructiveConfirmationTexts {
    QString title;
    QString message;
    QString confirm;
    QString cancel;
};

// A banner's dismiss button's tool tip, and a text's copy action.
QString dismissToolTip();
QString copyActionTitle();

} // namespace tarnel
