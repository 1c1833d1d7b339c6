#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace orv {

class ORVPlainButton;

// A section title in the section-label look, with an optional text action at
// the trailing edge in the accent colour.
class ORVSectionHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVSectionHeader)
public:
    // A text action; a click emits actionTriggered.
    struct Action {
        QString label;
    };

    explicit ORVSectionHeader(const QString &text, std::optional<Action> action = std::nullopt,
                              QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    ORVPlainButton *actionButton() const { return m_action; } // null without an action

Q_SIGNALS:
    void actionTriggered();

private:
    QLabel *m_title;
    ORVPlainButton *m_action = nullptr;
};

} // namespace orv
