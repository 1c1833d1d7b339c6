#pragma once

// The one empty or waiting state of the screens: a symbol (or a busy
// indicator), a title, an optional wrapping message and what stands below
// them (a last-scan line, the actions), centred one over the other in the
// room it is given. Its scale names how much room it fills, which sets the
// symbol's side, the fonts, the width the message wraps at and the room
// between and around its parts, so that states of one scale look alike on
// every screen.
//
// (The kit's ORVEmptyState is the kit's own look, an italic display title
// and a fixed 32-point symbol; the screens keep AppTheme's.)

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace tarnel {

enum class EmptyStateScale {
    // A screen's whole column: its first state, or one that asks for a new
    // scan.
    screen,
    // A screen or sheet with nothing to show.
    page,
    // A column or a panel with nothing to show.
    panel,
    // A one-line placeholder in a column, in place of a detail or a list.
    placeholder,
};

// The side of the state's symbol, in points.
int emptyStateSymbolSide(EmptyStateScale scale);

// What a state shows, top to bottom; a part left out is not drawn and
// leaves no gap.
struct EmptyStateParts {
    // The symbol's name; a state whose symbol follows what it shows gives
    // it later (EmptyState::setSymbol).
    QString symbol = {};
    // The tertiary text's unless the state warns or reports a success.
    QColor symbolColor = {};
    // A busy indicator turns in the symbol's place: the state waits.
    bool busy = false;
    std::optional<QString> title = {};
    // The primary text's unless given.
    QColor titleColor = {};
    std::optional<QString> message = {};
    // Under the texts, each centred: a last-scan line.
    std::vector<QWidget *> below = {};
    // The button or the row of buttons, a little apart from the texts.
    QWidget *actions = nullptr;
};

class EmptyState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyState)

public:
    // The parts it makes are named after it: "<objectName>-symbol" (or
    // "-indicator"), "-title" and "-message".
    EmptyState(EmptyStateScale scale, const EmptyStateParts &parts, const QString &objectName,
               QWidget *parent = nullptr);

    EmptyStateScale scale() const { return m_scale; }
    // Null where the state has no such part.
    QLabel *symbolLabel() const { return m_symbol; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }

    // Shows another symbol, in `color` as in EmptyStateParts.
    void setSymbol(const QString &symbol, const QColor &color = {});
    void setTitle(const QString &text);
    void setMessage(const QString &text);

private:
    EmptyStateScale m_scale;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace tarnel
