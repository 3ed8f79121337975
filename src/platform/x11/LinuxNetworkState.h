#pragma once

#include "platform/NetworkState.h"

// Connected when an interface other than loopback is up and running with an IPv4 or IPv6 address.
class LinuxNetworkState : public NetworkState {
public:
    bool IsConnected(const QString& serverUrl) override;
};
