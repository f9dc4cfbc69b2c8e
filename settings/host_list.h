// The recently used host names of the New Connection dialog, kept in the
// profile section "HostMRU" under the keys "HostMRU0" to "HostMRU19", most
// recent first.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

inline constexpr int kHostListSize = 20;

// The non-empty entries of keys 0 to 19, in order.
std::vector<std::string> ReadHostList(const IProfile& profile);

// Moves `name` to the front of the list (adding it when new), writes the first
// 20 names to keys 0 onwards and deletes the remaining keys up to 19. An empty
// name changes nothing. False when the profile could not be written.
bool AddHost(IProfile& profile, const std::string& name);
