#pragma once

#include "platform/NetworkState.h"

#include <QStringList>

// A network state for tests: answers what the test set, remembers the servers it was asked about.
class FakeNetworkState : public NetworkState {
public:
    bool IsConnected(const QString& serverUrl) override;

    bool connected = true;
    QStringList askedFor;

    // The state CreateNetworkState made last.
    static FakeNetworkState* last;
};
