#include "screens/settings/onboardingview.h"

#include "config/settingsstore.h"
#include "kits/ui/plaintext.h"
#include "kits/ui/tokens.h"
#include "screens/settings/onboardingpresenter.h"
#include "screens/settings/scanfoldersblock.h"
#include "screens/settings/settingsbinding.h"
#include "screens/settings/settingstexts.h"
#include "widgets/appmark.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"
#include "widgets/tabchain.h"
#include "widgets/toggleswitch.h"
#include "widgets/viewpieces.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace tarnel {

namespace {

// A still picture of the step that is leaving, drawn at a falling opacity.
// It paints its own opacity: the cover the flow sits on already carries an
// opacity effect, and effects must not nest (two painters on one device).
class FadingPicture final : public QWidget {
public:
    FadingPicture(const QPixmap &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_opacity = 1;
};

layouting::Column welcomeHeader()
{
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("onboarding-icon"));
    icon->setFixedSize(AppLayout::welcomeIconSide, AppLayout::welcomeIconSide);
    icon->setPixmap(applicationIcon().pixmap(QSize(AppLayout::welcomeIconSide, AppLayout::welcomeIconSide)));
    icon->setScaledContents(true);
    return layouting::Column{layouting::Spacing{AppLayout::rowSpacing}, icon,
                             textLabel(welcomeTitle(), AppTheme::largeTitleFont(), AppTheme::textPrimary(),
                                       QStringLiteral("onboarding-title"), true),
                             textLabel(welcomeMessage(), AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true)};
}

// A step in a scroll page that spans the flow: the step at most its maximum
// wide, centred, its padding beside it inside the page, so that the page's
// scroll bar stands at the window's edge rather than over the step.
QScrollArea *stepScrollPage(const layouting::Column &step, const QString &stepName, const QString &scrollName)
{
    using namespace layouting;
    QWidget *content = step.emerge(stepName);
    content->setMaximumWidth(OnboardingView::maximumStepWidth);
    // The step takes all the width there is up to its maximum (an alignment
    // would hold it at its size hint); the two stretches share what is left.
    constexpr int stepTakesTheWidth = 1000;
    return scrollPage(
        Row{margins(OnboardingView::stepPadding, 0), Stretch{1}, stretched(content, stepTakesTheWidth), Stretch{1}}
            .emerge(),
        scrollName);
}

QAbstractButton *sampleDataLink(const QString &title)
{
    return linkButton(title, QStringLiteral("onboarding-explore-sample"), AppTheme::textSecondary());
}

// The developer locations, as their rows list them: switches titled by the
// platform's table, two to a line, no details; those this system does not
// offer are left out.
QGridLayout *developerLocationSwitches(SettingsStore &settings)
{
    QList<QWidget *> switches;
    const platform::DeveloperCategories &offeredCategories = platform::platformTables().developerCategories;
    forEachScanSettingField([&](const auto &field) {
        if constexpr (isScanSwitch<decltype(field)>) {
            if (!field.category || !(offeredCategories.*field.category).offered)
                return;
            auto *toggle = new ToggleSwitch(QString::fromUtf8((offeredCategories.*field.category).shortTitle));
            toggle->setObjectName(QString::fromLatin1(field.firstRunObjectName));
            bindSwitch(toggle, settings, field.member);
            switches.append(toggle);
        }
    });
    return layouting::Grid{2, layouting::Spacing{AppLayout::rowSpacing},
                           layouting::Spacing{AppLayout::gridColumnSpacing}, switches}
        .build();
}

} // namespace

WelcomeStep::WelcomeStep(SettingsStore &settings, QWidget *parent) : QWidget(parent)
{
    using namespace layouting;
    setObjectName(QStringLiteral("onboarding-welcome"));
    const WelcomeActionTexts texts = welcomeActionTexts();
    QPushButton *choose = mainActionButton(texts.chooseFolders, QStringLiteral("onboarding-choose-folders"),
                                           ButtonLook::padded);
    choose->setAccessibleName(texts.chooseFoldersAccessibleName);
    choose->setAccessibleDescription(texts.chooseFoldersHint);
    QPushButton *scanLocations = borderedButton(
        texts.scanDeveloperLocations, QStringLiteral("onboarding-scan-developer-locations"), ButtonLook::padded);
    for (QPushButton *button : {choose, scanLocations})
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QAbstractButton *explore = sampleDataLink(texts.exploreSampleData);
    // As tall as the link, its text centred, so that the two stand level
    // on a line of their own row.
    QLabel *sampleNote = textLabel(sampleDataNote(), AppTheme::captionFont(), AppTheme::textTertiary());
    sampleNote->setMinimumHeight(explore->sizeHint().height());
    sampleNote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    GlassPanel *card = glass(
        Column{
            margins(AppLayout::screenMargin),
            Spacing{AppLayout::sectionSpacing},
            welcomeHeader(),
            Column{Spacing{AppLayout::rowSpacing}, choose, scanLocations},
            // The note goes under the link where the card is narrow.
            Flow{Spacing{AppLayout::inlineSpacing}, {explore, sampleNote}}.emerge(),
        },
        AppLayout::panelRadius, AppTheme::cardFill());
    // Centred while the window has room; a window too short for the card
    // scrolls it rather than squeezing it, the room around it gone first.
    const Column page{
        Spacing{AppLayout::blockSpacing},
        Stretch{},
        card,
        new StoreErrorSlot(settings, QStringLiteral("onboarding-welcome-banner")),
        Stretch{},
    };
    Column{stepScrollPage(page, QStringLiteral("welcome-step-content"), QStringLiteral("welcome-step-scroll"))}.attachTo(
        this);

    connect(choose, &QPushButton::clicked, this, &WelcomeStep::chooseFoldersRequested);
    connect(scanLocations, &QPushButton::clicked, this, &WelcomeStep::scanDeveloperLocationsRequested);
    connect(explore, &QPushButton::clicked, this, &WelcomeStep::exploreSampleRequested);
}

FolderAccessStep::FolderAccessStep(OnboardingPresenter &presenter, SettingsStore &settings, FolderAsker askFolder,
                                   QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    using namespace layouting;
    setObjectName(QStringLiteral("onboarding-folders"));
    // Given the focus when shown, so that Escape and Return reach it; never
    // a Tab stop of its own, which would show nothing.
    setFocusPolicy(Qt::ClickFocus);
    QPushButton *back = borderedButton(folderStepBackButtonTitle(), QStringLiteral("folder-step-back"),
                                       ButtonLook::padded);
    m_start = mainActionButton(startScanButtonTitle(), QStringLiteral("folder-step-start-scan"), ButtonLook::padded);
    m_start->setAccessibleName(startScanAccessibleName());
    // The folders to scan: the chosen ones as rows, then the home folders
    // that could be added as chips.
    m_folders = new ScanFoldersBlock(ScanFoldersBlock::Look::onboarding, std::move(askFolder));
    m_folders->setFocusAfterSuggestions(m_start);

    GlassPanel *developerLocations = glass(
        Column{
            margins(AppLayout::widePanelPadding),
            Spacing{AppLayout::rowSpacing},
            Column{Spacing{AppLayout::detailSpacing},
                   textLabel(developerCachesTitle(), AppTheme::bodyFont(), AppTheme::textPrimary(), {}, true),
                   textLabel(developerCachesNote(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)},
            developerLocationSwitches(settings),
        },
        AppLayout::panelRadius, AppTheme::cardFill(), QStringLiteral("folder-step-categories"));
    const Column page{
        Spacing{AppLayout::sectionSpacing},
        Band{OnboardingView::stepPadding},
        Column{Spacing{AppLayout::titleSpacing},
               textLabel(folderStepTitle(), AppTheme::largeTitleFont(), AppTheme::textPrimary(), {}, true),
               textLabel(folderStepSubtitle(QStringLiteral("~/Developer"), QStringLiteral("~/Projects")),
                         AppTheme::bodyFont(), AppTheme::textSecondary(), {}, true)},
        glass(Column{margins(AppLayout::widePanelPadding), m_folders}, AppLayout::panelRadius, AppTheme::cardFill(),
              QStringLiteral("folder-step-folders")),
        developerLocations,
        new StoreErrorSlot(settings, QStringLiteral("folder-step-banner")),
        textLabel(folderStepPrivacyNote(), AppTheme::captionFont(), AppTheme::textTertiary(),
                  QStringLiteral("folder-step-privacy"), true),
        Row{Spacing{AppLayout::rowSpacing}, back, Stretch{}, m_start},
        Stretch{},
    };
    Column{stepScrollPage(page, QStringLiteral("folder-step-content"), QStringLiteral("folder-step-scroll"))}.attachTo(
        this);

    connect(m_folders, &ScanFoldersBlock::addRootRequested, &presenter, &OnboardingPresenter::addRoot);
    connect(m_folders, &ScanFoldersBlock::removeRootRequested, &presenter, &OnboardingPresenter::removeRoot);
    connect(back, &QPushButton::clicked, this, &FolderAccessStep::backRequested);
    connect(m_start, &QPushButton::clicked, this, &FolderAccessStep::startScanRequested);
    connect(&presenter, &OnboardingPresenter::changed, this, &FolderAccessStep::apply);
    apply(presenter.screen());
}

void FolderAccessStep::apply(const OnboardingScreen &screen)
{
    m_start->setEnabled(screen.start.enabled);
    m_start->setToolTip(screen.start.toolTip);
    m_start->setAccessibleDescription(screen.start.hint);
    m_folders->showFolders(screen.roots, screen.suggestions);
    // The rows and chips are made after the rest of the step.
    orderTabChainAsLaidOut(this);
}

void FolderAccessStep::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Q_EMIT backRequested();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_start->isEnabled())
            Q_EMIT startScanRequested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void FolderAccessStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Looks at five folders on disk: done when the roots change or the step
    // is shown, never while painting.
    m_presenter.refreshSuggestions();
}

OnboardingView::OnboardingView(OnboardingPresenter &presenter, SettingsStore &settings, FolderAsker askFolder,
                               QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    setObjectName(QStringLiteral("onboarding"));
    // Dark whatever the system's appearance.
    setPalette(darkPalette());
    setAutoFillBackground(false);

    // Each step keeps its width and its room inside its own scroll page,
    // which spans the flow: above and below, the room gives way before the
    // step is cut, and the scroll bar stands at the window's edge.

    m_welcome = new WelcomeStep(settings);
    connect(m_welcome, &WelcomeStep::chooseFoldersRequested, this, &OnboardingView::chooseFolders);
    connect(m_welcome, &WelcomeStep::scanDeveloperLocationsRequested, this, &OnboardingView::addSuggestedLocations);
    connect(m_welcome, &WelcomeStep::exploreSampleRequested, this, &OnboardingView::exploreSampleData);
    m_folders = new FolderAccessStep(presenter, settings, std::move(askFolder));
    connect(m_folders, &FolderAccessStep::backRequested, this, &OnboardingView::back);
    connect(m_folders, &FolderAccessStep::startScanRequested, this, &OnboardingView::startFirstScan);
    m_steps = layouting::Stack{{m_welcome, m_folders}}.attachTo(this);

    connect(&presenter, &OnboardingPresenter::changed, this, &OnboardingView::apply);
    m_shownStep = presenter.screen().step;
    m_steps->setCurrentWidget(m_shownStep == Step::welcome ? static_cast<QWidget *>(m_welcome) : m_folders);
}

OnboardingView::Step OnboardingView::step() const
{
    return m_presenter.screen().step;
}

QWidget *OnboardingView::currentStep() const
{
    return m_steps->currentWidget();
}

void OnboardingView::chooseFolders()
{
    m_presenter.chooseFolders();
}

void OnboardingView::addSuggestedLocations()
{
    m_presenter.addSuggestedLocations();
}

void OnboardingView::exploreSampleData()
{
    m_presenter.exploreSampleData();
}

void OnboardingView::back()
{
    m_presenter.back();
}

void OnboardingView::startFirstScan()
{
    m_presenter.startFirstScan();
}

void OnboardingView::apply(const OnboardingScreen &screen)
{
    showStep(screen.step);
}

void OnboardingView::showStep(Step step)
{
    if (m_shownStep == step)
        return;
    QWidget *previous = m_steps->currentWidget();
    // The old step fades out over the new one as a still picture: an
    // opacity effect on the live, scrolling step would redraw all of it
    // offscreen on every frame.
    FadingPicture *fading = nullptr;
    if (orv::ORVMotion::animationsEnabled() && previous && previous->isVisible()) {
        fading = new FadingPicture(previous->grab(), previous->parentWidget());
        fading->setGeometry(previous->geometry());
    }
    m_shownStep = step;
    QWidget *shown = step == Step::welcome ? static_cast<QWidget *>(m_welcome) : m_folders;
    m_steps->setCurrentWidget(shown);
    // The keyboard starts on the new step's first control, its ring shown;
    // the step itself holds the focus when it has none.
    if (QWidget *first = firstTabStop(shown))
        first->setFocus(Qt::TabFocusReason);
    else
        shown->setFocus();
    if (!fading)
        return;
    fading->show();
    fading->raise();
    auto *animation = new QVariantAnimation(fading);
    animation->setDuration(orv::ORVMotion::milliseconds(orv::ORVMotion::pageFade));
    animation->setEasingCurve(orv::ORVMotion::curve);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    connect(animation, &QVariantAnimation::valueChanged, fading,
            [fading](const QVariant &value) { fading->setOpacity(value.toReal()); });
    connect(animation, &QVariantAnimation::finished, fading, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void OnboardingView::paintEvent(QPaintEvent *)
{
    paintScreenBackground(this);
}

OnboardingView *makeOnboardingView(const AppParts &parts, QWidget *parent)
{
    auto *presenter = makeOnboardingPresenter(parts).release();
    auto *view = new OnboardingView(*presenter, parts.settings, parts.folderAsker, parent);
    presenter->setParent(view);
    return view;
}

} // namespace tarnel
