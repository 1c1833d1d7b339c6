/*
 * Draws and wires the content of the first-run greeting. The view's constructor builds it top down
 * from the config and the current brand pack: header, explanation or highlights, the login panel
 * for the menubar kind, then the buttons. Afterwards two paths remain: a flip of the switch goes
 * to the login item and may come back as an error line and a corrected switch, and a button click
 * leads to dismissRequested. Closing the window is left to whoever listens to that signal. The
 * switch and error label exist for the menubar kind alone, so the public getters allow for null.
 */
#include "kits/appkit/firstrunview.h"

#include "kits/ui/style.h"

#include "kits/appkit/launchatlogin.h"
#include "kits/appkit/viewparts.h"
#include "kits/ui/brandpack.h"
#include "kits/ui/fonts.h"
#include "kits/ui/painting.h"
#include "kits/ui/tokens.h"
#include "platform/platformwords.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kFirstRunIconSide = 56;
constexpr qreal kFirstRunIconRadius = 12;
constexpr QSize kSwitchSize{36, 20};

// Reads the literals as UTF-8, which the long dashes in some of them need.
QString firstRunText(const char *text)
{
    return QString::fromUtf8(text);
}

QWidget *named(QWidget *widget, const char *part)
{
    widget->setObjectName(QStringLiteral("ORVFirstRunOnboardingView.") + QLatin1StringView(part));
    return widget;
}

QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

// A text button with its own padding and an optional capsule fill; the text
// is centred.
//   ┌──────────────────────────┐
//   │ sides · label · sides    │  top and bottom padding around the label
//   └──────────────────────────┘  capsule fill when given
class PaddedTextButton final : public QAbstractButton {
public:
    // The Fixed policy set below makes layouts use sizeHint exactly, so the button is as wide as
    // its padded label and does not stretch across the row.
    PaddedTextButton(const QString &text, QColor textColor, std::optional<QColor> fill, int sides, int topBottom)
        : m_textColor(textColor)
        , m_fill(fill)
        , m_sides(sides)
        , m_topBottom(topBottom)
    {
        setText(text);
        setFont(ORVFonts::bodyText());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // A label 60 wide and 17 high with sides 16 and topBottom 8 gives 92 by 33.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * m_sides, metrics.height() + 2 * m_topBottom};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before anything is drawn, so fill, ring and label all fade together while the button
        // is pressed.
        if (isDown())
            painter.setOpacity(0.8);
        if (m_fill)
            painter.fillPath(capsulePath(QRectF(rect())), *m_fill);
        if (ORVStyle::showsFocusRing(*this)) {
            // Centred half a line in, so the whole ring lies inside the button.
            const qreal inset = ORVLineWidth::border / 2;
            painter.setPen(QPen(ORVColors::textPrimary, ORVLineWidth::border));
            painter.drawPath(capsulePath(QRectF(rect()).adjusted(inset, inset, -inset, -inset)));
        }
        painter.setPen(m_textColor);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_textColor;
    std::optional<QColor> m_fill;
    int m_sides;
    int m_topBottom;
};

class AppIconView final : public QWidget {
public:
    explicit AppIconView(QIcon icon) : m_icon(std::move(icon)) { setFixedSize(kFirstRunIconSide, kFirstRunIconSide); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The clip must be in place before the icon is painted; it is what rounds the corners.
        painter.setClipPath(roundedPath(QRectF(rect()), kFirstRunIconRadius));
        m_icon.paint(&painter, rect());
    }

private:
    QIcon m_icon;
};

// The row is created without a parent and belongs to the caller until a layout takes it in. Its
// object name ends in the title, so two highlights with the same title share one name.
QWidget *highlightRow(const ORVFirstRunOnboarding::Highlight &highlight)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("ORVFirstRunOnboardingView.highlight.") + highlight.title);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ORVSpacing::md);
    layout->addWidget(new appkit::SymbolImage(highlight.icon, ORVColors::accent(), 20, 18), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(ORVSpacing::xxs);
    texts->addWidget(appkit::makeLabel(highlight.title, ORVFonts::body(14, QFont::DemiBold), ORVColors::textPrimary));
    texts->addWidget(wrapped(appkit::makeLabel(highlight.body, ORVFonts::caption(), ORVColors::textSecondary)));
    // Stretch 1 gives the texts all the width the symbol leaves, and the body wraps within that.
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

ORVSwitch::ORVSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ORVSwitch::sizeHint() const
{
    return kSwitchSize;
}

//   (●———)  off: line-coloured track, knob left
//   (———●)  on: accent track, knob right
void ORVSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    const QRectF track = QRectF(QPointF(0, 0), QSizeF(kSwitchSize))
                             .translated((width() - kSwitchSize.width()) / 2.0,
                                         (height() - kSwitchSize.height()) / 2.0);
    painter.fillPath(capsulePath(track), isChecked() ? ORVColors::accent() : ORVColors::line);
    // The knob is 20 - 4 = 16 across, with a gap of 2 to the track's edge. In a widget of exactly
    // 36 by 20 it starts at x = 2 when off and at 36 - 2 - 16 = 18 when on; QRectF::right is the
    // true edge, with no pixel subtracted as in QRect.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(ORVColors::textPrimary);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

// The product name and tagline are read once here, so a later change of brand pack does not reach
// the labels of an open greeting. Widgets made below without a parent are adopted by this view
// through the layouts, which also settles their deletion.
ORVFirstRunOnboardingView::ORVFirstRunOnboardingView(ORVFirstRunOnboarding config,
                                                     std::shared_ptr<tarnel::platform::LoginItemService> loginItem,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_loginItem(loginItem ? std::move(loginItem) : ORVLaunchAtLoginToggle::defaultService())
{
    appkit::paintKitBackground(this);
    const ORVBrandPack pack = ORVBrandPack::current();
    const QString product = pack.displayName;
    const bool menubar = m_config.kind == ORVFirstRunOnboarding::Kind::menubar;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ORVSpacing::xl, ORVSpacing::xl, ORVSpacing::xl, ORVSpacing::xl);
    column->setSpacing(ORVSpacing::lg);

    auto *header = new QHBoxLayout;
    header->setSpacing(ORVSpacing::md);
    if (!pack.appIcon.isNull())
        header->addWidget(named(new AppIconView(pack.appIcon), "icon"), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(ORVSpacing::xxs);
    const QString title = menubar ? firstRunText("%1 lives in your menu bar.").arg(product)
                                  : firstRunText("Welcome to %1.").arg(product);
    titles->addWidget(named(wrapped(appkit::makeLabel(title, ORVFonts::title(), ORVColors::textPrimary)), "title"));
    if (pack.tagline)
        titles->addWidget(
            named(appkit::makeLabel(*pack.tagline, ORVFonts::caption(), ORVColors::textSecondary), "tagline"));
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Runs at most once per view: for the menubar kind, or for a windowed one without highlights.
    // That keeps the object name ending in "body" unique within the view.
    const auto bodyText = [&](const QString &text) {
        column->addWidget(
            named(wrapped(appkit::makeLabel(text, ORVFonts::bodyText(), ORVColors::textSecondary)), "body"));
    };
    if (menubar)
        bodyText(firstRunText("Click the icon at the top of your screen any time. %1 stays out of your Dock and waits "
                              "quietly until you need it.")
                     .arg(product));
    if (!m_config.highlights.isEmpty()) {
        auto *list = new QWidget;
        named(list, "highlights");
        auto *listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(ORVSpacing::md);
        for (const ORVFirstRunOnboarding::Highlight &highlight : m_config.highlights)
            listLayout->addWidget(highlightRow(highlight));
        column->addWidget(list);
    } else if (!menubar) {
        bodyText(firstRunText("Take a moment to get oriented."));
    }

    if (menubar) {
        //   ┌ panel, radius 8 ─────────────────────────────────────┐
        //   │ Open Product at login                       (switch) │
        //   │ Recommended — keeps the menu bar icon …              │
        //   │ error line, when a change failed                     │
        //   └──────────────────────────────────────────────────────┘
        auto *loginRow = new QWidget;
        // The style sheet below has to escape the dot in this name, because an unescaped one would
        // start a class selector and the rule would no longer match the row.
        named(loginRow, "loginRow");
        loginRow->setAttribute(Qt::WA_StyledBackground);
        // A style sheet, matched by the row's name so it reaches no child:
        // a plain container with a rounded fill, which the kit has no
        // painted piece for outside a card's hover and border.
        loginRow->setStyleSheet(
            QStringLiteral("#ORVFirstRunOnboardingView\\.loginRow { background: %1; border-radius: %2px; }")
                .arg(ORVColors::panel.name(), QString::number(int(ORVRadius::md))));
        auto *loginLayout = new QVBoxLayout(loginRow);
        loginLayout->setContentsMargins(ORVSpacing::md, ORVSpacing::sm, ORVSpacing::md, ORVSpacing::sm);
        loginLayout->setSpacing(ORVSpacing::xs);
        auto *toggleLine = new QHBoxLayout;
        auto *labels = new QVBoxLayout;
        labels->setSpacing(ORVSpacing::xxs);
        labels->addWidget(appkit::makeLabel(firstRunText("Open %1 at login").arg(product), ORVFonts::bodyText(),
                                            ORVColors::textPrimary));
        labels->addWidget(wrapped(
            appkit::makeLabel(firstRunText("Recommended \u2014 keeps the menu bar icon ready after every restart."),
                              ORVFonts::caption(), ORVColors::textTertiary)));
        toggleLine->addLayout(labels, 1);
        m_loginSwitch = new ORVSwitch;
        named(m_loginSwitch, "loginSwitch");
        m_loginSwitch->setAccessibleName(firstRunText("Open %1 at login").arg(product));
        // The state is set before toggled is connected further down, so showing what the system
        // has does not count as a request to change it.
        m_loginSwitch->setChecked(ORVLaunchAtLoginToggle::isEnabled(*m_loginItem));
        toggleLine->addWidget(m_loginSwitch, 0, Qt::AlignVCenter);
        loginLayout->addLayout(toggleLine);
        m_loginError = wrapped(appkit::makeLabel(QString(), ORVFonts::caption(), ORVColors::danger));
        named(m_loginError, "loginError");
        // Hidden explicitly, so showing the window does not reveal it, and the layout keeps no
        // empty line for it.
        m_loginError->setVisible(false);
        loginLayout->addWidget(m_loginError);
        connect(m_loginSwitch, &QAbstractButton::toggled, this, &ORVFirstRunOnboardingView::loginSwitchToggled);
        column->addWidget(loginRow);
    }

    // Takes up the spare height, which pins the buttons to the bottom edge.
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(ORVSpacing::sm);
    auto *primary = new PaddedTextButton(m_config.primaryActionLabel, ORVColors::background, ORVColors::accent(),
                                         ORVSpacing::lg, ORVSpacing::sm);
    named(primary, "primary");
    connect(primary, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may close the window and delete this view.
        const std::function<void()> action = m_config.onPrimaryAction;
        // Turns null if the action deletes this view, in which case the signal is skipped and no
        // dead object is touched.
        const QPointer<ORVFirstRunOnboardingView> self(this);
        if (action)
            action();
        if (self)
            Q_EMIT self->dismissRequested();
    });
    buttons->addWidget(primary);
    buttons->addStretch(1);
    // Without an action the primary button merely dismisses, so a second button would do the same
    // thing.
    if (m_config.onPrimaryAction) {
        auto *done = new PaddedTextButton(firstRunText("Done"), ORVColors::textSecondary, std::nullopt, ORVSpacing::md,
                                          ORVSpacing::sm);
        named(done, "done");
        connect(done, &QAbstractButton::clicked, this, &ORVFirstRunOnboardingView::dismissRequested);
        buttons->addWidget(done);
    }
    column->addLayout(buttons);
}

bool ORVFirstRunOnboardingView::launchAtLogin() const
{
    // Tells what the switch shows, not a fresh reading of the login item; a windowed view has no
    // switch and gives false.
    return m_loginSwitch && m_loginSwitch->isChecked();
}

std::optional<QString> ORVFirstRunOnboardingView::launchAtLoginError() const
{
    // Uses isHidden rather than isVisible: a label in a window that is not on screen is also not
    // visible, yet its error still stands.
    if (!m_loginError || m_loginError->isHidden())
        return std::nullopt;
    return m_loginError->text();
}

void ORVFirstRunOnboardingView::loginSwitchToggled(bool enabled)
{
    // A result that tests false means no error here: any message from an earlier failed attempt is
    // cleared and the switch stays as the user set it.
    if (!ORVLaunchAtLoginToggle::setEnabled(*m_loginItem, enabled)) {
        m_loginError->clear();
        m_loginError->setVisible(false);
        return;
    }
    m_loginError->setText(firstRunText("Couldn't change login setting \u2014 open %1 to adjust manually.")
                              .arg(tarnel::platform::platformWords().systemSettings));
    m_loginError->setVisible(true);
    // The switch shows what the system really has, not what was asked for.
    const QSignalBlocker blocker(m_loginSwitch);
    // If on was asked for and refused, and the system is still off, the switch goes back to off
    // with the message showing. Unblocked, this change would emit toggled and call this method
    // again, asking the service for another change and perhaps clearing the message.
    m_loginSwitch->setChecked(ORVLaunchAtLoginToggle::isEnabled(*m_loginItem));
}

} // namespace orv
