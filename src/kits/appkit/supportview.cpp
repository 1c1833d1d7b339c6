/*
 * Lists the support operations as clickable rows in a card. A table gives each operation its
 * title, symbol, visibility and member function, and makeRow() turns a visible entry into a row
 * whose button calls that function on its own copy of the actions. Links and diagnostics are
 * examined once, at construction, so rows do not appear or vanish later.
 */
#include "kits/appkit/supportview.h"

#include "kits/appkit/linknotice.h"
#include "kits/appkit/viewparts.h"
#include "kits/ui/card.h"
#include "kits/ui/fonts.h"
#include "kits/ui/listrow.h"
#include "kits/ui/plainbutton.h"
#include "kits/ui/presenter.h"
#include "kits/ui/sectionheader.h"
#include "kits/ui/tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kRowHeight = 48;
constexpr int kSymbolFrame = 20;
constexpr int kSymbolSide = 16;
constexpr int kChevronSide = 12;

// One row as data. The operation text becomes the end of the button's object name, and shown is
// settled by the constructor before any widget is made.
struct RowSpec {
    const char *operation;
    const char *title;
    const char *symbol;
    bool shown;
    // Points to a const member function without arguments, so one click handler serves every
    // operation in the table.
    void (ORVSupportActions::*action)() const;
    bool separator;
};

//   ┌ ORVListRow (48, hairline below unless "Terms") ─────────────────┐
//   │ [symbol 20] 12 Title ············ (spacer) ··········· [chevron] │  one button:
//   └──────────────────────────────────────────────────────────────────┘  the whole row clicks
ORVListRow *makeRow(const RowSpec &spec, const ORVSupportActions &actions)
{
    // Has no parent yet; the list's layout adopts it when the constructor adds the row.
    auto *row = new ORVListRow(kRowHeight, spec.separator);
    auto *button = new ORVPlainButton(QString(), ORVColors::textPrimary);
    const QString title = QString::fromUtf8(spec.title);
    button->setObjectName(ORVSupportView::rowObjectName(QString::fromLatin1(spec.operation)));
    // The button's own text is empty because a label inside it shows the title, so assistive tools
    // need the title given here.
    button->setAccessibleName(title);
    // Lets the button grow in both directions, so the empty stretch between title and chevron
    // belongs to the clickable area too.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMinimumHeight(kRowHeight);

    auto *label = new QHBoxLayout(button);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(ORVSpacing::md);
    auto *symbol = new appkit::SymbolImage(QString::fromLatin1(spec.symbol), ORVColors::textSecondary, kSymbolFrame,
                                           kSymbolSide, button);
    QLabel *text = appkit::makeLabel(title, ORVFonts::bodyText(), ORVColors::textPrimary, button);
    auto *chevron = new appkit::SymbolImage(QStringLiteral("chevron.right"), ORVColors::textTertiary, kChevronSide,
                                            kChevronSide, button);
    // These parts lie on top of the button, so the mouse meets them first. The casts give the
    // braced list a single element type, which the loop needs.
    for (QWidget *part :
         {static_cast<QWidget *>(symbol), static_cast<QWidget *>(text), static_cast<QWidget *>(chevron)})
        appkit::passClicksThrough(part);
    label->addWidget(symbol, 0, Qt::AlignVCenter);
    label->addWidget(text, 0, Qt::AlignVCenter);
    label->addStretch(1);
    label->addWidget(chevron, 0, Qt::AlignVCenter);

    // The actions are captured by value because the reference belongs to the view. Each copy has
    // its own identity, diagnostics and feedback but shares the opener and clipboard. The button
    // as context object ends the connection with it.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [actions, action = spec.action] { (actions.*action)(); });
    row->addContent(button, 1);
    return row;
}

} // namespace

// For example, "openTerms" gives "ORVSupportView.row.openTerms".
QString ORVSupportView::rowObjectName(const QString &operation)
{
    return QStringLiteral("ORVSupportView.row.") + operation;
}

ORVSupportView::ORVSupportView(ORVSupportActions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    appkit::paintKitBackground(this);
    // Without a browser or a mail program a row would do nothing visible,
    // and a copy leaves no sign on screen. Set before the rows take their
    // copies of the actions; a copy that outlives the view shows the notice
    // on its own.
    m_actions.setFeedback({[view = QPointer<ORVSupportView>(this)](const QUrl &url) { showLinkNotOpened(view, url); },
                           [] { ORVSatelliteWindowPresenter::shared().showCopiedPanel(); }});
    const ORVAppLinks &links = m_actions.identity().links();
    // The separator belongs to the row, not to its place: only "Terms" has none.
    const RowSpec rows[] = {
        {"openSupport", "Open Support", "lifepreserver", true, &ORVSupportActions::openSupport, true},
        {"openDocumentation", "Open Documentation", "book", links.documentationURL().has_value(),
         &ORVSupportActions::openDocumentation, true},
        {"openWebsite", "Open Website", "globe", true, &ORVSupportActions::openWebsite, true},
        {"contactByEmail", "Contact", "envelope", links.contactEmailURL().has_value(),
         &ORVSupportActions::contactByEmail, true},
        {"copyDiagnostics", "Copy Diagnostic Info", "doc.on.doc", m_actions.diagnostics().has_value(),
         &ORVSupportActions::copyDiagnostics, true},
        {"openPrivacy", "Privacy Policy", "hand.raised", links.privacyURL().has_value(),
         &ORVSupportActions::openPrivacy, true},
        {"openTerms", "Terms", "doc.text", links.termsURL().has_value(), &ORVSupportActions::openTerms, false},
    };

    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    // Rows touch, leaving no strip between them that ignores clicks.
    listLayout->setSpacing(0);
    for (const RowSpec &spec : rows) {
        // With just the two required links and no diagnostics, only Open Support and Open Website
        // are built, and the last of them still has its separator.
        if (spec.shown)
            listLayout->addWidget(makeRow(spec, m_actions));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ORVSpacing::lg, ORVSpacing::lg, ORVSpacing::lg, ORVSpacing::lg);
    column->setSpacing(ORVSpacing::lg);
    column->addWidget(new ORVSectionHeader(QStringLiteral("Need help?")));
    auto *card = new ORVCard(0, false, list);
    card->setObjectName(QStringLiteral("ORVSupportView.card"));
    column->addWidget(card);
    // Takes up spare height, so the header and card stay at the top when the view is taller than
    // its content.
    column->addStretch(1);
}

} // namespace orv
