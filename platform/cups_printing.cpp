/*
 * Talks to the CUPS print service over one connection per request, with time limits on connecting
 * and on each exchange. OpenRawJob connects, picks the destination, creates a job with CreateJob
 * and starts a raw document on it. The returned CCupsRawJob owns that connection, sends data with
 * Write and finishes the document with Close. DefaultDestinationEntry reuses Connect and
 * DefaultName to describe the default destination.
 */
#include "platform/cups_printing.h"

#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/time.h>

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
    // Returning 0 from the library's time-out callback stops the wait, so the exchange fails
    // instead of retrying.
    return 0;
}

HttpPtr Connect(std::string& error) {
    HttpPtr http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kConnectTimeoutMs, nullptr));
    if (!http) {
        error = std::string("cannot reach the print service at ") + cupsServer();
        return nullptr;
    }
    httpSetTimeout(http.get(), kExchangeTimeoutSeconds, GiveUp, nullptr);
    // The socket itself gives up too, for the exchanges that wait without
    // consulting the time limit above.
    timeval limit{static_cast<time_t>(kExchangeTimeoutSeconds), 0};
    setsockopt(httpGetFd(http.get()), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(httpGetFd(http.get()), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return http;
}

// The name of the default destination, or empty.
std::string DefaultName(http_t* http, std::string* driver) {
    // A null name asks the library for the default destination, which must be released with
    // cupsFreeDests.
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

// Create-Job on our own connection (the library's own helper asks the
// default connection more questions when the first one fails, without our
// time limit).
int CreateJob(http_t* http, const std::string& name, const std::string& document) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, document.c_str());
    const std::string resource = "/printers/" + name;
    // cupsDoRequest consumes the request, so it is not deleted here; the response is null when the
    // exchange fails.
    ipp_t* response = cupsDoRequest(http, request, resource.c_str());
    int job = 0;
    // Statuses up to IPP_STATUS_OK_CONFLICTING are the successful ones. A response without a
    // job-id still leaves 0, which OpenRawJob treats as failure.
    if (response != nullptr && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
        job = id != nullptr ? ippGetInteger(id, 0) : 0;
    }
    ippDelete(response);
    return job;
}

class CCupsRawJob : public IRawJob {
public:
    CCupsRawJob(HttpPtr http, std::string destination)
        : http_(std::move(http)), destination_(std::move(destination)) {}
    // A job that was never closed still has its document finished when it is destroyed.
    ~CCupsRawJob() override { Close(); }
    CCupsRawJob(const CCupsRawJob&) = delete;
    CCupsRawJob& operator=(const CCupsRawJob&) = delete;

    bool Write(const uint8_t* data, size_t length) override {
        // After one failed write, every later write is refused and Close reports failure.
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
        // The connection is dropped after finishing. A second call, such as the destructor after
        // an explicit Close, finds http_ empty and returns false without sending anything.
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
    // An empty destination means the default one, looked up on the same connection.
    const std::string name = destination.empty() ? DefaultName(http.get(), nullptr) : destination;
    if (name.empty()) {
        error = "no default printer";
        return nullptr;
    }
    const int job = CreateJob(http.get(), name, document);
    if (job == 0) {
        error = cupsLastErrorString();
        return nullptr;
    }
    if (cupsStartDocument(http.get(), name.c_str(), job, document.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        error = cupsLastErrorString();
        // The job already created is cancelled, because no document will follow it.
        cupsCancelJob2(http.get(), name.c_str(), job, 0);
        return nullptr;
    }
    // The connection moves into the job object; the caller writes the data and then calls Close.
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
    // The connection error text is discarded. A name P1 with model "A, B" gives "P1,A  B,",
    // because commas in the model were replaced by spaces.
    return name.empty() ? std::string() : name + "," + driver + ",";
}

}  // namespace cups_printing
