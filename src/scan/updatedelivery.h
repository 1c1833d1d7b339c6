#pragma once

// How a running scan hands its updates from its worker to the caller's
// thread (see ScanCoordinator::UpdateCallback for what the receiver may
// expect). Only the scan pipeline uses it.

#include "platform/cancellation.h"
#include "scan/scancoordinator.h"

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace tarnel {

// Shared by the worker and the receiver: the updates not yet handed on, how
// many were, and whether the receiver still can take any.
struct DeliveryChannel {
    std::mutex mutex;
    std::condition_variable signal;
    std::deque<ScanUpdate> pending;
    bool drainPosted = false;
    bool senderFinished = false;
    qint64 delivered = 0;
    bool receiverGone = false;

    void markGone();

    // True once `count` updates were delivered; false when the receiver is
    // gone or the scan was cancelled first. The sender wakes this wait when
    // the scan is cancelled (see UpdateSender).
    bool waitForDelivered(qint64 count, const CancellationToken &cancellation);
};

// Lives on the caller's thread and hands each update to the callback there,
// one at a time and in order. One posted event drains what has piled up, so a
// busy receiver is not woken once per update.
class UpdateReceiver final : public QObject {
public:
    UpdateReceiver(QObject *context, ScanCoordinator::UpdateCallback callback, std::shared_ptr<DeliveryChannel> channel,
                   CancellationToken cancellation);

    void drain();
    void postDrain();

private:
    QPointer<QObject> m_context;
    ScanCoordinator::UpdateCallback m_callback;
    std::shared_ptr<DeliveryChannel> m_channel;
    CancellationToken m_cancellation;
};

// The worker's side of the delivery.
class UpdateSender {
public:
    UpdateSender(UpdateReceiver *receiver, std::shared_ptr<DeliveryChannel> channel, CancellationToken cancellation,
                 bool everyUpdate);
    ~UpdateSender();

    // Queues one update; false when nothing more should be sent (cancelled,
    // or the receiver's owner is gone).
    bool send(ScanUpdate update);

    qint64 posted() const { return m_posted; }
    qint64 delivered() const;
    bool waitForDelivered(qint64 count) { return m_channel->waitForDelivered(count, m_cancellation); }
    bool everyUpdate() const { return m_everyUpdate; }

    // Takes back an interim result the receiver has not taken yet; it counts
    // as handed on, like one replaced. Its item list is released here.
    void withdrawWaitingResult();

private:
    UpdateReceiver *m_receiver;
    std::shared_ptr<DeliveryChannel> m_channel;
    CancellationToken m_cancellation;
    qint64 m_posted = 0;
    bool m_everyUpdate = false;
    CancellationToken::Subscription m_wakeOnCancel; // released first, before the channel
};

} // namespace tarnel
