/*
 * Shows the proxy settings held by a ProxySetup and writes each edit straight back to it. An edit
 * copies the whole record, changes one member and passes it to setValues; valuesChanged then leads
 * to showValues, which refills the widgets. "Apply" therefore only has to ask for saving, and
 * "Close" only emits a signal, leaving the hiding to the owner of the panel.
 */
#include "ProxySetupPanel.h"

#include "core/settings/ProxySetup.h"
#include "ui/widgets/Bindings.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ProxySetupPanel::ProxySetupPanel(ProxySetup &panel, QWidget *parent) : QWidget(parent), m_panel(panel)
{
    setObjectName(QStringLiteral("ProxyPanel"));
    m_behind = new QRadioButton(QStringLiteral("I am behind a firewall or proxy"), this);
    m_behind->setObjectName(QStringLiteral("RadioButton2"));
    m_direct = new QRadioButton(QStringLiteral("I am not behind a firewall or proxy"), this);
    m_direct->setObjectName(QStringLiteral("RadioButton3"));
    // The group makes the two buttons exclusive, and showValues relies on that.
    auto *choice = new QButtonGroup(this);
    choice->addButton(m_behind);
    choice->addButton(m_direct);
    m_host = namedLineEdit("HttpProxy", this);
    m_password = namedLineEdit("HttpPass", this);
    m_password->setEchoMode(QLineEdit::Password);
    m_port = namedLineEdit("HttpPort", this);
    m_user = namedLineEdit("HttpUsername", this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Proxy:"), m_host);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Username:"), m_user);
    auto *apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("ProxyApply"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("ProxyClose"));
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("ProxyHelp"));
    help->setToolTip(QStringLiteral("Jump to help"));
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("proxy.htm")); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(close);
    buttons->addStretch();
    buttons->addWidget(help);
    // The confirmation of "Apply", in the panel's status line.
    auto *status = new QLabel(this);
    status->setObjectName(QStringLiteral("ProxyStatus"));
    // Plain text keeps the label from reading markup characters in a message as formatting.
    status->setTextFormat(Qt::PlainText);
    connect(&panel, &ProxySetup::saved, status, &QLabel::setText);
    // A later change of the values clears the confirmation, so it does not seem to cover edits
    // that came after the save.
    connect(&panel, &ProxySetup::valuesChanged, status, &QLabel::clear);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_behind);
    layout->addWidget(m_direct);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(status);
    layout->addStretch();

    // Makes a typing handler for one member of the settings, so four boxes share one piece of
    // code. Typing in the port box copies the current values, replaces only the port and hands the
    // record back with host, password and user name unchanged. The inner lambda holds its own copy
    // of the member pointer, since it outlives this call.
    const auto typed = [this](QByteArray TProxySettings::*field) {
        return [this, field](const QByteArray &text) {
            TProxySettings values = m_panel.values();
            values.*field = text;
            m_panel.setValues(values);
        };
    };
    bindTyping(m_host, typed(&TProxySettings::host));
    bindTyping(m_password, typed(&TProxySettings::password));
    bindTyping(m_port, typed(&TProxySettings::port));
    bindTyping(m_user, typed(&TProxySettings::userName));
    // clicked comes from the user and not from setChecked, so showValues can set the buttons
    // without calling setValues again.
    connect(m_behind, &QRadioButton::clicked, this, [this] {
        TProxySettings values = m_panel.values();
        values.behindProxy = true;
        m_panel.setValues(values);
    });
    connect(m_direct, &QRadioButton::clicked, this, [this] {
        TProxySettings values = m_panel.values();
        values.behindProxy = false;
        m_panel.setValues(values);
    });
    connect(apply, &QPushButton::clicked, &panel, &ProxySetup::SaveProxySettings);
    // Closing takes nothing back: edits that were not applied stay in the ProxySetup.
    connect(close, &QPushButton::clicked, this, &ProxySetupPanel::closeRequested);
    connect(&panel, &ProxySetup::valuesChanged, this, &ProxySetupPanel::showValues);
    // Fills the widgets for the first time, as no valuesChanged has reached the panel yet.
    showValues();
}

void ProxySetupPanel::showValues()
{
    const TProxySettings &values = m_panel.values();
    // The checked button of an exclusive group cannot be unchecked directly. When behindProxy
    // turns false, the first call has no effect and the second, which checks the other button,
    // moves the mark. Both calls are needed to cover both directions.
    m_behind->setChecked(values.behindProxy);
    m_direct->setChecked(!values.behindProxy);
    showBytes(m_host, values.host);
    showBytes(m_password, values.password);
    showBytes(m_port, values.port);
    showBytes(m_user, values.userName);
}
