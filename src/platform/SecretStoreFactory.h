#pragma once

#include "settings/SecretStore.h"

#include <memory>

// The desktop's keyring of this platform (the Secret Service through QtKeychain).
std::unique_ptr<SecretStore> CreateSecretStore();
