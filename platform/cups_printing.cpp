#include "platform/cups_printing.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <algorithm>

namespace cups_printing {
namespace {

// Closes a connection when it goes out of scope.
struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using HttpPtr = std::unique_ptr<http_t, HttpCloser>;

// Gives up an exchange that timed out instead of waiting again.
int GiveUp(http_t*, void*) {
    return 0;
}

HttpPtr Connect(std::string& error) {
    HttpPtr http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                              nullptr));
    if (!http) {
        error = std::string("cannot reach the print service at ") + cupsServer();
        return nullptr;
    }
    httpSetTimeout(http.get(), kExchangeTimeoutSeconds, GiveUp, nullptr);
    return http;
}

// The name of the default destination, or empty.
std::string DefaultName(http_t* http, std::string* driver) {
    cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (dest == nullptr) {
        return {};
    }
    std::string name = dest->name != nullptr ? dest->name : "";
    if (driver != nullptr) {
        const char* model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
        *driver = model != nullptr ? model : "";
        std::replace(driver->begin(), driver->end(), ',', ' ');  // the entry separates by commas
    }
    cupsFreeDests(1, dest);
    return name;
}

class CCupsRawJob : public IRawJob {
public:
    CCupsRawJob(HttpPtr http, std::string destination) : http_(std::move(http)), destination_(std::move(destination)) {}
    ~CCupsRawJob() override { Close(); }
    CCupsRawJob(const CCupsRawJob&) = delete;
    CCupsRawJob& operator=(const CCupsRawJob&) = delete;

    bool Write(const uint8_t* data, size_t length) override {
        if (failed_ || !http_) {
            return false;
        }
        failed_ = cupsWriteRequestData(http_.get(), reinterpret_cast<const char*>(data), length) !=
                  HTTP_STATUS_CONTINUE;
        return !failed_;
    }

    bool Close() override {
        if (!http_) {
            return false;
        }
        const bool done = cupsFinishDocument(http_.get(), destination_.c_str()) == IPP_STATUS_OK;
        http_.reset();
        return done && !failed_;
    }

private:
    HttpPtr http_;
    std::string destination_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<IRawJob> OpenRawJob(const std::string& destination, const std::string& document,
                                    std::string& error) {
    HttpPtr http = Connect(error);
    if (!http) {
        return nullptr;
    }
    const std::string name = destination.empty() ? DefaultName(http.get(), nullptr) : destination;
    if (name.empty()) {
        error = "no default printer";
        return nullptr;
    }
    const int job = cupsCreateJob(http.get(), name.c_str(), document.c_str(), 0, nullptr);
    if (job == 0) {
        error = cupsLastErrorString();
        return nullptr;
    }
    if (cupsStartDocument(http.get(), name.c_str(), job, document.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        error = cupsLastErrorString();
        cupsCancelJob2(http.get(), name.c_str(), job, 0);
        return nullptr;
    }
    return std::make_unique<CCupsRawJob>(std::move(http), name);
}

std::string DefaultDestinationEntry() {
    std::string error;
    HttpPtr http = Connect(error);
    if (!http) {
        return {};
    }
    std::string driver;
    const std::string name = DefaultName(http.get(), &driver);
    return name.empty() ? std::string() : name + "," + driver + ",";
}

}  // namespace cups_printing
