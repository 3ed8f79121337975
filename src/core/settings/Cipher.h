#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The small byte cipher of the settings file, the item log and the layout file. The running key is
// driven by the plain bytes in both directions, so a file can be extended by enciphering only the new
// bytes from the key state reached at its end (see CipherState).
struct CipherKey {
    std::uint16_t multiplier;
    std::uint16_t addend;
    std::uint16_t startKey;
};

// The one key of every enciphered file of the program.
const CipherKey& DefaultCipherKey();

// The running key after some plain bytes; lets a writer append enciphered bytes to an enciphered file.
class CipherState {
public:
    explicit CipherState(const CipherKey& key);
    void encrypt(const char* plain, char* out, std::size_t count);
    void decrypt(const char* cipher, char* out, std::size_t count);
    std::uint16_t runningKey() const { return m_key; }

private:
    CipherKey m_cipher;
    std::uint16_t m_key;
};

// False, writing nothing, when the two counts differ.
bool EncryptBuffer(const char* source, std::size_t sourceCount, char* dest, std::size_t destCount,
                   const CipherKey& key);
bool DecryptBuffer(const char* source, std::size_t sourceCount, char* dest, std::size_t destCount,
                   const CipherKey& key);

QByteArray EncryptBytes(const QByteArray& plain, const CipherKey& key = DefaultCipherKey());
QByteArray DecryptBytes(const QByteArray& cipher, const CipherKey& key = DefaultCipherKey());
