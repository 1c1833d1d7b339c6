/*
 * Builds the frame of the results screen once and afterwards only changes what is in it. The build
 * functions called by the constructor leave pointers to the labels, buttons and inner layouts in
 * members, so they have to run before the connections and the first apply(). From then on the
 * presenter's deliveries go through apply(), which refills the rows of the parts that changed and
 * shows or hides whole blocks. Buttons and shortcuts call the presenter and touch nothing here;
 * what they cause comes back as a delivery.
 */
#include "screens/review/cleaningresultview.h"

#include "screens/review/cleanflowtexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/elidedlabel.h"
#include "widgets/layoutbuilder.h"
#include "widgets/viewpieces.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarnel {

using namespace layouting;

namespace {

constexpr int columnMaximumWidth = 720;

QWidget *projectRow(const CleaningResultScreen::ProjectRow &line)
{
    // A name of any length stays on the row: shortened with "…", whole in
    // the tooltip.
    ElidedLabel *name = elidedLabel(line.name, AppTheme::subheadlineFont(), AppTheme::textPrimary(),
                                    u"results-project-name"_s);
    // The column with the name and the count takes the spare width, which keeps the size at the
    // far end of the row and gives the name as much room as there is.
    return Row{margins(AppLayout::panelPadding), Spacing{AppLayout::rowSpacing},
               symbolLabel(u"folder"_s, AppTheme::textTertiary(), 13),
               stretched(Column{Spacing{AppLayout::tightDetailSpacing}, name,
                                textLabel(line.count, AppTheme::labelFont(), AppTheme::textTertiary())}),
               textLabel(line.size, AppTheme::titleFont(), AppTheme::textPrimary())}
        .emerge(u"results-project"_s);
}

QWidget *failureRow(const CleaningResultScreen::FailureRow &failure)
{
    // Names, paths and reasons from outside: plain text.
    ElidedLabel *path = elidedLabel(failure.path, AppTheme::labelFont(), AppTheme::textTertiary(),
                                    u"results-failure-path"_s);
    return Column{Spacing{AppLayout::tightDetailSpacing},
                  textLabel(failure.headline, AppTheme::labelFont(), AppTheme::textSecondary(),
                            u"results-failure-headline"_s, true),
                  path}
        .emerge(u"results-failure"_s);
}

// Adds a widget to a layout whose parent may be on screen already: shown at
// once, not on a later turn of the event loop.
void addShown(QVBoxLayout *layout, QWidget *widget)
{
    // Added first, shown second: a widget shown while it has no parent would open as a window of
    // its own.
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
    QWidget *column = Column{Spacing{AppLayout::sectionSpacing},
                             buildHeader(),
                             buildByProject(labels),
                             buildErrors(labels),
                             buildNotes(),
                             buildActions(labels)}
                          .emerge();
    // Up to this width the column fills its row; past it the stretches on both sides share the
    // rest. In a row 1000 wide, 280 are left over, half for each side.
    column->setMaximumWidth(columnMaximumWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The column sits centred both ways while it is short and scrolls when
    // it is long. Centred by stretches, not by an alignment, so the wrapping
    // texts keep the height they need for the width they get.
    const Row centred{Stretch{}, stretched(column, 100), Stretch{}};
    QWidget *canvas = Column{margins(AppLayout::screenMargin), Stretch{}, centred, Stretch{}}.emerge();
    Column{scrollPage(canvas, u"results-scroll"_s)}.attachTo(this);

    connect(m_reveal, &QPushButton::clicked, &presenter, &CleaningResultPresenter::revealInTrash);
    connect(m_save, &QPushButton::clicked, &presenter, &CleaningResultPresenter::saveReport);
    connect(m_done, &QPushButton::clicked, &presenter, &CleaningResultPresenter::done);
    // Qt maps Qt::CTRL to the Command key on macOS, so this one sequence serves each platform.
    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] { triggerIfAvailable(m_save); });
    // Qt tells the Return key of the main block from the Enter key of the number pad, so each
    // needs its own shortcut.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *done = new QShortcut(QKeySequence(key), this);
        connect(done, &QShortcut::activated, this, [this] { triggerIfAvailable(m_done); });
    }

    // Anything pending is delivered before the signal is connected, so the first fill happens
    // once, from a screen that is up to date. It asks for everything, as later deliveries carry
    // only the parts that changed.
    presenter.refreshNow();
    apply(presenter.screen(), ChangeCoalescer::everything);
    connect(&presenter, &CleaningResultPresenter::changed, this, &CleaningResultView::apply);
}

QWidget *CleaningResultView::buildHeader()
{
    // Both status symbols are made here and share a place in the row; showReport() leaves exactly
    // one of them visible.
    m_warningStatus = symbolLabel(u"exclamationmark.triangle.fill"_s, AppTheme::review(), 26);
    m_warningStatus->setObjectName(u"results-status-warning"_s);
    m_doneStatus = symbolLabel(u"checkmark.seal.fill"_s, AppTheme::safe(), 26);
    m_doneStatus->setObjectName(u"results-status-done"_s);
    m_title = textLabel(QString(), AppTheme::largeTitleFont(), AppTheme::textPrimary(), {}, true);
    m_title->setObjectName(u"results-title"_s);
    m_moved = textLabel(QString(), AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true);
    m_moved->setObjectName(u"results-moved"_s);
    m_simulators = symbolTextRow(u"iphone.slash"_s, AppTheme::review(), QString(), AppTheme::captionFont(),
                                 AppTheme::textSecondary());
    m_simulators->setObjectName(u"results-simulators"_s);
    // The row is hidden and shown as a whole, but its text has to be set on the label inside. That
    // label is found as the last one in the row, which relies on the text coming after the symbol
    // and on there being a label at all.
    m_simulatorsText = m_simulators->findChildren<QLabel *>().last();
    return Column{Spacing{AppLayout::titleSpacing},
                  Row{Spacing{AppLayout::rowSpacing}, m_warningStatus, m_doneStatus, stretched(m_title)}, m_moved,
                  m_simulators}
        .emerge();
}

QWidget *CleaningResultView::buildByProject(const review::ResultsLabels &labels)
{
    // The panel starts empty; m_projectRows is the layout showReport() fills. The caption sits
    // outside it, so clearing the rows leaves the caption alone.
    GlassPanel *panel = glass(Column{}.bindTo(m_projectRows), AppLayout::panelRadius, AppTheme::cardFill());
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_byProject = Column{Spacing{AppLayout::rowSpacing},
                         textLabel(labels.byProject, AppTheme::labelFont(), AppTheme::textTertiary()), panel}
                      .emerge(u"results-by-project"_s);
    return m_byProject;
}

QWidget *CleaningResultView::buildErrors(const review::ResultsLabels &labels)
{
    // Two columns, one inside the other: the heading belongs to the outer one, and only the inner
    // one is bound to m_errorLines. Were the outer one bound, the first clearing of the lines
    // would take the heading with it.
    m_errors = glass(Column{margins(AppLayout::panelPadding), Spacing{AppLayout::listLineSpacing},
                            symbolTextRow(u"exclamationmark.triangle"_s, AppTheme::review(), labels.needsAttention,
                                          AppTheme::subheadlineFont(), AppTheme::textPrimary()),
                            Column{Spacing{AppLayout::listLineSpacing}}.bindTo(m_errorLines)},
                     AppLayout::panelRadius, AppTheme::panelFill(), u"results-errors"_s);
    return m_errors;
}

// Shown only when one applies.
QWidget *CleaningResultView::buildNotes()
{
    // Here the bound layout is the panel's own column, margins included, as there is no heading to
    // keep.
    m_notes = glass(Column{margins(AppLayout::panelPadding), Spacing{AppLayout::listLineSpacing}}.bindTo(m_noteLines),
                    AppLayout::panelRadius, AppTheme::panelFill(), u"results-notes"_s);
    m_notes->setMinimumHeight(AppLayout::notesPanelMinimumHeight);
    return m_notes;
}

QWidget *CleaningResultView::buildActions(const review::ResultsLabels &labels)
{
    m_reveal = borderedButton(labels.revealInTrash, u"results-reveal"_s, ButtonLook::padded, u"trash"_s);
    m_reveal->setToolTip(labels.revealHint);
    // The hint is repeated as the accessible description, so a screen reader gets what the mouse
    // gets from the tooltip.
    m_reveal->setAccessibleDescription(m_reveal->toolTip());
    m_save = borderedButton(labels.saveReport, u"results-save"_s, ButtonLook::padded, u"square.and.arrow.down"_s);
    m_save->setToolTip(labels.saveReportHint);
    m_save->setAccessibleDescription(m_save->toolTip());
    m_done = mainActionButton(labels.done, u"results-done"_s, ButtonLook::padded);
    m_done->setToolTip(labels.doneHint);
    m_done->setAccessibleDescription(m_done->toolTip());
    return Row{Spacing{AppLayout::rowSpacing}, m_reveal, m_save, m_done, Stretch{}}.emerge();
}

void CleaningResultView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The screen comes after a clean the keyboard may have started: its main
    // action takes the focus, rather than leaving it in the sidebar three
    // Tabs away. Done, not the first button of the row: a focused button
    // takes Return, which is Done's on this screen.
    m_done->setFocus(Qt::TabFocusReason);
}

void CleaningResultView::triggerIfAvailable(QPushButton *button)
{
    // A shortcut clicks the button instead of calling the presenter, so key and mouse take the
    // same path and the same rule decides: Ctrl+S does nothing while Save is disabled, and no key
    // acts while the screen is hidden.
    if (isVisible() && button->isEnabled())
        button->click();
}

void CleaningResultView::apply(const CleaningResultScreen &screen, ChangeCoalescer::Parts parts)
{
    if (parts & CleaningResultPresenter::reportChange)
        showReport(screen);
    if (parts & CleaningResultPresenter::errorsChange)
        showErrors(screen);
    // Needs no check of the parts: a delivery without saveChange carries the earlier value, and
    // setting that again changes nothing.
    m_save->setEnabled(screen.saveEnabled);
}

void CleaningResultView::showReport(const CleaningResultScreen &screen)
{
    m_warningStatus->setVisible(screen.showsWarning);
    m_doneStatus->setVisible(!screen.showsWarning);
    m_title->setText(screen.title);
    // Emptied as well as hidden, so the hidden label does not hold on to the sentence of an
    // earlier result.
    m_moved->setText(screen.moved.value_or(QString()));
    m_moved->setVisible(screen.moved.has_value());
    m_simulatorsText->setText(screen.simulators.value_or(QString()));
    m_simulators->setVisible(screen.simulators.has_value());

    // Each report replaces the rows of the last; without the clearing they would pile up from one
    // clean to the next.
    clearLayout(m_projectRows);
    for (qsizetype i = 0; i < screen.projects.size(); ++i) {
        // Dividers go between rows only: three projects get two, a single project none.
        if (i > 0)
            addShown(m_projectRows, divider());
        addShown(m_projectRows, projectRow(screen.projects.at(i)));
    }
    m_byProject->setVisible(!screen.projects.isEmpty());

    clearLayout(m_noteLines);
    for (const CleaningResultScreen::NoteLine &note : screen.notes) {
        // Everything that is not the Trash note gets the simulator symbol. That fits the two notes
        // there are; a third would need a case of its own.
        const bool trash = note.note == review::ResultNote::movedToTrash;
        addShown(m_noteLines, symbolTextRow(trash ? u"trash"_s : u"iphone.slash"_s, AppTheme::accent(), note.text,
                                            AppTheme::captionFont(), AppTheme::textSecondary()));
    }
    m_notes->setVisible(!screen.notes.isEmpty());
    m_reveal->setEnabled(screen.revealEnabled);
}

void CleaningResultView::showErrors(const CleaningResultScreen &screen)
{
    // Failed items come first, then the other errors. When the presenter holds no errors, both
    // lists arrive empty, so the panel is cleared and then hidden below.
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
    // The gradient is laid over the whole widget, not over the area the event asks for. Qt clips a
    // partial repaint by itself, and the colours still line up with what is already on screen.
    painter.fillRect(rect(), AppTheme::backgroundGradient(QRectF(rect())));
}

} // namespace tarnel
