#pragma once

#include "core/net/ProxyInForce.h"
#include "core/net/TrustedCertificates.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test starts as the program does, with no proxy in force and no certificates
// trusted beyond the system's: a test that loaded them must not send the next test's
// requests to a proxy that is gone, nor have it trust a server it did not ask to.
class NoProxyBetweenTests : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        ProxyInForce::reset();
        TrustedCertificates::setInForce(nullptr);
    }
};

// Runs the suite under one application object of type App. The user's configuration (the
// key of the proxy password) is the suite's own, so no test touches the real one.
template<class App> int runTests(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    App app(argc, argv);
    App::setApplicationName(QStringLiteral("Orvane"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoProxyBetweenTests);
    return RUN_ALL_TESTS();
}
