#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace orv {

class ORVButton;

constexpr int kEmptyStateSymbolSize = 32;
constexpr int kEmptyStateBodyMaxWidth = 360;

// The placeholder for a screen with nothing to show: an optional symbol, a
// title, an optional explanation and an optional call to action, centred.
class ORVEmptyState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVEmptyState)
public:
    // A call to action; a click emits actionTriggered.
    struct Action {
        QString label;
    };

    ORVEmptyState(const std::optional<QString> &icon, const QString &title, const std::optional<QString> &body,
                  std::optional<Action> action, QWidget *parent = nullptr);

    QLabel *iconLabel() const { return m_icon; } // null without an icon
    QLabel *titleLabel() const { return m_title; }
    QLabel *bodyLabel() const { return m_body; }         // null without a body
    ORVButton *actionButton() const { return m_button; } // null without an action

Q_SIGNALS:
    void actionTriggered();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitBody();

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    ORVButton *m_button = nullptr;
};

} // namespace orv
