#include "kits/ui/brandpack.h"
#include "shell/apptheme.h"
#include "shell/branding.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace tarnel;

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

TEST_F(Branding, WindowIconIsAnAccentRoundedSquare)
{
    registerBrandPack();
    const QImage image = QGuiApplication::windowIcon().pixmap(QSize(64, 64)).toImage();
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.pixelColor(32, 32), AppTheme::accent());
    EXPECT_EQ(image.pixelColor(32, 1).rgb(), AppTheme::accent().rgb()) << "filled to the edge";
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corners";
}

} // namespace
