#pragma once

#include <QString>
#include <memory>

// Whether the program can reach a server: on Windows the Internet connection test, here a network
// interface other than loopback that is up. A server on this machine counts as reachable.
class NetworkState {
public:
    virtual ~NetworkState() = default;
    virtual bool IsConnected(const QString& serverUrl) = 0;
};

// The network state of this platform.
std::unique_ptr<NetworkState> CreateNetworkState();
