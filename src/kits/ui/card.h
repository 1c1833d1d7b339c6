#pragma once

#include "kits/ui/tokens.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace orv {

class ORVTransition;

// A padded panel with rounded corners and a hairline border around any
// content. With hover on, the border turns to the accent while the pointer is
// over it.
class ORVCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVCard)
public:
    explicit ORVCard(int padding = ORVSpacing::lg, bool hover = false, QWidget *content = nullptr,
                     QWidget *parent = nullptr);

    int padding() const { return m_padding; }
    bool hoverEnabled() const { return m_hover; }
    bool isHovered() const { return m_hovered; }

    // The card takes ownership; a previous content is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The current border colour (mid-way while the hover transition runs).
    QColor borderColor() const;

    // Sets the pointer state; entering and leaving the card call it, and
    // the border follows through the hover transition.
    void setHovered(bool hovering);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clipContentCorners();

    int m_padding;
    bool m_hover;
    bool m_hovered = false;
    QVBoxLayout *m_layout;
    // Guarded: the content is a child, and whoever built it may delete it.
    QPointer<QWidget> m_content;
    ORVTransition *m_hoverTransition;
};

} // namespace orv
