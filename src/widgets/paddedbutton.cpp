#include "widgets/paddedbutton.h"

#include "kits/ui/fonts.h"
#include "widgets/paddedlabelgeometry.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace tarnel {

PaddedButton::PaddedButton(const QString &title, int horizontalPadding, QWidget *parent)
    : QPushButton(buttonText(title), parent)
    , m_title(title)
    , m_horizontalPadding(horizontalPadding)
{
    // The theme's subheadline font.
    setFont(orv::ORVFonts::display(15, QFont::DemiBold));
    setAccessibleName(title);
}

QSize PaddedButton::sizeHint() const
{
    ensurePolished();
    const QSize titleSize = fontMetrics().size(Qt::TextSingleLine, m_title);
    const QSize content = paddedButtonLabelSize(titleSize, m_horizontalPadding);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the style's chrome goes around the label: its minimum button width
    // would undo the padding the caller chose, so it is measured on a label
    // wide enough not to reach it and the width taken from there.
    constexpr int wideLabel = 1000;
    const QSize chromed = style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(wideLabel, content.height()),
                                                    this);
    return QSize(content.width() + chromed.width() - wideLabel, chromed.height());
}

} // namespace tarnel
