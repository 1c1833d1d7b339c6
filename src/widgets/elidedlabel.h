#pragma once

// One line of outside text (a path, usually), shortened in the middle when
// it does not fit; or, given more lines, the text wrapped onto at most that
// many and shortened in the middle beyond them. The full text stays the
// label's text: the tooltip shows it, it is read out, and Copy (its context
// menu or the copy shortcut) puts it on the clipboard. Like a QLabel it
// draws in its palette's window text colour, which whoever makes one sets.

#include <QFrame>
#include <QString>

namespace tarnel::platform {
class ClipboardWriter;
}

namespace tarnel {

class ElidedLabel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // What is drawn at the current width, and where.
    QString displayedText() const;
    QRect textRect() const;

    // Wraps onto at most `lines` lines. A label of more than one line takes
    // the focus by Tab and shows its whole text while it has it: a tooltip
    // is out of a keyboard user's reach.
    void setMaximumLines(int lines);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Where Copy writes; the system clipboard unless a test hands in another.
    void setClipboardWriter(platform::ClipboardWriter *writer) { m_clipboard = writer; }
    void copyFullText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool wraps() const { return m_maximumLines > 1; }
    // Between each edge and the text.
    int ringRoom() const;
    // The text as shown in a content width of `room`.
    QString shownIn(int room) const;

    QString m_text;
    int m_maximumLines = 1;
    platform::ClipboardWriter *m_clipboard = nullptr;
};

} // namespace tarnel
