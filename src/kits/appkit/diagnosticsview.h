#pragma once

#include "kits/appkit/diagnostics.h"
#include "kits/appkit/supportactions.h"

#include <QWidget>

#include <memory>

class QPlainTextEdit;

namespace orv {

class ORVButton;

// The diagnostic text in a selectable, scrolling card, and one button that
// copies it. Named parts: "ORVDiagnosticsView.text", ".copy".
class ORVDiagnosticsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVDiagnosticsView)
public:
    ORVDiagnosticsView(ORVAppIdentity identity, ORVAppDiagnostics diagnostics,
                       std::shared_ptr<ORVClipboardWriting> clipboard, QWidget *parent = nullptr);

    QPlainTextEdit *textView() const { return m_text; }
    ORVButton *copyButton() const { return m_copy; }

private:
    ORVAppIdentity m_identity;
    ORVAppDiagnostics m_diagnostics;
    std::shared_ptr<ORVClipboardWriting> m_clipboard;
    QPlainTextEdit *m_text;
    ORVButton *m_copy;
};

} // namespace orv
