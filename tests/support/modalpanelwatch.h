#pragma once

// A modal panel that the code under test runs with exec() holds the test in
// the call until the panel closes. The watch looks for one from inside the
// panel's own event loop, every few milliseconds, and hands each panel of
// type `Panel` that is the active modal widget to `answer`, which closes it
// (reject() for a cancel). It stops when it goes out of scope.

#include <QApplication>
#include <QTimer>

#include <functional>
#include <utility>

namespace tarnel::testing {

template <typename Panel>
class ModalPanelWatch final {
public:
    explicit ModalPanelWatch(std::function<void(Panel &)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *panel = qobject_cast<Panel *>(QApplication::activeModalWidget())) {
                ++m_answered;
                m_answer(*panel);
            }
        });
        m_timer.start(10);
    }
    ModalPanelWatch(const ModalPanelWatch &) = delete;
    ModalPanelWatch &operator=(const ModalPanelWatch &) = delete;

    // How many panels it answered.
    int answered() const { return m_answered; }

private:
    std::function<void(Panel &)> m_answer;
    QTimer m_timer;
    int m_answered = 0;
};

} // namespace tarnel::testing
