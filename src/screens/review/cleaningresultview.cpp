#include "screens/review/cleaningresultview.h"

#include "screens/review/cleanflowtexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/elidedlabel.h"
#include "widgets/viewpieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarnel {

namespace {

constexpr int columnMaximumWidth = 720;

QWidget *projectRow(const CleaningResultScreen::ProjectRow &line)
{
    auto *row = new QWidget;
    row->setObjectName(u"results-project"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                               AppLayout::panelPadding);
    layout->setSpacing(AppLayout::rowSpacing);
    layout->addWidget(symbolLabel(u"folder"_s, AppTheme::textTertiary(), 13));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppLayout::tightDetailSpacing);
    // A name of any length stays on the row: shortened with "…", whole in
    // the tooltip.
    auto *name = new ElidedLabel(line.name);
    name->setObjectName(u"results-project-name"_s);
    name->setFont(AppTheme::subheadlineFont());
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, AppTheme::textPrimary());
    name->setPalette(namePalette);
    texts->addWidget(name);
    texts->addWidget(textLabel(line.count, AppTheme::labelFont(), AppTheme::textTertiary()));
    layout->addLayout(texts, 1);
    layout->addWidget(textLabel(line.size, AppTheme::titleFont(), AppTheme::textPrimary()));
    return row;
}

QWidget *failureRow(const CleaningResultScreen::FailureRow &failure)
{
    // Names, paths and reasons from outside: plain text.
    auto *row = new QWidget;
    row->setObjectName(u"results-failure"_s);
    auto *rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(AppLayout::tightDetailSpacing);
    rowLayout->addWidget(textLabel(failure.headline, AppTheme::labelFont(), AppTheme::textSecondary(),
                                   u"results-failure-headline"_s, true));
    auto *path = new ElidedLabel(failure.path);
    path->setObjectName(u"results-failure-path"_s);
    path->setFont(AppTheme::labelFont());
    QPalette pathPalette = path->palette();
    pathPalette.setColor(QPalette::WindowText, AppTheme::textTertiary());
    path->setPalette(pathPalette);
    rowLayout->addWidget(path);
    return row;
}

// Adds a widget to a layout whose parent may be on screen already: shown at
// once, not on a later turn of the event loop.
void addShown(QVBoxLayout *layout, QWidget *widget)
{
    layout->addWidget(widget);
    widget->show();
}

} // namespace

CleaningResultView::CleaningResultView(CleaningResultPresenter &presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    setObjectName(u"results-screen"_s);
    const review::ResultsLabels labels = review::resultsLabels();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"results-scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showBackgroundThrough(scroll);
    outer->addWidget(scroll);

    // The column sits centred both ways while it is short and scrolls when
    // it is long.
    auto *canvas = new QWidget;
    auto *canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(AppLayout::screenMargin, AppLayout::screenMargin, AppLayout::screenMargin,
                                     AppLayout::screenMargin);
    canvasLayout->addStretch(1);
    m_column = new QWidget;
    m_column->setMaximumWidth(columnMaximumWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_blocks = new QVBoxLayout(m_column);
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(AppLayout::sectionSpacing);
    // Centred by stretches, not by an alignment, so the wrapping texts keep
    // the height they need for the width they get.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(m_column, 100);
    centred->addStretch(1);
    canvasLayout->addLayout(centred);
    canvasLayout->addStretch(1);
    scroll->setWidget(canvas);

    // Header.
    auto *header = new QWidget;
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(AppLayout::titleSpacing);
    auto *headline = new QHBoxLayout;
    headline->setSpacing(AppLayout::rowSpacing);
    m_warningStatus = symbolLabel(u"exclamationmark.triangle.fill"_s, AppTheme::review(), 26);
    m_warningStatus->setObjectName(u"results-status-warning"_s);
    headline->addWidget(m_warningStatus);
    m_doneStatus = symbolLabel(u"checkmark.seal.fill"_s, AppTheme::safe(), 26);
    m_doneStatus->setObjectName(u"results-status-done"_s);
    headline->addWidget(m_doneStatus);
    m_title = textLabel(QString(), AppTheme::largeTitleFont(), AppTheme::textPrimary(), {}, true);
    m_title->setObjectName(u"results-title"_s);
    headline->addWidget(m_title, 1);
    headerLayout->addLayout(headline);
    m_moved = textLabel(QString(), AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true);
    m_moved->setObjectName(u"results-moved"_s);
    headerLayout->addWidget(m_moved);
    m_simulators = symbolTextRow(u"iphone.slash"_s, AppTheme::review(), QString(), AppTheme::captionFont(),
                                 AppTheme::textSecondary());
    m_simulators->setObjectName(u"results-simulators"_s);
    m_simulatorsText = m_simulators->findChildren<QLabel *>().last();
    headerLayout->addWidget(m_simulators);
    m_blocks->addWidget(header);

    // By project.
    m_byProject = new QWidget;
    m_byProject->setObjectName(u"results-by-project"_s);
    auto *blockLayout = new QVBoxLayout(m_byProject);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(AppLayout::rowSpacing);
    blockLayout->addWidget(textLabel(labels.byProject, AppTheme::labelFont(), AppTheme::textTertiary()));
    auto *rows = new QWidget;
    m_projectRows = new QVBoxLayout(rows);
    m_projectRows->setContentsMargins(0, 0, 0, 0);
    m_projectRows->setSpacing(0);
    GlassPanel *panel = glassPanel(rows, AppLayout::panelRadius, AppTheme::cardFill());
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    blockLayout->addWidget(panel);
    m_blocks->addWidget(m_byProject);

    // Errors.
    auto *errorsContent = new QWidget;
    auto *errorsLayout = new QVBoxLayout(errorsContent);
    errorsLayout->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                                     AppLayout::panelPadding);
    errorsLayout->setSpacing(AppLayout::listLineSpacing);
    errorsLayout->addWidget(symbolTextRow(u"exclamationmark.triangle"_s, AppTheme::review(), labels.needsAttention,
                                          AppTheme::subheadlineFont(), AppTheme::textPrimary()));
    m_errorLines = new QVBoxLayout;
    m_errorLines->setSpacing(AppLayout::listLineSpacing);
    errorsLayout->addLayout(m_errorLines);
    m_errors = glassPanel(errorsContent, AppLayout::panelRadius, AppTheme::panelFill());
    m_errors->setObjectName(u"results-errors"_s);
    m_blocks->addWidget(m_errors);

    // Notes, shown only when one applies.
    auto *notesContent = new QWidget;
    m_noteLines = new QVBoxLayout(notesContent);
    m_noteLines->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                                    AppLayout::panelPadding);
    m_noteLines->setSpacing(AppLayout::listLineSpacing);
    m_notes = glassPanel(notesContent, AppLayout::panelRadius, AppTheme::panelFill());
    m_notes->setObjectName(u"results-notes"_s);
    m_notes->setMinimumHeight(32);
    m_blocks->addWidget(m_notes);

    // Actions.
    m_reveal = borderedButton(labels.revealInTrash, u"results-reveal"_s, ButtonLook::padded, u"trash"_s);
    m_reveal->setToolTip(labels.revealHint);
    m_reveal->setAccessibleDescription(m_reveal->toolTip());
    m_save = borderedButton(labels.saveReport, u"results-save"_s, ButtonLook::padded, u"square.and.arrow.down"_s);
    m_save->setToolTip(labels.saveReportHint);
    m_save->setAccessibleDescription(m_save->toolTip());
    m_done = mainActionButton(labels.done, u"results-done"_s, ButtonLook::padded);
    m_done->setToolTip(labels.doneHint);
    m_done->setAccessibleDescription(m_done->toolTip());
    auto *actions = new QWidget;
    auto *actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(AppLayout::rowSpacing);
    actionsLayout->addWidget(m_reveal);
    actionsLayout->addWidget(m_save);
    actionsLayout->addWidget(m_done);
    actionsLayout->addStretch(1);
    m_blocks->addWidget(actions);

    connect(m_reveal, &QPushButton::clicked, &presenter, &CleaningResultPresenter::revealInTrash);
    connect(m_save, &QPushButton::clicked, &presenter, &CleaningResultPresenter::saveReport);
    connect(m_done, &QPushButton::clicked, &presenter, &CleaningResultPresenter::done);
    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] { triggerIfAvailable(m_save); });
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *done = new QShortcut(QKeySequence(key), this);
        connect(done, &QShortcut::activated, this, [this] { triggerIfAvailable(m_done); });
    }

    presenter.refreshNow();
    apply(presenter.screen(), ChangeCoalescer::everything);
    connect(&presenter, &CleaningResultPresenter::changed, this, &CleaningResultView::apply);
}

void CleaningResultView::triggerIfAvailable(QPushButton *button)
{
    if (isVisible() && button->isEnabled())
        button->click();
}

void CleaningResultView::apply(const CleaningResultScreen &screen, ChangeCoalescer::Parts parts)
{
    if (parts & CleaningResultPresenter::reportChange)
        showReport(screen);
    if (parts & CleaningResultPresenter::errorsChange)
        showErrors(screen);
    m_save->setEnabled(screen.saveEnabled);
}

void CleaningResultView::showReport(const CleaningResultScreen &screen)
{
    m_warningStatus->setVisible(screen.showsWarning);
    m_doneStatus->setVisible(!screen.showsWarning);
    m_title->setText(screen.title);
    m_moved->setText(screen.moved.value_or(QString()));
    m_moved->setVisible(screen.moved.has_value());
    m_simulatorsText->setText(screen.simulators.value_or(QString()));
    m_simulators->setVisible(screen.simulators.has_value());

    clearLayout(m_projectRows);
    for (qsizetype i = 0; i < screen.projects.size(); ++i) {
        if (i > 0)
            addShown(m_projectRows, divider());
        addShown(m_projectRows, projectRow(screen.projects.at(i)));
    }
    m_byProject->setVisible(!screen.projects.isEmpty());

    clearLayout(m_noteLines);
    for (const CleaningResultScreen::NoteLine &note : screen.notes) {
        const bool trash = note.note == review::ResultNote::movedToTrash;
        addShown(m_noteLines, symbolTextRow(trash ? u"trash"_s : u"iphone.slash"_s, AppTheme::accent(), note.text,
                                            AppTheme::captionFont(), AppTheme::textSecondary()));
    }
    m_notes->setVisible(!screen.notes.isEmpty());
    m_reveal->setEnabled(screen.revealEnabled);
}

void CleaningResultView::showErrors(const CleaningResultScreen &screen)
{
    clearLayout(m_errorLines);
    for (const CleaningResultScreen::FailureRow &failure : screen.failures)
        addShown(m_errorLines, failureRow(failure));
    for (const QString &error : screen.otherErrors) {
        QLabel *line = textLabel(error, AppTheme::labelFont(), AppTheme::textSecondary(), {}, true);
        line->setObjectName(u"results-error-line"_s);
        addShown(m_errorLines, line);
    }
    m_errors->setVisible(screen.showsErrors);
}

void CleaningResultView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

} // namespace tarnel
