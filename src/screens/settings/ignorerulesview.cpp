#include "screens/settings/ignorerulesview.h"

#include "config/ignorerulestore.h"
#include "screens/common/ignorerulecomposer.h"
#include "screens/common/ignoreruledraft.h"
#include "screens/settings/ignorerulespresenter.h"
#include "screens/settings/settingstexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/elidedlabel.h"
#include "widgets/toggleswitch.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarnel {

namespace {

constexpr int headerInset = AppLayout::sectionSpacing;

QWidget *emptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("ignore-rules-empty"));
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                               AppLayout::screenMargin);
    column->setSpacing(AppLayout::emptyStateSpacing);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("minus.circle"), AppTheme::textTertiary(), 34), 0, Qt::AlignHCenter);
    QLabel *title = textLabel(ignoreRulesEmptyTitle(), AppTheme::subheadlineFont(), AppTheme::textPrimary(), {}, true);
    column->addWidget(title, 0, Qt::AlignHCenter);
    QLabel *body = textLabel(ignoreRulesEmptyMessage(), AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true);
    body->setAlignment(Qt::AlignHCenter);
    // A centred label gets its size hint, not its height for the width it
    // is given: fix the width so the height fits every line.
    body->setFixedWidth(380);
    body->setMinimumHeight(body->heightForWidth(380));
    column->addWidget(body, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

} // namespace

IgnoreRuleRow::IgnoreRuleRow(const IgnoreRule &rule, QWidget *parent) : QWidget(parent), m_id(rule.id())
{
    setObjectName(QStringLiteral("ignore-rule-row-") + rule.id().toString(QUuid::WithoutBraces));
    auto *panel = new GlassPanel(AppLayout::panelRadius, AppTheme::cardFill());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(AppLayout::panelRowPaddingX, AppLayout::panelRowPaddingY, AppLayout::panelRowPaddingX,
                            AppLayout::panelRowPaddingY);
    row->setSpacing(AppLayout::rowSpacing);
    auto *symbolFrame = new QWidget;
    symbolFrame->setFixedWidth(22);
    auto *symbolLayout = new QHBoxLayout(symbolFrame);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    symbolLayout->addWidget(symbolLabel(QString::fromLatin1(ignoreRuleKindRow(rule.kind()).symbol),
                                        AppTheme::textSecondary(), 13, QStringLiteral("ignore-rule-symbol")),
                            0, Qt::AlignCenter);
    row->addWidget(symbolFrame);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppLayout::detailSpacing);
    m_title = elidedLabel(QString(), AppTheme::bodyFont(), AppTheme::textPrimary(),
                          QStringLiteral("ignore-rule-title"));
    m_caption = elidedLabel(QString(), AppTheme::labelFont(), AppTheme::textTertiary(),
                            QStringLiteral("ignore-rule-caption"));
    texts->addWidget(m_title);
    texts->addWidget(m_caption);
    row->addLayout(texts, 1);
    row->addSpacing(AppLayout::rowSpacing);

    m_switch = new ToggleSwitch(QString());
    m_switch->setObjectName(QStringLiteral("ignore-rule-switch"));
    row->addWidget(m_switch);
    QPushButton *remove = symbolButton(QStringLiteral("trash"), AppTheme::textTertiary(), 13,
                                       QStringLiteral("ignore-rule-remove"), removeRuleText(), removeRuleText());
    row->addWidget(remove);

    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);

    connect(m_switch, &ToggleSwitch::toggled, this, [this](bool on) { Q_EMIT enabledToggled(m_id, on); });
    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(m_id); });
    setRule(rule);
}

void IgnoreRuleRow::setRule(const IgnoreRule &rule)
{
    m_title->setText(ignoreRuleTitle(rule));
    m_caption->setText(ignoreRuleCaption(rule));
    {
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(rule.enabled());
    }
    m_switch->setToolTip(ruleStateToolTip(rule.enabled()));
    m_switch->setAccessibleName(ignoreRuleTitle(rule));
    m_opacity->setOpacity(rule.enabled() ? 1.0 : pausedOpacity);
    update();
}

qreal IgnoreRuleRow::rowOpacity() const
{
    return m_opacity->opacity();
}

IgnoreRulesView::IgnoreRulesView(IgnoreRulesPresenter &presenter, QWidget *parent)
    : QDialog(parent)
    , m_presenter(presenter)
{
    setObjectName(QStringLiteral("ignore-rules-sheet"));
    setWindowTitle(title(SettingsCategory::ignoreRules));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setPalette(darkPalette());
    setFixedSize(sheetWidth, sheetHeight);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(headerInset, headerInset, headerInset, headerInset);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(AppLayout::textSpacing);
    titles->addWidget(
        textLabel(title(SettingsCategory::ignoreRules), AppTheme::headlineFont(), AppTheme::textPrimary(), {}, true));
    titles->addWidget(textLabel(ignoreRulesSubtitle(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true));
    header->addLayout(titles, 1);
    QPushButton *add = borderedButton(addRuleButtonTitle(), QStringLiteral("ignore-rules-add"), ButtonLook::compact,
                                      QStringLiteral("plus"));
    QPushButton *done = mainActionButton(QStringLiteral("Done"), QStringLiteral("ignore-rules-done"));
    done->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppLayout::buttonSpacing);
    buttons->addWidget(add);
    buttons->addWidget(done);
    header->addLayout(buttons);
    header->setAlignment(buttons, Qt::AlignTop);
    root->addLayout(header);
    root->addWidget(divider());

    m_bannerBox = new QWidget;
    auto *bannerLayout = new QVBoxLayout(m_bannerBox);
    bannerLayout->setContentsMargins(headerInset, headerInset, headerInset, 0);
    // The slot is the store's own tested banner: it binds to the store.
    bannerLayout->addWidget(new StoreErrorSlot(presenter.store(), QStringLiteral("ignore-rules-banner")));
    root->addWidget(m_bannerBox);

    m_empty = emptyState();
    root->addWidget(m_empty, 1);

    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("ignore-rules-list"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->viewport()->setAutoFillBackground(false);
    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(headerInset, headerInset, headerInset, headerInset);
    m_rowsLayout->setSpacing(AppLayout::rowSpacing);
    m_rowsLayout->addStretch(1);
    m_list->setWidget(rows);
    root->addWidget(m_list, 1);

    connect(add, &QPushButton::clicked, this, &IgnoreRulesView::showComposer);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(&presenter, &IgnoreRulesPresenter::changed, this, &IgnoreRulesView::apply);
    apply(presenter.screen());
}

void IgnoreRulesView::showComposer()
{
    if (m_composer)
        return;
    m_composer = new IgnoreRuleComposer(m_presenter.makeComposer(), this);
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
        IgnoreRuleRow *row = m_rows.take(rule.id());
        if (!row) {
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
    for (qsizetype i = 0; i < rules.size(); ++i) {
        IgnoreRuleRow *row = m_rows.value(rules.at(i).id());
        m_rowsLayout->removeWidget(row);
        m_rowsLayout->insertWidget(int(i), row);
        row->show();
    }
}

void IgnoreRulesView::paintEvent(QPaintEvent *)
{
    paintScreenBackground(this);
}

} // namespace tarnel
