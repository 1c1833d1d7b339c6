#include "screens/common/ignorerulecomposer.h"

#include "base/paths.h"
#include "kits/ui/screenplacement.h"
#include "kits/ui/tokens.h"
#include "model/artefactitem.h"
#include "screens/common/ignoreruletexts.h"
#include "widgets/apptheme.h"
#include "widgets/builders.h"
#include "widgets/layoutbuilder.h"
#include "widgets/segmentedcontrol.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <utility>

namespace tarnel {

namespace {

// A colour as a style sheet writes it, its alpha in 8 bits as the sheet
// reads it.
QString fieldStyleColor(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(QString::number(color.red()), QString::number(color.green()), QString::number(color.blue()),
             QString::number(color.alpha()));
}

// The sheet's text inputs: body font on the inset fill, a 1-pixel border in
// the field edge inside the edge, radius 8, padded 12 by 8.
QLineEdit *inputField(const QString &placeholder, const QString &objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setFont(AppTheme::bodyFont());
    // A style sheet: the application's style draws a line edit's frame and
    // fill itself, and only a style sheet gives one a rounded fill, an
    // inside border and padding without a style of our own.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2;"
                                        " border: %4px solid %3; border-radius: 8px;"
                                        " padding: 7px 11px; }")
                             .arg(fieldStyleColor(AppTheme::insetFill()), AppTheme::textPrimary().name(),
                                  fieldStyleColor(AppTheme::fieldEdge()), QString::number(orv::ORVLineWidth::border)));
    return field;
}

QLabel *composerCaption(const QString &text)
{
    return textLabel(text, AppTheme::labelFont(), AppTheme::textTertiary(), {}, true);
}

} // namespace

IgnoreRuleComposer::IgnoreRuleComposer(IgnoreRuleComposerPresenter *presenter, FolderAsker askFolder, QWidget *parent)
    : QDialog(parent)
    , m_presenter(presenter)
    , m_askFolder(std::move(askFolder))
{
    using namespace layouting;
    m_presenter->setParent(this);
    const IgnoreRuleDraft &draft = m_presenter->draft();
    setObjectName(QStringLiteral("ignore-rule-composer"));
    setWindowTitle(ignoreruletext::sheetTitle());
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // Dark whatever the system's appearance.
    setPalette(darkPalette());
    setFixedWidth(sheetWidth);

    QPushButton *cancel = borderedButton(ignoreruletext::cancelTitle(), QStringLiteral("composer-cancel"));
    cancel->setFont(AppTheme::bodyFont());
    m_add = mainActionButton(ignoreruletext::addTitle(), QStringLiteral("composer-add"));
    m_add->setFont(AppTheme::bodyFont());
    // The one button Return reaches, and only while it is enabled.
    m_add->setDefault(true);
    m_label = inputField(ignoreruletext::labelPlaceholder(), QStringLiteral("composer-label"));

    // The page scrolls where the screen is lower than the sheet; the
    // buttons stay below it.
    m_page =
        Column{
            margins(AppLayout::dialogMargin, AppLayout::dialogMargin, AppLayout::dialogMargin, 0),
            Spacing{AppLayout::sectionSpacing},
            Column{
                Spacing{AppLayout::textSpacing},
                textLabel(ignoreruletext::sheetTitle(), AppTheme::headlineFont(), AppTheme::textPrimary(),
                          QStringLiteral("composer-title"), true),
                textLabel(ignoreruletext::sheetNote(), AppTheme::captionFont(), AppTheme::textSecondary(), {}, true)},
            kindSection(),
            valueSection(draft),
            Column{Spacing{AppLayout::captionSpacing}, composerCaption(ignoreruletext::labelCaption()), m_label},
            Stretch{},
        }
            .emerge();
    m_buttons =
        Row{margins(AppLayout::dialogMargin), Spacing{AppLayout::rowSpacing}, Stretch{}, cancel, m_add}.emerge();
    QScrollArea *page = scrollPage(m_page, QStringLiteral("composer-page"));
    // A screen narrower than the sheet's controls scrolls them sideways too.
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Column{page, m_buttons}.attachTo(this);

    connect(m_kinds, &SegmentedControl::currentIndexChanged, m_presenter,
            [this](int index) { m_presenter->chooseKind(allCases<IgnoreRule::Kind>().at(index)); });
    connect(m_value, &QLineEdit::textChanged, m_presenter, &IgnoreRuleComposerPresenter::setValue);
    connect(m_types, &QComboBox::currentIndexChanged, m_presenter, [this](int index) {
        if (index >= 0)
            m_presenter->setType(m_presenter->screen().types.at(index));
    });
    connect(m_label, &QLineEdit::textChanged, m_presenter, &IgnoreRuleComposerPresenter::setLabel);
    connect(m_choose, &QPushButton::clicked, this, &IgnoreRuleComposer::chooseFolder);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &IgnoreRuleComposer::addRule);

    connect(m_presenter, &IgnoreRuleComposerPresenter::changed, this, &IgnoreRuleComposer::apply);
    m_kinds->setCurrentIndex(int(draft.kind));
    apply(m_presenter->screen());
    orv::placeWithinScreen(*this, QSize(sheetWidth, neededHeight()));
}

// The kind of rule, with a line on what it matches.
layouting::Column IgnoreRuleComposer::kindSection()
{
    using namespace layouting;
    m_kinds = new SegmentedControl;
    m_kinds->setObjectName(QStringLiteral("composer-kind"));
    m_kinds->setAccessibleName(ignoreruletext::kindCaption());
    for (IgnoreRule::Kind kind : allCases<IgnoreRule::Kind>())
        m_kinds->addSegment(ignoreRuleKindTitle(kind), QString::fromLatin1(ignoreRuleKindRow(kind).objectName));
    m_help = textLabel(QString(), AppTheme::captionFont(), AppTheme::textSecondary(), QStringLiteral("composer-help"),
                       true);
    return Column{Spacing{AppLayout::captionSpacing}, composerCaption(ignoreruletext::kindCaption()), m_kinds, m_help};
}

// What the rule matches: a typed value (with a folder picker for folders)
// or an artefact type from a menu, and why it cannot be added.
layouting::Column IgnoreRuleComposer::valueSection(const IgnoreRuleDraft &draft)
{
    using namespace layouting;
    m_valueCaption = textLabel(QString(), AppTheme::labelFont(), AppTheme::textTertiary(),
                               QStringLiteral("composer-value-caption"), true);
    m_value = inputField(QString(), QStringLiteral("composer-value"));
    m_value->setText(draft.value);
    m_choose = borderedButton(ignoreruletext::chooseFolderTitle(), QStringLiteral("composer-choose-folder"));
    m_valueRow = Row{Spacing{AppLayout::rowSpacing}, stretched(m_value), m_choose}.emerge();
    m_types = new QComboBox;
    m_types->setObjectName(QStringLiteral("composer-type"));
    m_types->setAccessibleName(ignoreruletext::typeMenuName());
    m_types->setFont(AppTheme::bodyFont());
    for (ArtefactType type : m_presenter->screen().types)
        m_types->addItem(title(type), rawValue(type));
    m_types->setCurrentIndex(m_types->findData(rawValue(draft.type)));
    m_types->setMaxVisibleItems(12);
    m_refusal = textLabel(QString(), AppTheme::captionFont(), AppTheme::review(), QStringLiteral("composer-refusal"),
                          true);
    m_refusal->hide();
    return Column{Spacing{AppLayout::captionSpacing}, m_valueCaption, m_valueRow, m_types, m_refusal};
}

void IgnoreRuleComposer::addRule()
{
    if (m_presenter->add())
        accept();
}

void IgnoreRuleComposer::chooseFolder()
{
    const QString start = m_presenter->folderPanelStart([](const QString &path) { return QFileInfo(path).isDir(); });
    const std::optional<QString> folder = m_askFolder(
        this, {ignoreruletext::folderPanelTitle(), QString(), ignoreruletext::folderPanelAcceptTitle(), start});
    if (!folder)
        return;
    m_presenter->setValue(standardizedPath(*folder));
}

void IgnoreRuleComposer::apply(const IgnoreRuleComposerScreen &screen)
{
    if (m_value->text() != screen.draft.value)
        m_value->setText(screen.draft.value);
    if (const int shown = m_types->findData(rawValue(screen.draft.type)); m_types->currentIndex() != shown)
        m_types->setCurrentIndex(shown);
    m_help->setText(screen.help);
    m_valueCaption->setText(screen.valueCaption);
    m_value->setPlaceholderText(screen.placeholder);
    m_valueRow->setVisible(!screen.showsTypes);
    m_types->setVisible(screen.showsTypes);
    m_choose->setVisible(screen.showsChooseFolder);
    m_refusal->setText(screen.refusal.value_or(QString()));
    if (m_refusal->isVisibleTo(this) != screen.refusal.has_value()) {
        m_refusal->setVisible(screen.refusal.has_value());
        growWithThePage();
    }
    m_add->setEnabled(screen.canAdd);
}

void IgnoreRuleComposer::growWithThePage()
{
    // A shown sheet grows with the reason's lines where its screen has room
    // for that below it; elsewhere its page scrolls.
    if (!isVisible() || !screen())
        return;
    const int grown = neededHeight();
    if (grown > height() && screen()->availableGeometry().contains(frameGeometry().adjusted(0, 0, 0, grown - height())))
        resize(width(), grown);
}

int IgnoreRuleComposer::neededHeight() const
{
    // The page's lines wrap: its height follows the sheet's width. A
    // top-level window's first size would otherwise be cut to a share of a
    // small screen.
    m_page->layout()->activate();
    const int page = m_page->hasHeightForWidth() ? m_page->heightForWidth(sheetWidth)
                                                 : m_page->minimumSizeHint().height();
    return std::max(sheetMinimumHeight, page + m_buttons->sizeHint().height());
}

void IgnoreRuleComposer::paintEvent(QPaintEvent *)
{
    paintScreenBackground(this);
}

} // namespace tarnel
