// The SSH questions of a session window: the reader thread asks, the window
// thread shows the dialog, the reader waits for the answer. Cancel ends every
// wait at once (and answers later questions at once), so that a session that
// is being closed never waits for a dialog.
#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "transport/ssh_transport.h"

class CSshWindowPrompts final : public ISshPrompts {
public:
    using HostKeyQuestion = std::function<HostKeyDecision(const SshHostKey& key)>;
    using PasswordQuestion =
        std::function<std::optional<std::string>(const std::string& user, const std::string& host)>;

    // The questions run on `context`'s thread, while it lives.
    CSshWindowPrompts(QObject* context, HostKeyQuestion hostKey, PasswordQuestion password);

    void Cancel();

    // ISshPrompts (reader thread).
    HostKeyDecision AskUnknownHostKey(const SshHostKey& key) override;
    std::optional<std::string> AskPassword(const std::string& user, const std::string& host,
                                           const std::string& prompt) override;

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable answered;
        bool cancelled = false;
    };

    template <typename Answer>
    Answer Ask(std::function<Answer()> question, Answer whenCancelled);

    QPointer<QObject> context_;
    HostKeyQuestion hostKey_;
    PasswordQuestion password_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
