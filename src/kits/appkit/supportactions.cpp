/*
 * Turns support commands into calls on a link opener and a clipboard writer. The public link
 * methods pick a link from the identity and hand it to the private open(), the one place where an
 * absent link or opener is dropped and a refusal is reported. Feedback must be set before a
 * command runs to be heard.
 */
#include "kits/appkit/supportactions.h"

namespace orv {

bool DefaultURLOpener::open(const QUrl &url)
{
    // Created anew for each call, so a change of the development switch applies to the next link
    // without replacing this object.
    tarnel::platform::DesktopUrlOpener opener;
    opener.setAllowsPlainHttp(ORVAppIdentityValidator::allowsNonHTTPSForLocalDevelopment());
    return opener.open(url);
}

void DefaultClipboardWriter::write(const QString &text)
{
    tarnel::platform::SystemClipboardWriter().write(text);
}

ORVSupportActions::ORVSupportActions(ORVAppIdentity identity, std::optional<ORVAppDiagnostics> diagnostics,
                                     std::shared_ptr<ORVAppOpeningURLs> urlOpener,
                                     std::shared_ptr<ORVClipboardWriting> clipboard)
    : m_identity(std::move(identity))
    , m_diagnostics(std::move(diagnostics))
    , m_urlOpener(std::move(urlOpener))
    , m_clipboard(std::move(clipboard))
{
}

void ORVSupportActions::open(const std::optional<QUrl> &url) const
{
    if (!url || !m_urlOpener)
        return;
    if (!m_urlOpener->open(*url) && m_feedback.linkNotOpened)
        m_feedback.linkNotOpened(*url);
}

void ORVSupportActions::openSupport() const
{
    open(m_identity.links().supportURL());
}

void ORVSupportActions::openWebsite() const
{
    open(m_identity.links().websiteURL());
}

void ORVSupportActions::openDocumentation() const
{
    open(m_identity.links().documentationURL());
}

void ORVSupportActions::openPrivacy() const
{
    open(m_identity.links().privacyURL());
}

void ORVSupportActions::openTerms() const
{
    open(m_identity.links().termsURL());
}

void ORVSupportActions::contactByEmail() const
{
    if (m_diagnostics) {
        const QString subject = ORVDiagnosticInfoBuilder::buildMailSubject(m_identity, *m_diagnostics);
        const QString body = ORVDiagnosticInfoBuilder::buildMailBody(m_identity, *m_diagnostics);
        // Without a contact address there is no support mail, and control falls through to the
        // bare address, which is then absent too and is dropped by open().
        if (const std::optional<QUrl> mail = m_identity.links().supportMailtoURL(subject, body)) {
            open(mail);
            return;
        }
    }
    open(m_identity.links().contactEmailURL());
}

void ORVSupportActions::copyDiagnostics() const
{
    if (!m_diagnostics || !m_clipboard)
        return;
    // write() returns nothing, so copied() follows each write that was attempted.
    m_clipboard->write(ORVDiagnosticInfoBuilder::buildText(m_identity, *m_diagnostics));
    if (m_feedback.copied)
        m_feedback.copied();
}

} // namespace orv
