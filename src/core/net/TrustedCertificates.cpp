#include "TrustedCertificates.h"

#include "core/data/DataPaths.h"
#include "core/data/FileIO.h"
#include "core/data/IniFile.h"
#include "core/data/ProgramDir.h"
#include "core/data/UserError.h"

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

namespace {

struct InForce
{
    // OpenSSL is set up before the set held here, so that its own clean-up at exit, which
    // the set's certificates must not outlive, comes after the set is gone.
    InForce() { OPENSSL_init_crypto(0, nullptr); }
    // Every client lives on the thread of the event loop; the lock is for a tool that
    // puts a set in force from elsewhere.
    std::mutex mutex;
    std::shared_ptr<const TrustedCertificates> set;
};

InForce &inForceState()
{
    static InForce state;
    return state;
}

// Whether reading stopped at the end of the text rather than at a broken certificate.
// OpenSSL's queue of errors is emptied: curl reads it after its own calls.
bool endOfPemText()
{
    const unsigned long last = ERR_peek_last_error();
    ERR_clear_error();
    return ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE;
}

} // namespace

TrustedCertificates::~TrustedCertificates()
{
    for (x509_st *certificate : m_certificates)
        X509_free(certificate);
}

std::shared_ptr<const TrustedCertificates> TrustedCertificates::fromFile(const QString &path)
{
    // Certificates reach curl's connections through OpenSSL's own store, so curl must use
    // the very OpenSSL this program links: on another TLS library, one of several (named
    // in parentheses), or another build of OpenSSL, the context handed over is not ours.
    const curl_version_info_data *curl = curl_version_info(CURLVERSION_NOW);
    const QByteArray ours = "OpenSSL/" + QByteArray::number(OPENSSL_version_major()) + '.'
                            + QByteArray::number(OPENSSL_version_minor()) + '.'
                            + QByteArray::number(OPENSSL_version_patch());
    if (!curl->ssl_version || QByteArrayView(curl->ssl_version) != ours)
        throw UserError(QStringLiteral("This Orvane's libcurl does not use the OpenSSL Orvane is built with, so "
                                       "it cannot trust the certificates of %1")
                            .arg(path));
    const QByteArray pem = readWholeFile(path, MaxFileBytes);
    std::shared_ptr<TrustedCertificates> set(new TrustedCertificates);
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    if (!bio)
        throw UserError(PlatformMessages::cannotOpenFile(path));
    ERR_clear_error();
    while (X509 *certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        set->m_certificates.push_back(certificate);
    // Reading ends at the end of the text; anything else is a certificate that is broken.
    if (!endOfPemText())
        throw UserError(
            QStringLiteral("%1 holds a certificate that cannot be read (certificate %2 of the file is not whole "
                           "or not in PEM form)")
                .arg(path)
                .arg(set->count() + 1));
    if (set->m_certificates.empty())
        throw UserError(QStringLiteral("%1 holds no certificate: a PEM file of certificates, each between "
                                       "\"-----BEGIN CERTIFICATE-----\" and \"-----END CERTIFICATE-----\", "
                                       "is needed")
                            .arg(path));
    return set;
}

QString TrustedCertificates::pathOf(const ProgramDir &dir, const QByteArray &value)
{
    const QString name = QFile::decodeName(value.trimmed());
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return dir.path(name);
}

void TrustedCertificates::loadInForce(const ProgramDir &dir)
{
    setInForce(nullptr);
    const QByteArray value = TIniFile(dir.path(DataPaths::Settings)).ReadString(Section, Key).trimmed();
    if (value.isEmpty())
        return;
    try {
        setInForce(fromFile(pathOf(dir, value)));
    } catch (const UserError &e) {
        throw UserError(QStringLiteral("The certificates that the settings trust ([%1] %2) are not used: %3")
                            .arg(QLatin1String(Section), QLatin1String(Key), e.message()));
    }
}

void TrustedCertificates::setInForce(std::shared_ptr<const TrustedCertificates> set)
{
    InForce &state = inForceState();
    const std::lock_guard lock(state.mutex);
    state.set = std::move(set);
}

std::shared_ptr<const TrustedCertificates> TrustedCertificates::inForce()
{
    InForce &state = inForceState();
    const std::lock_guard lock(state.mutex);
    return state.set;
}

void TrustedCertificates::applyTo(CURL *easy) const
{
    // curl may keep one store of the system's certificates for the connections to come:
    // ours added to it would stay there for requests made after the set was replaced. A
    // connection that adds ours loads a store of its own.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, curl_ssl_ctx_callback(&TrustedCertificates::addToStore));
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, const_cast<TrustedCertificates *>(this));
}

// curl calls this inside its TLS set-up, after it has loaded the system's certificates: an
// exception must not cross into C, and a failure fails the connection rather than leave it
// trusting less than it was told to.
CURLcode TrustedCertificates::addToStore(CURL *, void *sslContext, void *set) noexcept
{
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    if (!store)
        return CURLE_SSL_CACERT_BADFILE;
    // A certificate the store holds already (one the system trusts too) is taken again
    // without complaint.
    for (x509_st *certificate : static_cast<const TrustedCertificates *>(set)->m_certificates) {
        if (X509_STORE_add_cert(store, certificate) != 1) {
            ERR_clear_error();
            return CURLE_SSL_CACERT_BADFILE;
        }
    }
    return CURLE_OK;
}
