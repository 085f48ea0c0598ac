// The mail composer (2970) under a real window manager (openbox on the virtual display of the label "xvfb"),
// against the real application server and a STARTTLS mail stand-in whose authority only the client ini's
// [Services] CAFile names: a failed send says why, Esc asks before dropping a written mail, a character
// Windows-1251 cannot hold is named before sending, and a line of 1,200 characters arrives whole.
#include "base/office/tests/QtSendMailFixture.h"

#include "testkit/QtFixture.h"
#include "testkit/ScreenFixture.h"

#include "platform/rtl/CodePages.h"

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace QtSendMailWindowsTestUnit {

using namespace office_test;

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using sendmailwindows::kAccount;
using sendmailwindows::Kit;

class QtSendMailWindowsTest : public sendmailwindows::SendMailWindowsTest {
protected:
    void SetUp() override { SetUpWindows(QStringLiteral("send-mail-wm")); }
};
}   // namespace

namespace {
// A port nobody listens on.
quint16 deadPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Answers the next message box with the button Button, keeping its text in Said.
void answerNextBox(QString *Said, int Button, std::function<void()> Then = {})
{
    Kit::when([] { return Kit::findDialog<QMessageBox>() != nullptr; },
              [Said, Button, Then] {
                  auto *box = Kit::findDialog<QMessageBox>();
                  *Said = box->text();
                  auto *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(Button));
                  ASSERT_NE(b, nullptr) << Said->toStdString();
                  EXPECT_TRUE(re::ClickWidget(b));
                  if (Then) Then();
              },
              "a message box");
}

// The body of a single-part mail, its quoted-printable undone.
QByteArray decodedBody(const QByteArray &Mail)
{
    const qsizetype at = Mail.indexOf("\r\n\r\n");
    QByteArray qp = Mail.mid(at + 4), out;
    for (qsizetype i = 0; i < qp.size(); ++i) {
        if (qp[i] != '=') {
            out += qp[i];
        } else if (qp.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else {
            out += char(qp.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}
}   // namespace

// The program's own settings name the authority ([Services] CAFile of the client ini; nothing set in code): a line
// of 1,200 characters goes whole over STARTTLS as quoted-printable. Before, a failed send said why, Esc asked
// before dropping the written mail, and a character Windows-1251 cannot hold was named before anything left.
TEST_F(QtSendMailWindowsTest, ALongLineGoesOverStartTlsWithTheProgramsAuthorityAndFailuresSayWhy)
{
    TTransferSettings plain;
    plain.ConnectTimeoutSec = 5;
    plain.StallTimeoutSec = 5;
    SetTransferSettings(plain);
    const QString pki = tmp->path() + QStringLiteral("/pki/");
    writeIni(QStringLiteral("[Services]\nCAFile=%1trusted-ca.pem\n").arg(pki));
    TServerProcess smtp(TransferServers(),
                        {"smtp", spool, pki + "trusted-server.pem", pki + "trusted-server.key", kAccount,
                         QStringLiteral("DemoMail#2026")});
    ASSERT_GT(smtp.port, 0) << smtp.Errors().toStdString();
    const quint16 dead = deadPort();
    ASSERT_EQ(admin().S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_EMailAccount SET Host = '127.0.0.1', Port = %1").arg(dead)),
              0);
    login("DEMO", "demo");

    // 1. No server: the box says why under its message, and the composer stays with what was written.
    TfSendMail *f = open(QStringLiteral("ivan@client.test"));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(re::Click(f->mMailBody));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->mMailBody)));
    type(f, QStringLiteral("Цена"));
    QString said;
    answerNextBox(&said, int(mbOK));
    ASSERT_TRUE(re::Click(f->btnSend));
    ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the failure box", 15000));
    EXPECT_TRUE(said.startsWith(QStringLiteral("Изпращането не беше успешно!"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1:%1").arg(dead))) << said.toStdString();
    EXPECT_EQ(CountScreens<TfSendMail>(), 1);
    EXPECT_EQ(f->mMailBody->Text(), QStringLiteral("Цена"));

    // 2. Esc asks; "No" keeps the mail, "Yes" closes it.
    said.clear();
    answerNextBox(&said, int(mbNo));
    ASSERT_TRUE(re::Click(f->edtRecipient));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->edtRecipient)));
    EXPECT_TRUE(re::PressKey(f, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the question on Esc"));
    EXPECT_EQ(said, QStringLiteral("Писмото не е изпратено. Да бъде ли затворено без изпращане?"));
    Kit::settle(100);
    ASSERT_EQ(CountScreens<TfSendMail>(), 1);
    EXPECT_EQ(f->mMailBody->Text(), QStringLiteral("Цена"));
    said.clear();
    answerNextBox(&said, int(mbYes));
    ASSERT_TRUE(re::Click(f->edtRecipient));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->edtRecipient)));
    EXPECT_TRUE(re::PressKey(f, Qt::Key_Escape));
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfSendMail>() == 0; }, "closed by Esc after Yes"));

    // 3. The real server: 1,200 characters on one line and a character Windows-1251 has not.
    ASSERT_EQ(admin().S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_EMailAccount SET Host = '127.0.0.1', Port = %1").arg(smtp.port)),
              0);
    f = open(QStringLiteral("ivan@client.test"));
    ASSERT_NE(f, nullptr);
    QString line;
    while (line.size() < 1200) line += QStringLiteral("Цена 100 лв. = 51,13 EUR; ");
    line.truncate(1200);
    f->mMailBody->SetText(line);
    ASSERT_TRUE(re::Click(f->edtSubject));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->edtSubject)));
    type(f, QStringLiteral("Оферта 中"));
    said.clear();
    answerNextBox(&said, int(mbNo));
    ASSERT_TRUE(re::Click(f->btnSend));
    ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the warning"));
    EXPECT_TRUE(said.contains(QStringLiteral("„中“"))) << said.toStdString();
    Kit::settle(100);
    EXPECT_FALSE(QFileInfo::exists(spool + QStringLiteral("/mail1.eml")));
    ASSERT_EQ(CountScreens<TfSendMail>(), 1);
    // Sent when the user says so; the success box closes the composer without a question.
    said.clear();
    QString result;
    answerNextBox(&said, int(mbYes), [&result] { answerNextBox(&result, int(mbOK)); });
    ASSERT_TRUE(re::Click(f->btnSend));
    ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the warning again"));
    ASSERT_TRUE(Kit::waitUntil([&result] { return !result.isEmpty(); }, "the result box", 15000));
    EXPECT_EQ(result, QStringLiteral("Изпращането беше успешно!"));
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfSendMail>() == 0; }, "the composer closed"));
    const QByteArray mail = ReadBytes(spool + QStringLiteral("/mail1.eml"));
    ASSERT_FALSE(mail.isEmpty());
    EXPECT_TRUE(mail.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
    for (const QByteArray &l : mail.split('\n')) EXPECT_LE(l.size(), 77) << l.constData();
    EXPECT_EQ(Win1251ToString(decodedBody(mail)), line + QStringLiteral("\r\n"));
}

}   // namespace QtSendMailWindowsTestUnit
