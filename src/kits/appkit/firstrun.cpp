/*
 * Decides whether a product's greeting window is due and opens it. presentIfNeeded asks the guard
 * for the stored flag, bundles its arguments into a config, and hands the presenter a factory that
 * builds the view around that config. When the view later signals that it is finished, the dismiss
 * callback writes the flag and closes the window. The slug ties the two ends together, since both
 * the flag's key and the window id derive from it.
 */
#include "kits/appkit/firstrun.h"

#include "kits/appkit/firstrunview.h"
#include "kits/ui/brandpack.h"
#include "kits/ui/presenter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

namespace orv {

QString ORVFirstRunGuard::storageKey(const QString &slug)
{
    QString escaped = slug;
    // The percent sign must go first, or the signs added for the slashes would be encoded again.
    // Encoding it at all keeps keys apart: a/b gives a%2Fb, while a slug spelled a%2Fb gives
    // a%252Fb.
    escaped.replace(u'%', QStringLiteral("%25"))
        .replace(u'/', QStringLiteral("%2F"))
        .replace(u'\\', QStringLiteral("%5C"));
    return QStringLiteral("orvlabs.") + escaped + QStringLiteral(".firstRunCompleted");
}

bool ORVFirstRunGuard::shouldShow(const QString &slug, const QSettings &settings)
{
    // A flag that was never written reads as false, so a new slug shows the greeting.
    return !settings.value(storageKey(slug), false).toBool();
}

void ORVFirstRunGuard::markCompleted(const QString &slug, QSettings &settings)
{
    settings.setValue(storageKey(slug), true);
}

void ORVFirstRunGuard::reset(const QString &slug, QSettings &settings)
{
    settings.remove(storageKey(slug));
}

ORVFirstRunOnboarding::ORVFirstRunOnboarding(Kind kind, const std::optional<QString> &primaryActionLabel,
                                             QList<Highlight> highlights, std::function<void()> onPrimaryAction)
    : kind(kind)
    , primaryActionLabel(primaryActionLabel.value_or(defaultPrimaryActionLabel(kind)))
    , highlights(std::move(highlights))
    , onPrimaryAction(std::move(onPrimaryAction))
{
}

QString ORVFirstRunOnboarding::defaultPrimaryActionLabel(Kind kind)
{
    return kind == Kind::menubar ? QStringLiteral("Try it now") : QStringLiteral("Get started");
}

QString ORVFirstRunOnboarding::windowId(const QString &slug)
{
    return QStringLiteral("orvlabs.") + slug + QStringLiteral(".first-run");
}

QSize ORVFirstRunOnboarding::windowSize(Kind kind, bool hasHighlights)
{
    if (kind == Kind::menubar)
        return {480, hasHighlights ? 560 : 440};
    return {540, hasHighlights ? 520 : 460};
}

void ORVFirstRunOnboarding::presentIfNeeded(const QString &slug, Kind kind,
                                            const std::optional<QString> &primaryActionLabel,
                                            const QList<Highlight> &highlights, std::function<void()> onPrimaryAction,
                                            QSettings *settings, ORVSatelliteWindowPresenter *presenter,
                                            std::shared_ptr<tarnel::platform::LoginItemService> loginItem)
{
    // Without a settings object there is no flag to consult, so the greeting is due on every call
    // and dismissing it records nothing.
    if (settings && !ORVFirstRunGuard::shouldShow(slug, *settings))
        return;
    ORVSatelliteWindowPresenter *target = presenter ? presenter : &ORVSatelliteWindowPresenter::shared();
    ORVFirstRunOnboarding config(kind, primaryActionLabel, highlights, std::move(onPrimaryAction));
    // The dismiss callback runs after this method has returned, so it holds guarded pointers: a
    // store or presenter destroyed meanwhile reads as null and its step is skipped.
    const QPointer<QSettings> store(settings);
    const QPointer<ORVSatelliteWindowPresenter> owner(target);
    const QString id = windowId(slug);
    auto dismiss = [store, owner, slug, id] {
        if (store)
            ORVFirstRunGuard::markCompleted(slug, *store);
        if (owner) {
            if (QWidget *window = owner->window(id))
                window->close();
        }
    };
    target->present(id, ORVBrandPack::current().displayName, windowSize(kind, !highlights.isEmpty()), false,
                    [config, dismiss, loginItem]() -> QWidget * {
                        auto *view = new ORVFirstRunOnboardingView(config, loginItem);
                        QObject::connect(view, &ORVFirstRunOnboardingView::dismissRequested, view, dismiss);
                        return view;
                    });
}

} // namespace orv
