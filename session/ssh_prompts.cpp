/*
 * Bridges blocking SSH questions from the reader thread to dialogs on the window thread. Ask posts
 * each question to the context object as a queued call and waits on a condition variable. Cancel
 * sets a flag in state that the posted calls share, then wakes every waiter.
 */
#include "session/ssh_prompts.h"

#include <QMetaObject>

CSshWindowPrompts::CSshWindowPrompts(QObject* context, HostKeyQuestion hostKey, PasswordQuestion password)
    : context_(context), hostKey_(std::move(hostKey)), password_(std::move(password)) {}

void CSshWindowPrompts::Cancel() {
    {
        std::lock_guard guard(shared_->lock);
        shared_->cancelled = true;
    }
    shared_->answered.notify_all();
}

// Posts the question to the window thread and waits for its answer or a
// cancel. The answer's slot is shared with the posted call, which may run
// (and finish its dialog) after the wait has been given up.
template <typename Answer>
Answer CSshWindowPrompts::Ask(std::function<Answer()> question, Answer whenCancelled) {
    auto slot = std::make_shared<std::optional<Answer>>();
    std::shared_ptr<Shared> shared = shared_;
    {
        std::lock_guard guard(shared->lock);
        if (shared->cancelled || context_.isNull()) {
            // With the context gone, no thread could show the dialog, so waiting would never end.
            return whenCancelled;
        }
    }
    QMetaObject::invokeMethod(
        context_.data(),
        [shared, slot, question = std::move(question)] {
            {
                std::lock_guard guard(shared->lock);
                // A cancel that arrived before the queued call ran skips the dialog entirely.
                if (shared->cancelled) {
                    return;
                }
            }
            Answer answer = question();
            std::lock_guard guard(shared->lock);
            *slot = std::move(answer);
            shared->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shared->lock);
    shared->answered.wait(lock, [&] { return shared->cancelled || slot->has_value(); });
    // An answer that arrives together with a cancel is dropped, so after Cancel every wait returns
    // whenCancelled.
    return slot->has_value() && !shared->cancelled ? std::move(**slot) : whenCancelled;
}

HostKeyDecision CSshWindowPrompts::AskUnknownHostKey(const SshHostKey& key) {
    // The lambda holds copies of the question and the key, not this, so a late posted call does
    // not reach into this object.
    return Ask<HostKeyDecision>([ask = hostKey_, key] { return ask(key); }, HostKeyDecision::Cancel);
}

std::optional<std::string> CSshWindowPrompts::AskPassword(const std::string& user, const std::string& host,
                                                          const std::string&) {
    return Ask<std::optional<std::string>>([ask = password_, user, host] { return ask(user, host); },
                                           std::nullopt);
}
