#include "platform/x11/LinuxNetworkState.h"

#include "online/ServerAddress.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

bool LinuxNetworkState::IsConnected(const QString& serverUrl) {
    if (IsServerOnThisMachine(serverUrl)) return true;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const ifaddrs* i = list; i && !connected; i = i->ifa_next) {
        const bool up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
        connected = up && i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
    }
    ::freeifaddrs(list);
    return connected;
}

std::unique_ptr<NetworkState> CreateNetworkState() {
    return std::make_unique<LinuxNetworkState>();
}
