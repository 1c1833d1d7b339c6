#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace orv {

class ORVPlainButton;

constexpr int kFieldMinimumHeight = 32;

// The dark, rounded, bordered box both text fields draw around their input.
class ORVFieldBox final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVFieldBox)
public:
    explicit ORVFieldBox(QWidget *parent = nullptr);

    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor &color);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_border;
};

// A frameless line edit in the kit's body font and text colour.
QLineEdit *makeFieldInput(const QString &placeholder, QWidget *parent);

// A one-line search box: magnifying glass, the text, and a clear button while
// there is text. The text belongs to the caller: read it, set it, follow
// textChanged.
class ORVSearchField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVSearchField)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit ORVSearchField(const QString &placeholder = QString(), QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    QLineEdit *input() const { return m_input; }
    ORVPlainButton *clearButton() const { return m_clear; }
    ORVFieldBox *box() const { return m_box; }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    ORVFieldBox *m_box;
    QLineEdit *m_input;
    ORVPlainButton *m_clear;
};

// A labelled form field with an optional error line under it; an error, even
// an empty one, turns the border to the danger colour.
class ORVTextField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVTextField)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    ORVTextField(const std::optional<QString> &label, const std::optional<QString> &placeholder,
                 const std::optional<QString> &error, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString> &error);

    QLabel *label() const { return m_label; } // null without a label
    QLineEdit *input() const { return m_input; }
    ORVFieldBox *box() const { return m_box; }
    QLabel *errorLabel() const { return m_errorLabel; }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QLabel *m_label = nullptr;
    ORVFieldBox *m_box;
    QLineEdit *m_input;
    QLabel *m_errorLabel;
    std::optional<QString> m_error;
};

} // namespace orv
