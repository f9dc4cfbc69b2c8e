#include "platform/platform.h"

namespace {
// One flag per thread: whether the thread is inside a CReaderThreadScope.
thread_local bool t_readerThread = false;
}  // namespace

CReaderThreadScope::CReaderThreadScope() : previous_(t_readerThread) {
    t_readerThread = true;
}

CReaderThreadScope::~CReaderThreadScope() {
    t_readerThread = previous_;
}

bool IsReaderThread() {
    return t_readerThread;
}
