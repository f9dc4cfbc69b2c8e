/*
 * Keeps a most-recent-first list of host names in the profile, one numbered key per entry;
 * ReadHostList collects the non-empty keys and AddHost rewrites all of them after moving a name to
 * the front.
 */
#include "settings/host_list.h"

#include <algorithm>

namespace {

constexpr char kSection[] = "HostMRU";

std::string HostKey(int i) {
    return "HostMRU" + std::to_string(i);
}

}  // namespace

std::vector<std::string> ReadHostList(const IProfile& profile) {
    std::vector<std::string> hosts;
    for (int i = 0; i < kHostListSize; ++i) {
        std::string host = profile.GetString(kSection, HostKey(i), "");
        if (!host.empty()) {
            hosts.push_back(std::move(host));
        }
    }
    return hosts;
}

bool AddHost(IProfile& profile, const std::string& name) {
    if (name.empty()) {
        return true;
    }
    std::vector<std::string> hosts = ReadHostList(profile);
    // Removes every equal entry, so the name ends up in the list once.
    hosts.erase(std::remove(hosts.begin(), hosts.end(), name), hosts.end());
    hosts.insert(hosts.begin(), name);
    bool ok = true;
    // With a full list, the inserted name makes 21 entries and the oldest one is dropped; the call
    // comes before && ok so that every key is still attempted after a failure.
    for (int i = 0; i < kHostListSize; ++i) {
        if (i < static_cast<int>(hosts.size())) {
            ok = profile.WriteString(kSection, HostKey(i), hosts[i]) && ok;
        } else {
            ok = profile.DeleteKey(kSection, HostKey(i)) && ok;
        }
    }
    return ok;
}
