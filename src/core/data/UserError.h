#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure whose text is meant for the user: controllers let it travel up to the
// operation the user started, which shows it in the standard error box (or, in the
// command-line tool, on standard error) and carries on as the operation's rules say.
class UserError : public std::exception
{
public:
    explicit UserError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) { }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The texts of the platform's errors; every part of the program uses these so the
// user always sees the same wording for the same failure.
namespace PlatformMessages {
QString cannotOpenFile(const QString &path);
QString cannotCreateFile(const QString &path);
QString unableToWriteTo(const QString &path);
QString notAValidInteger(const QByteArray &text);
QString notATextDocument(const QString &path);
QString fileTooLarge(const QString &path, qint64 maxBytes);
} // namespace PlatformMessages
