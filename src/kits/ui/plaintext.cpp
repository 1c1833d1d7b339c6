#include "kits/ui/plaintext.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace orv {

namespace {

// A layout that activates measures every wrapped label in it again, and a
// label shapes its whole text for each measurement; on a screen that
// changes one line at a time that was most of the work. This label keeps
// the heights it measured for its current text, keyed by width.
//
// A wrapping text with a home path in it is measured and painted as QLabel
// would, but from the text with "~/" joined to its folder.
class PlainTextLabel final : public QLabel {
public:
    explicit PlainTextLabel(QWidget *parent) : QLabel(parent) {}

    QSize sizeHint() const override { return keepsHomePaths() ? laidOutSize(-1) : QLabel::sizeHint(); }

    // As QLabel's: as narrow as the widest unbreakable run, one line high.
    QSize minimumSizeHint() const override
    {
        if (!keepsHomePaths())
            return QLabel::minimumSizeHint();
        const QSize hint = laidOutSize(-1);
        return {laidOutSize(0).width(), std::min(laidOutSize(QWIDGETSIZE_MAX).height(), hint.height())};
    }

    int heightForWidth(int width) const override
    {
        if (!wordWrap() || text().isEmpty())
            return QLabel::heightForWidth(width);
        const Measured measured{text(), textFormat(), alignment(), contentsMargins(), margin(), indent()};
        if (!(measured == m_measured)) {
            m_measured = measured;
            m_heights.clear();
        }
        for (const auto &[knownWidth, height] : std::as_const(m_heights)) {
            if (knownWidth == width)
                return height;
        }
        const int height = keepsHomePaths() ? laidOutSize(width).height() : QLabel::heightForWidth(width);
        // A handful of widths: a layout asks at its own and at its bounds.
        if (m_heights.size() == 4)
            m_heights.removeFirst();
        m_heights.append({width, height});
        return height;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!keepsHomePaths()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWordWrap;
        style()->drawItemText(&painter, area, flags, palette(), isEnabled(), homePathsKeptWhole(text()),
                              foregroundRole());
    }

    void changeEvent(QEvent *event) override
    {
        // A font or a style measures anew.
        m_heights.clear();
        QLabel::changeEvent(event);
    }

private:
    bool keepsHomePaths() const
    {
        return wordWrap() && textFormat() == Qt::PlainText && text().contains(QLatin1String("~/"));
    }

    // QLabel's own measure of a wrapping plain text (its size for `width`,
    // or, below 0, for a width it picks), of the text as laid out.
    QSize laidOutSize(int width) const
    {
        const QFontMetrics metrics = fontMetrics();
        const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
        const int horizontal = margins.left() + margins.right();
        const int flags = int(alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextWordWrap;
        const QString laidOut = homePathsKeptWhole(text());
        const bool pickWidth = width < 0;
        if (pickWidth)
            width = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
        width -= horizontal;
        QRect bounds = metrics.boundingRect(0, 0, width, 2000, flags, laidOut);
        if (pickWidth && bounds.height() < 4 * metrics.lineSpacing() && bounds.width() > width / 2)
            bounds = metrics.boundingRect(0, 0, width / 2, 2000, flags, laidOut);
        if (pickWidth && bounds.height() < 2 * metrics.lineSpacing() && bounds.width() > width / 4)
            bounds = metrics.boundingRect(0, 0, width / 4, 2000, flags, laidOut);
        return (bounds.size() + QSize(horizontal, margins.top() + margins.bottom())).expandedTo(minimumSize());
    }

    struct Measured {
        QString text;
        Qt::TextFormat format = Qt::PlainText;
        Qt::Alignment alignment;
        QMargins contentsMargins;
        int margin = 0;
        int indent = -1;
        bool operator==(const Measured &) const = default;
    };
    mutable Measured m_measured;
    mutable QList<std::pair<int, int>> m_heights;
};

} // namespace

QString homePathsKeptWhole(const QString &text)
{
    constexpr QChar wordJoiner(0x2060);
    QString laidOut;
    laidOut.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        laidOut.append(text.at(i));
        const bool homeSlash = text.at(i) == u'/' && i > 0 && text.at(i - 1) == u'~';
        if (homeSlash && i + 1 < text.size() && !text.at(i + 1).isSpace())
            laidOut.append(wordJoiner);
    }
    return laidOut;
}

void setPlainText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QLabel *plainTextLabel(const QString &text, QWidget *parent)
{
    auto *label = new PlainTextLabel(parent);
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
