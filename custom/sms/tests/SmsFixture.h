// A client logged in against the real application server, with the stand-in SMS gateway (sms_gateway.py) over
// https on this machine, trusted through the client ini's [Services] CAFile; the company's C_ServiceSetup row
// points at it. requests() answers what the gateway received since the last call, value by value.
#pragma once

#include "base/connection/LocalData.h"
#include "testkit/LocalHttpService.h"
#include "testkit/PythonServer.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <memory>

// One request the gateway received: its path, raw query and the values in their order.
struct TGatewayRequest {
    QString Path, Query;
    QList<QPair<QString, QString>> Values;
    QString Value(const QString &Name) const
    {
        for (const auto &v : Values)
            if (v.first == Name) return v.second;
        return QStringLiteral("<missing>");
    }
    QStringList Names() const
    {
        QStringList n;
        for (const auto &v : Values) n << v.first;
        return n;
    }
};

class SmsServerTest : public ScreenServerTest {
protected:
    void SetUpGateway(const QString &folder, int timeoutMs = 5000)
    {
        SetUpScreens(folder);
        if (HasFatalFailure()) return;
        pki = root + QStringLiteral("pki");
        QDir().mkpath(pki);
        ASSERT_TRUE(MakeTestCertificates(pki));
        gateway = std::make_unique<TPythonServer>(
            QStringLiteral(CORVAN_SOURCE_DIR "/custom/sms/tests/sms_gateway.py"),
            QStringList{pki + QStringLiteral("/server.pem"), pki + QStringLiteral("/server.key")});
        ASSERT_GT(gateway->port, 0) << gateway->Errors().toStdString();
        writeIni(QStringLiteral("[Services]\nCAFile=%1/ca.pem\nSMSGatewayTimeoutMs=%2\n").arg(pki).arg(timeoutMs));
        peek = std::make_unique<TTestClient>(server->Port());
        ASSERT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        setUrl(gatewayUrl());
    }
    void TearDown() override
    {
        peek.reset();
        gateway.reset();
        ScreenServerTest::TearDown();
    }
    QString gatewayUrl() const { return QStringLiteral("https://127.0.0.1:%1/sms/send?").arg(gateway->port); }
    void setUrl(const QString &url)
    {
        sql(QStringLiteral("UPDATE C_ServiceSetup SET _SMSURL = '%1' WHERE Id = '1'").arg(url));
    }
    void sql(const QString &script) { ASSERT_EQ(peek->S().ExecuteSQLScript(script), 0) << script.toStdString(); }
    QString stored(const QString &select) { return VarToStr(peek->Value(select)); }
    // What the gateway received since the last call.
    QList<TGatewayRequest> requests()
    {
        QList<TGatewayRequest> out;
        QProcess &p = gateway->p;
        p.waitForReadyRead(100);
        while (p.canReadLine() || p.waitForReadyRead(50)) {
            const QByteArray line = p.readLine().trimmed();
            if (!line.startsWith("REQ ")) continue;
            const QJsonObject o = QJsonDocument::fromJson(line.mid(4)).object();
            TGatewayRequest r;
            r.Path = o.value(QStringLiteral("path")).toString();
            r.Query = o.value(QStringLiteral("query")).toString();
            for (const QJsonValue &v : o.value(QStringLiteral("values")).toArray())
                r.Values.append({v.toArray().at(0).toString(), v.toArray().at(1).toString()});
            out.append(r);
        }
        return out;
    }

    QString pki;
    std::unique_ptr<TPythonServer> gateway;
    std::unique_ptr<TTestClient> peek;
};
