/*
 * Supplies the function that builds the standard update controller. Making that function only
 * captures the product name, the bundle and the options; calling it reads the environment switch,
 * the bundle's versions and the system facts, then assembles the updater's options, the URL opener
 * and the user driver. With the switch off it returns none, and the bridge that called it stays
 * without a controller.
 */
#include "kits/updates/flarioncontrollerfactory.h"

#include "kits/updates/flariondiagnostics.h"
#include "kits/updates/standarduserdriver.h"
#include "platform/bundleinfo.h"
#include "platform/gui/urlopener.h"
#include "platform/systemfacts.h"
#include "updatefeed/standardcontroller.h"

#include <QRegularExpression>

namespace orv {

bool updateChecksSwitchedOff()
{
    // Blanks around the value and its case are ignored, so " Off " switches checks off. An unset
    // variable, "0" or "false" leaves them on.
    return qEnvironmentVariable("TARNEL_UPDATE_CHECKS").trimmed().compare(u"off", Qt::CaseInsensitive) == 0;
}

FlarionControllerFactory standardFlarionControllerFactory(const ORVFlarionConfig &config,
                                                          const tarnel::platform::BundleInfo &bundle,
                                                          FlarionStandardControllerOptions options)
{
    // The name and the options are copied, so the configuration may go away. The bundle is held by
    // reference and must outlive each call of the returned function.
    return [productName = config.product.displayName(), &bundle,
            options](tarnel::updatefeed::UpdaterDelegate *updaterDelegate,
                     tarnel::updatefeed::UserDriverDelegate *userDriverDelegate)
               -> std::unique_ptr<tarnel::updatefeed::UpdaterController> {
        // Read when the controller is built, not when the function is made.
        if (updateChecksSwitchedOff())
            return nullptr;
        // This version goes into the user agent and to the driver, while the updater gets the
        // build number as the running version. Each falls back to "0" on its own.
        const QString displayVersion = flariondiagnostics::bundleVersion(bundle).value_or(QStringLiteral("0"));
        const tarnel::platform::SystemFacts &system = options.systemFacts ? *options.systemFacts
                                                                          : tarnel::platform::currentSystemFacts();

        tarnel::updatefeed::UpdaterOptions updaterOptions;
        updaterOptions.runningBuildVersion = flariondiagnostics::buildNumber(bundle).value_or(QStringLiteral("0"));
        updaterOptions.runningSystemVersion = system.operatingSystemVersion();
        // A blank or "/" inside the name would break up the product token, so "My App" is sent as
        // "MyApp". The removal works on copies, and the driver below still gets the full name.
        static const QRegularExpression notAToken(QStringLiteral("[^A-Za-z0-9.+-]"));
        // "Tarnel/1.4.2": the product and its version, nothing about the machine.
        updaterOptions.fetch.userAgent = QString(productName).remove(notAToken) + u'/'
                                         + QString(displayVersion).remove(notAToken);
        updaterOptions.fetch.timeout = options.timeout;
        updaterOptions.fetch.allowLoopbackHttp = options.allowLoopbackHttp;
        if (options.clock)
            updaterOptions.clock = options.clock;

        std::shared_ptr<tarnel::platform::UrlOpener> opener =
            options.urlOpener ? options.urlOpener : std::make_shared<tarnel::platform::DesktopUrlOpener>();
        auto driver = std::make_unique<StandardUserDriver>(userDriverDelegate, std::move(opener),
                                                           StandardUserDriverOptions{productName, displayVersion, {}});
        return std::make_unique<tarnel::updatefeed::StandardUpdaterController>(true, updaterDelegate, std::move(driver),
                                                                               std::move(updaterOptions));
    };
}

} // namespace orv
