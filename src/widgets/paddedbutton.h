#pragma once

// A push button whose label is the padded button label: the title in the
// subheadline font with a horizontal padding of the caller's choosing and
// 8 points above and below, inside the style's usual button chrome.

// buttonText, for the files that found it here.
#include "widgets/builders.h"

#include <QPushButton>

namespace tarnel {

class PaddedButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaddedButton)

public:
    PaddedButton(const QString &title, int horizontalPadding, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    int horizontalPadding() const { return m_horizontalPadding; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QString m_title;
    int m_horizontalPadding;
};

} // namespace tarnel
