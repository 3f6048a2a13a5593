#pragma once

#include <QWidget>

class ProxySetup;
class QLineEdit;
class QRadioButton;

// The proxy panel over the right-hand part of the site information page: whether the
// computer is behind a firewall or proxy, the proxy's host, password, port and user name,
// and "Apply" and "Close".
class ProxySetupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ProxySetupPanel(ProxySetup &panel, QWidget *parent = nullptr);

Q_SIGNALS:
    void closeRequested();
    void helpRequested(const QString &file);

private:
    void showValues();

    ProxySetup &m_panel;
    QRadioButton *m_behind = nullptr;
    QRadioButton *m_direct = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_user = nullptr;
};
