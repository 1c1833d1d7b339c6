#include "screens/review/groupdetailview.h"

#include "app/appstore.h"
#include "config/ignorerulestore.h"
#include "kits/ui/button.h"
#include "kits/ui/capsulegeometry.h"
#include "kits/ui/painting.h"
#include "kits/ui/plainbutton.h"
#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "screens/common/filterchip.h"
#include "screens/common/flowrowlayout.h"
#include "screens/common/scanneededbanner.h"
#include "screens/review/artefactcardlist.h"
#include "screens/review/itemdetailpanel.h"
#include "screens/review/selectionbargeometry.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/elidedlabel.h"
#include "widgets/viewpieces.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

// The move button's own room around its title, per side.
constexpr int kMoveLabelPadding = 12;

// A safety chip: a dot in the level's colour and "Title 1.2 GB".
class SafetyChip final : public QWidget {
public:
    SafetyChip(SafetyLevel level, const QString &text) : m_level(level), m_text(text)
    {
        setFont(AppTheme::labelFont());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(text);
    }

    QSize sizeHint() const override
    {
        const QSizeF size = layout().size;
        return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    }

protected:
    // ╭───────────────────────────╮  white 5 %; 1 px white 7 % inside
    // │ 9 │ ● 7 │ 6 │ text │ 9    │  5 above and below
    // ╰───────────────────────────╯
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect());
        painter.fillPath(orv::capsulePath(capsule), AppTheme::subtleFill());
        orv::strokeInside(painter, capsule, capsule.height() / 2, AppTheme::hairline(), 2);
        const orv::ORVCapsuleLayout geometry = layout();
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::color(m_level));
        painter.drawEllipse(geometry.iconRect);
        painter.setPen(AppTheme::textSecondary());
        painter.setFont(font());
        painter.drawText(geometry.textRect, Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }

private:
    orv::ORVCapsuleLayout layout() const
    {
        const QFontMetricsF metrics(font());
        return orv::layOutCapsule(QSizeF(7, 7),
                                  QSizeF(std::ceil(metrics.horizontalAdvance(m_text)), std::ceil(metrics.height())),
                                  orv::ORVCapsuleMetrics{9, 5, 6});
    }

    SafetyLevel m_level;
    QString m_text;
};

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
        for (const QWidget *button : m_buttons) {
            if (button->isHidden())
                continue;
            const QSize preferred = button->sizeHint().expandedTo(button->minimumSize());
            const int minimum = button->minimumWidth() > 0 ? button->minimumWidth() : button->minimumSizeHint().width();
            sizes.append({preferred, minimum});
        }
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

// Holds the panel at its full width against the slot's leading edge, so a
// narrowing slot slides it out past the trailing edge.
class PanelSlot final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(0, 0, ItemDetailPanel::panelWidth, height());
    }
};

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

GroupDetailView::GroupDetailView(AppStore &store, const OpenedGroup &group, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_selection(store.selection())
    , m_group(group)
{
    setObjectName(QStringLiteral("groupDetailView"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("groupScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    showBackgroundThrough(m_scroll);
    row->addWidget(m_scroll, 1);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("groupContent"));
    m_content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                               AppLayout::screenMargin);
    column->setSpacing(AppLayout::sectionSpacing);

    auto *back = new orv::ORVPlainButton(backButtonTitle(group.mode), AppTheme::textSecondary());
    back->setObjectName(QStringLiteral("groupBackButton"));
    back->setSymbol(QStringLiteral("chevron.left"), 12);
    back->setFont(AppTheme::captionFont());
    back->setFocusPolicy(Qt::TabFocus);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QAbstractButton::clicked, this, &GroupDetailView::closeGroup);
    column->addWidget(back, 0, Qt::AlignLeft);

    auto *header = new QVBoxLayout;
    header->setSpacing(AppLayout::titleSpacing);
    m_titleRow = new QWidget;
    auto *titleRow = new QHBoxLayout(m_titleRow);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(AppLayout::rowSpacing);
    // A name of one long word cannot wrap: it is shortened with "…" rather
    // than widening the screen beyond its window.
    m_title = new ElidedLabel(groupTitle(group));
    m_title->setObjectName(QStringLiteral("groupTitle"));
    m_title->setFont(AppTheme::largeTitleFont());
    setTextColor(m_title, AppTheme::textPrimary());
    titleRow->addWidget(m_title, 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    header->addWidget(m_titleRow);
    m_subtitle = textLabel({}, AppTheme::headlineFont(), AppTheme::textSecondary(), QStringLiteral("groupSubtitle"));
    // Beside the detail panel at the smallest window the column is narrower
    // than "4.1 GB reclaimable across 2 artefacts" on one line.
    m_subtitle->setWordWrap(true);
    header->addWidget(m_subtitle);
    column->addLayout(header);

    m_headerChips = new QWidget;
    m_headerChips->setObjectName(QStringLiteral("groupHeaderChips"));
    m_headerChipsLayout = new FlowRowLayout(AppLayout::chipSpacing, m_headerChips);
    m_headerChipsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_headerChips);

    // The Overview's "Scan needed" banner, over a result that can no longer be cleaned.
    const ScanNeededBanner banner = makeScanNeededBanner(QStringLiteral("groupScanNeededBanner"),
                                                         QStringLiteral("group"));
    m_scanNeededLastScan = banner.lastScan;
    m_scanNeededMessage = banner.message;
    m_scanNeededButton = banner.scanAgain;
    connect(m_scanNeededButton, &QPushButton::clicked, this, [this] { m_store.scanAgain(); });
    m_scanNeeded = banner.panel;
    m_scanNeeded->hide();
    column->addWidget(m_scanNeeded);

    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("groupFilterChips"));
    auto *filterLayout = new FlowRowLayout(AppLayout::chipSpacing, filters);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    for (ProjectFilter option : filterOptions(group.mode)) {
        auto *chip = new FilterChip(title(option), option == m_filter);
        connect(chip, &FilterChip::clicked, this, [this, option] { selectFilter(option); });
        chip->setObjectName(QStringLiteral("groupFilter-") + rawValue(option));
        chip->setProperty("filter", rawValue(option));
        filterLayout->addWidget(chip);
        m_filterChips.append(chip);
    }
    column->addWidget(filters);

    column->addWidget(makeSelectionBar());

    m_cards = new ArtefactCardListView;
    connect(m_cards, &ArtefactCardListView::toggleRequested, this,
            [this](const ArtefactItem &item) { m_selection.toggleSelection(item); });
    connect(m_cards, &ArtefactCardListView::detailsRequested, this, &GroupDetailView::showDetails);
    connect(m_cards, &ArtefactCardListView::revealRequested, this,
            [this](const ArtefactItem &item) { m_store.revealArtefact(item); });
    connect(m_cards, &ArtefactCardListView::ignoreFolderRequested, this,
            [this](const ArtefactItem &item) { m_store.ignoreFolder(item); });
    connect(m_cards, &ArtefactCardListView::ignoreProjectRequested, this,
            [this](const ArtefactItem &item) { m_store.ignoreProject(item); });
    connect(m_cards, &ArtefactCardListView::ignoreTypeRequested, this, &GroupDetailView::ignoreType);
    connect(m_cards, &ArtefactCardListView::focusRectChanged, this, [this](const QRect &rect) {
        const QPoint centre = m_cards->mapTo(m_content, rect.center());
        m_scroll->ensureVisible(centre.x(), centre.y(), rect.width() / 2 + 8, rect.height() / 2 + 8);
    });
    column->addWidget(m_cards);
    m_noMatch = textLabel({}, AppTheme::bodyFont(), AppTheme::textTertiary(), QStringLiteral("groupNoMatch"));
    m_noMatch->setText(QStringLiteral("No artefacts match this filter."));
    // The note takes the room of the card list it stands in for.
    m_noMatch->setContentsMargins(0, AppLayout::sectionSpacing, 0, AppLayout::sectionSpacing);
    m_noMatch->hide();
    column->addWidget(m_noMatch);
    column->addStretch(1);
    m_scroll->setWidget(m_content);
    // setWidget turns the fill on; the screen's gradient shows through instead.
    m_content->setAutoFillBackground(false);

    m_panelSlot = new PanelSlot;
    m_panelSlot->setObjectName(QStringLiteral("detailPanelSlot"));
    m_panelSlot->setFixedWidth(0);
    m_panelSlot->hide();
    row->addWidget(m_panelSlot);
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(orv::ORVMotion::milliseconds(panelSlideSeconds));
    m_slide->setEasingCurve(easeInOut());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal progress = value.toReal();
        m_panelSlot->setFixedWidth(int(std::lround(progress * ItemDetailPanel::panelWidth)));
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_panelSlot->graphicsEffect()))
            fade->setOpacity(progress);
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] { slidePanel(m_panelOpen); });

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &GroupDetailView::handleEscape);

    AppStore *storePointer = &m_store;
    connect(&m_selection, &Selection::selectedItemIDsChanged, this, [this] { schedule(selectionPart); });
    // The cards follow at once, and only those that changed; cards about to
    // be rebuilt take the whole selection then.
    connect(&m_selection, &Selection::selectionChangedFor, this, [this](const QList<QUuid> &ids) {
        m_groupSelection.follow(ids, m_selection.selectedItemIDs());
        if (!(m_dirty & (groupPart | detailPart | filterPart)))
            m_cards->cardModel()->selectionChanged(ids, m_selection.selectedItemIDs());
    });
    connect(&storePointer->navigation(), &Navigation::detailItemIDChanged, this, [this] { schedule(detailPart); });
    connect(&storePointer->cleanRun(), &CleanRun::isCleaningChanged, this, [this] { schedule(cleaningPart); });
    ScanSessionController *session = &m_store.scanSession();
    connect(session, &ScanSessionController::resultChanged, this, [this] { schedule(groupPart); });
    connect(session, &ScanSessionController::authorizationChanged, this, [this] { schedule(groupPart); });
    connect(session, &ScanSessionController::isScanningChanged, this, [this] { schedule(groupPart); });
    connect(session, &ScanSessionController::freshnessMessageChanged, this, [this] { schedule(groupPart); });

    m_dirty = groupPart;
    flushPendingUpdate();
}

GroupDetailView::~GroupDetailView() = default;

QWidget *GroupDetailView::makeSelectionBar()
{
    m_selectionHeadline = textLabel({}, AppTheme::bodyFont(), AppTheme::textPrimary(),
                                    QStringLiteral("groupSelectionHeadline"));
    m_selectionCaption = textLabel({}, AppTheme::captionFont(), AppTheme::textSecondary(),
                                   QStringLiteral("groupSelectionCaption"));
    m_selectionHeadline->setWordWrap(true);
    m_selectionCaption->setWordWrap(true);

    // The platform's bordered button, as "Clear" and "Select Safe" on the
    // Review screen.
    QPushButton *select = borderedButton(QString(), QStringLiteral("groupSelectButton"), ButtonLook::padded);
    connect(select, &QAbstractButton::clicked, this, [this] {
        if (m_groupSelection.selectedCount() > 0)
            m_selection.deselectGroup(m_group);
        else
            m_selection.selectSafeInGroup(m_group);
    });
    m_selectButton = select;

    auto *move = new orv::ORVButton(orv::ORVButtonVariant::primary, orv::ORVButtonSize::md, QString());
    move->setObjectName(QStringLiteral("groupMoveButton"));
    move->setLabelFont(AppTheme::subheadlineFont());
    move->setContentsMargins(kMoveLabelPadding, 0, kMoveLabelPadding, 0);
    // "Move selected in this artefact type to Trash" is wider than the
    // column beside the detail panel: there it is shortened, not cut off.
    move->setTitleElides(true);
    connect(move, &QAbstractButton::clicked, this, &GroupDetailView::moveSelected);
    m_moveButton = move;

    m_selectionBar = new SelectionBar(m_selectionHeadline, m_selectionCaption, {select, move});
    m_selectionBar->setObjectName(QStringLiteral("groupSelectionBar"));
    return m_selectionBar;
}

void GroupDetailView::schedule(int parts)
{
    m_dirty |= parts;
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QMetaObject::invokeMethod(this, &GroupDetailView::flushPendingUpdate, Qt::QueuedConnection);
}

void GroupDetailView::flushPendingUpdate()
{
    m_updateScheduled = false;
    const int dirty = std::exchange(m_dirty, 0);
    if (dirty == 0)
        return;
    ++m_rebuilds;
    if (dirty & groupPart)
        rebuildGroup();
    if (dirty & (groupPart | selectionPart | cleaningPart))
        rebuildSelectionBar();
    if (dirty & (groupPart | detailPart | filterPart))
        rebuildCards();
    if (dirty & (groupPart | detailPart | cleaningPart))
        rebuildDetail();
}

void GroupDetailView::rebuildGroup()
{
    m_items = m_store.groupItems(m_group);
    m_card = m_store.openedGroupCard(m_group);
    QSet<QUuid> selectable;
    if (m_store.scanSession().hasWriteAuthorization()) {
        selectable.reserve(m_items.size());
        for (const ArtefactItem &item : std::as_const(m_items)) {
            if (Selection::canSelect(item))
                selectable.insert(item.id);
        }
    }
    m_groupSelection.reset(std::move(selectable), m_selection.selectedItemIDs());
    rebuildHeader();

    // Shown where the Overview shows its banner: a result that may not be
    // cleaned until the next scan, sample data aside.
    const ScanSessionController &session = m_store.scanSession();
    const std::optional<QString> &freshness = session.freshnessMessage();
    const bool scanNeeded = !m_store.isDemo() && freshness.has_value();
    m_scanNeeded->setVisible(scanNeeded);
    if (scanNeeded) {
        const std::optional<QString> lastScan = m_store.lastScanText();
        m_scanNeededLastScan->setText(lastScan.value_or(QString()));
        m_scanNeededLastScan->setVisible(lastScan.has_value());
        m_scanNeededMessage->setText(*freshness);
        m_scanNeededButton->setEnabled(!session.isScanning());
    }
}

void GroupDetailView::rebuildHeader()
{
    if (!m_card) {
        delete m_badge;
    } else if (!m_badge || m_badge->level() != m_card->dominantSafety) {
        delete m_badge;
        m_badge = new SafetyBadge(m_card->dominantSafety, false);
        m_badge->setObjectName(QStringLiteral("groupSafetyBadge"));
        static_cast<QHBoxLayout *>(m_titleRow->layout())->insertWidget(1, m_badge, 0, Qt::AlignVCenter);
    }
    const auto measuring = std::count_if(m_items.cbegin(), m_items.cend(), [](const ArtefactItem &item) {
        return awaitsMeasurement(item.measurementStatus);
    });
    m_subtitle->setText(groupSubtitle(m_card ? m_card->reclaimableBytes : std::nullopt, m_items.size(), measuring));

    const QList<HeaderChip> chips = headerChips(m_card, m_group.mode, m_store.groupProjects(m_group),
                                                QDateTime::currentDateTime());
    if (chips == m_shownChips)
        return;
    m_shownChips = chips;
    while (QLayoutItem *item = m_headerChipsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const HeaderChip &chip : chips) {
        QWidget *pill = nullptr;
        switch (chip.kind) {
        case HeaderChip::Kind::safety:
            pill = new SafetyChip(*chip.level, chip.text);
            pill->setObjectName(QStringLiteral("groupSafetyChip-") + rawValue(*chip.level));
            break;
        case HeaderChip::Kind::none:
            pill = new InfoPill(chip.text);
            pill->setObjectName(QStringLiteral("groupNoneChip"));
            break;
        case HeaderChip::Kind::modified:
        case HeaderChip::Kind::lockfile:
        case HeaderChip::Kind::toolchains:
            pill = new InfoPill(chip.text, chip.symbol);
            pill->setObjectName(chip.kind == HeaderChip::Kind::modified   ? QStringLiteral("groupModifiedPill")
                                : chip.kind == HeaderChip::Kind::lockfile ? QStringLiteral("groupLockfilePill")
                                                                          : QStringLiteral("groupToolchainsPill"));
            break;
        }
        m_headerChipsLayout->addWidget(pill);
    }
    m_headerChips->setVisible(!chips.isEmpty());
}

void GroupDetailView::rebuildSelectionBar()
{
    const std::optional<SelectionBarTexts> texts = selectionBarTexts(m_groupSelection.memberCount(),
                                                                     m_groupSelection.selectedCount(), m_group.mode,
                                                                     m_store.cleanRun().isCleaning());
    m_selectionBar->setVisible(texts.has_value());
    if (!texts)
        return;
    m_selectionHeadline->setText(texts->headline);
    m_selectionCaption->setText(texts->caption);
    setButtonTitle(m_selectButton, texts->selectButtonTitle);
    m_moveButton->setText(texts->moveTitle);
    m_moveButton->setEnabled(texts->moveEnabled);
}

void GroupDetailView::rebuildCards()
{
    const QList<ArtefactItem> shown = filteredItems(m_items, m_filter);
    const bool authorised = m_store.scanSession().hasWriteAuthorization();
    const QSet<QUuid> &selected = m_selection.selectedItemIDs();
    const std::optional<QUuid> &open = m_store.navigation().detailItemID();
    QList<ArtefactCardState> cards;
    cards.reserve(shown.size());
    for (qsizetype index = 0; index < shown.size(); ++index) {
        const ArtefactItem &item = shown.at(index);
        cards.append({shown, index, selected.contains(item.id), cardLock(Selection::canSelect(item), authorised),
                      open && *open == item.id, AppStore::canIgnoreProject(item)});
    }
    const QModelIndex current = m_cards->currentIndex();
    const QUuid currentID = current.isValid() ? m_cards->cardModel()->card(current.row()).item().id : QUuid();
    m_cards->cardModel()->setCards(cards);
    // A reset keeps the keyboard on the card it was on, when that is still shown.
    if (!currentID.isNull() && !m_cards->currentIndex().isValid()) {
        const int row = m_cards->cardModel()->rowOf(currentID);
        if (row >= 0)
            m_cards->setCurrentIndex(m_cards->cardModel()->index(row));
    }
    m_cards->setVisible(!cards.isEmpty());
    m_noMatch->setVisible(cards.isEmpty());
}

void GroupDetailView::rebuildDetail()
{
    const std::optional<ArtefactItem> detail = m_store.detailItem();
    if (!detail) {
        if (m_panel)
            slidePanel(false);
        return;
    }
    if (!m_panel) {
        m_panel = new ItemDetailPanel(m_store, *detail, m_panelSlot);
        m_panel->setGeometry(0, 0, ItemDetailPanel::panelWidth, m_panelSlot->height());
        m_panel->show();
    } else {
        m_panel->setItem(*detail);
    }
    slidePanel(true);
}

void GroupDetailView::slidePanel(bool open)
{
    const bool changed = m_panelOpen != open;
    m_panelOpen = open;
    const qreal target = open ? 1 : 0;
    const qreal now = qreal(m_panelSlot->isVisible() ? m_panelSlot->width() : 0) / ItemDetailPanel::panelWidth;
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
    m_panelSlot->setFixedWidth(open ? ItemDetailPanel::panelWidth : 0);
    m_panelSlot->setVisible(open);
    if (!open && m_panel)
        m_panel->deleteLater();
}

void GroupDetailView::selectFilter(ProjectFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    for (FilterChip *chip : std::as_const(m_filterChips))
        chip->setOn(chip->property("filter").toString() == rawValue(filter));
    schedule(filterPart);
}

void GroupDetailView::closeGroup()
{
    m_store.navigation().setOpenedGroup(std::nullopt);
    m_store.navigation().setDetailItemID(std::nullopt);
}

void GroupDetailView::handleEscape()
{
    switch (escapeAction(m_store.navigation().detailItemID().has_value())) {
    case EscapeAction::closePanel:
        m_store.navigation().setDetailItemID(std::nullopt);
        break;
    case EscapeAction::closeGroup:
        closeGroup();
        break;
    }
}

void GroupDetailView::showDetails(const ArtefactItem &item)
{
    m_store.navigation().setDetailItemID(item.id);
}

void GroupDetailView::ignoreType(const ArtefactItem &item)
{
    m_store.ignoreRules().add(artefactTypeIgnoreRule(item.artefactType, QDateTime::currentDateTimeUtc()));
    m_store.applyIgnoreRules();
}

void GroupDetailView::moveSelected()
{
    m_store.cleanRun().requestClean(AppStore::CleanScope::groupSelection(m_group));
}

void GroupDetailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

} // namespace tarnel
