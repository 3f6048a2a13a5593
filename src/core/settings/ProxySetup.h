#pragma once

#include "core/net/ProxyInForce.h"

#include <QObject>
#include <QString>

class Dialogs;

// What the user sets up on the proxy panel, without its widgets: the values in its boxes
// and radio buttons, loaded from the settings at start-up and written by "Apply". Loading
// puts the values in force (ProxyInForce); "Apply" changes only the file, read at the
// next start, while the choice of the radio buttons reaches the submission requests at
// once.
class ProxySetup : public QObject
{
    Q_OBJECT
public:
    ProxySetup(QString settingsFile, Dialogs &dialogs, QObject *parent = nullptr);

    const TProxySettings &values() const { return m_values; }
    // Typing into a box or choosing a radio button.
    void setValues(const TProxySettings &values);

    // Fills the panel, and the values in force, from the settings file.
    void LoadProxySettings();
    // "Apply": writes the panel into the settings file.
    void SaveProxySettings();

Q_SIGNALS:
    void valuesChanged();
    // "Apply" wrote the settings; the text says where.
    void saved(const QString &confirmation);

private:
    const QString m_settingsFile;
    Dialogs &m_dialogs;
    TProxySettings m_values;
};
