/*
 * Runs one session's printing on top of the engine's screen. Menu prints copy lines under the
 * screen lock and draw after releasing it. Host prints and auto print run inside engine calls that
 * already hold the lock. Transparent print is delegated to a CPrinterController. When its end
 * sequence arrives, the job is not closed; a deadline is armed, and either the timer thread or a
 * test calling CheckEndTimer ends the job once the deadline passes. Lock order is screen lock
 * first, then timerLock_. Posted messages are limited to one open at a time through a shared flag.
 */
#include "session/session_printer.h"

#include <algorithm>

#include "settings/session_schema.h"
#include "transport/transport.h"

CSessionPrinter::CSessionPrinter(CVT420Terminal& terminal, IPlatform& platform, IPrintService* service,
                                 Timing timing)
    : terminal_(terminal),
      platform_(platform),
      service_(service),
      timing_(std::move(timing)),
      controller_([this](uint8_t b) { return terminal_.Charsets().Lookup(b, terminal_.CharsetPrefs()); }),
      messageOpen_(std::make_shared<std::atomic<bool>>(false)) {
    if (timing_.timerThread) {
        timer_ = std::thread([this] { TimerLoop(); });
    }
}

CSessionPrinter::~CSessionPrinter() {
    {
        std::lock_guard guard(timerLock_);
        // quit_ is set under timerLock_ and followed by notify_all, so a TimerLoop waiting on the
        // condition variable sees it and returns.
        quit_ = true;
    }
    timerWake_.notify_all();
    if (timer_.joinable()) {
        timer_.join();
    }
    // The timer thread is already joined, so EndJob here cannot overlap CheckEndTimer.
    auto guard = terminal_.LockScreen();
    if (autoPrint_) {
        autoPrint_->Finish();
    }
    controller_.EndJob();
}

void CSessionPrinter::SetTitle(const std::string& title) {
    std::lock_guard guard(titleLock_);
    title_ = title;
}

IPrintService* CSessionPrinter::Service() const {
    return service_ != nullptr ? service_ : platform_.PrintService();
}

std::string CSessionPrinter::Title() const {
    std::lock_guard guard(titleLock_);
    return title_;
}

PrintFontSettings CSessionPrinter::FontSettings() const {
    const CSessionSettings& settings = terminal_.Settings();
    return PrintFontSettings{settings.GetString(setting::PrintFontName),
                             settings.GetInt(setting::PrintFontSize),
                             settings.GetInt(setting::PrintFontBold) != 0};
}

std::vector<std::u16string> CSessionPrinter::CopyLines(int first, int last) const {
    const CScreenBuffer& screen = terminal_.Screen();
    const int columns = terminal_.Columns();
    std::vector<std::u16string> lines;
    for (int index = first; index <= last; ++index) {
        const ScreenLine line = screen.GetDisplayLine(index);
        // A display line without characters prints as Columns spaces.
        lines.push_back(line.characters != nullptr ? std::u16string(line.characters, columns)
                                                   : std::u16string(columns, u' '));
    }
    return lines;
}

// One document with the lines in order, as many to a page as fit; a page
// that cannot be begun or ended drops the whole document without a message.
void CSessionPrinter::DrawLines(const std::vector<std::u16string>& lines, Report report) {
    if (lines.empty()) {
        return;
    }
    // Starts at NoDevice, so a missing print service is reported as kCannotSetup.
    PrintStart result = PrintStart::NoDevice;
    std::unique_ptr<CPageWriter> pages;
    if (IPrintService* service = Service()) {
        pages = CPageWriter::Open(*service, terminal_.Settings().GetPrinter(platform_), FontSettings(),
                                  Title(), result);
    }
    if (!pages) {
        (this->*report)(result == PrintStart::NoDocument ? kCannotStartPrinting : kCannotSetup);
        return;
    }
    for (const std::u16string& line : lines) {
        if (!pages->WriteLine(line)) {
            pages->Abort();
            return;
        }
    }
    pages->Finish();
}

void CSessionPrinter::PrintLines(int first, int last) {
    std::vector<std::u16string> lines;
    {
        auto guard = terminal_.LockScreen();
        // Clamps to the existing display lines. Example: with 100 history lines and 24 rows, last
        // is capped at 123. A range with first > last copies nothing, and DrawLines then returns
        // without a message.
        first = std::max(first, 0);
        last = std::min(last, terminal_.Screen().HistoryCount() + terminal_.Lines() - 1);
        lines = CopyLines(first, last);
    }
    // Drawing starts after the lock is released, so the reader thread is not held up while pages
    // print.
    DrawLines(lines, &CSessionPrinter::ReportNow);
}

void CSessionPrinter::PrintPage() {
    std::vector<std::u16string> lines;
    {
        auto guard = terminal_.LockScreen();
        const int history = terminal_.Screen().HistoryCount();
        lines = CopyLines(history, history + terminal_.Lines() - 1);
    }
    DrawLines(lines, &CSessionPrinter::ReportNow);
}

void CSessionPrinter::PrintScreenLines(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, terminal_.Lines() - 1);
    const int history = terminal_.Screen().HistoryCount();
    // Screen rows are offset by the history count: screen row 0 is display line `history`. No lock
    // is taken because the engine already holds it.
    DrawLines(CopyLines(history + first, history + last), &CSessionPrinter::ReportPosted);
}

bool CSessionPrinter::StartAutoPrint() {
    if (autoPrint_) {
        return true;  // keep the job already open
    }
    PrintStart result = PrintStart::NoDevice;
    if (IPrintService* service = Service()) {
        autoPrint_ = CPageWriter::Open(*service, terminal_.Settings().GetPrinter(platform_), FontSettings(),
                                       Title(), result);
    }
    if (!autoPrint_) {
        // Unlike menu prints, a NoDocument failure here reports kCannotStartJob.
        ReportPosted(result == PrintStart::NoDocument ? kCannotStartJob : kCannotSetup);
        return false;
    }
    return true;
}

void CSessionPrinter::AutoPrintRow(int row) {
    if (!autoPrint_) {
        return;
    }
    const std::vector<std::u16string> line =
        CopyLines(terminal_.Screen().HistoryCount() + row, terminal_.Screen().HistoryCount() + row);
    // CopyLines of a single index yields exactly one line. The WriteLine result is not checked.
    autoPrint_->WriteLine(line.front());
}

void CSessionPrinter::StopAutoPrint() {
    if (autoPrint_) {
        autoPrint_->Finish();
        autoPrint_.reset();
    }
}

bool CSessionPrinter::StartPrinterController() {
    // A start that arrives while the end delay runs cancels it, and OpenJob then continues the job
    // that is still open.
    CancelTimer();
    const CSessionSettings& settings = terminal_.Settings();
    CPrinterController::JobSettings job;
    job.printer = settings.GetPrinter(platform_);
    job.drawn = settings.GetInt(setting::Redirect) != 0;
    job.formFeed = settings.GetInt(setting::FFNeeded) != 0;
    job.font = FontSettings();
    job.title = Title();
    PrintStart result = PrintStart::Started;
    if (controller_.OpenJob(Service(), job, result)) {
        return true;
    }
    // A drawn job says what failed; any other failure is the raw queue's.
    if (job.drawn && result == PrintStart::NoDocument) {
        ReportPosted(kCannotStartJob);
    } else if (job.drawn) {
        ReportPosted(kCannotSetup);
    } else {
        ReportPosted(kCannotInitialize);
    }
    return false;
}

bool CSessionPrinter::FilterByte(uint8_t byte) {
    return controller_.FilterByte(byte);
}

size_t CSessionPrinter::FilterRun(const uint8_t* data, size_t length, bool& ended) {
    return controller_.FilterRun(data, length, ended);
}

void CSessionPrinter::StopPrinterController() {
    controller_.Flush();
    // The job stays open for kJobEndDelay after the end sequence, so bytes printed again within
    // that time join the same document.
    ArmTimer();
}

bool CSessionPrinter::JobOpen() const {
    auto guard = terminal_.LockScreen();
    return controller_.Active();
}

void CSessionPrinter::CheckEndTimer() {
    // The screen lock is taken before timerLock_, following the lock order every other path uses.
    auto guard = terminal_.LockScreen();
    {
        std::lock_guard timerGuard(timerLock_);
        if (!deadline_ || timing_.now() < *deadline_) {
            return;
        }
        // The deadline is cleared before timerLock_ is released, so only one caller passes this
        // check and ends the job.
        deadline_.reset();
    }
    controller_.EndJob();
}

void CSessionPrinter::EndJobNow() {
    auto guard = terminal_.LockScreen();
    // Cancelled first, so a pending deadline cannot fire later against a job opened afterwards.
    CancelTimer();
    controller_.EndJob();
}

void CSessionPrinter::ArmTimer() {
    {
        std::lock_guard guard(timerLock_);
        deadline_ = timing_.now() + kJobEndDelay;
    }
    // Wakes TimerLoop so it recomputes its wait from the new deadline.
    timerWake_.notify_all();
}

void CSessionPrinter::CancelTimer() {
    std::lock_guard guard(timerLock_);
    deadline_.reset();
}

void CSessionPrinter::TimerLoop() {
    std::unique_lock guard(timerLock_);
    while (!quit_) {
        if (!deadline_) {
            timerWake_.wait(guard);
            continue;
        }
        // Example: a deadline 3 s away makes the thread sleep up to 3 s and then check again.
        const Clock::duration left = *deadline_ - timing_.now();
        if (left > Clock::duration::zero()) {
            timerWake_.wait_for(guard, left);
            continue;
        }
        // timerLock_ is released first; keeping it while CheckEndTimer waits for the screen lock
        // would reverse the lock order.
        guard.unlock();
        CheckEndTimer();  // takes the screen lock first, then this one
        guard.lock();
    }
}

void CSessionPrinter::ReportNow(const char* text) {
    platform_.MessageBox(text, CTransport::kAppCaption, MB_OK | MB_ICONWARNING);
}

void CSessionPrinter::ReportPosted(const char* text) {
    // exchange returns the previous value: true means a box is already open, and this message is
    // dropped.
    if (messageOpen_->exchange(true)) {
        return;
    }
    std::shared_ptr<std::atomic<bool>> open = messageOpen_;
    // The callback holds its own copy of the flag and clears it when the box closes, which allows
    // the next posted message.
    platform_.PostMessageBox(text, CTransport::kAppCaption, MB_OK | MB_ICONWARNING,
                             [open] { open->store(false); });
}
