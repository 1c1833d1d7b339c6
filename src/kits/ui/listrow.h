#pragma once

#include <QWidget>

class QHBoxLayout;

namespace orv {

// The space the hairline separator takes under a row: the hairline is half a
// pixel, and the row keeps one whole pixel for it.
constexpr int kListRowSeparatorSpace = 1;

// A row of caller content with a minimum height, 16-pixel insets and an
// optional hairline under it that spans the whole width.
class ORVListRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVListRow)
public:
    explicit ORVListRow(int height = 44, bool separator = true, QWidget *parent = nullptr);

    int rowHeight() const { return m_height; }
    bool hasSeparator() const { return m_separator; }

    // Content is laid out left to right, centred vertically, 12 apart.
    void addContent(QWidget *widget, int stretch = 0);
    void addStretch();
    QHBoxLayout *contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_height;
    bool m_separator;
    QHBoxLayout *m_layout;
};

} // namespace orv
