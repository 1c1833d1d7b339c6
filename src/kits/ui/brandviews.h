#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace orv {

class ORVCard;

// The product name with its tagline under it when asked for and present.
class ORVBrandHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVBrandHeader)
public:
    explicit ORVBrandHeader(bool showTagline = true, QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_name; }
    QLabel *taglineLabel() const { return m_tagline; } // null when not shown

private:
    QLabel *m_name;
    QLabel *m_tagline = nullptr;
};

// The pack's illustration fitted into its frame, or a bordered "Heritage"
// tile when the pack has none. Framed to size × size when a size is given.
class ORVHeritageIllustration final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVHeritageIllustration)
public:
    explicit ORVHeritageIllustration(std::optional<int> size = std::nullopt, QWidget *parent = nullptr);

    bool showsPlaceholder() const { return m_image.isNull(); }
    // Where the image is drawn: fitted into the widget, aspect kept, centred.
    static QRectF fittedImageRect(QSizeF imageSize, const QRectF &frame);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_size;
    QImage m_image;
};

// Whether the note card has room for the illustration beside the note.
constexpr qreal kLocalNoteCardHeritageMinWidth = 600;
constexpr int kLocalNoteCardHeritageSide = 160;
constexpr bool localNoteCardShowsHeritage(bool showHeritage, qreal availableWidth)
{
    return showHeritage && availableWidth >= kLocalNoteCardHeritageMinWidth;
}

// The origin note: a title, a handwritten body and a handwritten roots line,
// with the illustration beside it on wide layouts.
class ORVLocalNoteCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVLocalNoteCard)
public:
    ORVLocalNoteCard(const std::optional<QString> &title, const QString &body, const std::optional<QString> &rootsLine,
                     bool showHeritage, QWidget *parent = nullptr);

    QString title() const { return m_titleText; }
    QString bodyText() const { return m_bodyText; }
    QString rootsLine() const { return m_rootsText; }
    bool showHeritage() const { return m_showHeritage; }
    bool isHeritageShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_titleText;
    QString m_bodyText;
    QString m_rootsText;
    bool m_showHeritage;
    ORVHeritageIllustration *m_heritage = nullptr;
};

} // namespace orv
