// What the sharing service hands back: the address the sign-in redirects to and the token exchange's answer.
// Any bytes parse; a token that comes out is one the requests can carry as it stands.
#include "FuzzSupport.h"
#include "sharing/FacebookApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const SignInRedirect redirect = ParseSignInRedirect(QString::fromUtf8(bytes));
    Fuzz::Check(redirect.token.isEmpty() || IsUsableToken(redirect.token), "a redirect's token is usable");
    Fuzz::Check(redirect.token.isEmpty() || redirect.error.isEmpty(), "a refused redirect keeps no token");
    Fuzz::Check(redirect.carriesToken || redirect.error.isEmpty(), "an ordinary page is no error");
    QString error;
    const QString token = ParseExchangedToken(bytes, &error);
    Fuzz::Check(token.isEmpty() ? !error.isEmpty() : IsUsableToken(token), "an exchanged token is usable");
    const QString encoded = UrlEncodeBytes(bytes);
    Fuzz::Check(QByteArray::fromPercentEncoding(encoded.toLatin1()) == bytes, "the encoding decodes back");
    return 0;
}
