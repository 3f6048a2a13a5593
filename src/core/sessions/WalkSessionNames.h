#pragma once

#include "core/data/NameNumbers.h"

#include <QByteArray>
#include <QObject>

class TextListModel;

// The session names a walk gives its pages: the site's base name ("example" for
// "www.example.com"), numbered past every name the session list holds. The names the
// walk saves are added one by one as the list gains them; any other change of the list
// is taken in whole before the next name is chosen.
class WalkSessionNames : public QObject
{
    Q_OBJECT
public:
    explicit WalkSessionNames(const TextListModel &sessions, QObject *parent = nullptr);

    // A walk of the site at `address` begins.
    void start(const QByteArray &address);
    // The name of the next page: the first number free from the last one on.
    QByteArray next();

private:
    const TextListModel &m_sessions;
    QByteArray m_base;
    NameNumbers m_names;
    bool m_stale = true;
    qint64 m_nextNumber = 1;
};
