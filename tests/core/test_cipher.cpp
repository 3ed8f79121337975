/*
 * Checks that the cipher keeps the length, can be undone, refuses buffers of unequal size and
 * carries its state from one call to the next.
 */
#include "settings/Cipher.h"

#include <gtest/gtest.h>
#include <random>

TEST(Cipher, RoundTripsArbitraryBytesAtEqualLength) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int size : {0, 1, 2, 17, 4096}) {
        QByteArray plain(size, Qt::Uninitialized);
        for (auto& c : plain)
            c = static_cast<char>(rng());
        const QByteArray cipher = EncryptBytes(plain);
        ASSERT_EQ(cipher.size(), plain.size());
        // A very short input could equal its cipher by chance, so only the longer ones are
        // compared.
        if (size > 16) {
            EXPECT_NE(cipher, plain);
        }
        EXPECT_EQ(DecryptBytes(cipher), plain);
    }
}

TEST(Cipher, UnequalCountsReturnFalseAndWriteNothing) {
    const char src[4] = {1, 2, 3, 4};
    char dst[5] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(EncryptBuffer(src, 4, dst, 5, DefaultCipherKey()));
    EXPECT_FALSE(DecryptBuffer(src, 4, dst, 3, DefaultCipherKey()));
    for (char c : dst)
        EXPECT_EQ(c, 9);
}

TEST(Cipher, AppendingFromSavedStateEqualsEncipheringTheWhole) {
    const QByteArray a = "first part of the log", b = "and the appended record";
    CipherState state(DefaultCipherKey());
    QByteArray head(a.size(), Qt::Uninitialized), tail(b.size(), Qt::Uninitialized);
    state.encrypt(a.constData(), head.data(), a.size());
    // This call continues where the first one left the state, so the order of the two calls
    // matters.
    state.encrypt(b.constData(), tail.data(), b.size());
    EXPECT_EQ(head + tail, EncryptBytes(a + b));
}
