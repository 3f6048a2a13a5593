#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <memory>
#include <vector>

class ProgramDir;
struct x509_st;

// Certificates that every HTTP client of the process trusts besides the system's: those of
// the PEM file the settings name ([Net] TrustedCertificates), for a self-hosted service
// with a certificate of its own, such as a search service on a home network. Peer and
// host verification stay on; the file only adds trust anchors.
//
// The file is read once, when the setting is put in force, not at every request. A
// request holds the set that was in force when it started, so a set replaced meanwhile
// lives on until curl has made the request's connection.
class TrustedCertificates
{
public:
    static constexpr const char *Section = "Net";
    static constexpr const char *Key = "TrustedCertificates";
    // A file of certificates larger than this is not one a user keeps for a few services.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    TrustedCertificates(const TrustedCertificates &) = delete;
    TrustedCertificates &operator=(const TrustedCertificates &) = delete;
    ~TrustedCertificates();

    // The certificates of a PEM file. Throws UserError when the file cannot be read, is
    // larger than MaxFileBytes, holds no certificate or one that cannot be read, or when
    // this libcurl cannot be given certificates of ours.
    static std::shared_ptr<const TrustedCertificates> fromFile(const QString &path);
    // The file a value of the setting names: a relative path is relative to the program
    // directory. Empty for an empty value.
    static QString pathOf(const ProgramDir &dir, const QByteArray &value);

    // Puts the file that the settings of the program directory name in force, or none
    // when they name none. Throws UserError, naming the setting, when the file cannot be
    // used: none is in force then, so the service that needs it fails its certificate
    // check instead of being trusted by a file no one has looked at.
    static void loadInForce(const ProgramDir &dir);
    // The set every request trusts from its next start; nothing for the system's only.
    static void setInForce(std::shared_ptr<const TrustedCertificates> set);
    static std::shared_ptr<const TrustedCertificates> inForce();

    qsizetype count() const { return qsizetype(m_certificates.size()); }
    // Has the next transfer of `easy` trust the set too. The caller keeps the set alive
    // until that transfer has ended.
    void applyTo(CURL *easy) const;

private:
    TrustedCertificates() = default;
    static CURLcode addToStore(CURL *easy, void *sslContext, void *set) noexcept;

    std::vector<x509_st *> m_certificates;
};
