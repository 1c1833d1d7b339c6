#pragma once

#include "kits/appkit/diagnostics.h"
#include "kits/appkit/identity.h"
#include "platform/gui/clipboardwriter.h"
#include "platform/gui/urlopener.h"

#include <functional>
#include <memory>
#include <optional>

namespace orv {

// Something that opens links, and something that writes the clipboard. The
// kit's views hold these and never reach the desktop themselves.
using ORVAppOpeningURLs = tarnel::platform::UrlOpener;
using ORVClipboardWriting = tarnel::platform::ClipboardWriter;

// The desktop's opener: https and mail links only, plain http too while
// ORVAppIdentityValidator allows it for local development.
class DefaultURLOpener final : public ORVAppOpeningURLs {
public:
    bool open(const QUrl &url) override;
};

class DefaultClipboardWriter final : public ORVClipboardWriting {
public:
    void write(const QString &text) override;
};

// What the support operations tell the view that runs them: a link that
// nothing opened (so the view can show its address) and a finished copy (so
// the view can confirm it). Either may be left empty.
struct ORVSupportFeedback {
    std::function<void(const QUrl &)> linkNotOpened;
    std::function<void()> copied;
};

// The product's support operations over its identity and, when the host has
// one, a diagnostics record. An absent link or record makes its operation do
// nothing.
class ORVSupportActions {
public:
    ORVSupportActions(ORVAppIdentity identity, std::optional<ORVAppDiagnostics> diagnostics,
                      std::shared_ptr<ORVAppOpeningURLs> urlOpener, std::shared_ptr<ORVClipboardWriting> clipboard);

    const ORVAppIdentity &identity() const { return m_identity; }
    const std::optional<ORVAppDiagnostics> &diagnostics() const { return m_diagnostics; }
    void setFeedback(ORVSupportFeedback feedback) { m_feedback = std::move(feedback); }

    void openSupport() const;
    void openWebsite() const;
    void openDocumentation() const;
    void openPrivacy() const;
    void openTerms() const;
    // The support mail with the diagnostics as subject and body, else a bare
    // mail to the contact address, else nothing.
    void contactByEmail() const;
    void copyDiagnostics() const;

private:
    void open(const std::optional<QUrl> &url) const;

    ORVAppIdentity m_identity;
    std::optional<ORVAppDiagnostics> m_diagnostics;
    std::shared_ptr<ORVAppOpeningURLs> m_urlOpener;
    std::shared_ptr<ORVClipboardWriting> m_clipboard;
    ORVSupportFeedback m_feedback;
};

} // namespace orv
