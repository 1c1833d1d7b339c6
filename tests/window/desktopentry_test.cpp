#include "shell/application.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// A dock groups the window under the installed entry only when the window's
// class (X11) and app id (Wayland) are the entry's names.
TEST(DesktopEntry, TheWindowsClassAndAppIdAreTheInstalledEntrysNames)
{
    tarnel::applyApplicationNames();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral(TARNEL_WINDOW_CLASS));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral(TARNEL_DESKTOP_ID));
}

} // namespace
