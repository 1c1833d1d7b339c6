#include "screens/review/itemdetailpanel.h"

#include "kits/ui/painting.h"
#include "kits/ui/plainbutton.h"
#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "screens/common/ignorerulecomposer.h"
#include "screens/review/artefactcarddelegate.h"
#include "screens/review/artefactcardtexts.h"
#include "screens/review/groupdetailtexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/paddedbutton.h"
#include "widgets/viewpieces.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tarnel {

namespace {

// The hairline along the panel's leading edge, which the content stays
// clear of.
constexpr int edgeLineWidth = 1;
// Between the path's caption and the selectable path under it.
constexpr int pathSpacing = 3;
constexpr qreal dockerNoticeOpacity = 0.08;
constexpr int closeSymbolSide = 12;
constexpr int closePadding = 6;
constexpr int noteIconSide = 11;

// Text the user can select and copy, wrapping anywhere (a path has no spaces
// to wrap at), as tall as its lines.
class SelectableText final : public QTextEdit {
public:
    SelectableText(const QString &text, const QFont &font, const QColor &color, const QString &name)
    {
        setObjectName(name);
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::Base, Qt::transparent);
        setPalette(palette);
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        setPlainText(text);
        setFocusPolicy(Qt::ClickFocus);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        std::unique_ptr<QTextDocument> measured(document()->clone());
        measured->setTextWidth(width);
        return int(std::ceil(measured->size().height()));
    }
    QSize sizeHint() const override { return QSize(width(), heightForWidth(width())); }
    QSize minimumSizeHint() const override { return QSize(40, heightForWidth(width())); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        updateGeometry();
    }
};

// The close button: a symbol on a faint circle.
class CloseButton final : public QAbstractButton {
public:
    CloseButton()
    {
        setObjectName(QStringLiteral("detailPanelClose"));
        setToolTip(detailCloseToolTip());
        setAccessibleName(detailCloseAccessibleName());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        const int side = closeSymbolSide + 2 * closePadding;
        return QSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(hasFocus() ? orv::withOpacity(AppTheme::accent(), 0.3) : AppTheme::subtleFill());
        painter.drawEllipse(circle);
        platform::paintSymbol(painter, circle.adjusted(closePadding, closePadding, -closePadding, -closePadding),
                              QStringLiteral("xmark"), AppTheme::textSecondary());
    }
};

// A rounded box behind a row: the Docker notice, the rebuild hint.
class TintedBox final : public QWidget {
public:
    TintedBox(const QColor &fill, std::optional<QColor> border) : m_fill(fill), m_border(border) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        painter.fillPath(orv::roundedPath(box, AppLayout::boxRadius), m_fill);
        if (m_border)
            orv::strokeInside(painter, box, AppLayout::boxRadius, *m_border, 2);
    }

private:
    QColor m_fill;
    std::optional<QColor> m_border;
};

QWidget *section(DetailSection which, const QString &key, QWidget *body)
{
    const QString title = tarnel::title(which);
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("detailSection-") + key);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppLayout::titleSpacing);
    layout->addWidget(textLabel(sectionTitleText(title), AppTheme::labelFont(), AppTheme::textTertiary()));
    layout->addWidget(body);
    return block;
}

QWidget *summaryRows(const ArtefactItem &item)
{
    auto *rows = new QWidget;
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppLayout::listLineSpacing);
    for (const DetailRow &row : detailSummaryRows(item)) {
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        QLabel *label = textLabel(row.label, AppTheme::labelFont(), AppTheme::textTertiary());
        QLabel *value = textLabel(row.value, AppTheme::captionFont(), AppTheme::textPrimary(),
                                  QStringLiteral("detailRow-") + row.label, true);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        line->addWidget(label, 0, Qt::AlignTop);
        line->addSpacing(AppLayout::rowSpacing);
        line->addWidget(value, 1);
        layout->addLayout(line);
    }
    const DetailRow path = detailPathBlock(item);
    auto *pathBlock = new QVBoxLayout;
    pathBlock->setSpacing(pathSpacing);
    pathBlock->addWidget(textLabel(path.label, AppTheme::labelFont(), AppTheme::textTertiary(),
                                   QStringLiteral("detailPathCaption"), false));
    pathBlock->addWidget(new SelectableText(path.value, AppTheme::monoFont(), AppTheme::textSecondary(),
                                            QStringLiteral("detailPathValue")));
    layout->addLayout(pathBlock);
    return rows;
}

QWidget *riskNotes(const ArtefactItem &item)
{
    auto *notes = new QWidget;
    auto *layout = new QVBoxLayout(notes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppLayout::listLineSpacing);
    int index = 0;
    for (const RiskLine &line : riskLines(item)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(AppLayout::symbolTextSpacing);
        row->addWidget(symbolLabel(line.symbol, cardToneColor(line.tone), noteIconSide), 0, Qt::AlignTop);
        row->addWidget(textLabel(line.text, AppTheme::captionFont(), AppTheme::textSecondary(),
                                 QStringLiteral("detailRisk-%1").arg(index++), true),
                       1);
        layout->addLayout(row);
    }
    return notes;
}

} // namespace

ItemDetailPanel::ItemDetailPanel(ItemDetailPresenter &presenter, const ItemDetail &detail, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_shown(detail)
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("itemDetailPanel"));
    setFixedWidth(panelWidth);
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(edgeLineWidth, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setObjectName(QStringLiteral("detailPanelScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    showBackgroundThrough(m_scroll);
    rebuild();
}

void ItemDetailPanel::setDetail(const ItemDetail &detail)
{
    if (m_shown == detail)
        return;
    m_shown = detail;
    rebuild();
}

void ItemDetailPanel::rebuild()
{
    const ArtefactItem &item = m_shown.item;

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("detailPanelColumn"));
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(AppLayout::sectionSpacing, AppLayout::sectionSpacing, AppLayout::sectionSpacing,
                               AppLayout::sectionSpacing);
    layout->setSpacing(AppLayout::sectionSpacing);

    // Header: name and badge, then the close button.
    auto *header = new QHBoxLayout;
    header->setSpacing(AppLayout::rowSpacing);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(AppLayout::textSpacing);
    titles->addWidget(textLabel(item.displayName, AppTheme::headlineFont(), AppTheme::textPrimary(),
                                QStringLiteral("detailPanelName"), true));
    auto *badge = new SafetyBadge(item.safetyLevel, false);
    titles->addWidget(badge, 0, Qt::AlignLeft);
    header->addLayout(titles, 1);
    auto *close = new CloseButton;
    connect(close, &QAbstractButton::clicked, &m_presenter, &ItemDetailPresenter::close);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    if (item.isDockerObject()) {
        auto *notice = new TintedBox(orv::withOpacity(AppTheme::review(), dockerNoticeOpacity), std::nullopt);
        notice->setObjectName(QStringLiteral("detailDockerNotice"));
        auto *row = new QHBoxLayout(notice);
        row->setContentsMargins(AppLayout::noticePadding, AppLayout::noticePadding, AppLayout::noticePadding,
                                AppLayout::noticePadding);
        row->setSpacing(AppLayout::symbolTextSpacing);
        row->addWidget(symbolLabel(QStringLiteral("eye"), AppTheme::review(), closeSymbolSide), 0, Qt::AlignTop);
        row->addWidget(textLabel(dockerNoticeText(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true), 1);
        layout->addWidget(notice);
    }

    // Ignore row: the menu, the composer, then space.
    auto *ignoreRow = new QHBoxLayout;
    ignoreRow->setSpacing(AppLayout::rowSpacing);
    // Drawn like "Add Ignore Rule…" beside it; a click opens the menu.
    auto *ignore = new orv::ORVPlainButton(detailIgnoreTitle(), AppTheme::textSecondary());
    ignore->setObjectName(QStringLiteral("detailIgnoreMenu"));
    ignore->setSymbol(QStringLiteral("minus.circle"), 12);
    ignore->setFont(AppTheme::captionFont());
    ignore->setFocusPolicy(Qt::TabFocus);
    ignore->setCursor(Qt::PointingHandCursor);
    auto *menu = new QMenu(ignore);
    menu->setObjectName(QStringLiteral("detailIgnoreMenuItems"));
    for (const IgnoreMenuItem &entry : ignoreMenuItems(item.artefactType, m_shown.canIgnoreProject)) {
        QAction *action = menu->addAction(buttonText(entry.title));
        switch (entry.action) {
        case IgnoreAction::folder:
            action->setObjectName(QStringLiteral("ignoreFolder"));
            connect(action, &QAction::triggered, &m_presenter, [this, item] { m_presenter.ignoreFolder(item); });
            break;
        case IgnoreAction::project:
            action->setObjectName(QStringLiteral("ignoreProject"));
            connect(action, &QAction::triggered, &m_presenter, [this, item] { m_presenter.ignoreProject(item); });
            break;
        case IgnoreAction::artefactType:
            action->setObjectName(QStringLiteral("ignoreType"));
            connect(action, &QAction::triggered, this, &ItemDetailPanel::ignoreArtefactType);
            break;
        }
    }
    connect(ignore, &QAbstractButton::clicked, menu,
            [ignore, menu] { menu->popup(ignore->mapToGlobal(QPoint(0, ignore->height()))); });
    ignoreRow->addWidget(ignore);
    auto *addRule = new orv::ORVPlainButton(addIgnoreRuleTitle(), AppTheme::accent());
    addRule->setObjectName(QStringLiteral("detailAddRule"));
    addRule->setSymbol(QStringLiteral("slider.horizontal.3"), 12);
    addRule->setFont(AppTheme::captionFont());
    addRule->setFocusPolicy(Qt::TabFocus);
    addRule->setCursor(Qt::PointingHandCursor);
    connect(addRule, &QAbstractButton::clicked, this, &ItemDetailPanel::showComposer);
    ignoreRow->addWidget(addRule);
    ignoreRow->addStretch(1);
    layout->addLayout(ignoreRow);

    layout->addWidget(section(DetailSection::summary, QStringLiteral("summary"), summaryRows(item)));
    layout->addWidget(section(
        DetailSection::reason, QStringLiteral("reason"),
        textLabel(item.reason, AppTheme::bodyFont(), AppTheme::textSecondary(), QStringLiteral("detailReason"), true)));
    layout->addWidget(section(DetailSection::effect, QStringLiteral("effect"),
                              textLabel(cleaningEffectText(item), AppTheme::bodyFont(), AppTheme::textSecondary(),
                                        QStringLiteral("detailCleaningEffect"), true)));
    if (item.rebuildHint) {
        auto *box = new TintedBox(AppTheme::insetFill(), AppTheme::hairline());
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(AppLayout::rowPaddingX, AppLayout::rowPaddingY, AppLayout::rowPaddingX,
                                AppLayout::rowPaddingY);
        row->setSpacing(AppLayout::symbolTextSpacing);
        row->addWidget(symbolLabel(QStringLiteral("arrow.clockwise"), AppTheme::textSecondary(), noteIconSide), 0,
                       Qt::AlignVCenter);
        row->addWidget(new SelectableText(*item.rebuildHint, AppTheme::monoFont(), AppTheme::textPrimary(),
                                          QStringLiteral("detailRebuildHint")),
                       1);
        layout->addWidget(section(DetailSection::hint, QStringLiteral("hint"), box));
    }
    layout->addWidget(section(DetailSection::risks, QStringLiteral("risks"), riskNotes(item)));

    if (const std::optional<MoveSection> &move = m_shown.move) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(AppLayout::titleSpacing);
        column->addWidget(textLabel(moveSectionText(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true));
        QPushButton *button = mainActionButton(move->buttonTitle, QStringLiteral("detailMoveButton"),
                                               ButtonLook::padded);
        button->setEnabled(move->enabled);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, &ItemDetailPanel::moveToTrash);
        column->addWidget(button);
        layout->addWidget(section(DetailSection::move, QStringLiteral("move"), body));
    }
    layout->addStretch(1);

    // The old column goes with setWidget; a rebuild only ever runs from the
    // screen's coalesced update, never from inside one of its own controls.
    m_scroll->setWidget(column);
    // setWidget turns the fill on; the panel paints its own background.
    column->setAutoFillBackground(false);
}

void ItemDetailPanel::showComposer()
{
    if (m_showingComposer)
        return;
    m_showingComposer = true;
    m_composer = new IgnoreRuleComposer(m_presenter.composerFor(m_shown.item), window());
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

void ItemDetailPanel::moveToTrash()
{
    m_presenter.moveToTrash(m_shown.item);
}

void ItemDetailPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::panelFill());
    painter.fillRect(QRect(0, 0, edgeLineWidth, height()), AppTheme::hairline());
}

} // namespace tarnel
