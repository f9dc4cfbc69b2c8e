// Printing for one session: page, selection and all from the menu, the
// host's media copy requests, auto print and the transparent-print job with
// its end timer. The engine reaches it through ITerminalPrinter; the
// session's owner calls the menu operations.
//
// Threads: the ITerminalPrinter calls come from the engine with its screen
// lock held (the reader thread, or the window thread inside ApplyChanges);
// host prints draw there. The menu prints run on the window thread: they copy
// the lines under the screen lock and draw outside it. The end timer runs on
// a thread of its own and ends the job under the screen lock, so it never
// overlaps the reader's writes. Failures the engine caused are shown without
// waiting, one at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/print_service.h"
#include "session/print_pages.h"
#include "session/printer_controller.h"
#include "terminal/vt420_terminal.h"

// How the end timer of a transparent job tells time; tests pass their own
// clock and no thread and call CheckEndTimer themselves.
struct PrintTiming {
    using Clock = std::chrono::steady_clock;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    bool timerThread = true;
};

class CSessionPrinter final : public ITerminalPrinter {
public:
    using Clock = PrintTiming::Clock;
    using Timing = PrintTiming;
    // How long a transparent job stays open after its end sequence.
    static constexpr std::chrono::milliseconds kJobEndDelay{5000};

    static constexpr const char* kCannotSetup = "Cannot setup printer.";
    static constexpr const char* kCannotStartJob = "Cannot start printer job.";
    static constexpr const char* kCannotStartPrinting = "Cannot start printing job.";
    static constexpr const char* kCannotInitialize = "Cannot initialize printer.";

    // `service` null: the platform's print service, asked at each job.
    CSessionPrinter(CVT420Terminal& terminal, IPlatform& platform, IPrintService* service,
                    Timing timing = Timing());
    // Ends the jobs still open. The engine must no longer link to it.
    ~CSessionPrinter() override;
    CSessionPrinter(const CSessionPrinter&) = delete;
    CSessionPrinter& operator=(const CSessionPrinter&) = delete;

    // The name of drawn documents.
    void SetTitle(const std::string& title);

    // Menu prints (window thread, screen lock not held). PrintLines takes
    // display numbering (history first, oldest first); PrintPage prints the
    // rows of the current page.
    void PrintLines(int first, int last);
    void PrintPage();

    // Ends the transparent job when its end delay has passed (the timer).
    void CheckEndTimer();
    // Ends an open transparent job at once (disconnect, close).
    void EndJobNow();
    bool JobOpen() const;

    // ITerminalPrinter (screen lock held).
    void PrintScreenLines(int first, int last) override;
    bool StartAutoPrint() override;
    void AutoPrintRow(int row) override;
    void StopAutoPrint() override;
    bool StartPrinterController() override;
    bool FilterByte(uint8_t byte) override;
    size_t FilterRun(const uint8_t* data, size_t length, bool& ended) override;
    void StopPrinterController() override;

private:
    using Report = void (CSessionPrinter::*)(const char* text);

    IPrintService* Service() const;
    std::string Title() const;
    PrintFontSettings FontSettings() const;
    // The first Columns characters of display lines first..last (lock held).
    std::vector<std::u16string> CopyLines(int first, int last) const;
    void DrawLines(const std::vector<std::u16string>& lines, Report report);
    // Shows a message now (window thread, lock not held).
    void ReportNow(const char* text);
    // Shows a message without waiting; dropped while another one is open.
    void ReportPosted(const char* text);
    void ArmTimer();
    void CancelTimer();
    void TimerLoop();

    CVT420Terminal& terminal_;
    IPlatform& platform_;
    IPrintService* service_;
    Timing timing_;
    mutable std::mutex titleLock_;
    std::string title_;
    std::unique_ptr<CPageWriter> autoPrint_;
    CPrinterController controller_;
    std::shared_ptr<std::atomic<bool>> messageOpen_;

    // The end timer (after the screen lock when both are taken).
    mutable std::mutex timerLock_;
    std::condition_variable timerWake_;
    std::optional<Clock::time_point> deadline_;
    bool quit_ = false;
    std::thread timer_;
};
