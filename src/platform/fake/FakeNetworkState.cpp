#include "platform/fake/FakeNetworkState.h"

FakeNetworkState* FakeNetworkState::last = nullptr;

bool FakeNetworkState::IsConnected(const QString& serverUrl) {
    askedFor << serverUrl;
    return connected;
}

std::unique_ptr<NetworkState> CreateNetworkState() {
    auto state = std::make_unique<FakeNetworkState>();
    FakeNetworkState::last = state.get();
    return state;
}
