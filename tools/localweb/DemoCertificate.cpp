/*
 * Builds a self-signed X.509 certificate with a new P-256 key in memory through OpenSSL and
 * returns both as PEM text. make() creates the key, fills the certificate in step by step and
 * signs it last, because the signature covers what was set before. A failed step goes through
 * check() to fail(), which throws a UserError naming the step; the unique_ptr aliases free the
 * OpenSSL objects on that path too.
 */
#include "DemoCertificate.h"

#include "core/data/UserError.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace {

// Turns an OpenSSL free function into a deleter type, so the aliases below need no function
// pointer passed when they are built.
template<auto Free> struct Freeing
{
    template<typename T> void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freeing<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freeing<X509_free>>;
using Bio = std::unique_ptr<BIO, Freeing<BIO_free>>;
using Number = std::unique_ptr<BIGNUM, Freeing<BN_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freeing<X509_EXTENSION_free>>;

constexpr long Day = 24 * 60 * 60;
constexpr int ValidDays = 10 * 365;

[[noreturn]] void fail(const char *step)
{
    // This takes the oldest entry of the thread's error queue; the rest is cleared below, so that
    // a later failure does not report a stale reason.
    const unsigned long code = ERR_get_error();
    char reason[256] = {};
    ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    throw UserError(QStringLiteral("Cannot make the demo world's certificate (%1): %2")
                        .arg(QLatin1String(step), QLatin1String(reason)));
}

void check(bool ok, const char *step)
{
    if (!ok)
        fail(step);
}

void addExtension(X509 *certificate, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Subject and issuer are the same certificate, as it is self-signed. The "hash" identifier is
    // computed from the subject's public key, so make() must set that key before it adds
    // extensions.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    // X509_add_ext stores a copy, so the unique_ptr still frees its own object; -1 appends at the
    // end.
    check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension");
}

QByteArray pemOf(const std::function<int(BIO *)> &write, const char *step)
{
    const Bio bio(BIO_new(BIO_s_mem()));
    check(bio && write(bio.get()) == 1, step);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The data still belongs to the BIO, so it is copied before the BIO is freed on return.
    return QByteArray(data, qsizetype(size));
}

} // namespace

DemoCertificate::Pem DemoCertificate::make()
{
    const Key key(EVP_EC_gen("P-256"));
    check(bool(key), "key");

    const Certificate certificate(X509_new());
    check(bool(certificate), "certificate");
    X509 *x = certificate.get();
    check(X509_set_version(x, X509_VERSION_3) == 1, "version");
    // A random serial number: a browser that saw another demo world's certificate of the
    // same issuer and serial would refuse this one.
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial number");
    serial[0] &= 0x7f; // positive
    const Number number(BN_bin2bn(serial, sizeof serial, nullptr));
    check(number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(x)), "serial number");
    // The end lies 3650 * 86400 = 315360000 seconds ahead, which fits even a 32-bit long.
    check(X509_gmtime_adj(X509_getm_notBefore(x), -Day) && X509_gmtime_adj(X509_getm_notAfter(x), ValidDays * Day),
          "validity");
    check(X509_set_pubkey(x, key.get()) == 1, "public key");
    // The name belongs to the certificate: adding entries changes the subject in place, and
    // nothing here frees it.
    X509_NAME *name = X509_get_subject_name(x);
    check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char *>("Orvane demo world"), -1, -1, 0)
                  == 1
              && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                            reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0)
                     == 1,
          "name");
    check(X509_set_issuer_name(x, name) == 1, "issuer");
    // An end entity that signs nothing else: trusting its file trusts this server and no
    // certificate anyone could issue with its key.
    addExtension(x, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(x, NID_key_usage, "critical,digitalSignature");
    addExtension(x, NID_ext_key_usage, "serverAuth");
    addExtension(x, NID_subject_key_identifier, "hash");
    addExtension(x, NID_subject_alt_name,
                 "DNS:localhost,DNS:ffa.localhost,DNS:searx.localhost,DNS:altavista.localhost,"
                 "DNS:indexnow.localhost,IP:127.0.0.1");
    // X509_sign returns the size of the signature, hence the test for more than 0 instead of 1.
    check(X509_sign(x, key.get(), EVP_sha256()) > 0, "signature");

    Pem pem;
    pem.certificate = pemOf([x](BIO *bio) { return PEM_write_bio_X509(bio, x); }, "certificate PEM");
    pem.privateKey = pemOf(
        [&key](BIO *bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); },
        "key PEM");
    return pem;
}
