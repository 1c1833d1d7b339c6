/*
 * Builds the kit's one-line inputs from shared parts: a painted box and a frameless line edit laid
 * out inside it, with a symbol and a clear button, or a label and an error line, added around
 * them. The line edit holds the text: the setters write to it, and its change signal is passed on
 * as the field's own, whether the user or the program made the change. In the search field the
 * same signal also shows or hides the clear button. The error of the form field is kept apart from
 * the text and stays until setError is called again.
 */
#include "kits/ui/fields.h"

#include "kits/ui/plaintext.h"

#include "kits/ui/fonts.h"
#include "kits/ui/painting.h"
#include "kits/ui/plainbutton.h"
#include "kits/ui/tokens.h"
#include "platform/symbols/symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kSymbolSide = 14; // the body font's size: the symbol sits "in the surrounding font"

// A fixed square that paints one symbol over its whole area. Name and colour are given once, at
// construction.
class SymbolView final : public QWidget {
public:
    SymbolView(QString name, QColor color, int side, QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_color(color)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        tarnel::platform::paintSymbol(painter, rect(), m_name, m_color);
    }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

ORVFieldBox::ORVFieldBox(QWidget *parent) : QWidget(parent), m_border(ORVColors::line)
{
    setMinimumHeight(kFieldMinimumHeight);
    // The fixed vertical policy keeps a layout from stretching the box above its size hint, while
    // the minimum height holds it up when the content is shorter.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ORVFieldBox::setBorderColor(const QColor &color)
{
    // An unchanged colour costs no repaint, which matters to setError: it passes a colour on every
    // call.
    if (m_border == color)
        return;
    m_border = color;
    update();
}

QSize ORVFieldBox::minimumSizeHint() const
{
    // Only the height is raised, as the zero width never wins: a hint of 120 by 20 becomes 120 by
    // 32.
    return QWidget::minimumSizeHint().expandedTo(QSize(0, kFieldMinimumHeight));
}

//   ╭─ radius md, panel2 fill, 1 px border clipped to its inner half ─╮
//   │ md │ [symbol] sm │ text …                         │ [clear] │ md │  ≥ 32 high
//   ╰──────────────────────────────────────────────────────────────────╯
void ORVFieldBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill goes first: it covers the whole box and would hide the border if painted after it.
    painter.fillPath(roundedPath(rect(), ORVRadius::md), ORVColors::panel2);
    // Clipped with the box, so half of the border shows.
    strokeInside(painter, rect(), ORVRadius::md, m_border, ORVLineWidth::border);
}

QLineEdit *makeFieldInput(const QString &placeholder, QWidget *parent)
{
    auto *input = new QLineEdit(parent);
    // ORVFieldBox paints the border and the fill, so the edit gives up its own frame, the macOS
    // focus ring and, through the transparent Base below, its background.
    input->setFrame(false);
    input->setFont(ORVFonts::bodyText());
    input->setPlaceholderText(placeholder);
    input->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, ORVColors::textPrimary);
    palette.setColor(QPalette::PlaceholderText, ORVColors::textTertiary);
    // Must follow the general Text entry: setColor without a group writes every group and would
    // overwrite this disabled colour.
    palette.setColor(QPalette::Disabled, QPalette::Text, ORVColors::textTertiary);
    palette.setColor(QPalette::Highlight, withOpacity(ORVColors::accent(), 0.5));
    palette.setColor(QPalette::HighlightedText, ORVColors::textPrimary);
    input->setPalette(palette);
    input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return input;
}

// The edit and the button take the box as their parent, so the box has to be built first. Members
// are initialised in the order the header declares them, which that order must keep to.
ORVSearchField::ORVSearchField(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_box(new ORVFieldBox(this))
    , m_input(makeFieldInput(placeholder, m_box))
    , m_clear(new ORVPlainButton(QString(), ORVColors::textTertiary, m_box))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_box);

    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(ORVSpacing::md, 0, ORVSpacing::md, 0);
    row->setSpacing(ORVSpacing::sm);
    auto *glass = new SymbolView(QStringLiteral("magnifyingglass"), ORVColors::textTertiary, kSymbolSide, m_box);
    glass->setObjectName(QStringLiteral("ORVSearchField.magnifyingglass"));
    row->addWidget(glass, 0, Qt::AlignVCenter);
    m_input->setObjectName(QStringLiteral("ORVSearchField.input"));
    // The only item with a stretch factor, so it takes the width that the symbol and the button
    // leave.
    row->addWidget(m_input, 1, Qt::AlignVCenter);
    m_clear->setSymbol(QStringLiteral("xmark.circle.fill"), kSymbolSide);
    m_clear->setObjectName(QStringLiteral("ORVSearchField.clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    // The edit starts empty and textChanged comes only with a change, so the first state has to be
    // set by hand.
    m_clear->setVisible(false);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    // The button is updated before the signal goes out, so a listener already finds it in its new
    // state.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    // Clearing goes through the edit, so the handler above hides the button and reports the empty
    // text just as it does for typing.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_input->clear(); });
}

QString ORVSearchField::text() const
{
    return m_input->text();
}

void ORVSearchField::setText(const QString &text)
{
    // Setting the text it already has emits nothing, so a caller that writes the text back from
    // textChanged does not loop.
    m_input->setText(text);
}

ORVTextField::ORVTextField(const std::optional<QString> &label, const std::optional<QString> &placeholder,
                           const std::optional<QString> &error, QWidget *parent)
    : QWidget(parent)
    , m_box(new ORVFieldBox(this))
    , m_input(makeFieldInput(placeholder.value_or(QString()), m_box))
    , m_errorLabel(plainTextLabel({}, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ORVSpacing::xs);
    // Absent and empty differ here: an empty label still gets its widget, and only an absent one
    // leaves m_label null.
    if (label) {
        m_label = plainTextLabel(*label, this);
        m_label->setObjectName(QStringLiteral("ORVTextField.label"));
        orvSectionLabel(m_label);
        column->addWidget(m_label);
    }
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(ORVSpacing::md, 0, ORVSpacing::md, 0);
    m_input->setObjectName(QStringLiteral("ORVTextField.input"));
    row->addWidget(m_input, 1, Qt::AlignVCenter);
    column->addWidget(m_box);

    m_errorLabel->setObjectName(QStringLiteral("ORVTextField.error"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(ORVFonts::caption());
    QPalette palette = m_errorLabel->palette();
    palette.setColor(QPalette::WindowText, ORVColors::danger);
    m_errorLabel->setPalette(palette);
    column->addWidget(m_errorLabel);

    connect(m_input, &QLineEdit::textChanged, this, &ORVTextField::textChanged);
    // Goes through the setter so that border, text and visibility are set in one place; without an
    // error this hides the error line from the start.
    setError(error);
}

QString ORVTextField::text() const
{
    return m_input->text();
}

void ORVTextField::setText(const QString &text)
{
    m_input->setText(text);
}

// Keeps the stored error, the border and the error line in step. Presence decides, not content: an
// empty string shows the line with no text in it, while nullopt hides it and restores the normal
// border.
void ORVTextField::setError(const std::optional<QString> &error)
{
    m_error = error;
    m_box->setBorderColor(error ? ORVColors::danger : ORVColors::line);
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setVisible(error.has_value());
}

} // namespace orv
