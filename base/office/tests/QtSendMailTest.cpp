// The mail composer (2970) through real window events against the real application server and a STARTTLS mail
// stand-in: the subject and the body typed by keys, the extended addresses shown by a click on "Разширение", the
// preview tab showing the body as HTML without loading its picture from the network (a local web stand-in sees no
// request), the mail sent by the "Изпрати" button and the success box answered by a click; opened again and closed
// by its close button, and by Esc. No window is left behind (pictures in <build>/screenshots).
#include "base/office/tests/QtSendMailFixture.h"

#include "testkit/QtFixture.h"
#include "testkit/ScreenFixture.h"

namespace QtSendMailTestUnit {

using namespace office_test;

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;
using sendmailwindows::kAccount;
using sendmailwindows::Kit;

class QtSendMailTest : public sendmailwindows::SendMailWindowsTest {
protected:
    void SetUp() override { SetUpWindows(QStringLiteral("qt-send-mail")); }
};
}   // namespace

TEST_F(QtSendMailTest, WrittenByKeysPreviewedWithoutNetworkAndSentByItsButton)
{
    const QString pki = tmp->path() + QStringLiteral("/pki/");
    TServerProcess smtp(TransferServers(),
                        {"smtp", spool, pki + "trusted-server.pem", pki + "trusted-server.key", kAccount,
                         QStringLiteral("DemoMail#2026")});
    ASSERT_GT(smtp.port, 0) << smtp.Errors().toStdString();
    ASSERT_EQ(admin().S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_EMailAccount SET Host = '127.0.0.1', Port = %1").arg(smtp.port)),
              0);
    TLocalHttpService web;
    ASSERT_TRUE(web.IsListening());
    login("DEMO", "demo");
    TfSendMail *f = open(QStringLiteral("ivan@client.test"));
    ASSERT_NE(f, nullptr);
    // The subject and the body by keys.
    ASSERT_TRUE(re::Click(f->edtSubject));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->edtSubject)));
    type(f, QStringLiteral("Оферта"));
    EXPECT_EQ(f->edtSubject->Text(), QStringLiteral("Оферта"));
    ASSERT_TRUE(re::Click(f->mMailBody));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->mMailBody)));
    type(f, QStringLiteral("<b>Цена</b>\n100 лв."));
    EXPECT_EQ(f->mMailBody->Text(), QStringLiteral("<b>Цена</b>\r\n100 лв."));
    // The extended addresses by a click on their label: the subject moves down under them.
    const int subjectTop = f->edtSubject->Top();
    ASSERT_TRUE(re::Click(f->lblExtension));
    ASSERT_TRUE(Kit::waitUntil([f] { return f->gbExtended->Visible(); }, "the extended addresses shown"));
    EXPECT_EQ(f->edtSubject->Top(), subjectTop + f->gbExtended->Height() + 3);
    EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->edtContragentMail)));
    // A picture of the network in the body: the preview shows the text as HTML and asks nobody for it.
    f->mMailBody->SetText(f->mMailBody->Text() + QStringLiteral("<img src=\"") + web.Url(QStringLiteral("/pixel.png")) +
                          QStringLiteral("\">"));
    ASSERT_TRUE(clickTab(f->pcMail, 1));
    ASSERT_TRUE(Kit::waitUntil([f] { return f->pcMail->ActivePage() == f->tsPreview; }, "the preview tab"));
    auto *browser = qobject_cast<QTextEdit *>(TQtUIService::WidgetOf(f->wbPreview));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(Kit::waitUntil([browser] { return browser->toPlainText().startsWith(QStringLiteral("Цена")); },
                               "the body shown as HTML"));
    Kit::settle(300);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("send_mail_preview"));
    EXPECT_TRUE(web.Requests().isEmpty());
    ASSERT_TRUE(clickTab(f->pcMail, 0));
    ASSERT_TRUE(Kit::waitUntil([f] { return f->pcMail->ActivePage() == f->tsMessage; }, "the message tab"));
    // Sent by the button; the success box is answered by a click and the composer closes.
    QString asked;
    Kit::when([] { return Kit::findDialog<QMessageBox>() != nullptr; },
              [&asked] {
                  auto *box = Kit::findDialog<QMessageBox>();
                  asked = box->text();
                  auto *ok = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbOK)));
                  ASSERT_NE(ok, nullptr);
                  EXPECT_TRUE(re::ClickWidget(ok));
              },
              "the success box");
    ASSERT_TRUE(re::Click(f->btnSend));
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfSendMail>() == 0; }, "the composer closed", 15000));
    EXPECT_EQ(asked, QStringLiteral("Изпращането беше успешно!"));
    EXPECT_EQ(ReadBytes(spool + QStringLiteral("/mail1.env")),
              (kAccount + QStringLiteral("\nivan@client.test\n")).toUtf8());
}

TEST_F(QtSendMailTest, ClosedByItsCloseButtonAndByEsc)
{
    login("DEMO", "demo");
    TfSendMail *f = open(QStringLiteral("ivan@client.test"));
    ASSERT_NE(f, nullptr);
    // The attached files' list draws the picture of each file's type before its name.
    const QString pdf = tmp->path() + QStringLiteral("/оферта.pdf"), text = tmp->path() + QStringLiteral("/a.txt");
    WriteBytes(pdf, "%PDF-1.4\n");
    WriteBytes(text, "a");
    f->AttachFiles({pdf, text});
    auto *list = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(f->lvAttachedFiles));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Kit::waitUntil([list] { return list->isVisible() && list->topLevelItemCount() == 2; },
                               "the attached files shown"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->topLevelItem(i)->text(0), f->lvAttachedFiles->Items(i)->Caption);
        const QImage shown =
            list->topLevelItem(i)->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage stored =
            QImage::fromData(f->ilAttachedFiles->PictureData(f->lvAttachedFiles->Items(i)->ImageIndex), "ICO")
                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(stored.size(), QSize(16, 16));
        EXPECT_EQ(shown.pixel(8, 10), stored.pixel(8, 10));
    }
    Kit::save(TQtUIService::Grab(f), QStringLiteral("send_mail_attachments"));
    // Files attached and nothing sent: the close asks first; "Yes" closes.
    QString asked;
    Kit::when([] { return Kit::findDialog<QMessageBox>() != nullptr; },
              [&asked] {
                  auto *box = Kit::findDialog<QMessageBox>();
                  asked = box->text();
                  auto *yes = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbYes)));
                  ASSERT_NE(yes, nullptr);
                  EXPECT_TRUE(re::ClickWidget(yes));
              },
              "the question on closing");
    EXPECT_TRUE(re::PressCloseButton(f));
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfSendMail>() == 0; }, "closed by its button"));
    EXPECT_EQ(asked, QStringLiteral("Писмото не е изпратено. Да бъде ли затворено без изпращане?"));
    f = open(QStringLiteral("ivan@client.test"));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(re::Click(f->edtRecipient));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->edtRecipient)));
    EXPECT_TRUE(re::PressKey(f, Qt::Key_Escape));
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfSendMail>() == 0; }, "closed by Esc"));
}

}   // namespace QtSendMailTestUnit
