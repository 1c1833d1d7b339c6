/*
 * Builds the ignore-rule sheet and keeps one row widget per rule, found by the rule's id. A row
 * only reports a flipped switch or a remove click; the presenter changes the store and emits its
 * new screen, and apply() brings banner, empty state and rows in line with it. This can happen
 * while the row's own signal is still being handled, so rows are reused where possible and deleted
 * later when their rule is gone.
 */
#include "screens/settings/ignorerulesview.h"

#include "config/ignorerulestore.h"
#include "kits/ui/screenplacement.h"
#include "screens/common/ignorerulecomposer.h"
#include "screens/common/ignoreruledraft.h"
#include "screens/settings/ignorerulespresenter.h"
#include "screens/settings/settingstexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/elidedlabel.h"
#include "widgets/emptystate.h"
#include "widgets/layoutbuilder.h"
#include "widgets/toggleswitch.h"
#include "widgets/viewpieces.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

#include <utility>

namespace tarnel {

namespace {

constexpr int headerInset = AppLayout::sectionSpacing;

QWidget *emptyState()
{
    return new EmptyState(EmptyStateScale::page,
                          {.symbol = QStringLiteral("minus.circle"),
                           .title = ignoreRulesEmptyTitle(),
                           .message = ignoreRulesEmptyMessage()},
                          QStringLiteral("ignore-rules-empty"));
}

} // namespace

IgnoreRuleRow::IgnoreRuleRow(const IgnoreRule &rule, QWidget *parent) : QWidget(parent), m_id(rule.id())
{
    setObjectName(QStringLiteral("ignore-rule-row-") + rule.id().toString(QUuid::WithoutBraces));
    using namespace layouting;
    QWidget *symbolFrame = Row{aligned(symbolLabel(QString::fromLatin1(ignoreRuleKindRow(rule.kind()).symbol),
                                                   AppTheme::textSecondary(), 13, QStringLiteral("ignore-rule-symbol")),
                                       Qt::AlignCenter)}
                               .emerge();
    symbolFrame->setFixedWidth(AppLayout::ruleSymbolColumnWidth);
    m_title = elidedLabel(QString(), AppTheme::bodyFont(), AppTheme::textPrimary(),
                          QStringLiteral("ignore-rule-title"));
    m_caption = elidedLabel(QString(), AppTheme::labelFont(), AppTheme::textTertiary(),
                            QStringLiteral("ignore-rule-caption"));
    m_switch = new ToggleSwitch(QString());
    m_switch->setObjectName(QStringLiteral("ignore-rule-switch"));
    QPushButton *remove = symbolButton(QStringLiteral("trash"), AppTheme::textTertiary(), 13,
                                       QStringLiteral("ignore-rule-remove"), removeRuleText(), removeRuleText());
    Column{glass(Row{margins(AppLayout::panelRowPaddingX, AppLayout::panelRowPaddingY), Spacing{AppLayout::rowSpacing},
                     symbolFrame, stretched(Column{Spacing{AppLayout::detailSpacing}, m_title, m_caption}),
                     Space{AppLayout::rowSpacing}, m_switch, remove},
                 AppLayout::panelRadius, AppTheme::cardFill())}
        .attachTo(this);

    // The effect covers the whole row, children included, so a paused rule fades as one piece. The
    // widget takes ownership of it.
    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);

    connect(m_switch, &ToggleSwitch::toggled, this, [this](bool on) { Q_EMIT enabledToggled(m_id, on); });
    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(m_id); });
    // Comes last, because it writes to the labels, the switch and the opacity effect created
    // above; the labels and the switch start out with empty text.
    setRule(rule);
}

// Refreshes what can differ between two states of one rule. The id and the kind's symbol are set
// only in the constructor, so a row serves the same rule for its whole life.
void IgnoreRuleRow::setRule(const IgnoreRule &rule)
{
    m_title->setText(ignoreRuleTitle(rule));
    m_caption->setText(ignoreRuleCaption(rule));
    {
        // Without the blocker, setChecked() would emit toggled(), and the row would report the
        // store's own state to the presenter as if the user had flipped the switch. The block ends
        // with this scope, so later flips are reported again.
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(rule.enabled());
    }
    m_switch->setToolTip(ruleStateToolTip(rule.enabled()));
    // The switch has no text of its own, so assistive tools get the rule's title as its name.
    m_switch->setAccessibleName(ignoreRuleTitle(rule));
    m_opacity->setOpacity(rule.enabled() ? 1.0 : pausedOpacity);
    update();
}

qreal IgnoreRuleRow::rowOpacity() const
{
    return m_opacity->opacity();
}

IgnoreRulesView::IgnoreRulesView(IgnoreRulesPresenter &presenter, FolderAsker askFolder, QWidget *parent)
    : QDialog(parent)
    , m_presenter(presenter)
    , m_askFolder(std::move(askFolder))
{
    setObjectName(QStringLiteral("ignore-rules-sheet"));
    setWindowTitle(title(SettingsCategory::ignoreRules));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setPalette(darkPalette());
    // Of its one size where the screen holds it; its list scrolls where the
    // screen is smaller.
    const QSize sheetSize(sheetWidth, sheetHeight);
    setMinimumSize(sheetSize);
    setMaximumSize(sheetSize);

    using namespace layouting;
    QPushButton *add = borderedButton(addRuleButtonTitle(), QStringLiteral("ignore-rules-add"), ButtonLook::compact,
                                      QStringLiteral("plus"));
    QPushButton *done = mainActionButton(ignoreRulesDoneButtonTitle(), QStringLiteral("ignore-rules-done"));
    done->setDefault(true);
    // The slot is the store's own tested banner: it binds to the store.
    m_bannerBox = Column{margins(headerInset, headerInset, headerInset, 0),
                         new StoreErrorSlot(presenter.store(), QStringLiteral("ignore-rules-banner"))}
                      .emerge();
    m_empty = emptyState();
    // The stretch stays last in the rows' layout: apply() inserts rows at indexes before it, which
    // keeps a short list at the top.
    m_list = scrollPage(
        Column{margins(headerInset), Spacing{AppLayout::rowSpacing}, Stretch{}}.bindTo(m_rowsLayout).emerge(),
        QStringLiteral("ignore-rules-list"));
    Column{
        Row{margins(headerInset),
            stretched(
                Column{Spacing{AppLayout::textSpacing},
                       textLabel(title(SettingsCategory::ignoreRules), AppTheme::headlineFont(),
                                 AppTheme::textPrimary(), {}, true),
                       textLabel(ignoreRulesSubtitle(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)}),
            aligned(Row{Spacing{AppLayout::buttonSpacing}, add, done}, Qt::AlignTop)},
        divider(),
        m_bannerBox,
        stretched(m_empty),
        stretched(m_list),
    }
        .attachTo(this);

    connect(add, &QPushButton::clicked, this, &IgnoreRulesView::showComposer);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(&presenter, &IgnoreRulesPresenter::changed, this, &IgnoreRulesView::apply);
    // The presenter made its first delivery in its own constructor, before this connection
    // existed, so the current screen is applied by hand.
    apply(presenter.screen());
    orv::placeWithinScreen(*this, sheetSize);
}

void IgnoreRulesView::showComposer()
{
    // One composer at a time. The pointer clears itself when the composer is destroyed, after
    // which a new one can be opened.
    if (m_composer)
        return;
    m_composer = new IgnoreRuleComposer(m_presenter.makeComposer(), m_askFolder, this);
    m_composer->open();
}

void IgnoreRulesView::apply(const IgnoreRulesScreen &screen)
{
    m_bannerBox->setVisible(screen.showsError);
    const QList<IgnoreRule> &rules = screen.rules;
    m_empty->setVisible(rules.isEmpty());
    m_list->setVisible(!rules.isEmpty());

    // Rows are kept and updated in place, so the switch that was just
    // flipped keeps the keyboard focus.
    QHash<QUuid, IgnoreRuleRow *> kept;
    for (const IgnoreRule &rule : rules) {
        // take() moves the row out of m_rows, so whatever is left there after the loop belongs to
        // rules that no longer exist. With rows A, B, C and rules C, A, only B is left.
        IgnoreRuleRow *row = m_rows.take(rule.id());
        if (!row) {
            // Created without a parent; inserting it into the layout below gives it one.
            row = new IgnoreRuleRow(rule);
            connect(row, &IgnoreRuleRow::enabledToggled, &m_presenter, &IgnoreRulesPresenter::setRuleEnabled);
            connect(row, &IgnoreRuleRow::removeRequested, &m_presenter, &IgnoreRulesPresenter::removeRule);
        } else {
            row->setRule(rule);
        }
        kept.insert(rule.id(), row);
    }
    for (IgnoreRuleRow *gone : std::as_const(m_rows)) {
        // Its remove button may be the sender being handled.
        gone->hide();
        gone->deleteLater();
    }
    m_rows = kept;
    // Puts the rows in the store's order. Before step i the first i places are already right, so
    // taking a row out and inserting it at i disturbs none of them. For rows A, B, C and rules C,
    // A the layout becomes C, A, B, where B is hidden and waits for its deletion. Moving a row
    // within the layout keeps its parent, so focus is not lost.
    for (qsizetype i = 0; i < rules.size(); ++i) {
        IgnoreRuleRow *row = m_rows.value(rules.at(i).id());
        m_rowsLayout->removeWidget(row);
        m_rowsLayout->insertWidget(int(i), row);
        // A widget added to a parent that is already visible starts hidden, as a new row does
        // while the sheet is open.
        row->show();
    }
}

void IgnoreRulesView::paintEvent(QPaintEvent *)
{
    paintScreenBackground(this);
}

} // namespace tarnel
