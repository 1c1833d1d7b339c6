#include "screens/review/groupdetailview.h"

#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "screens/common/scanneededbanner.h"
#include "screens/review/artefactcardlist.h"
#include "screens/review/itemdetailpanel.h"
#include "screens/review/selectionbargeometry.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/elidedlabel.h"
#include "widgets/filterchip.h"
#include "widgets/flowrowlayout.h"
#include "widgets/layoutbuilder.h"
#include "widgets/viewpieces.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarnel {

using namespace layouting;

namespace {

// The selection bar: its two texts beside its buttons while the headline
// keeps its line next to them, else the buttons below the texts (a narrow
// column beside the detail panel). Placed by layOutSelectionBar, which the
// size hints read too, so the bar never asks for more width than its
// stacked form needs.
class SelectionBar final : public GlassPanel {
public:
    SelectionBar(QLabel *headline, QLabel *caption, QList<QWidget *> buttons)
        : GlassPanel(AppLayout::panelRadius, AppTheme::cardFill())
        , m_headline(headline)
        , m_caption(caption)
        , m_buttons(std::move(buttons))
    {
        for (QWidget *child : QList<QWidget *>{m_headline, m_caption} + m_buttons)
            child->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        const int textsWidth = std::max(oneLineWidth(m_headline), oneLineWidth(m_caption));
        const int width = selectionBarIdealWidth(textsWidth, buttonSizes(), metrics());
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override
    {
        const int width = selectionBarMinimumWidth(buttonSizes(), metrics());
        return {width, heightForWidth(std::max(width, this->width()))};
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return geometry(width).height; }

protected:
    bool event(QEvent *event) override
    {
        // A text or a button's title changed: measure and place again.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return GlassPanel::event(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        GlassPanel::resizeEvent(event);
        place();
    }

    // Texts set while the bar was hidden are placed when it shows.
    void showEvent(QShowEvent *event) override
    {
        GlassPanel::showEvent(event);
        place();
    }

private:
    static SelectionBarMetrics metrics()
    {
        return {AppLayout::panelPadding, AppLayout::rowSpacing, AppLayout::rowSpacing};
    }

    static int oneLineWidth(const QLabel *label)
    {
        return int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text())));
    }

    // A wrapped label's height at a width; an empty one asks for none.
    static int labelHeight(const QLabel *label, int width)
    {
        return label->text().isEmpty() ? 0 : std::max(0, label->heightForWidth(width));
    }

    QList<SelectionBarButton> buttonSizes() const
    {
        QList<SelectionBarButton> sizes;
        int tallest = 0;
        for (const QWidget *button : m_buttons) {
            if (button->isHidden())
                continue;
            const QSize preferred = button->sizeHint().expandedTo(button->minimumSize());
            const int minimum = button->minimumWidth() > 0 ? button->minimumWidth() : button->minimumSizeHint().width();
            sizes.append({preferred, minimum});
            tallest = std::max(tallest, preferred.height());
        }
        // One height for the row, as controls of one size: the caption-sized
        // "Select Safe" as tall as the main action beside it.
        for (SelectionBarButton &size : sizes)
            size.preferred.setHeight(tallest);
        return sizes;
    }

    SelectionBarGeometry geometry(int width) const
    {
        const auto textsHeight = [this](int textsWidth) {
            return labelHeight(m_headline, textsWidth) + AppLayout::detailSpacing + labelHeight(m_caption, textsWidth);
        };
        return layOutSelectionBar(width, oneLineWidth(m_headline), textsHeight, buttonSizes(), metrics());
    }

    void place()
    {
        const SelectionBarGeometry placed = geometry(width());
        const QRect texts = placed.texts;
        const int headlineHeight = labelHeight(m_headline, texts.width());
        m_headline->setGeometry(texts.x(), texts.y(), texts.width(), headlineHeight);
        m_caption->setGeometry(texts.x(), texts.y() + headlineHeight + AppLayout::detailSpacing, texts.width(),
                               texts.height() - headlineHeight - AppLayout::detailSpacing);
        qsizetype index = 0;
        for (QWidget *button : std::as_const(m_buttons)) {
            if (!button->isHidden())
                button->setGeometry(placed.buttons.value(index++));
        }
    }

    QLabel *m_headline;
    QLabel *m_caption;
    QList<QWidget *> m_buttons;
};

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The object name of each kind of header chip; a safety chip's name goes on
// with its level's raw value.
QString headerChipName(HeaderChip::Kind kind)
{
    struct Row {
        HeaderChip::Kind kind;
        QLatin1StringView name;
    };
    static constexpr Row names[] = {
        {HeaderChip::Kind::safety, QLatin1StringView("groupSafetyChip-")},
        {HeaderChip::Kind::none, QLatin1StringView("groupNoneChip")},
        {HeaderChip::Kind::modified, QLatin1StringView("groupModifiedPill")},
        {HeaderChip::Kind::lockfile, QLatin1StringView("groupLockfilePill")},
        {HeaderChip::Kind::toolchains, QLatin1StringView("groupToolchainsPill")},
    };
    const auto row = std::find_if(std::begin(names), std::end(names), [kind](const Row &r) { return r.kind == kind; });
    return row == std::end(names) ? QString() : QString(row->name);
}

} // namespace

// Holds the panel at its open width against the slot's leading edge, so a
// narrowing slot slides it out past the trailing edge.
class DetailPanelSlot final : public QWidget {
public:
    using QWidget::QWidget;

    int openWidth() const { return m_openWidth; }
    void setOpenWidth(int width)
    {
        if (m_openWidth == width)
            return;
        m_openWidth = width;
        placePanel();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placePanel();
    }

private:
    void placePanel()
    {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(0, 0, m_openWidth, height());
    }

    int m_openWidth = ItemDetailPanel::panelWidth;
};

GroupDetailView::GroupDetailView(GroupDetailPresenter &presenter, FolderAsker askFolder, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_askFolder(std::move(askFolder))
{
    const OpenedGroup &group = presenter.group();
    setObjectName(QStringLiteral("groupDetailView"));

    m_headerChips =
        Flow{Spacing{AppLayout::chipSpacing}}.bindTo(m_headerChipsLayout).emerge(QStringLiteral("groupHeaderChips"));
    m_noMatch = textLabel({}, AppTheme::bodyFont(), AppTheme::textTertiary(), QStringLiteral("groupNoMatch"));
    m_noMatch->setText(noMatchingArtefactsText());
    // The note takes the room of the card list it stands in for.
    m_noMatch->setContentsMargins(0, AppLayout::sectionSpacing, 0, AppLayout::sectionSpacing);
    m_noMatch->hide();
    m_content = Column{
        margins(AppLayout::screenMargin),
        Spacing{AppLayout::sectionSpacing},
        aligned(makeBackButton(group), Qt::AlignLeft),
        Column{Spacing{AppLayout::titleSpacing}, makeTitleRow(group), makeSubtitle()},
        m_headerChips,
        makeScanNeeded(),
        makeFilterChips(group),
        makeSelectionBar(),
        makeCardList(),
        m_noMatch,
        Stretch{}}.emerge(QStringLiteral("groupContent"));
    m_scroll = scrollPage(m_content, QStringLiteral("groupScroll"), VerticalBar::always);

    m_panelSlot = new DetailPanelSlot;
    m_panelSlot->setObjectName(QStringLiteral("detailPanelSlot"));
    m_panelSlot->setFixedWidth(0);
    m_panelSlot->hide();
    Row{stretched(m_scroll), m_panelSlot}.attachTo(this);

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(orv::ORVMotion::milliseconds(panelSlideSeconds));
    m_slide->setEasingCurve(easeInOut());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal progress = value.toReal();
        m_panelSlot->setFixedWidth(int(std::lround(progress * m_panelSlot->openWidth())));
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_panelSlot->graphicsEffect()))
            fade->setOpacity(progress);
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] { slidePanel(m_panelOpen); });

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, &m_presenter, &GroupDetailPresenter::handleEscape);

    connect(&m_presenter, &GroupDetailPresenter::changed, this, &GroupDetailView::apply);
    // The presenter's cards, once the list is in the screen's tree.
    m_cards->setCardModel(&m_presenter.cardModel());
    apply(m_presenter.screen(), ChangeCoalescer::everything);
}

GroupDetailView::~GroupDetailView() = default;

QWidget *GroupDetailView::makeBackButton(const OpenedGroup &group)
{
    auto *back = backButton(backButtonTitle(group.mode), QStringLiteral("groupBackButton"));
    connect(back, &QAbstractButton::clicked, &m_presenter, &GroupDetailPresenter::closeGroup);
    return back;
}

// The title, with the safety badge put beside it (applyHeader).
QWidget *GroupDetailView::makeTitleRow(const OpenedGroup &group)
{
    // A name of one long word cannot wrap: it is shortened with "…" rather
    // than widening the screen beyond its window.
    m_title = elidedLabel(groupTitle(group), AppTheme::largeTitleFont(), AppTheme::textPrimary(),
                          QStringLiteral("groupTitle"));
    m_titleRow = Row{Spacing{AppLayout::rowSpacing}, aligned(m_title, Qt::AlignBottom), Stretch{}}
                     .bindTo(m_titleRowLayout)
                     .emerge();
    return m_titleRow;
}

QWidget *GroupDetailView::makeSubtitle()
{
    m_subtitle = textLabel({}, AppTheme::headlineFont(), AppTheme::textSecondary(), QStringLiteral("groupSubtitle"));
    // Beside the detail panel at the smallest window the column is narrower
    // than "4.1 GB reclaimable across 2 artefacts" on one line.
    m_subtitle->setWordWrap(true);
    return m_subtitle;
}

// The Overview's "Scan needed" banner, over a result that can no longer be
// cleaned.
QWidget *GroupDetailView::makeScanNeeded()
{
    const ScanNeededBanner banner = makeScanNeededBanner(QStringLiteral("groupScanNeededBanner"),
                                                         QStringLiteral("group"));
    m_scanNeededLastScan = banner.lastScan;
    m_scanNeededMessage = banner.message;
    m_scanNeededButton = banner.scanAgain;
    connect(m_scanNeededButton, &QPushButton::clicked, &m_presenter, &GroupDetailPresenter::scanAgain);
    m_scanNeeded = banner.panel;
    m_scanNeeded->hide();
    return m_scanNeeded;
}

QWidget *GroupDetailView::makeFilterChips(const OpenedGroup &group)
{
    QList<QWidget *> chips;
    for (ProjectFilter option : filterOptions(group.mode)) {
        auto *chip = new FilterChip(title(option), option == m_presenter.screen().filter);
        connect(chip, &FilterChip::clicked, &m_presenter, [this, option] { m_presenter.selectFilter(option); });
        chip->setObjectName(QStringLiteral("groupFilter-") + rawValue(option));
        chips.append(chip);
        m_filterChips.append({option, chip});
    }
    return Flow{Spacing{AppLayout::chipSpacing}, chips}.emerge(QStringLiteral("groupFilterChips"));
}

QWidget *GroupDetailView::makeCardList()
{
    m_cards = new ArtefactCardListView;
    connect(m_cards, &ArtefactCardListView::toggleRequested, &m_presenter, &GroupDetailPresenter::toggle);
    connect(m_cards, &ArtefactCardListView::detailsRequested, &m_presenter, &GroupDetailPresenter::showDetails);
    connect(m_cards, &ArtefactCardListView::revealRequested, &m_presenter, &GroupDetailPresenter::reveal);
    connect(m_cards, &ArtefactCardListView::ignoreFolderRequested, &m_presenter, &GroupDetailPresenter::ignoreFolder);
    connect(m_cards, &ArtefactCardListView::ignoreProjectRequested, &m_presenter, &GroupDetailPresenter::ignoreProject);
    connect(m_cards, &ArtefactCardListView::ignoreTypeRequested, &m_presenter, &GroupDetailPresenter::ignoreType);
    return m_cards;
}

QWidget *GroupDetailView::makeSelectionBar()
{
    m_selectionHeadline = textLabel({}, AppTheme::bodyFont(), AppTheme::textPrimary(),
                                    QStringLiteral("groupSelectionHeadline"));
    m_selectionCaption = textLabel({}, AppTheme::captionFont(), AppTheme::textSecondary(),
                                   QStringLiteral("groupSelectionCaption"));
    m_selectionHeadline->setWordWrap(true);
    m_selectionCaption->setWordWrap(true);

    // The bordered button beside the main action, its title in the caption
    // font.
    QPushButton *select = borderedButton(QString(), QStringLiteral("groupSelectButton"), ButtonLook::padded);
    select->setFont(AppTheme::captionFont());
    connect(select, &QAbstractButton::clicked, &m_presenter, &GroupDetailPresenter::selectOrClear);
    m_selectButton = select;

    QPushButton *move = mainActionButton(QString(), QStringLiteral("groupMoveButton"), ButtonLook::padded);
    // "Move selected in this artefact type to Trash" is wider than the
    // column beside the detail panel: there it is shortened, not cut off.
    setTitleElides(move, true);
    connect(move, &QAbstractButton::clicked, &m_presenter, &GroupDetailPresenter::moveSelected);
    m_moveButton = move;

    m_selectionBar = new SelectionBar(m_selectionHeadline, m_selectionCaption, {select, move});
    m_selectionBar->setObjectName(QStringLiteral("groupSelectionBar"));
    return m_selectionBar;
}

void GroupDetailView::apply(const GroupDetailScreen &screen, ChangeCoalescer::Parts parts)
{
    if (parts & (GroupDetailPresenter::groupPart | GroupDetailPresenter::clockPart))
        applyHeader(screen);
    if (parts & GroupDetailPresenter::selectionBarParts)
        applySelectionBar(screen);
    if (parts & GroupDetailPresenter::cardsParts) {
        m_cards->setVisible(screen.showsCards);
        m_noMatch->setVisible(!screen.showsCards);
    }
    if (parts & GroupDetailPresenter::filterPart) {
        for (const ShownFilterChip &shown : std::as_const(m_filterChips))
            shown.chip->setOn(shown.filter == screen.filter);
    }
    if (parts & GroupDetailPresenter::detailParts)
        applyDetail(screen);
}

void GroupDetailView::applyHeader(const GroupDetailScreen &screen)
{
    if (!screen.badge) {
        delete m_badge;
    } else if (!m_badge || m_badge->level() != *screen.badge) {
        delete m_badge;
        m_badge = new SafetyBadge(*screen.badge, false);
        m_badge->setObjectName(QStringLiteral("groupSafetyBadge"));
        m_titleRowLayout->insertWidget(1, m_badge, 0, Qt::AlignVCenter);
    }
    m_subtitle->setText(screen.subtitle);

    m_scanNeeded->setVisible(screen.scanNeeded.has_value());
    if (screen.scanNeeded) {
        m_scanNeededLastScan->setText(screen.scanNeeded->lastScan.value_or(QString()));
        m_scanNeededLastScan->setVisible(screen.scanNeeded->lastScan.has_value());
        m_scanNeededMessage->setText(screen.scanNeeded->message);
        m_scanNeededButton->setEnabled(screen.scanNeeded->canScanAgain);
    }

    if (screen.chips == m_shownChips)
        return;
    m_shownChips = screen.chips;
    clearLayout(m_headerChipsLayout);
    for (const HeaderChip &chip : screen.chips) {
        QWidget *pill = nullptr;
        QString name = headerChipName(chip.kind);
        switch (chip.kind) {
        case HeaderChip::Kind::safety:
            pill = new DotChip(chip.text, AppTheme::color(*chip.level), DotChipLook::pill);
            name += rawValue(*chip.level);
            break;
        case HeaderChip::Kind::none:
            pill = new InfoPill(chip.text);
            break;
        case HeaderChip::Kind::modified:
        case HeaderChip::Kind::lockfile:
        case HeaderChip::Kind::toolchains:
            pill = new InfoPill(chip.text, chip.symbol);
            break;
        }
        pill->setObjectName(name);
        m_headerChipsLayout->addWidget(pill);
    }
    m_headerChips->setVisible(!screen.chips.isEmpty());
}

void GroupDetailView::applySelectionBar(const GroupDetailScreen &screen)
{
    const std::optional<SelectionBarTexts> &texts = screen.selectionBar;
    m_selectionBar->setVisible(texts.has_value());
    if (!texts)
        return;
    m_selectionHeadline->setText(texts->headline);
    m_selectionCaption->setText(texts->caption);
    setButtonTitle(m_selectButton, texts->selectButtonTitle);
    setButtonTitle(m_moveButton, texts->moveTitle);
    m_moveButton->setEnabled(texts->moveEnabled);
}

void GroupDetailView::applyDetail(const GroupDetailScreen &screen)
{
    if (!screen.detail) {
        if (m_panel) {
            // Cards the panel covered come back under it as it goes.
            m_scroll->show();
            // The keyboard goes back to the card whose Details opened the
            // panel before the panel goes, which would hand it to the
            // screen's first control and scroll the page to its top.
            const QWidget *focus = QApplication::focusWidget();
            if (focus && m_panelSlot->isAncestorOf(focus))
                m_cards->returnFocusTo(m_panel->item().id, CardControl::details);
            slidePanel(false);
        }
        return;
    }
    if (!m_panel) {
        m_panel = new ItemDetailPanel(m_presenter.detailPresenter(), *screen.detail, m_askFolder, m_panelSlot);
        m_panel->show();
    } else {
        m_panel->setDetail(*screen.detail);
    }
    // Another artefact's panel may need another minimum.
    fitPanel();
    slidePanel(true);
}

void GroupDetailView::slidePanel(bool open)
{
    const bool changed = m_panelOpen != open;
    m_panelOpen = open;
    const qreal target = open ? 1 : 0;
    const qreal now = qreal(m_panelSlot->isVisible() ? m_panelSlot->width() : 0) / m_panelSlot->openWidth();
    if (changed && orv::ORVMotion::animationsEnabled()) {
        m_slide->stop();
        m_panelSlot->setGraphicsEffect(new QGraphicsOpacityEffect);
        m_panelSlot->show();
        m_slide->setStartValue(now);
        m_slide->setEndValue(target);
        m_slide->start();
        return;
    }
    if (m_slide->state() == QAbstractAnimation::Running)
        return;
    // At rest: the slot at its final width, without the fade.
    m_panelSlot->setGraphicsEffect(nullptr);
    settlePanelSlot();
    m_panelSlot->setVisible(open);
    if (!open && m_panel)
        m_panel->deleteLater();
}

void GroupDetailView::settlePanelSlot()
{
    // A panel that takes the whole screen hides the cards rather than
    // squeezing them below their minimum, and follows the screen's width
    // without holding the screen to it.
    const bool coversCards = m_panelOpen && m_panelSlot->openWidth() >= width();
    if (coversCards) {
        m_panelSlot->setMinimumWidth(0);
        m_panelSlot->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        m_panelSlot->setFixedWidth(m_panelOpen ? m_panelSlot->openWidth() : 0);
    }
    m_scroll->setVisible(!coversCards);
}

void GroupDetailView::fitPanel()
{
    if (!m_panel)
        return;
    // The cards' column keeps room for cards whose action bar stands on one
    // line, with the page's margins and bar around them; below the page's
    // own minimum beside the panel's, the panel takes the screen.
    const QMargins margins = m_content->layout()->contentsMargins();
    const int pageFrame = m_scroll->verticalScrollBar()->sizeHint().width() + 2 * m_scroll->frameWidth();
    const int cardsColumn = m_cards->cardDelegate()->oneLineActionBarCardWidth() + margins.left() + margins.right()
                            + pageFrame;
    const int cardsMinimum = m_content->minimumSizeHint().width() + pageFrame;
    m_panelSlot->setOpenWidth(detailPanelWidth(width(), cardsColumn, cardsMinimum, m_panel->minimumSizeHint().width(),
                                               ItemDetailPanel::panelWidth));
    if (m_panelOpen && m_slide->state() != QAbstractAnimation::Running)
        settlePanelSlot();
}

void GroupDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPanel();
}

void GroupDetailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

} // namespace tarnel
