#pragma once

// The three pieces every settings page is built from: the panel that holds a
// page's rows, a titled and explained switch bound to one setting, and a
// guarantee that cannot be switched off.

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tarnel {

class ToggleSwitch;

// The narrowest a row's texts stand beside the control they describe (a
// setting's switch, a folder's state, a page's button): about thirty
// characters of a detail line, a measure that still reads. Where less is
// left, the control goes under the texts.
inline constexpr int narrowestTextsBesideControl = 180;

// A page's rows on a glass panel (radius 16, panel2, inset 24, rows 12
// apart). The title and subtitle are drawn above the panel only with
// `showsHeader`; the settings screen names the page in its own header.
class SettingsSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsSection)
public:
    SettingsSection(const QString &title, const QString &subtitle, bool showsHeader, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    bool showsHeader() const { return m_showsHeader; }
    // Where the caller puts the page's rows.
    QVBoxLayout *contentLayout() const { return m_content; }
    void addRow(QWidget *row);

private:
    QString m_title;
    QString m_subtitle;
    bool m_showsHeader;
    QVBoxLayout *m_content;
};

// ┌ Title [badge]                              ┐ ┌──────────┐
// │ Detail, wrapped over as many lines as it   │ │     (══●)│  130 wide,
// └ needs                                      ┘ └──────────┘  trailing
// The switch is named by the title for accessibility but draws none; it is
// bound to its setting as every setting's switch is (settingsbinding.h).
class SettingToggleRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingToggleRow)
public:
    static constexpr int switchColumnWidth = 130;

    SettingToggleRow(const QString &title, const QString &detail, const std::optional<QString> &badge,
                     const QString &objectName, QWidget *parent = nullptr);

    ToggleSwitch *toggle() const { return m_toggle; }
    QLabel *badgeLabel() const { return m_badge; } // null without a badge

private:
    ToggleSwitch *m_toggle;
    QLabel *m_badge = nullptr;
};

// ┌ Title                                  ┐          🔒 Always on
// └ Detail                                 ┘
class LockedRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LockedRow)
public:
    LockedRow(const QString &title, const QString &detail, const QString &statusTitle, const QString &statusSymbol,
              const QColor &statusColor, const QString &objectName, QWidget *parent = nullptr);

    QString statusTitle() const { return m_statusTitle; }

private:
    QString m_statusTitle;
};

} // namespace tarnel
