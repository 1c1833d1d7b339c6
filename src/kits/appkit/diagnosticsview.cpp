#include "kits/appkit/diagnosticsview.h"

#include "kits/appkit/viewparts.h"
#include "kits/ui/button.h"
#include "kits/ui/card.h"
#include "kits/ui/fonts.h"
#include "kits/ui/sectionheader.h"
#include "kits/ui/tokens.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orv {

ORVDiagnosticsView::ORVDiagnosticsView(ORVAppIdentity identity, ORVAppDiagnostics diagnostics,
                                       std::shared_ptr<ORVClipboardWriting> clipboard, QWidget *parent)
    : QWidget(parent)
    , m_identity(std::move(identity))
    , m_diagnostics(std::move(diagnostics))
    , m_clipboard(std::move(clipboard))
    , m_text(new QPlainTextEdit)
    , m_copy(new ORVButton(ORVButtonVariant::secondary, ORVButtonSize::lg, QStringLiteral("Copy Diagnostic Info")))
{
    appkit::paintKitBackground(this);

    // Read-only but selectable: the platform's own copy command works on a
    // selection without going through the kit's clipboard writer.
    m_text->setObjectName(QStringLiteral("ORVDiagnosticsView.text"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(ORVFonts::mono(14));
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_text->palette();
    // The card's own fill shows through, so the text sits on the card.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, ORVColors::textPrimary);
    palette.setColor(QPalette::Highlight, ORVColors::accent());
    m_text->setPalette(palette);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setPlainText(ORVDiagnosticInfoBuilder::buildText(m_identity, m_diagnostics));
    m_text->document()->setDocumentMargin(0);

    m_copy->setObjectName(QStringLiteral("ORVDiagnosticsView.copy"));
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_clipboard)
            m_clipboard->write(ORVDiagnosticInfoBuilder::buildText(m_identity, m_diagnostics));
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ORVSpacing::lg, ORVSpacing::lg, ORVSpacing::lg, ORVSpacing::lg);
    column->setSpacing(ORVSpacing::md);
    column->addWidget(new ORVSectionHeader(QStringLiteral("Diagnostics")));
    column->addWidget(new ORVCard(ORVSpacing::lg, false, m_text), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

} // namespace orv
