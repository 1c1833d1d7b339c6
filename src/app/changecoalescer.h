#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace tarnel {

// Gathers the change signals of the parts a screen reads into one call on a
// later turn of the event loop. A scan changes its result once per measured
// item and a selection change can touch many parts at once: the screen's
// presenter works out what it shows once for all of them, with the union of
// what changed (bits the presenter chooses, one per thing it reads).
//
// While `throttles()` holds (a scan runs, say), deliveries are at least
// `minimumInterval` apart, counted from the end of the last one, so a slow
// delivery still leaves the interval to everything else on the thread; a
// delivery held back goes on the next turn once the throttle no longer holds.
//
// What is promised about when and in which order:
// - Everything marked in one turn is one delivery, on a later turn, with the
//   union of the parts; a part marked during a delivery is delivered on the
//   turn after, never folded into the one running.
// - `deliverNow()` delivers what is pending before it returns: an intent
//   that must act on the state as it is now (a menu shortcut on the turn of
//   the change that disables it) calls it first.
// - Two coalescers marked in the same turn deliver in no promised order, and
//   nothing relies on one: a presenter reads the parts themselves when it is
//   delivered, never another presenter's value, so whichever goes first sees
//   the parts as they are then.
// Its presenter is its parent, so that what a window still has pending can
// be found (a test waits for the screens to follow).
class ChangeCoalescer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangeCoalescer)

public:
    using Parts = quint32;
    static constexpr Parts everything = ~Parts(0);

    explicit ChangeCoalescer(std::function<void(Parts changed)> deliver, QObject *parent = nullptr);

    // Every emission of `signal` marks `parts` changed; its arguments are not
    // read (the presenter reads the part itself when delivered).
    template <typename Sender, typename Signal>
    void follow(const Sender *sender, Signal signal, Parts parts = everything)
    {
        connect(sender, signal, this, [this, parts] { mark(parts); });
    }

    void setThrottle(int minimumIntervalMs, std::function<bool()> throttles);

    // Schedules one delivery of `parts` with whatever else is pending.
    void mark(Parts parts = everything);
    // Delivers what is pending now, if anything (a screen about to be shown
    // or grabbed; a test that does not spin the event loop).
    void deliverNow();

    Parts pending() const { return m_pending; }
    bool isPending() const { return m_pending != 0; }

private:
    void deliver();

    std::function<void(Parts)> m_deliver;
    std::function<bool()> m_throttles;
    int m_minimumIntervalMs = 0;
    Parts m_pending = 0;
    QTimer m_timer;
    QElapsedTimer m_sinceDelivery;
};

} // namespace tarnel
