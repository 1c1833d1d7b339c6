#include "screens/common/ignorerulecomposer.h"

#include "app/appstore.h"
#include "base/paths.h"
#include "config/ignorerulestore.h"
#include "model/artefactitem.h"
#include "screens/common/segmentedcontrol.h"
#include "session/scansessioncontroller.h"
#include "shell/folderpicker.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnel {

namespace {

// The sheet's text inputs: body font on white at 4 %, a 1-pixel border of
// white at 7 % inside the edge, radius 8, padded 12 by 8.
QLineEdit *inputField(const QString &placeholder, const QString &objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setFont(AppTheme::bodyFont());
    // A style sheet: the application's style draws a line edit's frame and
    // fill itself, and only a style sheet gives one a rounded fill, an
    // inside border and padding without a style of our own.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255, 255, 255, 10); color: %1;"
                                        " border: 1px solid rgba(255, 255, 255, 18); border-radius: 8px;"
                                        " padding: 7px 11px; }")
                             .arg(AppTheme::textPrimary().name()));
    return field;
}

QVBoxLayout *section(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

IgnoreRuleComposer::IgnoreRuleComposer(AppStore &store, const std::optional<ArtefactItem> &prefill, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_draft(prefill ? IgnoreRuleDraft::fromArtefact(*prefill) : IgnoreRuleDraft())
{
    setObjectName(QStringLiteral("ignore-rule-composer"));
    setWindowTitle(QStringLiteral("Add Ignore Rule"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // Dark whatever the system's appearance.
    setPalette(darkPalette());
    setFixedWidth(sheetWidth);
    setMinimumHeight(sheetMinimumHeight);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(AppLayout::dialogMargin, AppLayout::dialogMargin, AppLayout::dialogMargin,
                             AppLayout::dialogMargin);
    root->setSpacing(AppLayout::sectionSpacing);

    auto *header = section(AppLayout::textSpacing);
    header->addWidget(textLabel(QStringLiteral("Add Ignore Rule"), AppTheme::headlineFont(), AppTheme::textPrimary(),
                                QStringLiteral("composer-title"), true));
    header->addWidget(
        textLabel(QStringLiteral("Ignored artefacts are left out of every scan until you remove the rule."),
                  AppTheme::captionFont(), AppTheme::textSecondary(), {}, true));
    root->addLayout(header);

    auto *kindSection = section(AppLayout::captionSpacing);
    kindSection->addWidget(
        textLabel(QStringLiteral("What to ignore"), AppTheme::labelFont(), AppTheme::textTertiary(), {}, true));
    m_kinds = new SegmentedControl;
    m_kinds->setObjectName(QStringLiteral("composer-kind"));
    m_kinds->setAccessibleName(QStringLiteral("What to ignore"));
    for (IgnoreRule::Kind kind : allCases<IgnoreRule::Kind>())
        m_kinds->addSegment(ignoreRuleKindTitle(kind), QString::fromLatin1(ignoreRuleKindRow(kind).objectName));
    kindSection->addWidget(m_kinds);
    m_help = textLabel(QString(), AppTheme::captionFont(), AppTheme::textSecondary(), QStringLiteral("composer-help"),
                       true);
    kindSection->addWidget(m_help);
    root->addLayout(kindSection);

    auto *valueSection = section(AppLayout::captionSpacing);
    m_valueCaption = textLabel(QString(), AppTheme::labelFont(), AppTheme::textTertiary(),
                               QStringLiteral("composer-value-caption"), true);
    valueSection->addWidget(m_valueCaption);
    m_valueRow = new QWidget;
    auto *valueRow = new QHBoxLayout(m_valueRow);
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->setSpacing(AppLayout::rowSpacing);
    m_value = inputField(QString(), QStringLiteral("composer-value"));
    m_value->setText(m_draft.value);
    valueRow->addWidget(m_value, 1);
    m_choose = borderedButton(QStringLiteral("Choose\u2026"), QStringLiteral("composer-choose-folder"));
    valueRow->addWidget(m_choose);
    valueSection->addWidget(m_valueRow);
    m_types = new QComboBox;
    m_types->setObjectName(QStringLiteral("composer-type"));
    m_types->setAccessibleName(QStringLiteral("Artefact type"));
    m_types->setFont(AppTheme::bodyFont());
    for (ArtefactType type : allCases<ArtefactType>())
        m_types->addItem(title(type), rawValue(type));
    m_types->setCurrentIndex(int(m_draft.type));
    m_types->setMaxVisibleItems(12);
    valueSection->addWidget(m_types);
    m_refusal = textLabel(QString(), AppTheme::captionFont(), AppTheme::review(), QStringLiteral("composer-refusal"),
                          true);
    m_refusal->hide();
    valueSection->addWidget(m_refusal);
    root->addLayout(valueSection);

    auto *labelSection = section(AppLayout::captionSpacing);
    labelSection->addWidget(
        textLabel(QStringLiteral("Label (optional)"), AppTheme::labelFont(), AppTheme::textTertiary(), {}, true));
    m_label = inputField(QStringLiteral("A name to recognise this rule"), QStringLiteral("composer-label"));
    labelSection->addWidget(m_label);
    root->addLayout(labelSection);

    root->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppLayout::rowSpacing);
    buttons->addStretch(1);
    QPushButton *cancel = borderedButton(QStringLiteral("Cancel"), QStringLiteral("composer-cancel"));
    cancel->setFont(AppTheme::bodyFont());
    buttons->addWidget(cancel);
    m_add = borderedButton(QStringLiteral("Add Rule"), QStringLiteral("composer-add"));
    m_add->setFont(AppTheme::bodyFont());
    makeProminent(m_add);
    // The one button Return reaches, and only while it is enabled.
    m_add->setDefault(true);
    buttons->addWidget(m_add);
    root->addLayout(buttons);

    connect(m_kinds, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setKind(allCases<IgnoreRule::Kind>().at(index)); });
    connect(m_value, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_draft.value = text;
        refresh();
    });
    connect(m_types, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_draft.type = allCases<ArtefactType>().at(index);
    });
    connect(m_label, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.label = text; });
    connect(m_choose, &QPushButton::clicked, this, &IgnoreRuleComposer::chooseFolder);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &IgnoreRuleComposer::addRule);

    m_kinds->setCurrentIndex(int(m_draft.kind));
    setKind(m_draft.kind);
    fitHeight();
}

bool IgnoreRuleComposer::canAdd() const
{
    return canAddIgnoreRule(m_draft, QDir::homePath(), m_store.scanSession().result().artefacts);
}

std::optional<QString> IgnoreRuleComposer::refusal() const
{
    return ignoreRuleRefusal(m_draft, QDir::homePath(), m_store.scanSession().result().artefacts);
}

void IgnoreRuleComposer::addRule()
{
    const std::optional<IgnoreRuleContent> content = ignoreRuleContent(m_draft, QDir::homePath(),
                                                                       m_store.scanSession().result().artefacts);
    if (!content)
        return;
    m_store.ignoreRules().add(IgnoreRule(content->kind, content->value, content->label));
    m_store.applyIgnoreRules();
    accept();
}

void IgnoreRuleComposer::chooseFolder()
{
    const std::optional<QString> folder = chooseScanFolder(this);
    if (!folder)
        return;
    m_draft.value = standardizedPath(*folder);
    m_value->setText(m_draft.value);
    refresh();
}

void IgnoreRuleComposer::setKind(IgnoreRule::Kind kind)
{
    m_draft.chooseKind(kind);
    if (m_value->text() != m_draft.value)
        m_value->setText(m_draft.value);
    if (m_types->currentIndex() != int(m_draft.type))
        m_types->setCurrentIndex(int(m_draft.type));
    const IgnoreRuleKindRow &row = ignoreRuleKindRow(kind);
    m_help->setText(QString::fromUtf8(row.help));
    m_valueCaption->setText(QString::fromUtf8(row.valueCaption));
    m_value->setPlaceholderText(QString::fromUtf8(row.placeholder));
    const bool isType = kind == IgnoreRule::Kind::artefactType;
    m_valueRow->setVisible(!isType);
    m_types->setVisible(isType);
    m_choose->setVisible(kind == IgnoreRule::Kind::folder);
    refresh();
}

void IgnoreRuleComposer::refresh()
{
    const std::optional<QString> why = refusal();
    m_refusal->setText(why.value_or(QString()));
    if (m_refusal->isVisibleTo(this) != why.has_value()) {
        m_refusal->setVisible(why.has_value());
        fitHeight();
    }
    m_add->setEnabled(canAdd());
}

void IgnoreRuleComposer::fitHeight()
{
    // The sheet's own minimum keeps the layout from setting one, and a shown
    // sheet does not follow its layout: it is made tall enough for its
    // content here (a top-level window's first size is otherwise cut to a
    // share of a small screen), and grows with the reason's lines.
    QLayout *sheet = layout();
    sheet->activate();
    const int needed = sheet->hasHeightForWidth() ? sheet->totalHeightForWidth(sheetWidth)
                                                  : sheet->totalMinimumSize().height();
    setMinimumHeight(std::max(sheetMinimumHeight, needed));
}

void IgnoreRuleComposer::paintEvent(QPaintEvent *)
{
    paintScreenBackground(this);
}

} // namespace tarnel
