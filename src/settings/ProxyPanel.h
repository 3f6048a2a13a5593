#pragma once

#include "ProxySettings.h"

#include <QObject>
#include <QString>

class Dialogs;

// The proxy panel without its widgets: the values in its boxes and radio buttons, loaded
// from the settings at start-up and written by "Apply". The clients took their copies at
// start-up; only the choice of the radio buttons reaches the submission requests at once,
// which read it for every request they make.
class ProxyPanel : public QObject
{
    Q_OBJECT
public:
    // `inForce`: the values the clients took at start-up, whose choice of a proxy the
    // submission run reads for every request.
    ProxyPanel(QString settingsFile, TProxySettings &inForce, Dialogs &dialogs, QObject *parent = nullptr);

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
    TProxySettings &m_inForce;
    Dialogs &m_dialogs;
    TProxySettings m_values;
};
