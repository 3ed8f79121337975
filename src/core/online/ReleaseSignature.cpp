/*
 * Checks and makes Ed25519 signatures with OpenSSL's EVP functions. A check turns the base64 text
 * into a key object in PublicKey and goes on in Verify, which VerifyFile calls with a file's
 * mapped bytes. SignFile goes the other way, from a PEM private key to a signature and the
 * matching public key in the form PublicKey reads. Failures end in false or a null key, with the
 * reason in errorText if the caller passed one, and the OpenSSL objects sit in unique_ptrs so that
 * early returns release them.
 */
#include "online/ReleaseSignature.h"

#include "i18n/Translator.h"

#include <QFile>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace ReleaseSignature {
namespace {

constexpr qsizetype PublicKeySize = 32;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Returns false so that a caller can report the reason and leave in one statement. A null
// errorText is allowed.
bool Fail(QString* errorText, const QString& text) {
    if (errorText) *errorText = text;
    return false;
}

Pkey PublicKey(const QString& publicKeyBase64, QString* errorText) {
    const QString text = publicKeyBase64.trimmed();
    if (text.isEmpty()) {
        Fail(errorText, Tr("No key to check updates with is configured (UpdatePublicKey in brimora.conf)."));
        return nullptr;
    }
    // Aborting on errors matters: the default mode skips characters that are not base64, so a
    // mistyped key could decode to other bytes instead of being reported. The 32 bytes take 44
    // characters with padding.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != PublicKeySize) {
        Fail(errorText, Tr("The configured update key (UpdatePublicKey in brimora.conf) is not an Ed25519 "
                           "public key: 32 bytes in base64."));
        return nullptr;
    }
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(decoded.decoded.constData()),
                                         static_cast<size_t>(decoded.decoded.size())));
    if (!key) Fail(errorText, Tr("The configured update key cannot be read."));
    return key;
}

} // namespace

bool IsUsableKey(const QString& publicKeyBase64, QString* errorText) {
    return PublicKey(publicKeyBase64, errorText) != nullptr;
}

bool Verify(QByteArrayView data, const QByteArray& signature, const QString& publicKeyBase64, QString* errorText) {
    // The key comes first, so an unusable key is the reason reported even when the signature is
    // wrong as well.
    const Pkey key = PublicKey(publicKeyBase64, errorText);
    if (!key) return false;
    if (signature.isEmpty()) return Fail(errorText, Tr("The download has no signature."));
    if (signature.size() != SignatureSize)
        return Fail(errorText, Tr("The download's signature is not an Ed25519 signature."));
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a
    // digest named here.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return Fail(errorText, Tr("The signature cannot be checked."));
    // Ed25519 takes the whole message in one call, without update steps, which is why data must be
    // contiguous. The result is 1 for a match, 0 for a mismatch and possibly negative for other
    // errors, so it is compared with 1 and not used as a truth value.
    const int verified = EVP_DigestVerify(
        ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), static_cast<size_t>(signature.size()),
        reinterpret_cast<const unsigned char*>(data.data()), static_cast<size_t>(data.size()));
    if (verified != 1)
        return Fail(errorText, Tr("The download's signature does not match it, or it was not signed with "
                                  "the configured key."));
    return true;
}

bool VerifyFile(const QString& path, const QByteArray& signature, const QString& publicKeyBase64, QString* errorText) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fail(errorText, Tr("Cannot read %1: %2").arg(path, file.errorString()));
    // A length of 0 cannot be mapped, so an empty file is checked as an empty view.
    if (file.size() == 0) return Verify({}, signature, publicKeyBase64, errorText);
    // Mapped rather than read: a program file is tens of megabytes.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped) return Fail(errorText, Tr("Cannot read %1: %2").arg(path, file.errorString()));
    // The view points into the mapping, so the check has to finish before unmap.
    const bool ok = Verify(QByteArrayView(mapped, file.size()), signature, publicKeyBase64, errorText);
    file.unmap(const_cast<uchar*>(mapped));
    return ok;
}

bool SignFile(const QByteArray& privateKeyPem, const QString& path, QByteArray* signature, QString* publicKeyBase64,
              QString* errorText) {
    // The BIO reads privateKeyPem's own memory without copying it, so the array must outlive the
    // BIO.
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())));
    const Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // PEM can hold other kinds of key, such as RSA, which would load without an error; the type
    // check keeps them out.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return Fail(errorText, QStringLiteral("The key is not an Ed25519 private key in PEM form (make one with "
                                              "`openssl genpkey -algorithm ed25519`)."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(errorText, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    // readAll returns what it got before an error, so without this check the signature could cover
    // only the beginning of the file.
    if (file.error() != QFileDevice::NoError)
        return Fail(errorText, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));

    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // Goes in as the room in signed_ and comes back as the number of bytes written, which must
    // again be 64.
    size_t size = SignatureSize;
    QByteArray signed_(SignatureSize, Qt::Uninitialized);
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signed_.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()),
                       static_cast<size_t>(data.size())) != 1 ||
        size != size_t(SignatureSize))
        return Fail(errorText, QStringLiteral("Signing %1 failed.").arg(path));

    // The caller's signature and publicKeyBase64 are assigned only after this step has worked too,
    // so a failure leaves both as they were.
    QByteArray publicKey(PublicKeySize, Qt::Uninitialized);
    size_t keySize = PublicKeySize;
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(publicKey.data()), &keySize) != 1 ||
        keySize != size_t(PublicKeySize))
        return Fail(errorText, QStringLiteral("The key's public half cannot be read."));
    *signature = signed_;
    *publicKeyBase64 = QString::fromLatin1(publicKey.toBase64());
    return true;
}

} // namespace ReleaseSignature
