/*
 * Shows the current brand pack as a name header, an illustration and a note card. Each widget
 * copies what it needs from the pack while it is constructed, so a pack registered later shows
 * only in widgets built after that. The note card puts its labels and, if asked for, an
 * illustration into one row inside a card. The illustration starts hidden, and each resize of the
 * note card decides afresh whether it is shown.
 */
#include "kits/ui/brandviews.h"

#include "kits/ui/plaintext.h"

#include "kits/ui/brandpack.h"
#include "kits/ui/card.h"
#include "kits/ui/fonts.h"
#include "kits/ui/painting.h"
#include "kits/ui/tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kHeritageDefaultSide = kLocalNoteCardHeritageSide;

} // namespace

ORVBrandHeader::ORVBrandHeader(bool showTagline, QWidget *parent) : QWidget(parent)
{
    const ORVBrandPack pack = ORVBrandPack::current();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ORVSpacing::xxs);
    m_name = plainTextLabel(pack.displayName, ORVFonts::display(24, QFont::DemiBold), ORVColors::textPrimary, this);
    layout->addWidget(m_name, 0, Qt::AlignLeft);
    // Without a tagline label m_tagline stays null, which callers of taglineLabel() must expect.
    if (showTagline && pack.tagline) {
        m_tagline = plainTextLabel(*pack.tagline, ORVFonts::display(14, QFont::Normal, true), ORVColors::textSecondary,
                                   this);
        layout->addWidget(m_tagline, 0, Qt::AlignLeft);
    }
}

ORVHeritageIllustration::ORVHeritageIllustration(std::optional<int> size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_image(ORVBrandPack::current().heritageIllustration)
{
    // A given size pins the widget; without one it takes whatever room the layout offers, and
    // sizeHint() is only the preferred size.
    if (m_size)
        setFixedSize(*m_size, *m_size);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (m_image.isNull())
        setAccessibleName(QStringLiteral("Heritage"));
}

QSize ORVHeritageIllustration::sizeHint() const
{
    const int side = m_size.value_or(kHeritageDefaultSide);
    return {side, side};
}

// Scales up as well as down. A 400 × 200 image in a 160 × 160 frame becomes 160 × 80 and lands at
// (0, 40). An empty image or frame gives an empty rectangle.
QRectF ORVHeritageIllustration::fittedImageRect(QSizeF imageSize, const QRectF &frame)
{
    if (imageSize.isEmpty() || frame.isEmpty())
        return {};
    imageSize.scale(frame.size(), Qt::KeepAspectRatio);
    return QRectF(frame.center() - QPointF(imageSize.width() / 2, imageSize.height() / 2), imageSize);
}

//   With an illustration: the image, aspect kept, centred in the frame.
//   Without:  ╭─ radius md, panel fill, hairline in line colour ─╮
//             │                  HERITAGE                        │  section-label look
//             ╰──────────────────────────────────────────────────╯
void ORVHeritageIllustration::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = rect();
    if (!m_image.isNull()) {
        painter.drawImage(fittedImageRect(m_image.size(), frame), m_image);
        return;
    }
    const QPainterPath tile = roundedPath(frame, ORVRadius::md);
    painter.fillPath(tile, ORVColors::panel);
    // The overlay stroke is centred on the tile's outline; inset by half the
    // hairline so the widget's edge does not cut it.
    const qreal half = ORVLineWidth::hairline / 2;
    QPen pen(ORVColors::line, ORVLineWidth::hairline);
    painter.strokePath(roundedPath(frame.adjusted(half, half, -half, -half), ORVRadius::md), pen);
    painter.setFont(sectionLabelFont());
    painter.setPen(ORVColors::textSecondary);
    painter.drawText(frame, Qt::AlignCenter, QStringLiteral("Heritage"));
}

// Only an absent title or roots line falls back to the pack's text; one that is given but empty is
// kept as it is.
ORVLocalNoteCard::ORVLocalNoteCard(const std::optional<QString> &title, const QString &body,
                                   const std::optional<QString> &rootsLine, bool showHeritage, QWidget *parent)
    : QWidget(parent)
    , m_titleText(title.value_or(ORVBrandPack::current().originTitle))
    , m_bodyText(body)
    , m_rootsText(rootsLine.value_or(ORVBrandPack::current().rootsText))
    , m_showHeritage(showHeritage)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ORVSpacing::xl);

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    QLabel *titleLabel = plainTextLabel(m_titleText);
    titleLabel->setObjectName(QStringLiteral("ORVLocalNoteCard.title"));
    orvSectionLabel(titleLabel);
    column->addWidget(titleLabel);
    column->addSpacing(ORVSpacing::sm);

    auto *bodyLabel = plainTextLabel(m_bodyText, ORVFonts::localNote(), ORVColors::textPrimary, nullptr);
    bodyLabel->setObjectName(QStringLiteral("ORVLocalNoteCard.body"));
    bodyLabel->setWordWrap(true);
    column->addWidget(bodyLabel);

    column->addSpacing(ORVSpacing::lg);
    auto *rootsLabel = plainTextLabel(m_rootsText, ORVFonts::rootsMatter(), ORVColors::accent(), nullptr);
    rootsLabel->setObjectName(QStringLiteral("ORVLocalNoteCard.rootsLine"));
    column->addWidget(rootsLabel);
    // Takes up spare height below the roots line, so the note stays at the top when the
    // illustration beside it is taller.
    column->addStretch(1);
    // The body and roots labels were made without a parent. Joining the row, which is installed on
    // inner, makes them inner's children.
    row->addLayout(column, 1);

    if (m_showHeritage) {
        m_heritage = new ORVHeritageIllustration(kLocalNoteCardHeritageSide);
        m_heritage->setObjectName(QStringLiteral("ORVLocalNoteCard.heritage"));
        row->addWidget(m_heritage, 0, Qt::AlignTop);
        // Hidden explicitly, so that showing the card does not show it too; the first resize event
        // knows the width and decides.
        m_heritage->setVisible(false);
    }

    auto *card = new ORVCard(ORVSpacing::xl, false, inner, this);
    outer->addWidget(card);
}

// Asks isHidden() rather than isVisible(), so the answer reflects the card's own choice even while
// the window around it is not on screen.
bool ORVLocalNoteCard::isHeritageShown() const
{
    return m_heritage && !m_heritage->isHidden();
}

// Compares the whole widget's width, the card's padding included: at 600 the illustration shows,
// at 599 it does not.
void ORVLocalNoteCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_heritage)
        m_heritage->setVisible(localNoteCardShowsHeritage(m_showHeritage, event->size().width()));
}

} // namespace orv
