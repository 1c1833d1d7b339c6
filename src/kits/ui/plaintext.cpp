#include "kits/ui/plaintext.h"

#include <QEvent>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QTextDocument>

#include <utility>

namespace orv {

namespace {

// A layout that activates measures every wrapped label in it again, and a
// label shapes its whole text for each measurement; on a screen that
// changes one line at a time that was most of the work. This label keeps
// the heights it measured for its current text, keyed by width.
class PlainTextLabel final : public QLabel {
public:
    explicit PlainTextLabel(QWidget *parent) : QLabel(parent) {}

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
        const int height = QLabel::heightForWidth(width);
        // A handful of widths: a layout asks at its own and at its bounds.
        if (m_heights.size() == 4)
            m_heights.removeFirst();
        m_heights.append({width, height});
        return height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        // A font or a style measures anew.
        m_heights.clear();
        QLabel::changeEvent(event);
    }

private:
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
