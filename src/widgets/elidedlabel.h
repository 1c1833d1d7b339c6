#pragma once

// One line of outside text (a path, usually), shortened in the middle when
// it does not fit. The full text stays the label's text: the tooltip shows
// it, and Copy (its context menu or the copy shortcut) puts it on the
// clipboard. Like a QLabel it draws in its palette's window text colour,
// which whoever makes one sets.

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
    // What is drawn at the current width.
    QString displayedText() const;

    // Where Copy writes; the system clipboard unless a test hands in another.
    void setClipboardWriter(platform::ClipboardWriter *writer) { m_clipboard = writer; }
    void copyFullText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    platform::ClipboardWriter *m_clipboard = nullptr;
};

} // namespace tarnel
