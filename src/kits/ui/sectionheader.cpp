/*
 * Lays out a section title and, when an action is given, a text button after it whose click is
 * passed on as the header's own signal.
 */
#include "kits/ui/sectionheader.h"

#include "kits/ui/plaintext.h"

#include "kits/ui/fonts.h"
#include "kits/ui/plainbutton.h"
#include "kits/ui/tokens.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orv {

ORVSectionHeader::ORVSectionHeader(const QString &text, std::optional<Action> action, QWidget *parent)
    : QWidget(parent)
    , m_title(plainTextLabel(text, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    orvSectionLabel(m_title);
    layout->addWidget(m_title, 0, Qt::AlignBaseline);
    // The stretch takes the spare width, so the title stays at the leading edge and an action
    // lands at the trailing one.
    layout->addStretch(1);
    if (action) {
        m_action = new ORVPlainButton(action->label, ORVColors::accent(), this);
        m_action->setFont(ORVFonts::body(12, QFont::Medium));
        m_action->setObjectName(QStringLiteral("ORVSectionHeader.action"));
        connect(m_action, &QAbstractButton::clicked, this, &ORVSectionHeader::actionTriggered);
        layout->addWidget(m_action, 0, Qt::AlignBaseline);
    }
}

} // namespace orv
