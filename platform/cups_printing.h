// Raw print jobs and the default destination through the CUPS client
// library. Every connection has a time limit: a print service that does not
// answer fails the request instead of holding up the caller.
#pragma once

#include <memory>
#include <string>

#include "platform/print_service.h"

namespace cups_printing {

// How long a connection attempt and each later exchange may take.
constexpr int kConnectTimeoutMs = 3000;
constexpr double kExchangeTimeoutSeconds = 5.0;

// A started raw job named `document` on `destination` (empty: the default
// destination); null with `error` set when that fails.
std::unique_ptr<IRawJob> OpenRawJob(const std::string& destination, const std::string& document,
                                    std::string& error);

// The default destination as "name,make and model," (lpoptions, LPDEST and
// PRINTER count); empty when there is none or CUPS does not answer.
std::string DefaultDestinationEntry();

}  // namespace cups_printing
