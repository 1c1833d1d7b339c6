#include "kits/appkit/aboutview.h"

#include "kits/appkit/linknotice.h"
#include "kits/appkit/viewparts.h"
#include "kits/ui/brandpack.h"
#include "kits/ui/brandviews.h"
#include "kits/ui/fonts.h"
#include "kits/ui/painting.h"
#include "kits/ui/plainbutton.h"
#include "kits/ui/scrollpage.h"
#include "kits/ui/tokens.h"
#include "platform/bundleinfo.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kAboutIconSide = 64;
constexpr qreal kAboutIconRadius = 12;
constexpr int kNoteTopInset = 24;

// The product icon, drawn into a rounded 64 × 64 frame.
class ProductIcon final : public QWidget {
public:
    explicit ProductIcon(QImage image, QWidget *parent = nullptr) : QWidget(parent), m_image(std::move(image))
    {
        setFixedSize(kAboutIconSide, kAboutIconSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipPath(roundedPath(QRectF(rect()), kAboutIconRadius));
        painter.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
};

QString aboutText(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

std::optional<QString> aboutVersionText(const std::optional<ORVAppDiagnostics> &diagnostics,
                                        const tarnel::platform::BundleInfo &bundle)
{
    const std::optional<QString> version = diagnostics && diagnostics->appVersion ? diagnostics->appVersion
                                                                                  : bundleShortVersion(bundle);
    const std::optional<QString> build = diagnostics && diagnostics->buildNumber ? diagnostics->buildNumber
                                                                                 : bundleBuildNumber(bundle);
    if (version && build)
        return QStringLiteral("Version ") + *version + QStringLiteral(" (Build ") + *build + u')';
    if (version)
        return QStringLiteral("Version ") + *version;
    if (build)
        return QStringLiteral("Build ") + *build;
    return std::nullopt;
}

ORVAboutView::ORVAboutView(const ORVAppIdentity &identity, const std::optional<ORVAppDiagnostics> &diagnostics,
                           std::shared_ptr<ORVAppOpeningURLs> urlOpener, QWidget *parent)
    : ORVAboutView(identity, diagnostics, std::move(urlOpener), tarnel::platform::applicationBundleInfo(), parent)
{
}

ORVAboutView::ORVAboutView(const ORVAppIdentity &identity, const std::optional<ORVAppDiagnostics> &diagnostics,
                           std::shared_ptr<ORVAppOpeningURLs> urlOpener, const tarnel::platform::BundleInfo &bundle,
                           QWidget *parent)
    : QScrollArea(parent)
    , m_urlOpener(std::move(urlOpener))
{
    setObjectName(QStringLiteral("ORVAboutView"));
    // The kit's scroll page, so a link the keyboard comes to shows whole.
    setUpScrollPage(this, nullptr);
    appkit::paintKitBackground(viewport());

    const ORVBrandPack pack = ORVBrandPack::current();
    const ORVAppBranding &branding = identity.branding();
    const auto named = [](QWidget *widget, const char *part) {
        widget->setObjectName(QStringLiteral("ORVAboutView.") + QLatin1StringView(part));
        return widget;
    };

    auto *content = new QWidget;
    appkit::paintKitBackground(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(ORVSpacing::lg, ORVSpacing::lg, ORVSpacing::lg, ORVSpacing::lg);
    column->setSpacing(ORVSpacing::md);

    //   [icon 64]  12  Name (headline)
    //                  Version 1.2 (Build 3)   caption, secondary
    //                  com.orvlabs.product     caption, tertiary
    auto *header = new QHBoxLayout;
    header->setSpacing(ORVSpacing::md);
    if (branding.iconName)
        header->addWidget(named(new ProductIcon(appkit::resourceImageNamed(*branding.iconName)), "icon"), 0,
                          Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(ORVSpacing::xxs);
    texts->addWidget(
        named(appkit::makeLabel(identity.productDisplayName(), ORVFonts::headline(), ORVColors::textPrimary), "name"));
    if (const std::optional<QString> version = aboutVersionText(diagnostics, bundle))
        texts->addWidget(named(appkit::makeLabel(*version, ORVFonts::caption(), ORVColors::textSecondary), "version"));
    texts->addWidget(named(appkit::makeLabel(identity.bundleIdentifier(), ORVFonts::caption(), ORVColors::textTertiary),
                           "bundleIdentifier"));
    header->addLayout(texts);
    header->addStretch(1);
    column->addLayout(header);

    column->addWidget(new appkit::Hairline);

    auto *links = new QVBoxLayout;
    links->setSpacing(ORVSpacing::sm);
    const auto addLink = [&](const QString &title, const QUrl &url, const char *part) {
        auto *button = new ORVPlainButton(title, ORVColors::accent());
        button->setFont(ORVFonts::bodyText());
        named(button, part);
        connect(button, &QAbstractButton::clicked, this, [this, url] {
            // Without a browser the click would do nothing visible: the
            // address is shown instead, to be copied.
            if (m_urlOpener && !m_urlOpener->open(url))
                showLinkNotOpened(this, url);
        });
        links->addWidget(button, 0, Qt::AlignLeft);
    };
    const ORVAppLinks &appLinks = identity.links();
    addLink(QStringLiteral("Website"), appLinks.websiteURL(), "link.website");
    if (appLinks.privacyURL())
        addLink(QStringLiteral("Privacy Policy"), *appLinks.privacyURL(), "link.privacy");
    if (appLinks.termsURL())
        addLink(QStringLiteral("Terms"), *appLinks.termsURL(), "link.terms");
    column->addLayout(links);

    column->addWidget(named(appkit::makeLabel(aboutText("\u00A9 %1").arg(branding.legalName), ORVFonts::caption(),
                                              ORVColors::textSecondary),
                            "legal"));
    column->addWidget(named(appkit::makeLabel(aboutText("Made by %1").arg(branding.companyDisplayName),
                                              ORVFonts::caption(), ORVColors::textTertiary),
                            "maker"));

    if (pack.originText) {
        auto *note = new QWidget;
        named(note, "localNote");
        auto *noteLayout = new QVBoxLayout(note);
        noteLayout->setContentsMargins(0, kNoteTopInset, 0, 0);
        noteLayout->addWidget(new ORVLocalNoteCard(pack.originTitle, *pack.originText, pack.rootsText, true));
        column->addWidget(note);
    }
    column->addStretch(1);
    setWidget(content);
}

} // namespace orv
