// Bulk SMS to 1,000 customers: the group message screen of the customer edition (FormID 180102) over the real
// application server on loopback sends one text to every customer of its list through the stand-in SMS gateway
// (custom/sms/tests/sms_gateway.py, https with a test authority), as the user DEMO, with the report box answered at
// once (Qt, offscreen unless QT_QPA_PLATFORM says otherwise). A 1 ms timer of the running event loop notes the
// longest time the loop went without a turn while the run went on. Counters: messages per second, the mean time
// of one message (gateway call, its history record, the list's next row), the longest stall of the event loop.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_bulk_sms. Figures are in bench/README.md ("Bulk SMS").
#include "BenchSize.h"
#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/FormCatalogue.h"
#include "custom/sms/uBrSendCntrGroupSMSCustom.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LocalHttpService.h"
#include "testkit/PythonServer.h"
#include "testkit/TestServer.h"

#include "ClientHome.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {
const int kCustomers = BenchSize(1000, 5);
TTestAppServer *g_server = nullptr;
QString g_report;

// The Qt service, with the report box answered at once and its text kept.
class TAnsweringQtService : public TQtUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &r) override
    {
        g_report = r.Text;
        return mrOk;
    }
};

TfBrSendCntrGroupSMSCustom *openScreen()
{
    RequestForm(180102, {so_Normal});
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<TfBrSendCntrGroupSMSCustom *>(Screen()->Forms(i))) return f;
    return nullptr;
}

void BM_BulkSmsToCustomers(benchmark::State &state)
{
    TfBrSendCntrGroupSMSCustom *screen = openScreen();
    if (!screen || screen->cdsMaster->RecordCount() == 0) {
        state.SkipWithError("the group screen did not open with its customers");
        return;
    }
    screen->mCntrSMStext->SetText(QStringLiteral("Promo 20% & more: a=b #1 + gift"));
    double seconds = 0, longest = 0;
    qint64 messages = 0;
    for (auto _ : state) {
        g_report.clear();
        QEventLoop loop;
        QElapsedTimer sinceTurn, run;
        qint64 stall = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            stall = std::max(stall, sinceTurn.elapsed());
            sinceTurn.restart();
        });
        QTimer::singleShot(0, [&] {
            sinceTurn.start();
            tick.start();
            run.start();
            screen->btnSendSMS->Click();
            stall = std::max(stall, sinceTurn.elapsed());
            seconds += run.elapsed() / 1000.0;
            tick.stop();
            loop.quit();
        });
        loop.exec();
        longest = std::max(longest, double(stall));
        const int sent = int(g_report.count(QStringLiteral(" SMS: Изпратен")));
        if (sent < kCustomers) {
            state.SkipWithError(QStringLiteral("only %1 messages were sent").arg(sent).toUtf8().constData());
            break;
        }
        messages += sent;
    }
    state.counters["messages_per_s"] = seconds > 0 ? messages / seconds : 0;
    state.counters["ms_per_message"] = messages ? seconds * 1000 / messages : 0;
    state.counters["longest_stall_ms"] = longest;
    FreeComponentNow(screen);
}
BENCHMARK(BM_BulkSmsToCustomers)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseRealTime();
}   // namespace

// Says why the benchmark could not start.
int fail(const char *what)
{
    std::fprintf(stderr, "bench_bulk_sms: could not prepare the %s\n", what);
    return 1;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return fail("server");
    server.Start();
    g_server = &server;

    QTemporaryDir home;
    if (!PrepareClientHome(home, server.Port())) return fail("home");
    const QString pki = home.path() + QStringLiteral("/pki");
    QDir().mkpath(pki);
    if (!MakeTestCertificates(pki)) return fail("certificates");
    TPythonServer gateway(
        QStringLiteral(CORVAN_SOURCE_DIR "/custom/sms/tests/sms_gateway.py"),
        {pki + QStringLiteral("/server.pem"), pki + QStringLiteral("/server.key"), QStringLiteral("quiet")});
    if (gateway.port == 0) return fail("gateway");
    {
        QFile ini(home.path() + QStringLiteral("/docs/Corvan/CorvanClient.ini"));
        if (!ini.open(QIODevice::Append)) return fail("settings");
        ini.write(QStringLiteral("[Services]\nCAFile=%1/ca.pem\nSMSGatewayTimeoutMs=5000\n").arg(pki).toUtf8());
    }
    // The customers with mobile numbers, and the company's gateway at the stand-in.
    {
        TTestClient admin(server.Port());
        if (admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")) != 0) return fail("admin login");
        QStringList rows;
        for (int i = 1; i <= kCustomers; ++i)
            rows << QStringLiteral("('SMS-%1', '1', 'SMS-%1', 'Клиент %2', 1, '3598%3', 'SYSADMIN', '20240101')")
                        .arg(i)
                        .arg(i, 4, 10, QLatin1Char('0'))
                        .arg(10000000 + i);
        if (admin.S().ExecuteSQLScript(
                QStringLiteral("INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, CustomerType, PhoneNo, C_User_Id, "
                               "C_datetime) VALUES %1; UPDATE C_ServiceSetup SET _SMSURL = "
                               "'https://127.0.0.1:%2/sms/send?' WHERE Id = '1'")
                    .arg(rows.join(QStringLiteral(", ")))
                    .arg(gateway.port)) != 0)
            return fail("customers");
    }
    TAnsweringQtService ui;
    SetUIService(&ui);
    auto dm = std::make_unique<TDM>();
    if (!dm->SetUpRemoteCon()) return fail("connection");
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
    if (!dm->AutoServerLogin()) return fail("login");
    dm->LoadLogInData();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dm.reset();
    SetUIService(nullptr);
    server.Stop();
    return 0;
}
