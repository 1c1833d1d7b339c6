#include "platform/serialworker.h"

#include <QThread>

namespace tarnel::platform {

SerialWorker::SerialWorker(const QString &name) : m_name(name)
{
    m_thread.reset(QThread::create([this] { loop(); }));
    // Qt names the system thread after the object, which makes the worker
    // recognisable in a debugger or a crash report.
    m_thread->setObjectName(name);
    m_thread->start();
}

SerialWorker::~SerialWorker()
{
    std::deque<std::unique_ptr<Task>> notStarted;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        notStarted.swap(m_queue);
    }
    m_wake.notify_all();
    // Cancelled outside the lock: a continuation of a cancelled future may
    // run right here and hand the worker more work, which is then dropped.
    notStarted.clear();
    m_thread->wait();
}

void SerialWorker::enqueue(std::unique_ptr<Task> task)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_queue.push_back(std::move(task));
            m_wake.notify_one();
            return;
        }
    }
    // Too late: dropped outside the lock, which cancels its future.
    task.reset();
}

void SerialWorker::loop()
{
    while (true) {
        std::unique_ptr<Task> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task->run();
    }
}

} // namespace tarnel::platform
