/*
 * Places the texts and buttons of a selection bar using numbers alone, with no widgets involved.
 * The layout first tries one row and returns early if the headline fits beside the buttons;
 * otherwise it stacks the texts above lines of buttons. The ideal width is built from the same gap
 * and button-row sums as that test, so the size the bar asks for and the layout it then gets
 * agree. Text height comes from a callback, because it depends on the width each arrangement
 * leaves for wrapping.
 */
#include "screens/review/selectionbargeometry.h"

#include <algorithm>

namespace tarnel {

namespace {

// The buttons side by side, with the spacing between them.
int buttonRowWidth(const QList<SelectionBarButton> &buttons, const SelectionBarMetrics &metrics)
{
    int width = 0;
    for (const SelectionBarButton &button : buttons)
        width += button.preferred.width();
    // Spacing goes only between buttons: widths 80 and 200 with spacing 12 give 292. The lower
    // bound of 0 keeps an empty list from subtracting one spacing.
    return width + metrics.spacing * std::max<int>(0, int(buttons.size()) - 1);
}

int tallestButton(const QList<SelectionBarButton> &buttons)
{
    int height = 0;
    for (const SelectionBarButton &button : buttons)
        height = std::max(height, button.preferred.height());
    return height;
}

// Texts, spacing, the spacer at its least, spacing: what lies between the
// texts' leading edge and the first button besides the texts themselves.
int besideGap(const SelectionBarMetrics &metrics)
{
    return 2 * metrics.spacing + metrics.minimumSpacer;
}

} // namespace

SelectionBarGeometry layOutSelectionBar(int width, int headlineWidth, const std::function<int(int)> &textsHeight,
                                        const QList<SelectionBarButton> &buttons, const SelectionBarMetrics &metrics)
{
    SelectionBarGeometry geometry;
    const int inner = std::max(0, width - 2 * metrics.padding);
    const int rowWidth = buttonRowWidth(buttons, metrics);
    const int besideWidth = inner - rowWidth - besideGap(metrics);

    // With the default metrics, width 600 leaves 568 inside the padding; a 292 button row and the
    // gap of 36 leave 240 for the texts, so a headline of exactly 240 still stays beside. In a
    // narrow bar besideWidth can go negative, which leads to the stacked form.
    if (besideWidth >= headlineWidth) {
        // One row, vertically centred; the buttons at the trailing edge.
        const int textHeight = textsHeight(besideWidth);
        const int rowHeight = std::max(textHeight, tallestButton(buttons));
        geometry.texts = QRect(metrics.padding, metrics.padding + (rowHeight - textHeight) / 2, besideWidth,
                               textHeight);
        int x = metrics.padding + inner - rowWidth;
        for (const SelectionBarButton &button : buttons) {
            const QSize size = button.preferred;
            geometry.buttons.append(QRect(QPoint(x, metrics.padding + (rowHeight - size.height()) / 2), size));
            x += size.width() + metrics.spacing;
        }
        geometry.height = rowHeight + 2 * metrics.padding;
        return geometry;
    }

    geometry.stacked = true;
    const int textHeight = textsHeight(inner);
    geometry.texts = QRect(metrics.padding, metrics.padding, inner, textHeight);
    // Lines of buttons: as many side by side as fit, at least one a line.
    QList<QList<qsizetype>> lines;
    int lineWidth = 0;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const int buttonWidth = std::min(buttons[i].preferred.width(), inner);
        // The first button opens the first line without a width test. Widths are capped at inner
        // beforehand, so a button wider than the bar fills a line instead of overflowing it.
        if (lines.isEmpty() || lineWidth + metrics.spacing + buttonWidth > inner) {
            lines.append(QList<qsizetype>());
            lineWidth = buttonWidth;
        } else {
            lineWidth += metrics.spacing + buttonWidth;
        }
        lines.last().append(i);
    }
    geometry.buttons.resize(buttons.size());
    int y = metrics.padding + textHeight;
    for (const QList<qsizetype> &line : std::as_const(lines)) {
        // Spacing is added before each line, so it also separates the texts from the first line
        // and leaves none after the last. Without buttons the height is just the texts and the
        // padding.
        y += metrics.spacing;
        int lineHeight = 0;
        for (qsizetype i : line)
            lineHeight = std::max(lineHeight, buttons[i].preferred.height());
        int x = metrics.padding;
        for (qsizetype i : line) {
            const QSize size(std::min(buttons[i].preferred.width(), inner), buttons[i].preferred.height());
            geometry.buttons[i] = QRect(QPoint(x, y + (lineHeight - size.height()) / 2), size);
            x += size.width() + metrics.spacing;
        }
        y += lineHeight;
    }
    geometry.height = y + metrics.padding;
    return geometry;
}

int selectionBarIdealWidth(int textsWidth, const QList<SelectionBarButton> &buttons, const SelectionBarMetrics &metrics)
{
    // At this width the one-row test leaves exactly textsWidth for the texts, so a headline no
    // wider than that stays beside the buttons.
    return 2 * metrics.padding + textsWidth + besideGap(metrics) + buttonRowWidth(buttons, metrics);
}

int selectionBarMinimumWidth(const QList<SelectionBarButton> &buttons, const SelectionBarMetrics &metrics)
{
    int widest = 0;
    for (const SelectionBarButton &button : buttons)
        widest = std::max(widest, std::min(button.minimumWidth, button.preferred.width()));
    return widest + 2 * metrics.padding;
}

} // namespace tarnel
