// The mail composer (2970) against the real application server and a local SMTP server (aiosmtpd) that demands
// STARTTLS and a login: a mail goes out with the profile's decoded password, its body in Windows-1251 and its
// attachment, is recorded in the mail history with the recipients as typed, and the screen closes; a server
// without STARTTLS and one whose certificate no trusted authority signed are refused, nothing is recorded and
// everything typed stays; a recipient or subject with a line break adds no header; the recipients' text is split
// as the screen's rule says, and a failing target-list look-up loses only its own part.
#include "base/office/uSendMail.h"
#include "platform/report/FileTypeIcon.h"
#include "platform/ui/ImgList.h"

#include "base/office/tests/OfficeTestServers.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsNet.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LogSpy.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace SendMailTestUnit {

using namespace office_test;

// Serves as the sender, as the login name the SMTP server demands, and as the key by which pointAt
// finds the account's row.
const QString kAccount = QStringLiteral("office@demotrade.bg");
const QString kPassword = QStringLiteral("DemoMail#2026");   // the demo account's, stored UU-encoded

namespace {
// Gives each test an empty spool folder and transfer settings that trust one of the two test
// authorities. The SMTP server leaves each accepted mail in the spool as mail1.eml with its
// envelope in mail1.env, and the tests tell by these files what really went out.
class SendMailTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("send-mail"));
        // The rest of the set-up makes no sense after a failed SetUpScreens, whose fatal assertion
        // ends only that function.
        if (HasFatalFailure()) return;
        tmp = MakeTestFolder(QStringLiteral("send-mail"));
        spool = tmp->path() + QStringLiteral("/spool");
        QDir().mkpath(spool);
        old = TransferSettings();
        TTransferSettings s;
        s.ConnectTimeoutSec = 5;
        s.StallTimeoutSec = 5;
        // Names the "trusted" authority alone, so a certificate signed by "stranger" fails to
        // verify although everything else about that server is the same. The first call of Pki
        // creates the files.
        s.CAFile = Pki() + QStringLiteral("trusted-ca.pem");
        SetTransferSettings(s);
    }
    void TearDown() override
    {
        // The settings are shared by the whole executable; left as they are, they would make later
        // tests trust the test authority.
        SetTransferSettings(old);
        admin_.reset();
        ScreenServerTest::TearDown();
    }
    // The two authorities, made once per run in a folder of the test's own.
    static QString Pki()
    {
        static QString dir;
        if (dir.isEmpty()) {
            // The static object keeps the temporary folder on disk until the process ends; the
            // path by itself would not. dir is filled last, so it is set only after both
            // authorities have been made.
            static auto folder = MakeTestFolder(QStringLiteral("send-mail-pki"));
            MakeAuthority(folder->path(), QStringLiteral("trusted"));
            MakeAuthority(folder->path(), QStringLiteral("stranger"));
            dir = folder->path() + u'/';
        }
        return dir;
    }
    // An SMTP server demanding STARTTLS with the authority's certificate (empty: a plain one without STARTTLS).
    std::unique_ptr<TServerProcess> smtp(const QString &authority)
    {
        // With an authority, the certificate, the key, the account and the password follow the
        // spool folder. Without one the server gets the spool alone, and so offers neither
        // STARTTLS nor a login.
        QStringList args{"smtp", spool};
        if (!authority.isEmpty())
            args << Pki() + authority + QStringLiteral("-server.pem")
                 << Pki() + authority + QStringLiteral("-server.key") << kAccount << kPassword;
        // The caller owns the process and must keep the pointer as long as mail is to be sent; the
        // account then has to be pointed at its port.
        auto s = std::make_unique<TServerProcess>(TransferServers(), args);
        EXPECT_GT(s->port, 0) << s->Errors().toStdString();
        return s;
    }
    // One session for each test, opened when first needed. It reads and writes the tables apart
    // from the screens' login, so the checks see what the server has stored and not what a screen
    // holds.
    TTestClient &admin()
    {
        if (!admin_) {
            admin_ = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(admin_->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *admin_;
    }
    // The demo account points at the local server.
    void pointAt(int port)
    {
        // Changes the host and port of the existing row alone. The encoded password stays as the
        // demo data has it, so a successful login also shows that the screen decodes it.
        ASSERT_EQ(admin().S().ExecuteSQLScript(
                      QStringLiteral("UPDATE N_EMailAccount SET Host = '127.0.0.1', Port = %1 WHERE Account_Id = '%2'")
                          .arg(port)
                          .arg(kAccount)),
                  0);
    }
    // Gives every value as text, so a count is compared with "0" or "1" and not with a number.
    QString stored(const QString &select) { return VarToStr(admin().Value(select)); }
    TfSendMail *open(const QString &mailTo)
    {
        // Clears away a screen left by an earlier open, so that FindOpenScreen below can find just
        // the one requested here.
        FreeScreens();
        const TDefaultValues defaults{TDefaultValue{QStringLiteral("MailTo"), Variant(mailTo), 0, false}};
        // Returns while the screen is still open, so the tests drive it through the pointer. That
        // pointer must not be used after a successful send or after another open, as both close
        // the screen.
        RequestForm(2970, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults);
        auto *f = FindOpenScreen<TfSendMail>();
        EXPECT_NE(f, nullptr);
        return f;
    }
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TTestClient> admin_;
    QString spool;
    TTransferSettings old;
};
}   // namespace

TEST_F(SendMailTest, AMailGoesThroughStartTlsIsRecordedAndTheScreenCloses)
{
    // Hides the fixture's member of the same name within the test: here it is the SMTP server,
    // while admin still connects to the application server through the member.
    auto server = smtp(QStringLiteral("trusted"));
    pointAt(server->port);
    login("DEMO", "demo");
    TfSendMail *f = open(QStringLiteral("ivan@client.test"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->edtRecipient->Text(), QStringLiteral("ivan@client.test"));
    EXPECT_EQ(f->CurrentProfile(), kAccount);
    EXPECT_EQ(f->lblFromProfil->Caption(), QStringLiteral("Изпращане от: ") + kAccount);
    EXPECT_FALSE(f->btnCancel->Visible());
    EXPECT_FALSE(f->lvAttachedFiles->Visible());
    // The Cyrillic name with a space has to come through unchanged in the list and in the history.
    const QString file = tmp->path() + QStringLiteral("/Оферта 5.pdf");
    WriteBytes(file, QByteArray("%PDF-1.4 offer\n") + QByteArray(3000, '\x07'));
    f->AttachFiles({file});
    EXPECT_TRUE(f->lvAttachedFiles->Visible());
    EXPECT_EQ(f->lvAttachedFiles->Items(0)->Caption, QStringLiteral("Оферта 5.pdf"));
    // Mixes both separators and ends in two commas. The envelope must hold just the two addresses,
    // while the history keeps this text as it is.
    f->edtRecipient->SetText(QStringLiteral("ivan@client.test; maria@client.test,,"));
    f->edtSubject->SetText(QStringLiteral("Оферта №5"));
    f->mMailBody->SetText(QStringLiteral("Здравейте,\r\nцена: 100 лв."));
    // Has to be registered before Execute, since the message comes up during that call.
    ui.ExpectMessage(mrOk, QStringLiteral("Изпращането беше успешно!"));
    f->acSendMail->Execute();
    EXPECT_TRUE(f->LastSendOk);
    // LastSendOk was still read from the screen, so it outlives Execute. Pending events are
    // handled before it is expected to be gone, and f is not to be used after this.
    Application()->ProcessMessages();
    EXPECT_EQ(CountScreens<TfSendMail>(), 0);
    ASSERT_TRUE(QFileInfo::exists(spool + QStringLiteral("/mail1.eml"))) << server->Errors().toStdString();
    // The envelope lists the sender first and then one recipient to a line. It shows whom the
    // server was told to deliver to, which the headers of the mail do not prove.
    EXPECT_EQ(ReadBytes(spool + QStringLiteral("/mail1.env")),
              (kAccount + QStringLiteral("\nivan@client.test\nmaria@client.test\n")).toUtf8());
    const QByteArray mail = ReadBytes(spool + QStringLiteral("/mail1.eml"));
    // MIME allows the charset's name with or without quotes, so both forms are accepted.
    EXPECT_TRUE(mail.contains("charset=\"Windows-1251\"") || mail.contains("charset=Windows-1251"))
        << mail.left(600).toStdString();
    // The body in quoted-printable: every byte of a Cyrillic letter as "=XX", the line breaks kept.
    auto qp = [](const QString &line) {
        QByteArray r;
        // Covers what the sample text needs: a byte from 0x80 up becomes "=XX", as "З", 0xC7 in
        // Windows-1251, becomes "=C7". An equals sign or a line over 76 characters would need
        // more. The cast to uchar matters where char is signed, since no byte would reach 0x80
        // otherwise.
        for (const char c : StringToWin1251(line))
            r += uchar(c) >= 0x80 ? "=" + QByteArray::number(uchar(c), 16).toUpper() : QByteArray(1, c);
        return r;
    };
    EXPECT_TRUE(mail.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
    EXPECT_TRUE(mail.contains(qp(QStringLiteral("Здравейте,")) + "\r\n" + qp(QStringLiteral("цена: 100 лв.")) + "\r\n"))
        << mail.toStdString();
    // The text before the filler has 15 bytes, which make 20 base64 characters. The first 16 stand
    // for its first 12 bytes and come before any line break of the encoded attachment.
    EXPECT_TRUE(mail.contains(QByteArray("%PDF-1.4 offer\n").toBase64().left(16)));
    // The history keeps the recipients as typed, the profile, the subject, the body and the attachment's path.
    EXPECT_EQ(stored(QStringLiteral("SELECT MailTo || '|' || MailFrom || '|' || Subject || '|' || Message || '|' || "
                                    "AttachedFiles FROM S_EMailHistory")),
              QStringLiteral("ivan@client.test; maria@client.test,,|") + kAccount +
                  QStringLiteral("|Оферта №5|Здравейте,\r\nцена: 100 лв.|") + QFileInfo(file).absoluteFilePath());
}

TEST_F(SendMailTest, AServerWithoutStartTlsOrWithAStrangersCertificateIsRefused)
{
    struct Case {
        const char *what;
        QString authority;
    };
    // An empty authority starts the plain server. "stranger" starts one that does offer STARTTLS,
    // but with a certificate that CAFile's authority did not sign.
    const QList<Case> cases = {{"no STARTTLS", QString()}, {"a stranger's certificate", QStringLiteral("stranger")}};
    login("DEMO", "demo");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round has its own server on a new port, so the account is pointed anew. The screen
        // left open by the refused send is closed by the next open.
        auto server = smtp(c.authority);
        pointAt(server->port);
        TfSendMail *f = open(QStringLiteral("ivan@client.test"));
        ASSERT_NE(f, nullptr);
        f->edtSubject->SetText(QStringLiteral("Тема"));
        f->mMailBody->SetText(QStringLiteral("Текст"));
        TLogSpy log;
        ui.ExpectMessage(mrOk, QStringLiteral("Изпращането не беше успешно!"));
        f->acSendMail->Execute();
        EXPECT_FALSE(f->LastSendOk);
        Application()->ProcessMessages();
        // Compares the pointers: the very same screen must still be there, not a new one. Events
        // were handled just before, so a late close would show up here.
        ASSERT_EQ(FindOpenScreen<TfSendMail>(), f);
        EXPECT_EQ(f->edtSubject->Text(), QStringLiteral("Тема"));
        EXPECT_EQ(f->mMailBody->Text(), QStringLiteral("Текст"));
        // mail1 is the right name in both rounds, because no mail is accepted in this test.
        EXPECT_FALSE(QFileInfo::exists(spool + QStringLiteral("/mail1.eml")));
        for (const QString &l : log.lines) EXPECT_FALSE(l.contains(kPassword)) << l.toStdString();
    }
    // Counted once for both rounds: a refused mail must leave no row in the history.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM S_EMailHistory")), QStringLiteral("0"));
}

TEST_F(SendMailTest, ALineBreakInARecipientOrTheSubjectAddsNoHeader)
{
    auto server = smtp(QStringLiteral("trusted"));
    pointAt(server->port);
    login("DEMO", "demo");
    // The subject's line break stays inside the one subject line.
    TfSendMail *f = open(QStringLiteral("ivan@client.test"));
    ASSERT_NE(f, nullptr);
    // Written out as it stands, the second line would be a Bcc header of its own and not a part of
    // the subject.
    f->edtSubject->SetText(QStringLiteral("Тема\r\nBcc: evil@attacker.test"));
    f->mMailBody->SetText(QStringLiteral("Текст"));
    ui.ExpectMessage(mrOk, QStringLiteral("Изпращането беше успешно!"));
    f->acSendMail->Execute();
    Application()->ProcessMessages();
    const QByteArray mail = ReadBytes(spool + QStringLiteral("/mail1.eml"));
    // Headers end at the first empty line, and the body is left out of the search. A missing or
    // empty file gives an empty result here, which the next assertion catches; otherwise the
    // search for "Bcc:" would pass without proving anything.
    const QByteArray headers = mail.left(mail.indexOf("\r\n\r\n"));
    ASSERT_FALSE(headers.isEmpty());
    EXPECT_FALSE(headers.contains("\nBcc:")) << headers.toStdString();
    // The envelope is checked as well, because a hidden recipient would show there even if no
    // header named it.
    EXPECT_EQ(ReadBytes(spool + QStringLiteral("/mail1.env")),
              (kAccount + QStringLiteral("\nivan@client.test\n")).toUtf8());
    // A recipient text's line break makes its second line a recipient of its own, which is no address: the server
    // refuses it, and nothing goes out.
    f = open(QStringLiteral("ivan@client.test\r\nBcc: evil@attacker.test"));
    ASSERT_NE(f, nullptr);
    f->edtSubject->SetText(QStringLiteral("Тема"));
    ui.ExpectMessage(mrOk, QStringLiteral("Изпращането не беше успешно!"));
    f->acSendMail->Execute();
    // The spool already holds mail1 from the first half, so a second accepted mail would be mail2.
    EXPECT_FALSE(QFileInfo::exists(spool + QStringLiteral("/mail2.eml")));
    // The one row belongs to the first mail; the refused one adds none.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM S_EMailHistory")), QStringLiteral("1"));
}

TEST_F(SendMailTest, TheRecipientsAreSplitAndAFailingTargetListLosesOnlyItsPart)
{
    login("DEMO", "demo");
    TfSendMail *f = open(QString());
    ASSERT_NE(f, nullptr);
    struct Case {
        QString text;
        bool ok;
        QStringList recipients;
    };
    // Semicolons, commas and line breaks all separate, blanks around an address are cut, and empty
    // pieces are dropped. The result is false when no address remains, as with " ;, ;".
    const QList<Case> cases = {
        {QStringLiteral("a@x.test; b@x.test,,c@x.test"),
         true,
         {QStringLiteral("a@x.test"), QStringLiteral("b@x.test"), QStringLiteral("c@x.test")}},
        {QStringLiteral(" a@x.test\r\n\r\nb@x.test "), true, {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}},
        {QStringLiteral(" ;, ;"), false, {}},   // no message: the text is not empty
    };
    for (const Case &c : cases) {
        // A new list for each case, so the check does not depend on whether ParseToMail clears
        // what it is given.
        QStringList got;
        EXPECT_EQ(f->ParseToMail(c.text, got), c.ok) << c.text.toStdString();
        EXPECT_EQ(got, c.recipients) << c.text.toStdString();
    }
    // Just the completely empty text brings this message; the separators alone gave false above
    // without one.
    ui.ExpectMessage(mrOk, QStringLiteral("Не е посочен получател на писмото!"));
    QStringList none;
    EXPECT_FALSE(f->ParseToMail(QString(), none));

    // The extended addresses: the selectors' "|" becomes ";".
    f->edtRecipient->SetText(QStringLiteral("a@x.test"));
    f->edtContragentMail->SetText(QStringLiteral("k1@x.test|k2@x.test"));
    EXPECT_EQ(f->edtContragentMail->Text(), QStringLiteral("k1@x.test;k2@x.test"));
    f->edtContactMail->SetText(QStringLiteral("c1@x.test"));
    // Target lists of the CRM's tables: "VIP" holds a contact, a contragent and a contact without an address;
    // "Двойна" is two lists of one caption, which ends that step.
    const QStringList contragent =
        stored(QStringLiteral("SELECT Code || '|' || E_Mail FROM N_Contragent WHERE Comp_Id = '1' AND "
                              "ifnull(E_Mail, '') <> '' ORDER BY Code LIMIT 1"))
            .split(u'|');
    // Code and address come back as one text with "|" between them. No matching row, or a "|"
    // inside a value, would give another number of parts, and the indexes used below would be
    // wrong.
    ASSERT_EQ(contragent.size(), 2);
    // With TargetType 0 the Target_Id names a contact, with 1 the contragent's Code. T1-3 leads to
    // C2, whose empty address must leave no empty piece in the result.
    ASSERT_EQ(
        admin().S().ExecuteSQLScript(
            QStringLiteral("INSERT INTO N_CRMTargetList (Id, Comp_Id, Caption) VALUES ('T1', '1', 'VIP'), ('T2', '1', "
                           "'Двойна'), ('T3', '1', 'Двойна');"
                           "INSERT INTO R_CRMTargetListDetail (Id, Master_Id, Comp_Id, TargetType, Target_Id) VALUES "
                           "('T1-1', 'T1', '1', 0, 'C1'), ('T1-2', 'T1', '1', 1, '%1'), ('T1-3', 'T1', '1', 0, 'C2'), "
                           "('T2-1', 'T2', '1', 0, 'C1');"
                           "INSERT INTO N_CRMContacts (Id, Comp_Id, EMail) VALUES ('C1', '1', 'contact1@x.test'), "
                           "('C2', '1', '')")
                .arg(contragent[0])),
        0);
    f->edtTargetListMail->SetText(QStringLiteral("VIP"));
    TLogSpy log;
    // The parts follow in a fixed order: typed recipients, contragents, contacts, target lists.
    // Within "VIP" the contact comes before the contragent.
    EXPECT_EQ(f->GetToMailList(),
              QStringLiteral("a@x.test;k1@x.test;k2@x.test;c1@x.test;contact1@x.test;") + contragent[1]);
    // A contact without an address is passed over and is no error, so nothing is logged.
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(u'\n').toStdString();
    // The ambiguous caption stands first, so "VIP" after it is not reached and adds nothing. The
    // parts gathered before the target lists stay in the result.
    f->edtTargetListMail->SetText(QStringLiteral("Двойна;VIP"));
    EXPECT_EQ(f->GetToMailList(), QStringLiteral("a@x.test;k1@x.test;k2@x.test;c1@x.test"));
    // The spy has listened since before the first GetToMailList, so a single line means that the
    // good call logged nothing and the failing one logged once.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Unsuccessful geting targetlist mail")))
        << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Ima poveche ot edin target list.")))
        << log.lines[0].toStdString();
}

TEST_F(SendMailTest, TheDefaultProfileIsChosenAndTheComboMovesTheRecord)
{
    // The second account sorts ahead of the demo account and is not the default. This tells
    // choosing the default apart from simply taking the first entry.
    ASSERT_EQ(admin().S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO N_EMailAccount (Id, Comp_Id, User_Id, Account_Id, Host, Port, Password) VALUES "
                  "('EMA-T1', '1', 'DEMO', 'a-sales@demotrade.bg', 'mail2.demotrade.bg', 465, '');"
                  "INSERT INTO R_UserEMailAccount (Comp_Id, User_Id, Account_Id, isDefault) VALUES "
                  "('1', 'DEMO', 'a-sales@demotrade.bg', 0)")),
              0);
    login("DEMO", "demo");
    TfSendMail *f = open(QString());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lbxUserProfiles->Items()->ToStringList(),
              (QStringList{QStringLiteral("a-sales@demotrade.bg"), kAccount}));
    EXPECT_EQ(f->lbxUserProfiles->Text(), kAccount);
    EXPECT_EQ(f->CurrentProfile(), kAccount);
    f->lbxUserProfiles->SetItemIndex(0);
    // The handler is called by hand, so the test does not depend on whether setting the index in
    // code raises the change event.
    f->lbxUserProfilesChange(f->lbxUserProfiles);
    EXPECT_EQ(f->CurrentProfile(), QStringLiteral("a-sales@demotrade.bg"));
    // The host is read from cdsMaster's current record, so this shows that the choice moved the
    // record and not just the text in the combo.
    EXPECT_EQ(f->cdsMaster->FieldByName("N_EmailAccount_Host")->AsString(), QStringLiteral("mail2.demotrade.bg"));
    EXPECT_EQ(StrDecode(f->cdsMaster->FieldByName("N_EMailAccount_Password")->AsString(), c_FormatUUAlt), QString());
    f->lbxUserProfiles->SetItemIndex(1);
    f->lbxUserProfilesChange(f->lbxUserProfiles);
    // After moving back, the password is again the demo account's: it follows the record and is
    // not kept from the profile chosen before.
    EXPECT_EQ(StrDecode(f->cdsMaster->FieldByName("N_EMailAccount_Password")->AsString(), c_FormatUUAlt), kPassword);
}

}   // namespace SendMailTestUnit

namespace SendMailTestUnit {

TEST_F(SendMailTest, FilesAreAttachedByTheDialogAndDeletedByTheListsKeys)
{
    login("DEMO", "demo");
    TfSendMail *f = open(QString());
    ASSERT_NE(f, nullptr);
    const QString a = tmp->path() + QStringLiteral("/a.pdf"), b = tmp->path() + QStringLiteral("/b.txt");
    WriteBytes(a, "%PDF-1.4\n");
    WriteBytes(b, "b");
    // Each click needs its own answer, registered beforehand, because the dialog runs inside
    // Click.
    ui.ExpectOpenFile(a);
    f->btnAttach->Click();
    ui.ExpectOpenFile(b);
    f->btnAttach->Click();
    ASSERT_EQ(f->lvAttachedFiles->Count(), 2);
    EXPECT_TRUE(f->lvAttachedFiles->Visible());
    // Each file shows the picture of its type.
    EXPECT_EQ(f->lvAttachedFiles->SmallImages(), f->ilAttachedFiles);
    // Goes through the item's ImageIndex and not its row number, so it still finds the right
    // picture after a deletion has shifted the items.
    auto pictureOf = [f](int item) {
        return f->ilAttachedFiles->PictureData(f->lvAttachedFiles->Items(item)->ImageIndex);
    };
    // The expected picture is made from the file's name and contents, the same two things the
    // screen can know about the file.
    EXPECT_EQ(pictureOf(0), FileTypeIconIco(QStringLiteral("a.pdf"), "%PDF-1.4\n"));
    EXPECT_EQ(pictureOf(1), FileTypeIconIco(QStringLiteral("b.txt"), "b"));
    EXPECT_TRUE(IsReadableIco(pictureOf(0)));
    EXPECT_NE(pictureOf(0), pictureOf(1));
    // Kept for later: once a.pdf is deleted, b.txt moves from item 1 to item 0 and must still show
    // this picture.
    const QByteArray textPicture = pictureOf(1);
    const int twoHigh = f->lvAttachedFiles->Height();
    QStringList files;
    QString list;
    f->GetAttachedFiles(files, list);
    // The paths are absolute and joined by ";" in the order of attaching; with one file this is
    // the bare path that the history test finds.
    EXPECT_EQ(list, QFileInfo(a).absoluteFilePath() + u';' + QFileInfo(b).absoluteFilePath());
    // Del deletes the selected file, and the list shrinks to the one left; Ctrl+Del clears and hides it.
    f->lvAttachedFiles->ClickItem(0);
    // The popup handler is called first, as it would be when the menu opens, so that miDelete
    // reflects the selected item.
    f->pmAttachedFilesPopup(f->pmAttachedFiles);
    EXPECT_TRUE(f->miDelete->Enabled());
    Word key = VK_DELETE;
    f->lvAttachedFilesKeyDown(f->lvAttachedFiles, key, 0);
    ASSERT_EQ(f->lvAttachedFiles->Count(), 1);
    EXPECT_EQ(f->lvAttachedFiles->Items(0)->Caption, QStringLiteral("b.txt"));
    EXPECT_EQ(pictureOf(0), textPicture);   // the pictures follow their files
    // The deleted file's picture leaves the image list too, so the list holds as many pictures as
    // files.
    EXPECT_EQ(f->ilAttachedFiles->Count(), 1);
    EXPECT_LT(f->lvAttachedFiles->Height(), twoHigh);
    // Set anew, so the second call does not rely on the handler having left key unchanged.
    key = VK_DELETE;
    f->lvAttachedFilesKeyDown(f->lvAttachedFiles, key, ssCtrl);
    EXPECT_EQ(f->lvAttachedFiles->Count(), 0);
    EXPECT_EQ(f->ilAttachedFiles->Count(), 0);
    EXPECT_FALSE(f->lvAttachedFiles->Visible());
}

}   // namespace SendMailTestUnit
