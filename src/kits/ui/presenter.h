#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace orv {

// Anything the kit's own About window can name.
class ORVSatelliteIdentity {
public:
    virtual ~ORVSatelliteIdentity() = default;
    virtual QString displayName() const = 0;
};

// A diagnostics text already formatted for display or copying.
struct ORVDiagnostics {
    QString formattedText;
};

// How the presenter reaches the clipboard; tests hand in one that refuses.
struct ORVClipboardAccess {
    std::function<void(const QString &)> setText;
    std::function<QString()> text;

    static ORVClipboardAccess system();
};

// Runs `action` once `milliseconds` have passed, unless `context` is gone by
// then. QTimer::singleShot by default; tests step time with their own.
using ORVSingleShot = std::function<void(int milliseconds, QObject *context, std::function<void()> action)>;

// Opens auxiliary windows by id, one window per id: presenting an open id
// brings its window to the front. Also copies a diagnostics text and confirms
// the copy with a short-lived "Copied" panel.
class ORVSatelliteWindowPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ORVSatelliteWindowPresenter)
public:
    static constexpr int kCopiedPanelMilliseconds = 1500;
    static constexpr QSize kCopiedPanelSize{140, 56};
    static constexpr QSize kAboutSize{420, 480};

    explicit ORVSatelliteWindowPresenter(QObject *parent = nullptr);
    ~ORVSatelliteWindowPresenter() override;

    static ORVSatelliteWindowPresenter &shared();

    // The content function is called only when a new window is built; the
    // window keeps the accent of the brand pack current at that moment.
    void present(const QString &id, const QString &title, QSize size, bool resizable,
                 const std::function<QWidget *()> &content);
    QWidget *window(const QString &id) const;

    void openAbout(const ORVSatelliteIdentity &identity);

    // Puts the text on the clipboard as its only content; true, and the
    // "Copied" panel shown, only when the clipboard really holds it after.
    bool copyDiagnostics(const ORVDiagnostics &diagnostics);
    QWidget *copiedPanel() const { return m_hud.get(); }
    // Confirms a copy made elsewhere (the Support window's) with the same
    // panel.
    void showCopiedPanel();

    void setClipboardAccess(ORVClipboardAccess access);
    void setSingleShot(ORVSingleShot singleShot);

Q_SIGNALS:
    void windowClosed(const QString &id);

private:
    void windowCloseAccepted(const QString &id);

    std::map<QString, std::unique_ptr<QWidget>> m_windows;
    std::unique_ptr<QWidget> m_hud;
    ORVClipboardAccess m_clipboard;
    ORVSingleShot m_singleShot;
};

} // namespace orv
