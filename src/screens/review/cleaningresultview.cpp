#include "screens/review/cleaningresultview.h"

#include "app/appstore.h"
#include "base/formatting.h"
#include "platform/platformwords.h"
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

QWidget *projectRow(const CleanResult::ProjectLine &line)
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
    auto *name = new ElidedLabel(line.projectName);
    name->setObjectName(u"results-project-name"_s);
    name->setFont(AppTheme::subheadlineFont());
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, AppTheme::textPrimary());
    name->setPalette(namePalette);
    texts->addWidget(name);
    texts->addWidget(textLabel(review::projectLineCount(line), AppTheme::labelFont(), AppTheme::textTertiary()));
    layout->addLayout(texts, 1);
    layout->addWidget(textLabel(formatBytes(line.bytes), AppTheme::titleFont(), AppTheme::textPrimary()));
    return row;
}

} // namespace

CleaningResultView::CleaningResultView(AppStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"results-screen"_s);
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

    m_reveal = borderedButton(u"Reveal in Trash"_s, u"results-reveal"_s, ButtonLook::padded, u"trash"_s);
    m_reveal->setToolTip(u"Opens the moved artefacts in "_s + platform::platformWords().trashInFileManager);
    m_reveal->setAccessibleDescription(m_reveal->toolTip());
    m_save = borderedButton(u"Save Report"_s, u"results-save"_s, ButtonLook::padded, u"square.and.arrow.down"_s);
    m_save->setToolTip(u"Exports a report of what was moved to Trash"_s);
    m_save->setAccessibleDescription(m_save->toolTip());
    m_done = prominentButton(u"Done"_s, u"results-done"_s, ButtonLook::padded);
    m_done->setToolTip(u"Returns to the Review screen"_s);
    m_done->setAccessibleDescription(m_done->toolTip());

    AppStore &target = m_store;
    connect(m_reveal, &QPushButton::clicked, this, [&target] { target.revealLastClean(); });
    connect(m_save, &QPushButton::clicked, this, [&target] { target.exportCleanReport(); });
    connect(m_done, &QPushButton::clicked, this, [&target] {
        target.cleanRun().setCleanResult(std::nullopt);
        // A clean error must not follow the user to the next report.
        target.cleanRun().setCleanErrors({});
    });
    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] { triggerIfAvailable(m_save); });
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *done = new QShortcut(QKeySequence(key), this);
        connect(done, &QShortcut::activated, this, [this] { triggerIfAvailable(m_done); });
    }

    connect(&store.cleanRun(), &CleanRun::cleanResultChanged, this, [this](const std::optional<CleanResult> &result) {
        if (result)
            rebuild();
    });
    connect(&store.cleanRun(), &CleanRun::cleanErrorsChanged, this, &CleaningResultView::updateErrors);
    connect(&store.cleanRun(), &CleanRun::lastCleanRecordChanged, this, &CleaningResultView::updateSaveButton);
    rebuild();
}

void CleaningResultView::triggerIfAvailable(QPushButton *button)
{
    if (isVisible() && button->isEnabled())
        button->click();
}

void CleaningResultView::rebuild()
{
    // The buttons outlive the blocks; take them out before the rest goes.
    for (QPushButton *button : {m_reveal, m_save, m_done})
        button->setParent(nullptr);
    while (QLayoutItem *item = m_blocks->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const CleanResult result = m_store.cleanRun().cleanResult().value_or(CleanResult());

    // Header.
    auto *header = new QWidget;
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(AppLayout::titleSpacing);
    auto *headline = new QHBoxLayout;
    headline->setSpacing(AppLayout::rowSpacing);
    const bool warning = review::showsWarningStatus(result);
    QLabel *status = symbolLabel(warning ? u"exclamationmark.triangle.fill"_s : u"checkmark.seal.fill"_s,
                                 warning ? AppTheme::review() : AppTheme::safe(), 26);
    status->setObjectName(warning ? u"results-status-warning"_s : u"results-status-done"_s);
    headline->addWidget(status);
    QLabel *title = textLabel(result.summary(), AppTheme::largeTitleFont(), AppTheme::textPrimary(), {}, true);
    title->setObjectName(u"results-title"_s);
    headline->addWidget(title, 1);
    headerLayout->addLayout(headline);
    if (const std::optional<QString> moved = review::movedLine(result)) {
        QLabel *line = textLabel(*moved, AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true);
        line->setObjectName(u"results-moved"_s);
        headerLayout->addWidget(line);
    }
    if (const std::optional<QString> simulators = review::simulatorLine(result)) {
        QWidget *line = symbolTextRow(u"iphone.slash"_s, AppTheme::review(), *simulators, AppTheme::captionFont(),
                                      AppTheme::textSecondary());
        line->setObjectName(u"results-simulators"_s);
        headerLayout->addWidget(line);
    }
    m_blocks->addWidget(header);

    // By project.
    if (!result.projectBreakdown.isEmpty()) {
        auto *block = new QWidget;
        block->setObjectName(u"results-by-project"_s);
        auto *blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(AppLayout::rowSpacing);
        blockLayout->addWidget(textLabel(u"By project"_s, AppTheme::labelFont(), AppTheme::textTertiary()));
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(0);
        for (qsizetype i = 0; i < result.projectBreakdown.size(); ++i) {
            if (i > 0)
                rowsLayout->addWidget(divider());
            rowsLayout->addWidget(projectRow(result.projectBreakdown.at(i)));
        }
        GlassPanel *panel = glassPanel(rows, AppLayout::panelRadius, AppTheme::cardFill());
        panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        blockLayout->addWidget(panel);
        m_blocks->addWidget(block);
    }

    // Errors, filled live.
    auto *errorsContent = new QWidget;
    auto *errorsLayout = new QVBoxLayout(errorsContent);
    errorsLayout->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                                     AppLayout::panelPadding);
    errorsLayout->setSpacing(AppLayout::listLineSpacing);
    errorsLayout->addWidget(symbolTextRow(u"exclamationmark.triangle"_s, AppTheme::review(),
                                          u"Some parts need attention"_s, AppTheme::subheadlineFont(),
                                          AppTheme::textPrimary()));
    m_errorLines = new QVBoxLayout;
    m_errorLines->setSpacing(AppLayout::listLineSpacing);
    errorsLayout->addLayout(m_errorLines);
    m_errors = glassPanel(errorsContent, AppLayout::panelRadius, AppTheme::panelFill());
    m_errors->setObjectName(u"results-errors"_s);
    m_blocks->addWidget(m_errors);

    // Notes, always, empty when neither note applies.
    auto *notesContent = new QWidget;
    auto *notesLayout = new QVBoxLayout(notesContent);
    notesLayout->setContentsMargins(AppLayout::panelPadding, AppLayout::panelPadding, AppLayout::panelPadding,
                                    AppLayout::panelPadding);
    notesLayout->setSpacing(AppLayout::listLineSpacing);
    for (const review::ResultNote note : review::resultNotes(result)) {
        const bool trash = note == review::ResultNote::movedToTrash;
        notesLayout->addWidget(symbolTextRow(trash ? u"trash"_s : u"iphone.slash"_s, AppTheme::accent(),
                                             review::resultNoteText(note), AppTheme::captionFont(),
                                             AppTheme::textSecondary()));
    }
    GlassPanel *notes = glassPanel(notesContent, AppLayout::panelRadius, AppTheme::panelFill());
    notes->setObjectName(u"results-notes"_s);
    notes->setMinimumHeight(32);
    m_blocks->addWidget(notes);

    // Actions.
    auto *actions = new QWidget;
    auto *actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(AppLayout::rowSpacing);
    actionsLayout->addWidget(m_reveal);
    actionsLayout->addWidget(m_save);
    actionsLayout->addWidget(m_done);
    actionsLayout->addStretch(1);
    m_blocks->addWidget(actions);

    m_reveal->setEnabled(review::revealInTrashEnabled(result));
    updateErrors();
    updateSaveButton();
}

void CleaningResultView::updateErrors()
{
    while (QLayoutItem *item = m_errorLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const CleanResult result = m_store.cleanRun().cleanResult().value_or(CleanResult());
    // "Done" empties the errors before the screen goes: nothing lingers.
    const QStringList &errors = m_store.cleanRun().cleanErrors();
    const QList<CleanResult::FailureLine> failures = errors.isEmpty() ? QList<CleanResult::FailureLine>()
                                                                      : result.failures;
    for (const CleanResult::FailureLine &failure : failures) {
        // Names, paths and reasons from outside: plain text.
        auto *row = new QWidget;
        row->setObjectName(u"results-failure"_s);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(AppLayout::tightDetailSpacing);
        QLabel *headline = textLabel(review::failureHeadline(failure), AppTheme::labelFont(), AppTheme::textSecondary(),
                                     u"results-failure-headline"_s, true);
        rowLayout->addWidget(headline);
        auto *path = new ElidedLabel(failure.path);
        path->setObjectName(u"results-failure-path"_s);
        path->setFont(AppTheme::labelFont());
        QPalette pathPalette = path->palette();
        pathPalette.setColor(QPalette::WindowText, AppTheme::textTertiary());
        path->setPalette(pathPalette);
        rowLayout->addWidget(path);
        m_errorLines->addWidget(row);
    }
    for (const QString &error : review::otherCleanErrors(errors, result)) {
        QLabel *line = textLabel(error, AppTheme::labelFont(), AppTheme::textSecondary(), {}, true);
        line->setObjectName(u"results-error-line"_s);
        m_errorLines->addWidget(line);
    }
    m_errors->setVisible(!errors.isEmpty());
}

void CleaningResultView::updateSaveButton()
{
    m_save->setEnabled(m_store.cleanRun().lastCleanRecord().has_value());
}

void CleaningResultView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

} // namespace tarnel
