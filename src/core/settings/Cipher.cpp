#include "settings/Cipher.h"

const CipherKey& DefaultCipherKey() {
    static const CipherKey key{52845, 22719, 47051};
    return key;
}

CipherState::CipherState(const CipherKey& key) : m_cipher(key), m_key(key.startKey) {}

void CipherState::advance(unsigned char plainByte) {
    m_key = static_cast<std::uint16_t>(((plainByte + (m_key & 0xFF)) & 0xFF) * m_cipher.multiplier + m_cipher.addend);
}

void CipherState::encrypt(const char* plain, char* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto p = static_cast<unsigned char>(plain[i]);
        out[i] = static_cast<char>(p ^ (m_key >> 8));
        advance(p);
    }
}

void CipherState::decrypt(const char* cipher, char* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto p = static_cast<unsigned char>(static_cast<unsigned char>(cipher[i]) ^ (m_key >> 8));
        out[i] = static_cast<char>(p);
        advance(p);
    }
}

bool EncryptBuffer(const char* source, std::size_t sourceCount, char* dest, std::size_t destCount,
                   const CipherKey& key) {
    if (sourceCount != destCount)
        return false;
    CipherState(key).encrypt(source, dest, sourceCount);
    return true;
}

bool DecryptBuffer(const char* source, std::size_t sourceCount, char* dest, std::size_t destCount,
                   const CipherKey& key) {
    if (sourceCount != destCount)
        return false;
    CipherState(key).decrypt(source, dest, sourceCount);
    return true;
}

QByteArray EncryptBytes(const QByteArray& plain, const CipherKey& key) {
    QByteArray out(plain.size(), Qt::Uninitialized);
    EncryptBuffer(plain.constData(), plain.size(), out.data(), out.size(), key);
    return out;
}

QByteArray DecryptBytes(const QByteArray& cipher, const CipherKey& key) {
    QByteArray out(cipher.size(), Qt::Uninitialized);
    DecryptBuffer(cipher.constData(), cipher.size(), out.data(), out.size(), key);
    return out;
}
