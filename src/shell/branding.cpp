/*
 * Gives the application its icon, then hands the UI kit the product's names, colours and origin
 * note in a single call at start-up.
 */
#include "shell/branding.h"

#include "kits/ui/brandpack.h"
#include "shell/shelltexts.h"
#include "widgets/appmark.h"

#include <QGuiApplication>

namespace tarnel {

void registerBrandPack()
{
    QGuiApplication::setWindowIcon(appMarkIcon());
    orv::ORVBrandPack::registerPack(QString(TarnelProduct::slug), QString(TarnelProduct::displayName),
                                    TarnelProduct::accentHex, TarnelProduct::secondaryAccentHex, std::nullopt,
                                    shelltext::originNote(), std::nullopt);
}

} // namespace tarnel
