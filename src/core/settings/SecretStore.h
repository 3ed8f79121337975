#pragma once

#include <QString>

// A store for secrets outside the settings file: the desktop's keyring (Secret Service) in the program, a
// fake in tests. Calls block until the store has answered.
class SecretStore {
public:
    enum class Status {
        Ok,
        NotFound,    // the store has no such entry
        Unavailable, // there is no keyring (no Secret Service on the session bus, or it is locked away)
        Failed,      // the keyring refused (access denied, an error)
    };
    virtual ~SecretStore() = default;

    // Whether a keyring answers now.
    virtual bool available() = 0;
    virtual Status read(const QString& key, QString* value, QString* error) = 0;
    virtual Status write(const QString& key, const QString& value, QString* error) = 0;
    virtual Status remove(const QString& key, QString* error) = 0;
};
