// What changed in a session's screen since its windows last painted, and the
// collector that gathers it from the reader thread and hands it to the window
// thread at most once per display frame.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <mutex>

#include "terminal/terminal_interfaces.h"

// Merged changes, in the order a window acts on them.
struct ViewDamage {
    bool fonts = false;   // recreate the display font from the settings
    bool layout = false;  // recompute layout and scroll ranges (with fitting)
    int firstRow = -1;    // changed rows of the current page, -1 for none
    int lastRow = -1;
    bool history = false;  // the history grew: new scroll range, repaint all
    bool repaint = false;  // repaint everything, erasing
    bool cursor = false;   // place the caret and scroll it into view
    bool caret = false;    // recreate the caret from the cursor settings

    bool Empty() const;
    void AddRows(int first, int last);
    void Merge(const ViewDamage& other);
};

// The session's ITerminalViews. Calls from the reader thread only record
// damage under a small mutex; the first change after a clean state posts one
// wake-up to the window thread, which takes the merged damage no sooner than
// one frame after the last take. The reader never waits for the window thread.
// Settings changes made on the window thread are handed over at once.
class CDamageCollector : public QObject, public ITerminalViews {
    Q_OBJECT
public:
    using Sink = std::function<void(const ViewDamage&)>;

    // One display frame.
    static constexpr int kFrameMilliseconds = 16;

    // `sink` runs on the thread that owns this object (the window thread).
    explicit CDamageCollector(Sink sink, QObject* parent = nullptr);

    // Hands over what is pending now (window thread).
    void Flush();
    // How many times damage was handed over (for measurements).
    int Deliveries() const { return deliveries_; }

    void RowsChanged(int first, int last) override;
    void HistoryChanged() override;
    void CursorChanged() override;
    void RebuildFonts() override;
    void RecalcLayout() override;
    void InvalidateAll() override;
    // From the window thread after a settings change; from the reader thread
    // after the host changed the page format, which needs a new font, layout
    // and repaint as well.
    void RecreateCaret() override;

private:
    void Record(const ViewDamage& damage);
    // Settings changes: immediate on the window thread, recorded otherwise.
    void Apply(const ViewDamage& damage);
    void Wake();
    bool OnOwnThread() const;

    Sink sink_;
    std::mutex lock_;
    ViewDamage pending_;       // guarded by lock_
    bool wakePosted_ = false;  // guarded by lock_
    QTimer frame_;
    QElapsedTimer sinceDelivery_;
    int deliveries_ = 0;
};
