/*
 * Merges screen changes into one pending ViewDamage and hands it to the sink on the window thread.
 * Record merges under the mutex and posts a single Wake until the next Flush. Wake arms a one-shot
 * timer for the rest of the frame, and Flush swaps out the pending damage and calls the sink
 * outside the lock. Apply flushes at once on the window thread.
 */
#include "session/view_damage.h"

#include <QThread>
#include <algorithm>

bool ViewDamage::Empty() const {
    return !fonts && !layout && firstRow < 0 && !history && !repaint && !cursor && !caret;
}

void ViewDamage::AddRows(int first, int last) {
    // Empty or inverted ranges are ignored, so merging damage with no rows (-1, -1) leaves the
    // rows unchanged.
    if (first < 0 || last < first) {
        return;
    }
    if (firstRow < 0) {
        firstRow = first;
        lastRow = last;
        return;
    }
    // Ranges join into one span: rows 3 to 5 merged with 10 to 12 give 3 to 12, so rows 6 to 9 are
    // repainted as well.
    firstRow = std::min(firstRow, first);
    lastRow = std::max(lastRow, last);
}

void ViewDamage::Merge(const ViewDamage& other) {
    fonts |= other.fonts;
    layout |= other.layout;
    AddRows(other.firstRow, other.lastRow);
    history |= other.history;
    repaint |= other.repaint;
    cursor |= other.cursor;
    caret |= other.caret;
}

CDamageCollector::CDamageCollector(Sink sink, QObject* parent) : QObject(parent), sink_(std::move(sink)) {
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, &CDamageCollector::Flush);
}

bool CDamageCollector::OnOwnThread() const {
    return QThread::currentThread() == thread();
}

void CDamageCollector::Record(const ViewDamage& damage) {
    bool post = false;
    {
        std::lock_guard guard(lock_);
        pending_.Merge(damage);
        // Only the first change since the last Flush posts a wake-up; later changes only merge.
        post = !wakePosted_;
        wakePosted_ = true;
    }
    if (post) {
        QMetaObject::invokeMethod(this, &CDamageCollector::Wake, Qt::QueuedConnection);
    }
}

// Window thread: deliver at the next frame boundary.
void CDamageCollector::Wake() {
    if (frame_.isActive()) {
        return;
    }
    // With no delivery yet, the delay is 0; 10 ms after the last delivery, it is 6 ms.
    const qint64 since = sinceDelivery_.isValid() ? sinceDelivery_.elapsed() : kFrameMilliseconds;
    frame_.start(static_cast<int>(std::max<qint64>(0, kFrameMilliseconds - since)));
}

void CDamageCollector::Flush() {
    // Apply may call Flush while the timer is pending; stopping the timer spares a later flush
    // that would find nothing.
    frame_.stop();
    ViewDamage damage;
    {
        std::lock_guard guard(lock_);
        damage = pending_;
        pending_ = ViewDamage{};
        // Lets the next Record post again; a Wake that is already queued then arms a timer whose
        // Flush returns empty.
        wakePosted_ = false;
    }
    if (damage.Empty()) {
        return;
    }
    sinceDelivery_.start();
    ++deliveries_;
    if (sink_) {
        sink_(damage);
    }
}

void CDamageCollector::Apply(const ViewDamage& damage) {
    if (!OnOwnThread()) {
        Record(damage);
        return;
    }
    {
        std::lock_guard guard(lock_);
        pending_.Merge(damage);
    }
    Flush();
}

void CDamageCollector::RowsChanged(int first, int last) {
    ViewDamage damage;
    damage.AddRows(first, last);
    Record(damage);
}

void CDamageCollector::HistoryChanged() {
    Record(ViewDamage{.history = true});
}

void CDamageCollector::CursorChanged() {
    Record(ViewDamage{.cursor = true});
}

void CDamageCollector::RebuildFonts() {
    Apply(ViewDamage{.fonts = true});
}

void CDamageCollector::RecalcLayout() {
    Apply(ViewDamage{.layout = true, .cursor = true});
}

void CDamageCollector::InvalidateAll() {
    Apply(ViewDamage{.repaint = true});
}

void CDamageCollector::RecreateCaret() {
    if (OnOwnThread()) {
        Apply(ViewDamage{.caret = true});
        return;
    }
    Record(ViewDamage{.fonts = true, .layout = true, .repaint = true, .cursor = true, .caret = true});
}
