#include "kits/ui/presenter.h"

#include "kits/ui/plaintext.h"

#include "kits/ui/brandpack.h"
#include "kits/ui/brandviews.h"
#include "kits/ui/card.h"
#include "kits/ui/fonts.h"
#include "kits/ui/screenplacement.h"
#include "kits/ui/scrollpage.h"
#include "kits/ui/tokens.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// The top-level window that hosts a presented view on the kit's background.
class SatelliteWindow final : public QWidget {
public:
    explicit SatelliteWindow(std::function<void()> onCloseAccepted) : m_onCloseAccepted(std::move(onCloseAccepted)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ORVColors::background);
    }

    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && m_onCloseAccepted)
            m_onCloseAccepted();
    }

    // A window of its own that holds nothing to keep: Escape closes it, as
    // does the platform's close-window key, from wherever the focus is
    // (a key its content leaves unused comes up to the window).
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel) || event->matches(QKeySequence::Close)) {
            event->accept();
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onCloseAccepted;
};

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

// The kit's one scroll page, so a control the keyboard or a click comes to
// scrolls into view whole. The view never gets less than it `needs`: where
// the screen's area is lower it scrolls rather than squeezes; its width is
// the window's, less the scroll bar's then.
QScrollArea *scrolling(QWidget *view, int needs)
{
    QScrollArea *scroll = newScrollPage(view, QStringLiteral("ORVSatelliteWindow.scroll"));
    // Below its own minimum width, where a narrow area cuts the window, the
    // view scrolls sideways rather than lose its edge.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setMinimumHeight(needs);
    return scroll;
}

// The height the view's contents take at `width`.
int neededHeight(QWidget *view, int width)
{
    view->ensurePolished();
    return view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
}

QLabel *makeText(const QString &text, const QFont &font, const QColor &color)
{
    QLabel *label = plainTextLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

ORVClipboardAccess ORVClipboardAccess::system()
{
    return {[](const QString &text) { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); },
            [] { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }};
}

ORVSatelliteWindowPresenter::ORVSatelliteWindowPresenter(QObject *parent)
    : QObject(parent)
    , m_clipboard(ORVClipboardAccess::system())
    , m_singleShot([](int milliseconds, QObject *context, std::function<void()> action) {
        QTimer::singleShot(milliseconds, context, std::move(action));
    })
{
}

ORVSatelliteWindowPresenter::~ORVSatelliteWindowPresenter() = default;

namespace {

QPointer<ORVSatelliteWindowPresenter> &sharedPresenter()
{
    static QPointer<ORVSatelliteWindowPresenter> presenter;
    return presenter;
}

// Children of the application object are deleted only after
// ~QApplication has taken the window system down, too late for widgets; the
// application's clean-up routines run first, while windows can still go.
void deleteSharedPresenter()
{
    delete sharedPresenter().data();
}

} // namespace

ORVSatelliteWindowPresenter &ORVSatelliteWindowPresenter::shared()
{
    QPointer<ORVSatelliteWindowPresenter> &presenter = sharedPresenter();
    if (!presenter) {
        presenter = new ORVSatelliteWindowPresenter(QCoreApplication::instance());
        qAddPostRoutine(&deleteSharedPresenter);
    }
    return *presenter;
}

void ORVSatelliteWindowPresenter::setClipboardAccess(ORVClipboardAccess access)
{
    m_clipboard = std::move(access);
}

void ORVSatelliteWindowPresenter::setSingleShot(ORVSingleShot singleShot)
{
    m_singleShot = std::move(singleShot);
}

void ORVSatelliteWindowPresenter::present(const QString &id, const QString &title, QSize size, bool resizable,
                                          const std::function<QWidget *()> &content)
{
    if (const auto it = m_windows.find(id); it != m_windows.end()) {
        QWidget *window = it->second.get();
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }

    auto window = std::make_unique<SatelliteWindow>([this, id] { windowCloseAccepted(id); });
    window->setObjectName(id);
    window->setWindowTitle(title);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                            | Qt::WindowMinimizeButtonHint;
    if (resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    window->setWindowFlags(flags);

    // The tint is the accent of this moment; a later brand pack does not
    // reach a window that is already built.
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ORVColors::background);
    palette.setColor(QPalette::Highlight, ORVColors::accent());
    palette.setColor(QPalette::Link, ORVColors::accent());
    window->setPalette(palette);

    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    NeededHeight needed;
    if (QWidget *view = content ? content() : nullptr) {
        QWidget *measured = nullptr;
        if (qobject_cast<QAbstractScrollArea *>(view)) {
            // It scrolls by itself: a second scroll bar would stand beside
            // its own.
            layout->addWidget(view);
            if (auto *scroll = qobject_cast<QScrollArea *>(view); scroll && scroll->widget())
                measured = scroll->widget();
        } else {
            layout->addWidget(scrolling(view, std::max(neededHeight(view, size.width()), 0)));
            measured = view;
        }
        // Measured again once framed: the view lives as long as its window.
        if (measured)
            needed = [measured](int width) { return neededHeight(measured, width); };
    }
    window->setMinimumSize(size);
    if (!resizable)
        window->setMaximumSize(size);
    // Over the window it was opened from (the main window, whose menu
    // opened it), on that window's screen; left to the window manager, it
    // would stand wherever the main window leaves room.
    placeWithinScreen(*window, size, needed, QApplication::activeWindow());
    // The window opens holding the focus itself: activated without a focus,
    // Qt would give it to the first control, unringed where a click opened
    // the window, and the first Tab would go on to the second.
    window->setFocus();

    QWidget *shown = window.get();
    m_windows.emplace(id, std::move(window));
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void ORVSatelliteWindowPresenter::windowCloseAccepted(const QString &id)
{
    // The entry goes as soon as the close is accepted: presenting the id again
    // must build a new window, never revive the one that is closing.
    const auto it = m_windows.find(id);
    if (it == m_windows.end())
        return;
    it->second.release()->deleteLater();
    m_windows.erase(it);
    Q_EMIT windowClosed(id);
}

QWidget *ORVSatelliteWindowPresenter::window(const QString &id) const
{
    const auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : it->second.get();
}

void ORVSatelliteWindowPresenter::openAbout(const ORVSatelliteIdentity &identity)
{
    const QString name = identity.displayName();
    present(QStringLiteral("about"), QStringLiteral("About"), kAboutSize, false, [name] {
        auto *view = new QWidget;
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(ORVSpacing::xl, ORVSpacing::xl, ORVSpacing::xl, ORVSpacing::xl);
        column->setSpacing(ORVSpacing::lg);
        column->addStretch(1);
        column->addWidget(new ORVBrandHeader(true), 0, Qt::AlignHCenter);
        QLabel *nameLabel = makeText(name, ORVFonts::title(), ORVColors::textPrimary);
        nameLabel->setObjectName(QStringLiteral("ORVAbout.name"));
        column->addWidget(nameLabel, 0, Qt::AlignHCenter);
        QLabel *version = makeText(QStringLiteral("ORV Labs · v") + QString(ORVUI::version), ORVFonts::caption(),
                                   ORVColors::textSecondary);
        version->setObjectName(QStringLiteral("ORVAbout.version"));
        column->addWidget(version, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return view;
    });
}

bool ORVSatelliteWindowPresenter::copyDiagnostics(const ORVDiagnostics &diagnostics)
{
    if (!m_clipboard.setText || !m_clipboard.text)
        return false;
    m_clipboard.setText(diagnostics.formattedText);
    // Confirm only what really landed: a clipboard that dropped or changed
    // the text gets no "Copied" panel.
    const bool copied = m_clipboard.text() == diagnostics.formattedText;
    if (copied)
        showCopiedPanel();
    return copied;
}

void ORVSatelliteWindowPresenter::showCopiedPanel()
{
    if (m_hud)
        m_hud->close();

    auto panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                        | Qt::WindowDoesNotAcceptFocus);
    panel->setObjectName(QStringLiteral("ORVSatelliteWindowPresenter.copiedPanel"));
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(ORVSpacing::sm, ORVSpacing::sm, ORVSpacing::sm, ORVSpacing::sm);
    QLabel *text = makeText(QStringLiteral("Copied"), ORVFonts::body(14, QFont::Medium), ORVColors::textPrimary);
    layout->addWidget(new ORVCard(ORVSpacing::md, false, text));
    panel->setFixedSize(kCopiedPanelSize);
    centreOnScreen(panel.get());
    panel->show();

    QWidget *shown = panel.get();
    // Replacing the previous panel deletes it, and its pending close with it.
    m_hud = std::move(panel);
    m_singleShot(kCopiedPanelMilliseconds, shown, [shown] { shown->close(); });
}

} // namespace orv
