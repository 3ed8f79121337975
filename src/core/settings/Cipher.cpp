/*
 * Enciphers and deciphers bytes one at a time with a 16-bit running key: its high byte is XORed
 * with the data, and its low byte and the plain byte produce the next key. CipherState carries
 * that key from call to call, while the Buffer and Bytes functions start afresh from startKey and
 * handle a complete text in one go.
 */
#include "settings/Cipher.h"

const CipherKey& DefaultCipherKey() {
    static const CipherKey key{52845, 22719, 47051};
    return key;
}

CipherState::CipherState(const CipherKey& key) : m_cipher(key), m_key(key.startKey) {}

namespace {
// The running key after one plain byte. The loops below keep the key and the constants in locals: the bytes
// they write could otherwise alias them, and each would be read again per byte (the item log is deciphered
// at every start).
inline std::uint16_t Advance(std::uint16_t key, unsigned char plainByte, const CipherKey& cipher) {
    // With multiplier 3, addend 5, key 0x1234 and plain byte 0x41: (0x41 + 0x34) & 0xFF = 117, and
    // 117 * 3 + 5 = 356 is the next key. Larger results keep their low 16 bits.
    return static_cast<std::uint16_t>(((plainByte + (key & 0xFF)) & 0xFF) * cipher.multiplier + cipher.addend);
}
} // namespace

void CipherState::encrypt(const char* plain, char* out, std::size_t count) {
    std::uint16_t key = m_key;
    const CipherKey cipherKey = m_cipher;
    for (std::size_t i = 0; i < count; ++i) {
        // The byte is read before out[i] is written, so plain and out may be the same buffer.
        const auto p = static_cast<unsigned char>(plain[i]);
        out[i] = static_cast<char>(p ^ (key >> 8));
        key = Advance(key, p, cipherKey);
    }
    // Storing the key lets the next call go on where this one stopped: a text passed in pieces, in
    // order, gives the same bytes as in one call.
    m_key = key;
}

void CipherState::decrypt(const char* cipher, char* out, std::size_t count) {
    std::uint16_t key = m_key;
    const CipherKey cipherKey = m_cipher;
    for (std::size_t i = 0; i < count; ++i) {
        // The plain byte must be recovered first, since it and not the cipher byte drives the key,
        // just as in encrypt.
        const auto p = static_cast<unsigned char>(static_cast<unsigned char>(cipher[i]) ^ (key >> 8));
        out[i] = static_cast<char>(p);
        key = Advance(key, p, cipherKey);
    }
    m_key = key;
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
    // Left uninitialized because every byte is overwritten; equal sizes mean the count check
    // cannot fail.
    QByteArray out(plain.size(), Qt::Uninitialized);
    EncryptBuffer(plain.constData(), plain.size(), out.data(), out.size(), key);
    return out;
}

QByteArray DecryptBytes(const QByteArray& cipher, const CipherKey& key) {
    QByteArray out(cipher.size(), Qt::Uninitialized);
    DecryptBuffer(cipher.constData(), cipher.size(), out.data(), out.size(), key);
    return out;
}
