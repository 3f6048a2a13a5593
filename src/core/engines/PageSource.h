#pragma once

#include "core/net/ReadLimits.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class Dialogs;
class THttpCli;

// Fetches the HTML source of an engine's form page for the source viewer, reporting its
// progress as status texts. One fetch at a time: a new one ends the one in flight. A page
// is read up to ReadLimits::MaxPageBytes; what arrived is shown, and the user is told.
class PageSource : public QObject
{
    Q_OBJECT
public:
    explicit PageSource(Dialogs &dialogs, QObject *parent = nullptr);
    ~PageSource() override;

    // Fetches `url` for the engine `name`. A failure is shown in the standard error box
    // after the part received has been delivered.
    void Source(const QByteArray &name, const QByteArray &url);
    void Abort();

Q_SIGNALS:
    // A fetch began: the viewer empties its text and shows the name.
    void started(const QByteArray &name);
    void statusChanged(const QString &status);
    void busyChanged(bool busy);
    // The fetch ended, successfully or not, with what was received.
    void finished(const QByteArray &source);

private:
    void done();

    Dialogs &m_dialogs;
    std::unique_ptr<THttpCli> m_client;
    ReadLimits::CappedPage m_source;
};
