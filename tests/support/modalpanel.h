#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <functional>

namespace tarnel::testing {

// Answers the modal panel of type `Panel` that the code under test opens
// and waits on: the panel runs its own event loop, so the test cannot answer
// it on its next line. While this lives, `answer` is handed the panel
// whenever it is the active modal widget; it should close the panel.
template <typename Panel>
class ModalPanelAnswer final {
public:
    explicit ModalPanelAnswer(std::function<void(Panel *)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this] {
            if (auto *panel = qobject_cast<Panel *>(QApplication::activeModalWidget()))
                m_answer(panel);
        });
        m_watch.start(10);
    }
    ModalPanelAnswer(const ModalPanelAnswer &) = delete;
    ModalPanelAnswer &operator=(const ModalPanelAnswer &) = delete;

private:
    std::function<void(Panel *)> m_answer;
    QTimer m_watch;
};

} // namespace tarnel::testing
