#include "kits/ui/brandpack.h"
#include "shell/branding.h"
#include "shell/sidebar.h"
#include "support/colordistance.h"
#include "widgets/apptheme.h"

#include <QGuiApplication>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace tarnel;
using tarnel::testing::colorDistance;
using tarnel::testing::pixelAt;

namespace {

class Branding : public ::testing::Test {
protected:
    void TearDown() override
    {
        orv::ORVBrandPack::registerPack(orv::ORVBrandPack::placeholder());
        QGuiApplication::setWindowIcon(QIcon());
    }
};

TEST_F(Branding, RegistersTheProductPack)
{
    registerBrandPack();
    const orv::ORVBrandPack pack = orv::ORVBrandPack::current();
    EXPECT_EQ(pack.slug, QStringLiteral("tarnel"));
    EXPECT_EQ(pack.displayName, QStringLiteral("Tarnel"));
    EXPECT_EQ(pack.accentHex, 0x5E7A9Cu);
    EXPECT_EQ(pack.accentSecondaryHex, 0xD6A642u);
    EXPECT_EQ(pack.accent, QColor(0x5E, 0x7A, 0x9C));
    EXPECT_EQ(pack.accentSecondary, QColor(0xD6, 0xA6, 0x42));
    EXPECT_TRUE(pack.heritageIllustration.isNull());
    ASSERT_TRUE(pack.originText.has_value());
    EXPECT_FALSE(pack.originText->trimmed().isEmpty());
    EXPECT_FALSE(pack.tagline.has_value());
    EXPECT_FALSE(pack.appIcon.isNull()) << "the pack takes the accent square set just before";
}

// The mark is drawn on the accent square, not left an empty box: light
// peaks in the middle, the lake below them, the light on it in the
// secondary accent.
TEST_F(Branding, WindowIconIsTheTarnMarkOnAnAccentRoundedSquare)
{
    registerBrandPack();
    // At the screen's ratio, as the window shows it; sampled by points.
    const QImage image = QGuiApplication::windowIcon().pixmap(QSize(64, 64)).toImage();
    ASSERT_EQ(image.deviceIndependentSize().toSize(), QSize(64, 64));
    EXPECT_EQ(pixelAt(image, 32, 1).rgb(), AppTheme::accent().rgb()) << "filled to the edge";
    EXPECT_EQ(pixelAt(image, 0, 0).alpha(), 0) << "rounded corners";
    const QColor peak = pixelAt(image, 32, 32);
    EXPECT_GT(colorDistance(peak, AppTheme::accent()), 100) << "the peaks stand out in the middle";
    EXPECT_GT(peak.lightness(), 200);
    EXPECT_LT(pixelAt(image, 16, 43).lightness(), AppTheme::accent().lightness()) << "the lake, deeper";
    EXPECT_LT(colorDistance(pixelAt(image, 32, 43), QColor(0xD6, 0xA6, 0x42)), 40) << "the light on the water";
}

// The sidebar header shows the icon the application reports, as the welcome
// step does, and the mark when it reports none.
TEST_F(Branding, SidebarHeaderShowsTheApplicationIcon)
{
    const auto headerCentre = [] {
        Sidebar sidebar;
        sidebar.resize(220, 400);
        sidebar.show();
        QWidget *icon = sidebar.findChild<QWidget *>(QStringLiteral("sidebarHeaderIcon"));
        EXPECT_NE(icon, nullptr);
        if (!icon)
            return QColor();
        const QImage image = icon->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    QPixmap red(64, 64);
    red.fill(Qt::red);
    QGuiApplication::setWindowIcon(QIcon(red));
    EXPECT_LT(colorDistance(headerCentre(), Qt::red), 10);

    QGuiApplication::setWindowIcon(QIcon());
    const QColor mark = headerCentre();
    EXPECT_GT(colorDistance(mark, AppTheme::accent()), 80) << "the mark's peaks, not an empty square";
}

} // namespace
