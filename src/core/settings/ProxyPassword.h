#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The proxy password is kept in the settings file in a protected form: encrypted
// (libsodium secretbox) under a random key of the user's own, which lives in the user's
// configuration folder, readable by the user alone. A protected value starts with
// `Prefix`; any other value is a password written in plain text by hand or by an older
// program, read as it stands and protected at the next "Apply".
namespace ProxyPassword {

inline constexpr const char *Prefix = "sodium:";

bool isProtected(const QByteArray &stored);

// The protected form; an empty password stays empty. Throws UserError when the key
// cannot be made or kept, or when others may read it.
QByteArray protect(const QByteArray &password);

// The password of a stored value; nothing when a protected value cannot be opened (its
// key is missing or has changed, or the value was altered). Throws UserError when others
// may read the key.
std::optional<QByteArray> open(const QByteArray &stored);

// Where the key is kept.
QString keyPath();

} // namespace ProxyPassword
