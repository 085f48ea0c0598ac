// The office tools' transfers against local servers on 127.0.0.1: a mail with a 10 MB attachment sent through an
// SMTP server that demands STARTTLS (aiosmtpd, base/utils/tests/transfer_servers.py, with an authority made here
// by openssl), and a 50 MB remote-support program downloaded from a local FTP server (pyftpdlib) with its SHA-256
// checked as it arrives, plus the digest of a kept 50 MB copy. Run: build with -DCORVAN_BENCH=ON, then
// bin/bench_office. Figures are in bench/README.md ("Office tools").
#include "BenchSize.h"
#include "base/office/RemoteSupportDownload.h"
#include "base/utils/CommonUtilsNet.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Each benchmark prepares its files outside the timed loop, in one scratch directory that all of
// them share. The two transfer benchmarks also start a Python helper through TServer, connect to
// the port it prints, and end it when the local object goes out of scope. Transfer settings are
// global to the process, so each of these two sets its own before its loop. The third benchmark
// only reads a local file and needs no server.
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("Bench-secret-9");

// Made on first use and removed with its contents when the program exits, so files made by one
// benchmark call are still there for the next.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

bool run(const QStringList &args, const QString &dir)
{
    // A program that cannot be started, runs over 30 seconds or exits with another code than 0
    // gives false. The relative file names in the arguments resolve against dir.
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// An authority and a certificate for 127.0.0.1 it signed, in dir.
bool makeAuthority(const QString &dir)
{
    QDir().mkpath(dir);
    QFile ext(dir + QStringLiteral("/ext.cnf"));
    // The client connects by address, so the address goes into the certificate as a
    // subjectAltName. The file is closed before openssl reads it, or the line could still be in
    // the buffer.
    if (!ext.open(QIODevice::WriteOnly)) return false;
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    // The steps depend on each other: the authority, then the server's key and request, then the
    // signing. The first failure stops the chain, and server.pem comes last, which lets the caller
    // take its presence as a sign that the set is made. The keys have no passphrase, so nothing
    // waits for input.
    return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Corvan Bench CA",
                "-keyout", "ca.key", "-out", "ca.pem"},
               dir) &&
        run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out",
             "server.csr"},
            dir) &&
        run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days", "2",
             "-extfile", "ext.cnf", "-out", "server.pem"},
            dir);
}

// A server of transfer_servers.py; it ends when its standard input closes.
class TServer {
public:
    // Blocks until the helper has reported its port. On failure it does not throw: port stays 0,
    // and the caller must check it.
    explicit TServer(const QStringList &args)
    {
        p.setProgram(python());
        p.setArguments(QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/base/utils/tests/transfer_servers.py")} + args);
        p.start();
        if (!p.waitForStarted(5000)) return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && port == 0) {
            // A line already buffered is taken first, since waiting for new data could then stall.
            // Waits are cut to 500 ms so that a helper that died is noticed early, not after the
            // full 15 seconds.
            if (!p.canReadLine() && !p.waitForReadyRead(500)) {
                if (p.state() == QProcess::NotRunning) break;
                continue;
            }
            const QByteArray line = p.readLine().trimmed();
            // "PORT 2525" gives 2525. Other output is skipped and the wait goes on.
            if (line.startsWith("PORT ")) port = line.mid(5).toInt();
        }
    }
    ~TServer()
    {
        // Closing the input asks the helper to end. One that has not ended within 3 seconds is
        // killed, and the second wait lets it go before the QProcess is destroyed.
        p.closeWriteChannel();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    QProcess p;
    int port = 0;
};

QByteArray filler(qint64 size)
{
    QByteArray b(size, '\0');
    // The same bytes on every run. The multiplication alone repeats every 256 bytes; the shifted
    // part moves the pattern on by one each KiB, so byte 0 is 0 and byte 1024 is 1.
    for (qint64 i = 0; i < size; ++i) b[i] = char((i * 131 + (i >> 10)) & 0xff);
    return b;
}

void BM_MailWith10MBAttachmentOverStartTls(benchmark::State &state)
{
    const QString pki = scratch().path() + QStringLiteral("/pki");
    // The keys are made once per process; a repeated call finds server.pem and skips openssl.
    if (!QFileInfo::exists(pki + QStringLiteral("/server.pem")) && !makeAuthority(pki)) {
        state.SkipWithError("openssl could not make the test authority");
        return;
    }
    const QString spool = scratch().path() + QStringLiteral("/spool");
    QDir().mkpath(spool);
    const QString account = QStringLiteral("office@bench.test");
    TServer smtp(
        {"smtp", spool, pki + QStringLiteral("/server.pem"), pki + QStringLiteral("/server.key"), account, kPassword});
    if (smtp.port == 0) {
        state.SkipWithError("the SMTP server did not start");
        return;
    }
    TTransferSettings s;
    // The server's certificate is signed by the authority made above, which no system store knows,
    // so the client is pointed to it.
    s.CAFile = pki + QStringLiteral("/ca.pem");
    SetTransferSettings(s);
    const QString attachment = scratch().path() + QStringLiteral("/Отчет.pdf");
    {
        // The block closes the file, so all 10 MB are written before the first mail reads them.
        QFile f(attachment);
        f.open(QIODevice::WriteOnly);
        f.write(filler(10 * 1024 * 1024));
    }
    for (auto _ : state) {
        const bool sent =
            SendMail(QStringLiteral("127.0.0.1"), account, kPassword, QStringLiteral("Отчет"),
                     QStringLiteral("Прилагаме отчета."), {QStringLiteral("ivan@client.test")}, {attachment},
                     uint16_t(smtp.port), nullptr, QStringLiteral("text/plain; charset=\"Windows-1251\""), true);
        if (!sent) state.SkipWithError("the mail was not sent");
    }
    // Counts the attachment's own size, without the growth from its mail encoding.
    state.SetBytesProcessed(state.iterations() * 10 * 1024 * 1024);
}
// Wall-clock time, since part of the work is done in the helper's process and this one waits for
// it.
BENCHMARK(BM_MailWith10MBAttachmentOverStartTls)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5))
    ->UseRealTime();

void BM_RemoteSupport50MBDownloadWithSha256(benchmark::State &state)
{
    const QString root = scratch().path() + QStringLiteral("/ftproot");
    QDir().mkpath(root + QStringLiteral("/support"));
    const QByteArray bytes = filler(50 * 1024 * 1024);
    {
        QFile f(root + QStringLiteral("/support/CorvanSupport"));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // Computed from the bytes in memory, so the transfer gets an expected value that does not
    // depend on the file the server sends.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    TServer ftp({"ftp", root, kUser, kPassword});
    if (ftp.port == 0) {
        state.SkipWithError("the FTP server did not start");
        return;
    }
    // Back to the defaults, so that the authority file set by the mail benchmark does not carry
    // over.
    SetTransferSettings(TTransferSettings());
    const QString target = scratch().path() + QStringLiteral("/data/CorvanSupport");
    for (auto _ : state) {
        TRemoteSupportTransfer t({QStringLiteral("127.0.0.1:%1").arg(ftp.port), QStringLiteral("support"), kUser,
                                  kPassword, QStringLiteral("CorvanSupport"), digest, 2000});
        qint64 reports = 0;
        t.Download(target, [&reports](qint64) {
            ++reports;
            return true;
        });
        benchmark::DoNotOptimize(reports);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_RemoteSupport50MBDownloadWithSha256)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5))
    ->UseRealTime();

void BM_KeptCopy50MBSha256(benchmark::State &state)
{
    const QString file = scratch().path() + QStringLiteral("/kept");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(filler(50 * 1024 * 1024));
    }
    for (auto _ : state) benchmark::DoNotOptimize(RemoteSupportFileDigest(file));
    // The iteration count is 64-bit and stands first, so the product is too; as int it would
    // overflow from 41 iterations of 52,428,800 bytes.
    state.SetBytesProcessed(state.iterations() * 50 * 1024 * 1024);
}
BENCHMARK(BM_KeptCopy50MBSha256)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

}   // namespace

// No application object is made: the helpers' QProcess is used through its blocking waits, which
// need no event loop.
BENCHMARK_MAIN();
