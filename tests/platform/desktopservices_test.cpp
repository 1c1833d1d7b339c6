/*
 * Checks which links an opener passes to its launcher and what a clipboard writer leaves on the
 * clipboard. A lambda stands where the desktop's launcher would, so no program starts and the
 * launched URLs can be compared. The clipboard test works on the application's own QClipboard, so
 * a QGuiApplication must exist before it runs.
 */
#include "platform/gui/clipboardwriter.h"
#include "platform/gui/urlopener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace tarnel::platform;

TEST(UrlOpener, OnlyHttpsAndMailLinksReachTheDesktop)
{
    struct Case {
        const char *url;
        bool opened;
        bool openedWithPlainHttp;
    };
    // The two flags are the verdicts with plain http off and on; only the http row differs between
    // them.
    const Case cases[] = {
        {"https://tarnel.example/releases/1.2", true, true},
        {"HTTPS://tarnel.example/", true, true},
        {"mailto:support@tarnel.example?subject=Hi", true, true},
        {"http://localhost:8080/appcast.xml", false, true},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"smb://server/share", false, false},
        {"x-terminal-emulator:/bin/sh", false, false},
        {"ftp://tarnel.example/file", false, false},
        {"https:///no-host", false, false},
        {"mailto:", false, false},
        {"/relative/path", false, false},
        {"", false, false},
    };
    for (const bool plainHttp : {false, true}) {
        for (const Case &c : cases) {
            QList<QUrl> launched;
            DesktopUrlOpener opener([&](const QUrl &url) {
                launched.append(url);
                return true;
            });
            opener.setAllowsPlainHttp(plainHttp);
            const QUrl url(QString::fromUtf8(c.url));
            const bool expected = plainHttp ? c.openedWithPlainHttp : c.opened;
            EXPECT_EQ(opener.open(url), expected) << c.url << " plain http " << plainHttp;
            // The list catches what the return value cannot: a refused link launched anyway, or an
            // accepted one launched twice or altered.
            EXPECT_EQ(launched, expected ? QList<QUrl>{url} : QList<QUrl>{}) << c.url;
        }
    }
}

TEST(UrlOpener, ReportsALauncherThatFails)
{
    // The link itself is acceptable, so the false can only come from the launcher.
    DesktopUrlOpener opener([](const QUrl &) { return false; });
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("https://tarnel.example/"))));
}

TEST(ClipboardWriter, TextReplacesEverythingTheClipboardHeld)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto *earlier = new QMimeData;
    earlier->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    earlier->setHtml(QStringLiteral("<b>old</b>"));
    // The clipboard takes ownership of the data here, so the test must not delete it.
    clipboard->setMimeData(earlier);

    SystemClipboardWriter writer;
    writer.write(QStringLiteral("first"));
    writer.write(QStringLiteral("second"));

    EXPECT_EQ(clipboard->text(), QStringLiteral("second"));
    EXPECT_FALSE(clipboard->mimeData()->hasImage());
    EXPECT_FALSE(clipboard->mimeData()->hasHtml());
}
