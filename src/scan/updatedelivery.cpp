#include "scan/updatedelivery.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>

namespace tarnel {

namespace {

// How many updates may wait for the receiver. The worker runs ahead of the
// receiver by at most this many, which bounds the memory that waiting
// interim results hold while the GUI thread is busy.
constexpr qint64 deliveryWindow = 64;

} // namespace

void DeliveryChannel::markGone()
{
    {
        const std::lock_guard lock(mutex);
        receiverGone = true;
        pending.clear();
    }
    signal.notify_all();
}

bool DeliveryChannel::waitForDelivered(qint64 count, const CancellationToken &cancellation)
{
    std::unique_lock lock(mutex);
    signal.wait(lock, [&] { return delivered >= count || receiverGone || cancellation.isCancelled(); });
    return delivered >= count && !receiverGone;
}

UpdateReceiver::UpdateReceiver(QObject *context, ScanCoordinator::UpdateCallback callback,
                               std::shared_ptr<DeliveryChannel> channel, CancellationToken cancellation)
    : m_context(context)
    , m_callback(std::move(callback))
    , m_channel(std::move(channel))
    , m_cancellation(std::move(cancellation))
{
    if (context) {
        connect(context, &QObject::destroyed, this, [channel = m_channel] { channel->markGone(); });
    } else {
        m_channel->markGone();
    }
}

void UpdateReceiver::drain()
{
    // Only what is there now: updates that keep arriving must not keep
    // the thread from its other events.
    qsizetype available = 0;
    {
        const std::lock_guard lock(m_channel->mutex);
        available = static_cast<qsizetype>(m_channel->pending.size());
    }
    for (qsizetype i = 0; i < available; ++i) {
        // Whoever cancelled wants nothing more, not even what was queued;
        // an owner that is gone cannot take it.
        if (!m_context || m_cancellation.isCancelled()) {
            const std::lock_guard lock(m_channel->mutex);
            m_channel->pending.clear();
            if (!m_context)
                m_channel->receiverGone = true;
            break;
        }
        {
            // Taken out and destroyed before the worker hears of it, so
            // the worker finds the item list it used free again.
            std::optional<ScanUpdate> update;
            {
                const std::lock_guard lock(m_channel->mutex);
                if (m_channel->pending.empty())
                    break;
                update = std::move(m_channel->pending.front());
                m_channel->pending.pop_front();
            }
            if (m_callback)
                m_callback(*update);
        }
        {
            const std::lock_guard lock(m_channel->mutex);
            ++m_channel->delivered;
        }
        m_channel->signal.notify_all();
    }

    bool more = false;
    bool finished = false;
    {
        const std::lock_guard lock(m_channel->mutex);
        more = !m_channel->pending.empty();
        m_channel->drainPosted = more;
        finished = !more && m_channel->senderFinished;
    }
    m_channel->signal.notify_all();
    if (more)
        postDrain();
    else if (finished)
        deleteLater();
}

void UpdateReceiver::postDrain()
{
    QMetaObject::invokeMethod(this, &UpdateReceiver::drain, Qt::QueuedConnection);
}

UpdateSender::UpdateSender(UpdateReceiver *receiver, std::shared_ptr<DeliveryChannel> channel,
                           CancellationToken cancellation, bool everyUpdate)
    : m_receiver(receiver)
    , m_channel(std::move(channel))
    , m_cancellation(std::move(cancellation))
    , m_everyUpdate(everyUpdate)
{
    // A sender waiting for the receiver wakes as the scan is cancelled.
    m_wakeOnCancel = m_cancellation.onCancel([channel = m_channel.get()] {
        {
            const std::lock_guard lock(channel->mutex);
        }
        channel->signal.notify_all();
    });
}

UpdateSender::~UpdateSender()
{
    // The receiver goes once it has handed on everything: now when it is
    // idle, else at the end of its last drain.
    bool idle = false;
    {
        const std::lock_guard lock(m_channel->mutex);
        m_channel->senderFinished = true;
        idle = !m_channel->drainPosted;
    }
    if (idle)
        m_receiver->deleteLater();
}

bool UpdateSender::send(ScanUpdate update)
{
    if (m_cancellation.isCancelled())
        return false;
    if (m_everyUpdate && m_posted >= deliveryWindow
        && !m_channel->waitForDelivered(m_posted - deliveryWindow, m_cancellation))
        return false;
    bool postDrain = false;
    bool replaced = false;
    {
        const std::lock_guard lock(m_channel->mutex);
        if (m_channel->receiverGone)
            return false;
        if (!m_everyUpdate) {
            // The receiver keeps only the latest of each kind, so one
            // still waiting is replaced (and counts as handed on): the
            // worker never waits for a receiver that is behind.
            for (ScanUpdate &waiting : m_channel->pending) {
                if (waiting.value.index() == update.value.index()) {
                    waiting = std::move(update);
                    ++m_channel->delivered;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            m_channel->pending.push_back(std::move(update));
        postDrain = !m_channel->drainPosted;
        m_channel->drainPosted = true;
    }
    ++m_posted;
    if (replaced)
        m_channel->signal.notify_all();
    if (postDrain) {
        // A caller that waits for the future before the pool has started
        // the scan runs it on its own thread (Qt lets a waiting thread
        // take the task over); the receiver is then handed each update
        // at once instead of waiting for an event loop that cannot run.
        if (QThread::currentThread() == m_receiver->thread())
            m_receiver->drain();
        else
            m_receiver->postDrain();
    }
    return true;
}

qint64 UpdateSender::delivered() const
{
    const std::lock_guard lock(m_channel->mutex);
    return m_channel->delivered;
}

void UpdateSender::withdrawWaitingResult()
{
    std::optional<ScanUpdate> withdrawn;
    {
        const std::lock_guard lock(m_channel->mutex);
        std::deque<ScanUpdate> &pending = m_channel->pending;
        const auto waiting = std::find_if(pending.begin(), pending.end(),
                                          [](const ScanUpdate &update) { return update.interimResult(); });
        if (waiting == pending.end())
            return;
        withdrawn = std::move(*waiting);
        pending.erase(waiting);
        ++m_channel->delivered;
    }
    m_channel->signal.notify_all();
}

} // namespace tarnel
