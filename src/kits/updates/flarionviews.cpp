/*
 * Shows the manager's state in three places: a menu command, a settings form and a small badge.
 * Data flows one way, from the manager's change signals into a refresh() that reads the current
 * values again; the menu command instead binds its enabled flag directly to the signal. User
 * clicks go back the other way, straight to checkForUpdates(). The widgets hold the manager
 * through a guarded pointer and keep their last texts once it is gone.
 */
#include "kits/updates/flarionviews.h"

#include "base/localdatetext.h"
#include "kits/updates/flarionmanager.h"

#include <QAction>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace orv {

namespace {

// The literals contain non-ASCII characters such as "…", so they must be decoded as UTF-8.
QString localized(const char *source)
{
    return QString::fromUtf8(source);
}

constexpr int kFormPadding = 20;
// Counts the padding on both sides: the spacer that enforces it is 380 - 2 * 20 = 340 wide.
constexpr int kFormMinimumWidth = 380;
constexpr int kBadgeHorizontalPadding = 8;
constexpr int kBadgeVerticalPadding = 3;
constexpr int kCaptionPixelSize = 12;
constexpr qreal kBadgeFillOpacity = 0.12;

QFont captionFont(QFont font)
{
    font.setPixelSize(kCaptionPixelSize);
    return font;
}

// Runs `refresh` after every published change of the manager.
template <typename Receiver>
void followManager(ORVFlarionManager *manager, Receiver *receiver, void (Receiver::*refresh)())
{
    // The receiver is the connection's context, so its destruction ends the connection. One user
    // check publishes state, availability and date in turn and so runs `refresh` three times as it
    // starts; `refresh` must therefore be cheap to repeat and must not depend on which signal
    // came.
    QObject::connect(manager, &ORVFlarionManager::stateChanged, receiver, refresh);
    QObject::connect(manager, &ORVFlarionManager::canCheckForUpdatesChanged, receiver, refresh);
    QObject::connect(manager, &ORVFlarionManager::lastCheckDateChanged, receiver, refresh);
    QObject::connect(manager, &ORVFlarionManager::lastErrorChanged, receiver, refresh);
}

} // namespace

ORVFlarionMenu::ORVFlarionMenu(ORVFlarionManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_action(new QAction(localized("Check for Updates…"), this))
{
    m_action->setObjectName(QStringLiteral("checkForUpdatesAction"));
    // An explicit role keeps Qt from guessing one from the action's text when it builds the macOS
    // application menu.
    m_action->setMenuRole(QAction::ApplicationSpecificRole);
    // The signal reports only later changes, so the present value is copied first.
    m_action->setEnabled(manager->canCheckForUpdates());
    connect(manager, &ORVFlarionManager::canCheckForUpdatesChanged, m_action, &QAction::setEnabled);
    connect(m_action, &QAction::triggered, manager, &ORVFlarionManager::checkForUpdates);
}

void ORVFlarionMenu::install(QMenu *applicationMenu)
{
    const QList<QAction *> actions = applicationMenu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->menuRole() == QAction::AboutRole) {
            // The action goes before About's successor. In [About, Quit] it lands before Quit; in
            // [Settings, About] there is no successor, and inserting before null appends it.
            applicationMenu->insertAction(i + 1 < actions.size() ? actions[i + 1] : nullptr, m_action);
            return;
        }
    }
    applicationMenu->addAction(m_action);
}

QString flarionLastCheckText(const QDateTime &date, const QLocale &locale)
{
    return tarnel::mediumDateShortTimeText(date, locale, QTimeZone::systemTimeZone());
}

QString ORVFlarionSettingsView::statusText(const ORVFlarionState &state)
{
    using Case = ORVFlarionState::Case;
    // Version "2.1" gives "Update available (2.1)"; without a version the table's plain "Update
    // available" is used.
    if (state.stateCase() == Case::updateAvailable && state.version())
        return localized("Update available (") + *state.version() + u')';
    // The error's own sentence replaces the table's general "Update failed".
    if (state.stateCase() == Case::failed && state.error())
        return state.error()->errorDescription();
    return localized(tarnel::enumRow(state.stateCase()).status);
}

ORVFlarionSettingsView::ORVFlarionSettingsView(ORVFlarionManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("flarionSettingsView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kFormPadding, kFormPadding, kFormPadding, kFormPadding);
    auto *section = new QGroupBox(localized("Updates"), this);
    section->setObjectName(QStringLiteral("updatesSection"));
    outer->addWidget(section);
    auto *form = new QFormLayout(section);
    // Lets the value labels take the spare width, so their right-aligned text reaches the form's
    // edge on every platform style.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // Returns the value label for refresh() to fill. The section owns it, so the stored pointers
    // are not deleted by hand.
    auto addRow = [&](const char *title, const char *name) {
        auto *value = new QLabel(section);
        value->setObjectName(QString::fromLatin1(name));
        // Values come from the bundle, the feed or the network: never rich text.
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(localized(title), value);
        return value;
    };
    m_product = addRow("Product", "productValue");
    m_version = addRow("Version", "versionValue");
    m_build = addRow("Build", "buildValue");
    m_lastChecked = addRow("Last checked", "lastCheckedValue");
    m_status = addRow("Status", "statusValue");
    m_automaticChecks = addRow("Automatic checks", "automaticChecksValue");
    m_automaticDownloads = addRow("Automatic downloads", "automaticDownloadsValue");
    m_checkButton = new QPushButton(localized("Check for Updates…"), section);
    m_checkButton->setObjectName(QStringLiteral("checkForUpdatesButton"));
    form->addRow(m_checkButton);
    // A spacer holds the minimum width: an explicit minimum on a widget would
    // stop the layouts from widening the form for a long status.
    outer->addItem(
        new QSpacerItem(kFormMinimumWidth - 2 * kFormPadding, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));

    connect(m_checkButton, &QPushButton::clicked, manager, &ORVFlarionManager::checkForUpdates);
    followManager(manager, this, &ORVFlarionSettingsView::refresh);
    // The labels start empty and must all exist by now, since refresh() writes to each of them.
    refresh();
}

void ORVFlarionSettingsView::refresh()
{
    // The guarded pointer turns null when the manager is destroyed before the view.
    if (!m_manager)
        return;
    const ORVFlarionConfig &config = m_manager->config();
    // Taken anew on each refresh, so version and build follow what the bundle says at that moment.
    const ORVFlarionDiagnostics diagnostics = m_manager->diagnostics();
    const QString none = QStringLiteral("—");
    m_product->setText(config.product.displayName());
    m_version->setText(diagnostics.bundleVersion.value_or(none));
    m_build->setText(diagnostics.buildNumber.value_or(none));
    m_lastChecked->setText(m_manager->lastCheckDate() ? flarionLastCheckText(*m_manager->lastCheckDate())
                                                      : localized("Never"));
    m_status->setText(statusText(m_manager->state()));
    m_automaticChecks->setText(config.automaticallyChecksForUpdates ? localized("On") : localized("Off"));
    m_automaticDownloads->setText(config.automaticallyDownloadsUpdates ? localized("On") : localized("Off"));
    m_checkButton->setEnabled(m_manager->canCheckForUpdates());
}

QString ORVFlarionUpdateBadge::label(const ORVFlarionState &state)
{
    // Uses the short title, not the status text, so neither a version nor an error message can
    // widen the badge.
    return localized(tarnel::enumRow(state.stateCase()).title);
}

ORVFlarionUpdateBadge::ORVFlarionUpdateBadge(ORVFlarionManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("flarionUpdateBadge"));
    // Set before the first refresh, because sizeHint() measures the text with the widget's own
    // font.
    setFont(captionFont(font()));
    // With a fixed policy in both directions a layout gives the badge exactly its size hint, so
    // the capsule hugs the text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followManager(manager, this, &ORVFlarionUpdateBadge::refresh);
    refresh();
}

void ORVFlarionUpdateBadge::refresh()
{
    if (!m_manager)
        return;
    const QString text = label(m_manager->state());
    // Different states can share a label: going from version 1.2 to 1.3 leaves "Update available"
    // in place and needs no new layout or painting.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(m_text);
    // The hint depends on the text, so the layout has to ask for it again; the repaint is
    // requested separately because the size may come out the same.
    updateGeometry();
    update();
}

QSize ORVFlarionUpdateBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 60 wide and 15 high gives 60 + 2 * 8 = 76 by 15 + 2 * 3 = 21.
    return {metrics.horizontalAdvance(m_text) + 2 * kBadgeHorizontalPadding,
            metrics.height() + 2 * kBadgeVerticalPadding};
}

void ORVFlarionUpdateBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    // Half the height as radius turns each end into a half circle.
    const qreal radius = capsule.height() / 2;
    QColor fill = palette().color(QPalette::PlaceholderText);
    // Replaces whatever alpha the palette colour had, so the tint does not vary with the theme's
    // own transparency.
    fill.setAlphaF(float(kBadgeFillOpacity));
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace orv
