#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

class QThread;

namespace tarnel::platform {

// One named thread that runs the work handed to it one piece at a time, in
// the order it was handed in. Each store or cleaner that must never run two
// operations at once owns one of these and returns its futures; the GUI side
// continues with `.then(this, ...)`.
//
// Destroying the worker cancels every future whose work has not started
// (their work never runs) and waits for the work that runs. Work that takes
// long must therefore stop early on a token its owner cancels first.
// A future cancelled before its work starts skips that work.
class SerialWorker final {
public:
    explicit SerialWorker(const QString &name);
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    QString name() const { return m_name; }

    // Queues `function` (called with no arguments) and returns the future of
    // its result. An exception it throws ends up in the future, never on the
    // worker's thread.
    template <typename F>
    auto run(F function) -> QFuture<std::invoke_result_t<F &>>
    {
        using R = std::invoke_result_t<F &>;
        auto job = std::make_unique<Job<R, F>>(std::move(function));
        QFuture<R> future = job->promise.future();
        job->promise.start();
        enqueue(std::move(job));
        return future;
    }

private:
    struct Task {
        virtual ~Task() = default;
        virtual void run() = 0;
    };

    // Dropping a job unrun destroys its promise, which cancels and finishes
    // the future, so that nobody waits for work that will never happen.
    template <typename R, typename F>
    struct Job final : Task {
        explicit Job(F f) : function(std::move(f)) {}
        void run() override
        {
            if (promise.isCanceled()) {
                promise.finish();
                return;
            }
            try {
                if constexpr (std::is_void_v<R>)
                    function();
                else
                    promise.addResult(function());
            } catch (...) {
                promise.setException(std::current_exception());
            }
            promise.finish();
        }
        F function;
        QPromise<R> promise;
    };

    void enqueue(std::unique_ptr<Task> task);
    void loop();

    const QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Task>> m_queue;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace tarnel::platform
