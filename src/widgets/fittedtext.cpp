#include "widgets/fittedtext.h"

#include <QFontMetricsF>
#include <QList>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

// Each a line break of its own, as the platform's white-space-and-newline
// set has them; a carriage return before a line feed goes with it.
constexpr char16_t lineBreaks[] = {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'};

} // namespace

QString fittedText(const QFontMetrics &metrics, const QString &text, Qt::TextElideMode mode, int room)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    return metrics.elidedText(text, mode, std::max(0, room));
}

QStringList wrappedLines(const QFont &font, const QString &text, int room)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, room));
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

QString fittedLines(const QFont &font, const QString &text, int room, int lines)
{
    const auto fits = [&](const QString &shown) { return wrappedLines(font, shown, room).size() <= lines; };
    if (fits(text))
        return text;
    // Where the text may be cut: between the graphemes a reader sees, never
    // inside an emoji, a flag or a letter and its accents.
    QList<qsizetype> cuts{0};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary())
        cuts.append(next);
    const qsizetype count = cuts.size() - 1;
    // `kept` graphemes of the text around an ellipsis, the end's half no
    // longer than the start's.
    const auto shortened = [&text, &cuts, count](qsizetype kept) {
        QString shown = text.left(cuts.at(kept - kept / 2));
        shown.append(QChar(0x2026));
        shown.append(QStringView(text).mid(cuts.at(count - kept / 2)));
        return shown;
    };
    // The most that fits: fewer graphemes never take more lines.
    qsizetype fitting = 0;
    qsizetype tooMany = count;
    while (tooMany - fitting > 1) {
        const qsizetype middle = (fitting + tooMany) / 2;
        if (fits(shortened(middle)))
            fitting = middle;
        else
            tooMany = middle;
    }
    return shortened(fitting);
}

QString oneLineText(QString text)
{
    // Qt measures a line feed or a carriage return as nothing and a tab as a
    // tab stop, but a one-line drawing shows each as a space and still breaks
    // at U+2028; what is measured and what is drawn agree only without them.
    text.replace(QStringLiteral("\r\n"), QChar(0x21B5));
    for (const char16_t lineBreak : lineBreaks)
        text.replace(QChar(lineBreak), QChar(0x21B5));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

QString textShownBetween(const QString &text, qsizetype from, qsizetype to)
{
    // Only a carriage return and line feed, shown as one arrow, changes
    // where a shown character stands in the text.
    qsizetype start = text.size();
    qsizetype end = text.size();
    qsizetype shown = 0;
    for (qsizetype at = 0; at < text.size(); ++shown) {
        if (shown == from)
            start = at;
        if (shown == to) {
            end = at;
            break;
        }
        at += text.mid(at, 2) == QStringLiteral("\r\n") ? 2 : 1;
    }
    return text.mid(start, std::max<qsizetype>(0, end - start));
}

qreal textAdvance(const QFont &font, const QString &text)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

qreal textLineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

} // namespace tarnel
