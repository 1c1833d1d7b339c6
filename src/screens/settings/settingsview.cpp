/*
 * Draws the Settings screen as a list of categories beside a scrolling page for the chosen one. A
 * click on a row goes to the presenter, and the view follows when the presenter's changed signal
 * reaches apply, which checks the row, sets the titles and builds the page anew. The list, banners
 * and titles outlast a change of category; the page does not. The titles move between a fixed
 * place and the scrolled page as the height changes, so the layouts for both have to be bound
 * before placeTitles first runs.
 */
#include "screens/settings/settingsview.h"

#include "config/ignorerulestore.h"
#include "config/settingsstore.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "screens/settings/ignorerulesview.h"
#include "screens/settings/scansettingspage.h"
#include "screens/settings/settingsbinding.h"
#include "screens/settings/settingspresenter.h"
#include "screens/settings/settingsrows.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/confirmationbox.h"
#include "widgets/layoutbuilder.h"
#include "widgets/paintedbutton.h"
#include "widgets/viewpieces.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace tarnel {

// One category of the list: symbol, title and, for Ignore Rules, the number
// of rules; on white at 10 % while selected, at 5 % under the pointer.
//  ┌────────────────────────────────────┐
//  │ [sym]  Title                    3  │  16 across, 10 down, radius 8
//  └────────────────────────────────────┘
class CategoryListRow final : public PaintedButton {
public:
    explicit CategoryListRow(SettingsCategory category, QWidget *parent = nullptr);

    // Nothing: no number.
    void setCount(std::optional<qsizetype> count);
    // Serves the painted number and the accessible description alike, so the two agree. A count of
    // zero would read "0"; no count gives an empty text.
    QString countText() const { return m_count ? QString::number(*m_count) : QString(); }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;
    // Home and End go to the first and last category, as the arrows (Qt's,
    // for rows that exclude each other) go to the one before and after.
    void keyPressEvent(QKeyEvent *event) override;

private:
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 10;
    // The symbol, 14 wide, is centred in a frame of 18 with 2 free at each side, so the titles
    // start at one place in every row.
    static constexpr int symbolFrame = 18;
    static constexpr int symbolSide = 14;

    SettingsCategory m_category;
    std::optional<qsizetype> m_count;
};

CategoryListRow::CategoryListRow(SettingsCategory category, QWidget *parent)
    : PaintedButton(AppLayout::categoryRowRadius, parent)
    , m_category(category)
{
    setObjectName(QStringLiteral("settings-category-") + rawValue(category));
    setCheckable(true);
    // Siblings under one parent exclude each other, so checking a row unchecks the one before it;
    // apply relies on that and unchecks nothing itself.
    setAutoExclusive(true);
    setFont(AppTheme::bodyFont());
    setAccessibleName(title(category));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CategoryListRow::setCount(std::optional<qsizetype> count)
{
    m_count = count;
    setAccessibleDescription(countText());
    // sizeHint leaves the number out, so a new count needs a repaint but no new layout.
    update();
}

QSize CategoryListRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The width is the symbol's frame, the gap, the title and 32 of padding. The taller of font
    // and symbol sets the height: a font 17 high gives max(17, 14) + 2 * 10 = 37.
    return QSize(symbolFrame + AppLayout::rowSpacing + metrics.horizontalAdvance(title(m_category))
                     + 2 * horizontalPadding,
                 std::max(metrics.height(), symbolSide) + 2 * verticalPadding);
}

void CategoryListRow::keyPressEvent(QKeyEvent *event)
{
    // Other keys, and Home or End with a modifier, go to the base class, which keeps the arrows
    // working.
    if ((event->key() != Qt::Key_Home && event->key() != Qt::Key_End) || event->modifiers() != Qt::NoModifier
        || !parentWidget()) {
        PaintedButton::keyPressEvent(event);
        return;
    }
    // Direct children come in the order they were added, which categoryList takes from the
    // category table, so first and last match what is seen. Hidden and disabled rows are then
    // dropped, as they could not take the focus.
    QList<CategoryListRow *> rows = parentWidget()->findChildren<CategoryListRow *>(Qt::FindDirectChildrenOnly);
    rows.removeIf([](const CategoryListRow *row) { return row->isHidden() || !row->isEnabled(); });
    if (rows.isEmpty())
        return;
    CategoryListRow *target = event->key() == Qt::Key_Home ? rows.first() : rows.last();
    // click() rather than setChecked(), so that the clicked signal fires and the category is
    // really selected. It is skipped when this row is already the target.
    if (target != this)
        target->click();
    target->setFocus(Qt::TabFocusReason);
}

void CategoryListRow::paintContent(QPainter &painter)
{
    if (isChecked() || isHovered()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? AppTheme::selectedRowFill() : AppTheme::subtleFill());
        painter.drawRoundedRect(QRectF(rect()), AppLayout::categoryRowRadius, AppLayout::categoryRowRadius);
    }
    const QRect content = rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // QRect::center() gives a whole pixel, so 0.5 is added to reach the middle. With the content
    // starting at y 10 and 17 high, center().y() is 18 and the middle 18.5, so the symbol runs
    // from 11.5 to 25.5.
    const QRectF symbol(content.left() + (symbolFrame - symbolSide) / 2.0,
                        content.center().y() - symbolSide / 2.0 + 0.5, symbolSide, symbolSide);
    platform::paintSymbol(painter, symbol, symbolName(m_category), AppTheme::textPrimary());
    QRect text = content.adjusted(symbolFrame + AppLayout::rowSpacing, 0, 0, 0);
    painter.setFont(font());
    // The number is drawn first, and its width in the label font plus a gap is taken off the
    // title's rectangle, so that a long title does not run into it.
    if (m_count) {
        painter.setFont(AppTheme::labelFont());
        painter.setPen(AppTheme::textSecondary());
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, countText());
        text.setRight(text.right() - QFontMetrics(AppTheme::labelFont()).horizontalAdvance(countText())
                      - AppLayout::inlineSpacing);
        painter.setFont(font());
    }
    painter.setPen(AppTheme::textPrimary());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title(m_category));
}

namespace {

// Texts on the leading side, a button on the trailing side, their first
// lines level; the button goes under the texts where the width is short.
QWidget *textsAndButton(QLabel *title, QLabel *detail, QPushButton *button, const QString &objectName)
{
    using namespace layouting;
    return Flow{Spacing{AppLayout::rowSpacing},
                {Column{Spacing{AppLayout::detailSpacing}, title, detail}.emerge(), button}}
        .leadingFillsLine(narrowestTextsBesideControl)
        .emerge(objectName);
}

layouting::Column settingsHeader()
{
    using namespace layouting;
    return Column{margins(AppLayout::screenMargin, AppLayout::sectionSpacing), Spacing{AppLayout::titleSpacing},
                  textLabel(settingsTitle(), AppTheme::largeTitleFont(), AppTheme::textPrimary(), {}, true),
                  textLabel(settingsPrivacyNote(), AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true)};
}

} // namespace

SettingsView::SettingsView(SettingsPresenter &presenter, SettingsStore &settings, IgnoreRuleStore &rules,
                           FolderAsker askFolder, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_settings(settings)
    , m_askFolder(std::move(askFolder))
{
    using namespace layouting;
    setObjectName(QStringLiteral("settings"));
    setPalette(darkPalette());
    // Has no parent yet; placeTitles sees that and places the titles on its first call, whatever
    // the height.
    m_screenTitles = Column{settingsHeader(), divider()}.emerge(QStringLiteral("settings-titles"));
    Column{
        stretched(Row{categoryList(), divider(Qt::Vertical), stretched(detail(settings, rules))}),
    }
        .bindTo(m_fixedTitles)
        .attachTo(this);
    // Comes after the layout above, since detail() binds m_detailColumn and m_scrolledTitles and
    // makes m_categoryTitles, which are needed here.
    placeTitles();

    connect(&presenter, &SettingsPresenter::changed, this, &SettingsView::apply);
    // Shows the presenter's current state, so there is a page before the first changed signal. The
    // signal's second argument is dropped: apply compares the screen with what is shown instead.
    apply(presenter.screen());
}

QWidget *SettingsView::categoryList()
{
    using namespace layouting;
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("settings-categories"));
    fillBackground(list, orv::withOpacity(AppTheme::panelFill(), 0.45));
    // One row per category, in the order of their table.
    QBoxLayout *rows = Column{margins(AppLayout::panelPadding), Spacing{AppLayout::listLineSpacing}}.attachTo(list);
    // apply uses the rows it looks up in m_rows without a null check, so each category needs its
    // row here.
    for (SettingsCategory category : allCases<SettingsCategory>()) {
        auto *row = new CategoryListRow(category);
        rows->addWidget(row);
        m_rows.insert(category, row);
        // clicked comes from the user or from click(), not from setChecked(), so apply can check a
        // row without starting another selection.
        connect(row, &QAbstractButton::clicked, this, [this, category] { selectCategory(category); });
    }
    rows->addStretch(1);
    // A window shorter than the list (a small screen at a large scale)
    // scrolls it rather than squeezing its rows.
    QScrollArea *area = scrollPage(list, QStringLiteral("settings-categories-scroll"));
    area->setFixedWidth(categoryListWidth);
    return area;
}

layouting::Column SettingsView::detail(SettingsStore &settings, IgnoreRuleStore &rules)
{
    using namespace layouting;
    m_detailTitle = textLabel(QString(), AppTheme::headlineFont(), AppTheme::textPrimary(),
                              QStringLiteral("settings-detail-title"), true);
    m_detailSummary = textLabel(QString(), AppTheme::bodyFont(), AppTheme::textSecondary(),
                                QStringLiteral("settings-detail-summary"), true);
    // The banners and the footnote stand outside m_pageSlot, so clearing the slot for a new page
    // leaves them in place.
    QWidget *content =
        Column{
            margins(AppLayout::screenMargin),
            Spacing{AppLayout::sectionSpacing},
            new StoreErrorSlot(settings, QStringLiteral("settings-banner-settings")),
            new StoreErrorSlot(rules, QStringLiteral("settings-banner-ignore-rules")),
            Column{}.bindTo(m_pageSlot),
            textLabel(settingsFootnote(), AppTheme::labelFont(), AppTheme::textTertiary(),
                      QStringLiteral("settings-footnote"), true),
            Stretch{},
        }
            .emerge(QStringLiteral("settings-detail-content"));
    content->setMaximumWidth(maximumContentWidth);
    // Put into no layout here; placeTitles sets it above the scroll area or inside the scrolled
    // page.
    m_categoryTitles = Column{Column{margins(AppLayout::screenMargin, AppLayout::sectionSpacing),
                                     Spacing{AppLayout::textSpacing}, m_detailTitle, m_detailSummary},
                              divider()}
                           .emerge(QStringLiteral("settings-detail-titles"));
    // The content keeps to its maximum width at the leading side.
    QWidget *page = Column{Row{stretched(content), Stretch{0}}}.bindTo(m_scrolledTitles).emerge();
    QScrollArea *scroll = scrollPage(page, QStringLiteral("settings-detail-scroll"));
    // The page scrolls: its height, titles and all, asks nothing of the
    // window, which a small screen holds to less.
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    return Column{
        stretched(scroll),
    }
        .bindTo(m_detailColumn);
}

bool SettingsView::titlesScroll() const
{
    // The fixed layout belongs to this view and the scrolled one to the page inside the scroll
    // area, so the parent tells where the titles are. Before the first placement the parent is
    // null and the answer means nothing, hence the separate test in placeTitles.
    return m_screenTitles->parentWidget() != this;
}

void SettingsView::placeTitles()
{
    // The titles stay while they leave the settings at least their own
    // height; on a shorter screen (a small one at a large scale) they scroll
    // away with the page, which would otherwise be left a sliver under them.
    const int titles = m_screenTitles->sizeHint().height() + m_categoryTitles->sizeHint().height();
    // With titles 150 high in sum, a view 300 high keeps them fixed and one 299 high lets them
    // scroll.
    const bool scroll = height() < 2 * titles;
    // A resize that stays on the same side of the limit stops here and moves no widgets.
    if (m_screenTitles->parentWidget() && scroll == titlesScroll())
        return;
    // Removing a widget from a layout that does not hold it does nothing, so the old place need
    // not be known.
    m_fixedTitles->removeWidget(m_screenTitles);
    m_detailColumn->removeWidget(m_categoryTitles);
    m_scrolledTitles->removeWidget(m_screenTitles);
    m_scrolledTitles->removeWidget(m_categoryTitles);
    if (scroll) {
        m_scrolledTitles->insertWidget(0, m_screenTitles);
        m_scrolledTitles->insertWidget(1, m_categoryTitles);
    } else {
        m_fixedTitles->insertWidget(0, m_screenTitles);
        m_detailColumn->insertWidget(0, m_categoryTitles);
    }
    // Giving a widget a new parent hides it, so both are shown again. This has to follow the
    // insertion: shown without a parent they would open as windows of their own.
    m_screenTitles->show();
    m_categoryTitles->show();
}

void SettingsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTitles();
}

SettingsCategory SettingsView::selectedCategory() const
{
    // The presenter holds the selection; m_shownCategory records which page was built last.
    return m_presenter.screen().category;
}

void SettingsView::selectCategory(SettingsCategory category)
{
    m_presenter.selectCategory(category);
}

void SettingsView::apply(const SettingsScreen &screen)
{
    // Done on each call, as the number can change while another page is shown.
    m_rows.value(SettingsCategory::ignoreRules)->setCount(screen.ignoreRuleCount);
    // With the category unchanged the page's widgets are kept and just the summary is refreshed.
    // While there is no page, the call goes on to build one even if the category matches.
    if (m_shownCategory == screen.category && m_page) {
        if (m_ignoreRulesSummary)
            m_ignoreRulesSummary->setText(screen.ignoreRulesSummary);
        return;
    }
    const SettingsCategory category = screen.category;
    m_shownCategory = category;
    // The label belongs to the page about to be cleared, so the pointer is dropped first;
    // ignoreRulesPage sets it again when that page is the one built.
    m_ignoreRulesSummary = nullptr;
    m_rows.value(category)->setChecked(true);
    m_detailTitle->setText(title(category));
    m_detailSummary->setText(categorySummary(category));
    clearLayout(m_pageSlot);
    auto *section = new SettingsSection(title(category), categorySectionSubtitle(category), false);
    section->setObjectName(QStringLiteral("settings-section"));
    m_page = makePage(category);
    section->addRow(m_page);
    m_pageSlot->addWidget(section);
    section->show();
    // ignoreRulesPage makes its label empty, so a freshly built page gets its text here.
    if (m_ignoreRulesSummary)
        m_ignoreRulesSummary->setText(screen.ignoreRulesSummary);
}

QWidget *SettingsView::makePage(SettingsCategory category)
{
    switch (category) {
    case SettingsCategory::scan:
        return scanPage();
    case SettingsCategory::systemPaths:
        return systemPathsPage();
    case SettingsCategory::otherFolders:
        return otherFoldersPage();
    case SettingsCategory::ignoreRules:
        return ignoreRulesPage();
    case SettingsCategory::cleaning:
        return cleaningPage();
    case SettingsCategory::firstRun:
        return firstRunPage();
    }
    // The switch has no default, so a compiler can warn when a new category lacks a case; a value
    // without one would get this empty widget.
    return new QWidget;
}

QWidget *SettingsView::scanPage()
{
    return new ScanSettingsPage(m_presenter.scanPage(), m_settings, m_askFolder);
}

QWidget *SettingsView::systemPathsPage()
{
    return layouting::Column{settingRowsColumn(m_settings, SettingPlace::developerLocations)}.emerge(
        QStringLiteral("settings-system-paths-page"));
}

QWidget *SettingsView::otherFoldersPage()
{
    return layouting::Column{settingRowsColumn(m_settings, SettingPlace::otherFolders)}.emerge(
        QStringLiteral("settings-other-folders-page"));
}

QWidget *SettingsView::ignoreRulesPage()
{
    QLabel *summary = textLabel(QString(), AppTheme::bodyFont(), AppTheme::textPrimary(),
                                QStringLiteral("settings-ignore-rules-summary"), true);
    QPushButton *manage = borderedButton(manageIgnoreRulesButtonTitle(), QStringLiteral("settings-manage-ignore-rules"),
                                         ButtonLook::compact, QStringLiteral("slider.horizontal.3"));
    QWidget *page = textsAndButton(
        summary, textLabel(ignoreRulesPageNote(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true), manage,
        QStringLiteral("settings-ignore-rules-page"));
    m_ignoreRulesSummary = summary;
    connect(manage, &QPushButton::clicked, this, &SettingsView::showIgnoreRules);
    return page;
}

QWidget *SettingsView::cleaningPage()
{
    // The two guarantees have no setting behind them, so they take their texts from the SettingRow
    // table and stand as locked rows among the setting rows.
    const auto locked = [](SettingRow row, const QString &objectName) {
        const SettingTexts texts = settingTexts(row);
        return new LockedRow(texts.title, texts.detail, alwaysOnText(), QStringLiteral("lock.fill"),
                             AppTheme::textTertiary(), objectName);
    };
    using namespace layouting;
    return Column{
        Spacing{AppLayout::rowSpacing},
        locked(SettingRow::moveToTrash, QStringLiteral("setting-move-to-trash")),
        settingRowsColumn(m_settings, SettingPlace::cleaningSafeguards),
        locked(SettingRow::neverSelectProtected, QStringLiteral("setting-never-select-protected")),
        settingRowsColumn(m_settings, SettingPlace::cleaningReport),
    }
        .emerge(QStringLiteral("settings-cleaning-page"));
}

QWidget *SettingsView::firstRunPage()
{
    QPushButton *reset = borderedButton(resetOnboardingButtonTitle(), QStringLiteral("settings-reset-onboarding"));
    const SettingTexts texts = settingTexts(SettingRow::onboarding);
    QWidget *page = textsAndButton(
        textLabel(texts.title, AppTheme::bodyFont(), AppTheme::textPrimary(), {}, true),
        textLabel(texts.detail, AppTheme::captionFont(), AppTheme::textSecondary(), {}, true), reset,
        QStringLiteral("settings-first-run-page"));
    connect(reset, &QPushButton::clicked, this, &SettingsView::confirmResetOnboarding);
    return page;
}

void SettingsView::showIgnoreRules()
{
    // While m_rulesSheet is set, another click opens no second sheet.
    if (m_rulesSheet)
        return;
    m_rulesSheet = new IgnoreRulesView(m_presenter.ignoreRulesSheet(), m_askFolder, this);
    m_rulesSheet->open();
}

void SettingsView::confirmResetOnboarding()
{
    if (m_resetConfirmation)
        return;
    ConfirmationBox *box = openDestructiveConfirmation(this, QStringLiteral("reset-onboarding"),
                                                       resetOnboardingTexts());
    m_resetConfirmation = box;
    // The answer comes later through the signal, so this method returns before anything is reset.
    // An answer other than confirmedAnswer changes nothing, and with the view as context the
    // connection ends with it.
    connect(box, &ConfirmationBox::chosen, this, [this](int chosen) {
        if (chosen == confirmedAnswer)
            resetOnboarding();
    });
}

void SettingsView::resetOnboarding()
{
    m_presenter.resetOnboarding();
}

void SettingsView::paintEvent(QPaintEvent *)
{
    paintScreenBackground(this);
}

SettingsView *makeSettingsView(const AppParts &parts, QWidget *parent)
{
    // The view's constructor reads the presenter, so the presenter is made first and released from
    // its unique_ptr. Nothing owns it until setParent hands it to the view, which then deletes it
    // as its child.
    auto *presenter = makeSettingsPresenter(parts).release();
    auto *view = new SettingsView(*presenter, parts.settings, parts.ignoreRules, parts.folderAsker, parent);
    presenter->setParent(view);
    return view;
}

} // namespace tarnel
