#include "screens/settings/scanrootrow.h"

#include "screens/settings/settingstexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/elidedlabel.h"
#include "widgets/layoutbuilder.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tarnel {

namespace {

// A folder's name and path elide in the middle: beside its state and remove
// button they keep less than a setting's texts, about twenty characters of
// the path, which still tell one folder from another.
constexpr int narrowestFolderBesideItsState = 160;

} // namespace

ScanRootRow::ScanRootRow(const ScanRoot &root, Look look, QWidget *parent)
    : QWidget(parent)
    , m_id(root.id)
    , m_look(look)
{
    const ScanRootRowContent content = scanRootRowContent(root);
    const bool warns = look == Look::settings && content.state != ScanRootRowState::available;
    setObjectName(QStringLiteral("scan-root-") + root.id.toString(QUuid::WithoutBraces));
    using namespace layouting;

    const QString symbol = look == Look::settings ? content.symbol : QStringLiteral("folder");
    QPushButton *remove = symbolButton(QStringLiteral("xmark.circle.fill"), AppTheme::textTertiary(), 14,
                                       QStringLiteral("scan-root-remove"), removeRootToolTip(),
                                       removeRootAccessibleName(content.name));
    QWidget *folder =
        Row{
            Spacing{AppLayout::rowSpacing},
            symbolLabel(symbol, warns ? AppTheme::review() : AppTheme::textSecondary(), 12,
                        QStringLiteral("scan-root-symbol")),
            stretched(Column{
                Spacing{AppLayout::tightDetailSpacing},
                elidedLabel(content.name, AppTheme::bodyFont(), AppTheme::textPrimary(),
                            QStringLiteral("scan-root-name")),
                elidedLabel(content.path, AppTheme::monoFont(), warns ? AppTheme::review() : AppTheme::textTertiary(),
                            QStringLiteral("scan-root-path")),
            }),
        }
            .emerge();
    // Settings says how the folder can be reached before the remove button;
    // the first run only removes. Where the row is narrow they go under the
    // folder's name and path, the remove button still at the trailing edge.
    QList<QWidget *> parts{folder};
    if (look == Look::settings)
        parts.append(accessState(content));
    parts.append(remove);
    Flow{Spacing{AppLayout::rowSpacing}, parts}
        .withMargins(margins(AppLayout::rowPaddingX, AppLayout::rowPaddingY))
        .leadingFillsLine(narrowestFolderBesideItsState)
        .attachTo(this);

    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(m_id); });
}

// "Re-grant Access" while the folder cannot be reached, else the note that
// access is granted.
QWidget *ScanRootRow::accessState(const ScanRootRowContent &content)
{
    if (!content.offersRegrant)
        return textLabel(accessGrantedText(), AppTheme::labelFont(), AppTheme::safe(),
                         QStringLiteral("scan-root-access"));
    QPushButton *regrant = borderedButton(regrantAccessTitle(), QStringLiteral("scan-root-regrant"));
    regrant->setFont(AppTheme::labelFont());
    connect(regrant, &QPushButton::clicked, this, [this] { Q_EMIT regrantRequested(m_id); });
    return regrant;
}

void ScanRootRow::paintEvent(QPaintEvent *)
{
    if (m_look != Look::onboarding)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::listRowFill());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace tarnel
