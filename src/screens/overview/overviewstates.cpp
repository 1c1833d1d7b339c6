#include "screens/overview/overviewstates.h"

#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"
#include "screens/overview/overviewpresenter.h"
#include "screens/overview/overviewtexts.h"
#include "shell/folderpicker.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/busyindicator.h"
#include "widgets/buttonsymbol.h"
#include "widgets/elidedlabel.h"
#include "widgets/fittedtext.h"
#include "widgets/paintedbutton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnel {

void setButtonSymbol(QPushButton *button, const QString &symbol, const QColor &color)
{
    const int side = button->font().pixelSize() > 0 ? button->font().pixelSize() : 13;
    setButtonSymbol(button, symbol, color, side);
}

OverviewInitialState::OverviewInitialState(OverviewPresenter &presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_symbol(new QLabel)
    , m_title(textLabel({}, AppTheme::headlineFont(), AppTheme::textPrimary(), QStringLiteral("initialStateTitle")))
    , m_message(
          textLabel({}, AppTheme::bodyFont(), AppTheme::textSecondary(), QStringLiteral("initialStateMessage"), true))
    , m_lastScan(textLabel({}, AppTheme::labelFont(), AppTheme::textTertiary(), QStringLiteral("last-scan-status")))
    , m_buttons(new QHBoxLayout)
{
    setObjectName(QStringLiteral("OverviewInitialState"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppLayout::emptyStateMargin, 0, AppLayout::emptyStateMargin);
    column->setSpacing(AppLayout::emptyStateSpacing);
    m_symbol->setObjectName(QStringLiteral("initialStateSymbol"));
    m_symbol->setFixedSize(38, 38);
    m_title->setAlignment(Qt::AlignHCenter);
    m_message->setAlignment(Qt::AlignHCenter);
    // Centred by stretches, not by an alignment flag: a wrapping label
    // placed with a flag gets the height of its unwrapped hint only.
    m_message->setMaximumWidth(420);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *messageRow = new QHBoxLayout;
    messageRow->addStretch(1);
    messageRow->addWidget(m_message, 4);
    messageRow->addStretch(1);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addLayout(messageRow);
    column->addWidget(m_lastScan, 0, Qt::AlignHCenter);
    m_buttons->setSpacing(AppLayout::rowSpacing);
    column->addSpacing(AppLayout::emptyStateActionsLead);
    column->addLayout(m_buttons);
    m_buttons->setAlignment(Qt::AlignHCenter);
}

void OverviewInitialState::apply(const InitialStateContent &content)
{
    if (m_built && content == m_content)
        return;
    const bool buttonsChanged = !m_built || content.buttons != m_content.buttons;
    m_content = content;
    m_built = true;
    m_symbol->setPixmap(QPixmap::fromImage(
        platform::renderSymbol(content.symbol, AppTheme::textTertiary(), QSize(38, 38), devicePixelRatioF())));
    m_title->setText(content.title);
    m_message->setText(content.message);
    m_lastScan->setText(content.lastScanLine.value_or(QString()));
    m_lastScan->setVisible(content.lastScanLine.has_value());
    if (!buttonsChanged)
        return;
    clearLayout(m_buttons);
    for (const InitialStateButton &spec : content.buttons) {
        const QString name = spec.action == InitialStateButton::Action::scan ? QStringLiteral("initialScanButton")
                             : spec.action == InitialStateButton::Action::addFolders
                                 ? QStringLiteral("addFoldersButton")
                                 : QStringLiteral("openSettingsButton");
        QPushButton *button = spec.prominent ? mainActionButton(spec.title, name, ButtonLook::padded)
                                             : borderedButton(spec.title, name, ButtonLook::padded);
        const InitialStateButton::Action action = spec.action;
        connect(button, &QPushButton::clicked, this, [this, action] { run(action); });
        m_buttons->addWidget(button);
    }
}

void OverviewInitialState::run(InitialStateButton::Action action)
{
    switch (action) {
    case InitialStateButton::Action::scan:
        m_presenter.startScan();
        break;
    case InitialStateButton::Action::addFolders:
        if (const std::optional<QString> folder = chooseScanFolder(window()))
            m_presenter.addScanRoot(*folder);
        break;
    case InitialStateButton::Action::openSettings:
        m_presenter.openSettings();
        break;
    }
}

ScanningState::ScanningState(OverviewPresenter &presenter, QWidget *parent)
    : GlassPanel(AppLayout::panelRadius, AppTheme::cardFill(), parent)
    , m_phase(textLabel({}, AppTheme::headlineFont(), AppTheme::textPrimary(), QStringLiteral("scanningPhase")))
    , m_path(new ElidedLabel)
    , m_counts(textLabel({}, AppTheme::bodyFont(), AppTheme::textSecondary(), QStringLiteral("scanningCounts")))
{
    setObjectName(QStringLiteral("ScanningState"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                               AppLayout::screenMargin);
    column->setSpacing(AppLayout::emptyStateSpacing);
    auto *phaseRow = new QHBoxLayout;
    phaseRow->setSpacing(AppLayout::rowSpacing);
    // Discovery cannot know how much is left: the indicator turns, it never fills.
    auto *spinner = new BusyIndicator;
    spinner->setObjectName(QStringLiteral("scanningIndicator"));
    phaseRow->addWidget(spinner, 0, Qt::AlignVCenter);
    phaseRow->addWidget(m_phase, 1);
    column->addLayout(phaseRow);
    m_path->setObjectName(QStringLiteral("scanningPath"));
    m_path->setFont(AppTheme::monoFont());
    QPalette palette = m_path->palette();
    palette.setColor(QPalette::WindowText, AppTheme::textTertiary());
    m_path->setPalette(palette);
    column->addWidget(m_path);
    column->addWidget(m_counts);
    auto *cancel = borderedButton(scanButtonTitle(true), QStringLiteral("scanningCancelButton"), ButtonLook::small);
    connect(cancel, &QPushButton::clicked, &presenter, &OverviewPresenter::cancelScan);
    column->addWidget(cancel, 0, Qt::AlignLeft);
    column->addWidget(textLabel(scanPrivacyNote(), AppTheme::captionFont(), AppTheme::textTertiary(),
                                QStringLiteral("privacyNote"), true));
    apply(scanningStateTexts(std::nullopt));
}

void ScanningState::apply(const ScanningStateTexts &texts)
{
    m_phase->setText(texts.phase);
    m_path->setText(texts.path.value_or(QString()));
    m_path->setVisible(texts.path.has_value());
    m_counts->setText(texts.counts);
}

DemoBanner::DemoBanner(OverviewPresenter &presenter, QWidget *parent)
    : GlassPanel(AppLayout::panelRadius, AppTheme::highlightFill(), parent)
{
    setObjectName(QStringLiteral("DemoBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                            AppLayout::panelPadding);
    row->setSpacing(AppLayout::rowSpacing);
    row->addWidget(symbolLabel(QStringLiteral("sparkles"), AppTheme::accent(), 16), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppLayout::detailSpacing);
    texts->addWidget(textLabel(sampleDataBannerTitle(), AppTheme::bodyFont(), AppTheme::textPrimary()));
    texts->addWidget(textLabel(sampleDataBannerText(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true));
    row->addLayout(texts, 1);
    auto *leave = borderedButton(leaveSampleDataTitle(), QStringLiteral("scanMyFoldersButton"), ButtonLook::small);
    connect(leave, &QPushButton::clicked, &presenter, &OverviewPresenter::leaveSampleData);
    row->addWidget(leave, 0, Qt::AlignTop);
}

ScanIssuesView::ScanIssuesView(QWidget *parent)
    : GlassPanel(AppLayout::panelRadius, AppTheme::cardFill(), parent)
    , m_lines(new QVBoxLayout)
{
    setObjectName(QStringLiteral("ScanIssuesView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                               AppLayout::panelPadding);
    column->setSpacing(AppLayout::listLineSpacing);
    auto *title = new QHBoxLayout;
    title->setSpacing(AppLayout::noteSymbolSpacing);
    title->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle"), AppTheme::costly(), 15));
    title->addWidget(textLabel(scanIssuesTitle(), AppTheme::subheadlineFont(), AppTheme::costly()));
    title->addStretch(1);
    column->addLayout(title);
    m_lines->setSpacing(AppLayout::listLineSpacing);
    m_lines->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_lines);
}

void ScanIssuesView::setIssues(const QList<ScanIssue> &issues)
{
    if (issues == m_issues && m_lines->count() > 0)
        return;
    m_issues = issues;
    clearLayout(m_lines);
    for (const QString &line : scanIssueLines(issues)) {
        // Paths come from outside: plain text, shortened in the middle.
        auto *label = new ElidedLabel(line);
        label->setObjectName(QStringLiteral("scanIssueLine"));
        label->setFont(AppTheme::captionFont());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AppTheme::textSecondary());
        label->setPalette(palette);
        m_lines->addWidget(label);
    }
    if (const auto more = scanIssuesMoreText(issues))
        m_lines->addWidget(
            textLabel(*more, AppTheme::labelFont(), AppTheme::textTertiary(), QStringLiteral("scanIssuesMore")));
}

} // namespace tarnel
