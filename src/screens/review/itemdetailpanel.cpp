/*
 * Builds the widgets that explain one artefact and connects their controls to the presenter. The
 * constructor and setDetail both store a value in m_shown and end in rebuild, which makes a whole
 * new column and hands it to the scroll area, so no label is updated in place. The free functions
 * make the parts that need no presenter, the member builders those with buttons. Clicks go
 * straight to the presenter or through a member that passes m_shown.item. The rule composer
 * belongs to the window and not to the column, so it stays open across a rebuild.
 */
#include "screens/review/itemdetailpanel.h"

#include "kits/ui/painting.h"
#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "screens/common/ignorerulecomposer.h"
#include "screens/review/artefactcarddelegate.h"
#include "screens/review/artefactcardtexts.h"
#include "screens/review/groupdetailtexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/fittedtext.h"
#include "widgets/layoutbuilder.h"
#include "widgets/paintedbutton.h"
#include "widgets/viewpieces.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace tarnel {

using namespace layouting;

namespace {

// The hairline along the panel's leading edge, which the content stays
// clear of.
constexpr int edgeLineWidth = int(orv::ORVLineWidth::divider);
// Between the path's caption and the selectable path under it.
constexpr int pathSpacing = 3;
// How strongly the review colour tints the Docker notice; the eye in front of its text has the
// same colour at full strength.
constexpr qreal dockerNoticeOpacity = 0.08;
// Also the size of the eye in the Docker notice, so a change here resizes both.
constexpr int closeSymbolSide = 12;
constexpr int closePadding = 6;
constexpr int noteIconSide = 11;

// Outside text the user can select and copy, wrapping anywhere (a path has
// no spaces to wrap at), as tall as its lines. It shows the text's one-line
// form, and a selection copies the text it stands for.
class SelectableText final : public QTextEdit {
public:
    // The document gets the one-line form, while m_text keeps the original for copying; the two
    // must come from the same text, or a selection would copy the wrong part.
    SelectableText(const QString &text, const QFont &font, const QColor &color, const QString &name) : m_text(text)
    {
        setObjectName(name);
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        // Neither bar is needed, since the text wraps to the width and heightForWidth asks for the
        // height of all its lines.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Text, color);
        // The base is transparent and the viewport does not fill itself, so the panel or the
        // tinted box behind shows through.
        palette.setColor(QPalette::Base, Qt::transparent);
        setPalette(palette);
        viewport()->setAutoFillBackground(false);
        // The document's default margin would indent the text from the caption above it and add to
        // the measured height.
        document()->setDocumentMargin(0);
        setPlainText(oneLineText(text));
        // A click gives focus and Tab passes by; once clicked, the text can also be selected from
        // the keyboard.
        setFocusPolicy(Qt::ClickFocus);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measures a copy, because setting a trial width on the shown document would lay out the
        // visible text again whenever a layout merely asks.
        std::unique_ptr<QTextDocument> measured(document()->clone());
        measured->setTextWidth(width);
        // Rounded up so that the last line is not cut: a text 33.2 high asks for 34.
        return int(std::ceil(measured->size().height()));
    }
    QSize sizeHint() const override { return QSize(width(), heightForWidth(width())); }
    // The width is a small constant because the text can break anywhere; a long path therefore
    // does not widen the column's minimum, from which the panel's own minimum width is taken.
    QSize minimumSizeHint() const override { return QSize(40, heightForWidth(width())); }

protected:
    // Both size hints depend on the current width, so after a resize the layout has to ask for
    // them again; without this a narrowed panel would keep the height of fewer lines.
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        updateGeometry();
    }
    // Qt calls this for copying and dragging and takes over the returned object. The selection's
    // positions count characters of the one-line form, so they go to textShownBetween with the
    // original text instead of cutting m_text directly.
    QMimeData *createMimeDataFromSelection() const override
    {
        auto *data = new QMimeData;
        data->setText(textShownBetween(m_text, textCursor().selectionStart(), textCursor().selectionEnd()));
        return data;
    }

private:
    QString m_text;
};

// The close button: a symbol on a faint circle, brighter under the pointer;
// the focus ring follows the circle.
class CloseButton final : public PaintedButton {
public:
    CloseButton() : PaintedButton(closeSide / 2.0)
    {
        setObjectName(QStringLiteral("detailPanelClose"));
        setToolTip(detailCloseToolTip());
        setAccessibleName(detailCloseAccessibleName());
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override { return QSize(closeSide, closeSide); }

protected:
    void paintContent(QPainter &painter) override
    {
        const QRectF circle = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::subtleFill());
        painter.drawEllipse(circle);
        // Moving each edge in by 6 leaves a 12 by 12 square for the symbol in the middle of the
        // circle.
        platform::paintSymbol(painter, circle.adjusted(closePadding, closePadding, -closePadding, -closePadding),
                              QStringLiteral("xmark"),
                              isHovered() ? AppTheme::textPrimary() : AppTheme::textSecondary());
    }

private:
    // 12 + 2 * 6 = 24, the circle's diameter; the constructor passes half of it, 12, to the base
    // class.
    static constexpr int closeSide = closeSymbolSide + 2 * closePadding;
};

// A rounded box behind a row: the Docker notice, the rebuild hint.
class TintedBox final : public QWidget {
public:
    // Without a border only the fill is painted: the Docker notice passes none, the rebuild hint
    // passes the hairline colour.
    TintedBox(const QColor &fill, std::optional<QColor> border) : m_fill(fill), m_border(border) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        painter.fillPath(orv::roundedPath(box, AppLayout::boxRadius), m_fill);
        if (m_border)
            orv::strokeInside(painter, box, AppLayout::boxRadius, *m_border,
                              orv::centredStrokeShowing(orv::ORVLineWidth::border));
    }

private:
    QColor m_fill;
    std::optional<QColor> m_border;
};

// The title comes from `which`, while `key` only ends the object name: "summary" gives
// "detailSection-summary".
QWidget *section(DetailSection which, const QString &key, QWidget *body)
{
    return Column{Spacing{AppLayout::titleSpacing},
                  textLabel(sectionTitleText(tarnel::title(which)), AppTheme::labelFont(), AppTheme::textTertiary()),
                  body}
        .emerge(QStringLiteral("detailSection-") + key);
}

QWidget *summaryRows(const ArtefactItem &item)
{
    // bindTo stores the column's layout here, so that rows can still be added after emerge has
    // made the widget.
    QVBoxLayout *lines = nullptr;
    QWidget *rows = Column{Spacing{AppLayout::listLineSpacing}}.bindTo(lines).emerge();
    for (const DetailRow &row : detailSummaryRows(item)) {
        // The label is part of the object name, so rewording a label also renames its value
        // widget.
        QLabel *value = textLabel(oneLineText(row.value), AppTheme::captionFont(), AppTheme::textPrimary(),
                                  QStringLiteral("detailRow-") + row.label, true);
        // Aligned to the top so that the first line of a wrapped value stays level with its label.
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        lines->addLayout(
            Row{aligned(textLabel(row.label, AppTheme::labelFont(), AppTheme::textTertiary()), Qt::AlignTop),
                Space{AppLayout::rowSpacing}, stretched(value)}
                .build());
    }
    // The path gets a caption with the full width under it, rather than a value at the right, and
    // is selectable.
    const DetailRow path = detailPathBlock(item);
    lines->addLayout(Column{Spacing{pathSpacing},
                            textLabel(path.label, AppTheme::labelFont(), AppTheme::textTertiary(),
                                      QStringLiteral("detailPathCaption"), false),
                            new SelectableText(path.value, AppTheme::monoFont(), AppTheme::textSecondary(),
                                               QStringLiteral("detailPathValue"))}
                         .build());
    return rows;
}

QWidget *riskNotes(const ArtefactItem &item)
{
    QVBoxLayout *lines = nullptr;
    QWidget *notes = Column{Spacing{AppLayout::listLineSpacing}}.bindTo(lines).emerge();
    // Numbers the object names in the order of the lines: detailRisk-0, detailRisk-1 and so on.
    // With no lines the section still appears, with its title over an empty body.
    int index = 0;
    for (const RiskLine &line : riskLines(item)) {
        lines->addLayout(Row{Spacing{AppLayout::symbolTextSpacing},
                             aligned(symbolLabel(line.symbol, cardToneColor(line.tone), noteIconSide), Qt::AlignTop),
                             stretched(textLabel(line.text, AppTheme::captionFont(), AppTheme::textSecondary(),
                                                 QStringLiteral("detailRisk-%1").arg(index++), true))}
                             .build());
    }
    return notes;
}

QWidget *dockerNotice()
{
    auto *notice = new TintedBox(orv::withOpacity(AppTheme::review(), dockerNoticeOpacity), std::nullopt);
    notice->setObjectName(QStringLiteral("detailDockerNotice"));
    Row{margins(AppLayout::noticePadding), Spacing{AppLayout::symbolTextSpacing},
        aligned(symbolLabel(QStringLiteral("eye"), AppTheme::review(), closeSymbolSide), Qt::AlignTop),
        stretched(textLabel(dockerNoticeText(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true))}
        .attachTo(notice);
    return notice;
}

// The hint is selectable so that it can be copied. The caller makes this box only when the
// artefact has a hint.
QWidget *rebuildHint(const QString &hint)
{
    auto *box = new TintedBox(AppTheme::insetFill(), AppTheme::hairline());
    Row{margins(AppLayout::rowPaddingX, AppLayout::rowPaddingY), Spacing{AppLayout::symbolTextSpacing},
        aligned(symbolLabel(QStringLiteral("arrow.clockwise"), AppTheme::textSecondary(), noteIconSide),
                Qt::AlignVCenter),
        stretched(new SelectableText(hint, AppTheme::monoFont(), AppTheme::textPrimary(),
                                     QStringLiteral("detailRebuildHint")))}
        .attachTo(box);
    return box;
}

} // namespace

ItemDetailPanel::ItemDetailPanel(ItemDetailPresenter &presenter, const ItemDetail &detail, FolderAsker askFolder,
                                 QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_askFolder(std::move(askFolder))
    , m_shown(detail)
    , m_scroll(scrollPage(nullptr, QStringLiteral("detailPanelScroll")))
{
    setObjectName(QStringLiteral("itemDetailPanel"));
    // Qt then no longer clears the background before painting, so paintEvent must cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clear of the hairline along the leading edge.
    Column{margins(edgeLineWidth, 0, 0, 0), m_scroll}.attachTo(this);
    // Comes last, since it reads m_shown and puts its column into m_scroll.
    rebuild();
}

void ItemDetailPanel::setDetail(const ItemDetail &detail)
{
    // An equal value keeps the widgets, and with them the scroll position, a text selection and an
    // open menu. Any difference, even only in whether the move button is enabled, rebuilds the
    // whole column.
    if (m_shown == detail)
        return;
    m_shown = detail;
    rebuild();
}

void ItemDetailPanel::rebuild()
{
    // Both references point into m_shown and serve only while the column is built; whatever
    // outlives this call has to copy. A part the artefact lacks is passed as null: a Docker object
    // without a hint or a move section gets header, notice, ignore row, summary, reason, effect
    // and risks.
    const ArtefactItem &item = m_shown.item;
    const std::optional<MoveSection> &move = m_shown.move;
    QWidget *column = Column{
        margins(AppLayout::sectionSpacing),
        Spacing{AppLayout::sectionSpacing},
        buildHeader(item),
        Optional{item.isDockerObject() ? dockerNotice() : nullptr},
        buildIgnoreRow(item),
        section(DetailSection::summary, QStringLiteral("summary"), summaryRows(item)),
        section(DetailSection::reason, QStringLiteral("reason"),
                textLabel(item.reason, AppTheme::bodyFont(), AppTheme::textSecondary(), QStringLiteral("detailReason"),
                          true)),
        section(DetailSection::effect, QStringLiteral("effect"),
                textLabel(cleaningEffectText(item), AppTheme::bodyFont(), AppTheme::textSecondary(),
                          QStringLiteral("detailCleaningEffect"), true)),
        Optional{item.rebuildHint ? section(DetailSection::hint, QStringLiteral("hint"), rebuildHint(*item.rebuildHint))
                                  : nullptr},
        section(DetailSection::risks, QStringLiteral("risks"), riskNotes(item)),
        Optional{move ? section(DetailSection::move, QStringLiteral("move"), buildMoveSection(*move)) : nullptr},
        Stretch{}}.emerge(QStringLiteral("detailPanelColumn"));
    // The old column goes with setWidget; a rebuild only ever runs from the
    // screen's coalesced update, never from inside one of its own controls.
    m_scroll->setWidget(column);
}

// The name and badge, then the close button.
QLayout *ItemDetailPanel::buildHeader(const ArtefactItem &item)
{
    auto *close = new CloseButton;
    // The click only asks the presenter to clear the detail artefact; the panel does not hide
    // itself.
    connect(close, &QAbstractButton::clicked, &m_presenter, &ItemDetailPresenter::close);
    return Row{Spacing{AppLayout::rowSpacing},
               stretched(Column{Spacing{AppLayout::textSpacing},
                                textLabel(oneLineText(item.displayName), AppTheme::headlineFont(),
                                          AppTheme::textPrimary(), QStringLiteral("detailPanelName"), true),
                                aligned(new SafetyBadge(item.safetyLevel, false), Qt::AlignLeft)}),
               aligned(close, Qt::AlignTop)}
        .build();
}

// The ignore menu, the composer, then space.
QLayout *ItemDetailPanel::buildIgnoreRow(const ArtefactItem &item)
{
    // Drawn like "Add Ignore Rule…" beside it; a click opens the menu.
    auto *ignore = linkButton(detailIgnoreTitle(), QStringLiteral("detailIgnoreMenu"), AppTheme::textSecondary(),
                              QStringLiteral("minus.circle"));
    // Owned by the button, so each rebuild drops the old menu together with the old column.
    auto *menu = new QMenu(ignore);
    menu->setObjectName(QStringLiteral("detailIgnoreMenuItems"));
    // The entries depend on the type and on whether the project can be ignored; the switch gives
    // each its object name and its request.
    for (const IgnoreMenuItem &entry : ignoreMenuItems(item.artefactType, m_shown.canIgnoreProject)) {
        QAction *action = menu->addAction(buttonText(entry.title));
        switch (entry.action) {
        case IgnoreAction::folder:
            action->setObjectName(QStringLiteral("ignoreFolder"));
            // Captures a copy of the artefact, because `item` refers to m_shown, which setDetail
            // overwrites.
            connect(action, &QAction::triggered, &m_presenter, [this, item] { m_presenter.ignoreFolder(item); });
            break;
        case IgnoreAction::project:
            action->setObjectName(QStringLiteral("ignoreProject"));
            connect(action, &QAction::triggered, &m_presenter, [this, item] { m_presenter.ignoreProject(item); });
            break;
        case IgnoreAction::artefactType:
            action->setObjectName(QStringLiteral("ignoreType"));
            // Needs no copy: the method reads m_shown when the entry is chosen.
            connect(action, &QAction::triggered, this, &ItemDetailPanel::ignoreArtefactType);
            break;
        }
    }
    // popup returns at once, unlike exec. The point is the button's lower left corner: for a
    // button 20 high, (0, 20) in its own coordinates.
    connect(ignore, &QAbstractButton::clicked, menu,
            [ignore, menu] { menu->popup(ignore->mapToGlobal(QPoint(0, ignore->height()))); });

    auto *addRule = linkButton(addIgnoreRuleTitle(), QStringLiteral("detailAddRule"), AppTheme::accent(),
                               QStringLiteral("slider.horizontal.3"));
    connect(addRule, &QAbstractButton::clicked, this, &ItemDetailPanel::showComposer);

    return Row{Spacing{AppLayout::rowSpacing}, ignore, addRule, Stretch{}}.build();
}

QWidget *ItemDetailPanel::buildMoveSection(const MoveSection &move)
{
    QPushButton *button = mainActionButton(move.buttonTitle, QStringLiteral("detailMoveButton"), ButtonLook::padded);
    // A section that is present but not enabled still shows its button, greyed out; an absent
    // section is never built.
    button->setEnabled(move.enabled);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, this, &ItemDetailPanel::moveToTrash);
    return Column{Spacing{AppLayout::titleSpacing},
                  textLabel(moveSectionText(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true), button}
        .emerge();
}

void ItemDetailPanel::showComposer()
{
    // One composer at a time: a second request while one is open does nothing.
    if (m_showingComposer)
        return;
    m_showingComposer = true;
    // The composer is prefilled from the artefact shown now; a later setDetail does not reach it.
    m_composer = new IgnoreRuleComposer(m_presenter.composerFor(m_shown.item), m_askFolder, window());
    m_composer->setObjectName(QStringLiteral("detailRuleComposer"));
    // The composer deletes itself once closed.
    connect(m_composer, &QDialog::finished, this, [this] {
        m_showingComposer = false;
        m_composer = nullptr;
    });
    m_composer->open();
}

void ItemDetailPanel::ignoreArtefactType()
{
    m_presenter.ignoreType(m_shown.item);
}

// Like ignoreArtefactType, acts on the artefact shown at the time of the call, and leaves the
// panel as it is until a new detail arrives.
void ItemDetailPanel::moveToTrash()
{
    m_presenter.moveToTrash(m_shown.item);
}

QSize ItemDetailPanel::minimumSizeHint() const
{
    // Its page scrolls up and down only: the panel is as narrow as the page's
    // content can be, with the hairline and the page's bar beside it.
    const QWidget *column = m_scroll->widget();
    // The bar's width is counted even while the bar is hidden, so the minimum does not jump when
    // it appears. With a line of 1, a column of 280, a bar of 14 and no frame the result is 295.
    const int content = column ? column->minimumSizeHint().width() : 0;
    return {edgeLineWidth + content + m_scroll->verticalScrollBar()->sizeHint().width() + 2 * m_scroll->frameWidth(),
            QWidget::minimumSizeHint().height()};
}

void ItemDetailPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill goes first, as it would cover the hairline.
    painter.fillRect(rect(), AppTheme::panelFill());
    painter.fillRect(QRect(0, 0, edgeLineWidth, height()), AppTheme::hairline());
}

} // namespace tarnel
