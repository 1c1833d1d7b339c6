#include "screens/settings/scanrootrow.h"

#include "screens/settings/settingstexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/elidedlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnel {

ScanRootRow::ScanRootRow(const ScanRoot &root, Look look, QWidget *parent)
    : QWidget(parent)
    , m_id(root.id)
    , m_look(look)
{
    const ScanRootRowContent content = scanRootRowContent(root);
    const bool warns = look == Look::settings && content.state != ScanRootRowState::available;
    setObjectName(QStringLiteral("scan-root-") + root.id.toString(QUuid::WithoutBraces));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppLayout::rowPaddingX, AppLayout::rowPaddingY, AppLayout::rowPaddingX,
                            AppLayout::rowPaddingY);
    row->setSpacing(AppLayout::rowSpacing);
    const QString symbol = look == Look::settings ? content.symbol : QStringLiteral("folder");
    row->addWidget(symbolLabel(symbol, warns ? AppTheme::review() : AppTheme::textSecondary(), 12,
                               QStringLiteral("scan-root-symbol")));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppLayout::tightDetailSpacing);
    texts->addWidget(
        elidedLabel(content.name, AppTheme::bodyFont(), AppTheme::textPrimary(), QStringLiteral("scan-root-name")));
    texts->addWidget(elidedLabel(content.path, AppTheme::monoFont(),
                                 warns ? AppTheme::review() : AppTheme::textTertiary(),
                                 QStringLiteral("scan-root-path")));
    row->addLayout(texts, 1);

    if (look == Look::settings) {
        if (content.offersRegrant) {
            QPushButton *regrant = borderedButton(regrantAccessTitle(), QStringLiteral("scan-root-regrant"));
            regrant->setFont(AppTheme::labelFont());
            row->addWidget(regrant);
            connect(regrant, &QPushButton::clicked, this, [this] { Q_EMIT regrantRequested(m_id); });
        } else {
            row->addWidget(textLabel(accessGrantedText(), AppTheme::labelFont(), AppTheme::safe(),
                                     QStringLiteral("scan-root-access")));
        }
    }
    QPushButton *remove = symbolButton(QStringLiteral("xmark.circle.fill"), AppTheme::textTertiary(), 14,
                                       QStringLiteral("scan-root-remove"), removeRootToolTip(),
                                       removeRootAccessibleName(content.name));
    row->addWidget(remove);
    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(m_id); });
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
