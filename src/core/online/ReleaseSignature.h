#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Releases are signed with Ed25519. The signature file ("64/brimora.sig" beside "64/brimora") holds the 64
// bytes of the signature of the whole file, as `openssl pkeyutl -sign -rawin` writes it; the public key
// that checks it is given in brimora.conf (UpdatePublicKey) as its 32 bytes in base64.
namespace ReleaseSignature {

inline constexpr qsizetype SignatureSize = 64;

// Whether the configured key is an Ed25519 public key; errorText says why not.
bool IsUsableKey(const QString& publicKeyBase64, QString* errorText);

// Whether signature is the signature of data under the key; errorText says why not.
bool Verify(QByteArrayView data, const QByteArray& signature, const QString& publicKeyBase64, QString* errorText);
bool VerifyFile(const QString& path, const QByteArray& signature, const QString& publicKeyBase64, QString* errorText);

// The release tool's side: signs the file with an Ed25519 private key in PEM form (`openssl genpkey
// -algorithm ed25519`) and gives the public key to configure, base64.
bool SignFile(const QByteArray& privateKeyPem, const QString& path, QByteArray* signature, QString* publicKeyBase64,
              QString* errorText);

} // namespace ReleaseSignature
