#include "ProxyPassword.h"

#include "core/data/UserError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProxyPassword {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A key that others may read protects nothing: it is refused, as ssh refuses such a
// private key, with the way to mend it.
void refuseIfOthersMayRead(const QFile &file)
{
    struct stat info;
    if (::fstat(file.handle(), &info) != 0 || (info.st_mode & 077) == 0)
        return;
    throw UserError(QStringLiteral("Permissions %1 for '%2' are too open: the key of the proxy password must be "
                                   "readable by you alone, and is not used. Run chmod 600 '%2' and try again.")
                        .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'))
                        .arg(file.fileName()));
}

std::optional<QByteArray> readKey()
{
    QFile file(keyPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    refuseIfOthersMayRead(file);
    const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

// The user's key, made on first use: created with permissions for the user alone and
// never replaced, so that a key that exists is the one earlier passwords were sealed with.
QByteArray keyForWriting()
{
    if (const std::optional<QByteArray> key = readKey())
        return *key;
    const QString path = keyPath();
    QDir().mkpath(QFileInfo(path).path());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    bool written = fd >= 0 && ::write(fd, key.constData(), std::size_t(key.size())) == key.size();
    if (fd >= 0)
        written = ::close(fd) == 0 && written;
    if (!written) {
        // Another program may have made it in the meantime; a key of ours that did not
        // come out whole must not stay to block every later try.
        if (fd >= 0)
            ::unlink(QFile::encodeName(path).constData());
        else if (const std::optional<QByteArray> made = readKey())
            return *made;
        throw UserError(PlatformMessages::unableToWriteTo(path));
    }
    return key;
}

} // namespace

QString keyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/proxy.key");
}

bool isProtected(const QByteArray &stored)
{
    return stored.startsWith(Prefix);
}

QByteArray protect(const QByteArray &password)
{
    if (password.isEmpty())
        return {}; // nothing to keep, and no key needed
    if (!sodiumReady())
        throw UserError(QStringLiteral("The proxy password cannot be protected: libsodium did not start"));
    const QByteArray key = keyForWriting();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(password.constData()), std::size_t(password.size()),
                          out, reinterpret_cast<const unsigned char *>(key.constData()));
    return Prefix + sealed.toBase64();
}

std::optional<QByteArray> open(const QByteArray &stored)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray sealed = QByteArray::fromBase64(stored.sliced(qstrlen(Prefix)));
    const std::optional<QByteArray> key = readKey();
    if (!sodiumReady() || !key || sealed.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray password(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(password.data()), in + crypto_secretbox_NONCEBYTES,
                                   std::size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, in,
                                   reinterpret_cast<const unsigned char *>(key->constData()))
        != 0)
        return std::nullopt;
    return password;
}

} // namespace ProxyPassword
