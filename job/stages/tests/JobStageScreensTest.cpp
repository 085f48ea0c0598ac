// The job stages against the server program, with the notices at a local SMTP server (STARTTLS, login, the server's
// certificate trusted through the transfer settings): a stage reassigned and set to done on its card takes today as
// its end date, is saved, and then the previous assignee's users get the notice that the stage is no longer theirs
// (at every mail account) and the resource it waits for gets the stage's notice, in Windows-1251 with a B-encoded
// subject; a setup that never notifies sends nothing and asks nothing; a question answered No sends nothing. The
// stage list opens the details of a stage; the stage card makes a job journal line of the stage by its copy template.
#include "job/journal/uJobJournal.h"
#include "job/stages/uJobStages.h"

#include "appserver/db/Database.h"
#include "base/office/tests/OfficeTestServers.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "testkit/ServerProgramFixture.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace JobStageScreensTestUnit {

namespace {
const char *const kAccount = "corvan@demotrade.bg";
const char *const kPassword = "DemoMail#2026";

class JobStageScreensTest : public ServerProgramTest {
protected:
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("job-stages"), ProgramBeside(), QString());
        if (HasFatalFailure()) return;
        office_test::MakeAuthority(tmp->path() + QStringLiteral("/pki"), QStringLiteral("trusted"));
        old = TransferSettings();
        TTransferSettings s = old;
        s.CAFile = tmp->path() + QStringLiteral("/pki/trusted-ca.pem");
        SetTransferSettings(s);
        spool = tmp->path() + QStringLiteral("/spool");
        QDir().mkpath(spool);
        // The users of resource 1 (IVAN, two mail accounts) and of resource 2 (DEMO, one).
        execute(QStringLiteral(
            "UPDATE N_Users SET Resource_Id = '1' WHERE Comp_Id = '1' AND Id = 'IVAN';"
            "UPDATE N_Users SET Resource_Id = '2' WHERE Comp_Id = '1' AND Id = 'DEMO';"
            "DELETE FROM N_EMailAccount WHERE Comp_Id = '1' AND User_Id IN ('IVAN', 'DEMO');"
            "INSERT INTO N_EMailAccount (Id, Comp_Id, User_Id, Host, Port, Account_Id, Description) VALUES "
            "('EA-T-1', '1', 'IVAN', 'x', 25, 'ivan@demotrade.bg', 'Служебен'), "
            "('EA-T-2', '1', 'IVAN', 'x', 25, 'ivan.petrov@demotrade.bg', 'Личен'), "
            "('EA-T-3', '1', 'DEMO', 'x', 25, 'demo@demotrade.bg', NULL);"));
    }
    void TearDown() override
    {
        SetTransferSettings(old);
        ServerProgramTest::TearDown();
    }
    void execute(const QString &sql)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(sql);
    }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
    void mailAt(int port)
    {
        execute(
            QStringLiteral("UPDATE S_Quillaset SET MailHost = '127.0.0.1', SMTPPort = %1, MailFrom = '%2', "
                           "MailFromPassword = '%3'")
                .arg(port)
                .arg(QLatin1String(kAccount), StrEncode(QString::fromLatin1(kPassword), 21845).replace(u'\'', "''")));
    }
    void setup(const char *condition, int status)
    {
        execute(QStringLiteral("UPDATE C_JobSetup SET ResourceNotifyCondition = %1, ResourceNotifyStatus = %2 "
                               "WHERE Id = '1'")
                    .arg(QLatin1String(condition))
                    .arg(status));
    }
    TfEdJobStage *openStage(const QString &id)
    {
        EXPECT_EQ(RequestForm(2831, {so_Normal},
                              FilterRows().Where(QStringLiteral("N_JobStages.Id"), QStringLiteral("="), Variant(id))),
                  0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdJobStage>();
    }
    // The mails the SMTP server received: "recipients|subject line" each, in order.
    QStringList mails()
    {
        QStringList out;
        for (int n = 1;; ++n) {
            const QByteArray env = office_test::ReadBytes(spool + QStringLiteral("/mail%1.env").arg(n));
            if (env.isEmpty()) break;
            const QByteArray eml = office_test::ReadBytes(spool + QStringLiteral("/mail%1.eml").arg(n));
            QString subject;
            for (const QByteArray &line : eml.split('\n'))
                if (line.startsWith("Subject:")) subject = QString::fromLatin1(line.mid(8).trimmed());
            QStringList to = QString::fromUtf8(env).split(u'\n', Qt::SkipEmptyParts);
            to.removeFirst();   // the sender
            out << to.join(u',') + u'|' + subject;
            last = eml;
        }
        return out;
    }
    TTransferSettings old;
    QString spool;
    QByteArray last;
};
}   // namespace

TEST_F(JobStageScreensTest, AReassignedStageSetToDoneNotifiesThePreviousAssigneeAndTheResourceItWaitsFor)
{
    office_test::TServerProcess smtp(office_test::TransferServers(),
                                     {"smtp", spool, tmp->path() + "/pki/trusted-server.pem",
                                      tmp->path() + "/pki/trusted-server.key", kAccount, kPassword});
    ASSERT_GT(smtp.port, 0) << smtp.Errors().toStdString();
    mailAt(smtp.port);
    setup("1", 4);
    login("SYSADMIN", "admin", "1");
    TfEdJobStage *card = openStage(QStringLiteral("JS-1-2"));
    ASSERT_NE(card, nullptr);
    TClientDataSet *s = card->cdsMaster;
    ASSERT_EQ(s->FieldByName(QStringLiteral("AssignedToResource_Id"))->AsString(), "1");
    s->Edit();
    s->FieldByName(QStringLiteral("AssignedToResource_Id"))->SetAsString(QStringLiteral("2"));
    s->FieldByName(QStringLiteral("Status"))->SetAsInteger(4);
    EXPECT_EQ(s->FieldByName(QStringLiteral("StepEndDate"))->AsDateTime().Value, Date().Value);
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT AssignedToResource_Id || ' ' || Status FROM N_JobStages WHERE Id = "
                                    "'JS-1-2'")),
              "2 4");
    const QStringList got = mails();
    ASSERT_EQ(got.size(), 2) << got.join(u'\n').toStdString();
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("ivan@demotrade.bg,ivan.petrov@demotrade.bg|=?")))
        << got[0].toStdString();
    EXPECT_TRUE(got[1].startsWith(QStringLiteral("demo@demotrade.bg|=?"))) << got[1].toStdString();
    EXPECT_TRUE(got[1].contains(QStringLiteral("?B?"), Qt::CaseInsensitive)) << got[1].toStdString();
    EXPECT_TRUE(last.toLower().contains("charset=\"windows-1251\"")) << last.toStdString();
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), 0);
}

TEST_F(JobStageScreensTest, NoNoticeWhenTheSetupSaysNeverOrTheUserSaysNo)
{
    office_test::TServerProcess smtp(office_test::TransferServers(),
                                     {"smtp", spool, tmp->path() + "/pki/trusted-server.pem",
                                      tmp->path() + "/pki/trusted-server.key", kAccount, kPassword});
    ASSERT_GT(smtp.port, 0) << smtp.Errors().toStdString();
    mailAt(smtp.port);
    login("SYSADMIN", "admin", "1");
    // Never: nothing asked, nothing sent.
    setup("2", 1);
    TfEdJobStage *card = openStage(QStringLiteral("JS-1-2"));
    ASSERT_NE(card, nullptr);
    card->cdsMaster->Edit();
    card->cdsMaster->FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("Монтаж, втора смяна"));
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    // Ask: answered No, nothing sent.
    setup("0", 1);
    ui.ExpectMessage(mrNo, QStringLiteral("уведомите ресурсите"));
    card->cdsMaster->Edit();
    card->cdsMaster->FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("Монтаж на стелажи"));
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_TRUE(mails().isEmpty());
}

TEST_F(JobStageScreensTest, TheStageOpensItsDetailsAndMakesAJobJournalLine)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(2830, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrJobStage>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("JS-1-2")), {}));
    list->acShowSubDetailExecute(nullptr);
    Application()->ProcessMessages();
    auto *details = FindOpenScreen<TfEdJobStageDetail>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->cdsMaster->RecordCount(), 2);
    details->Close();
    Application()->ProcessMessages();

    TfEdJobStage *card = openStage(QStringLiteral("JS-1-2"));
    ASSERT_NE(card, nullptr);
    card->acGenerateJobJournalExecute(nullptr);
    Application()->ProcessMessages();
    auto *journal = FindOpenScreen<TfJobJournal>();
    ASSERT_NE(journal, nullptr);
    TClientDataSet *l = journal->cdsMaster;
    ASSERT_EQ(int(l->State()), int(dsInsert));   // a new line, the stage copied into it
    l->Post();
    EXPECT_EQ(l->RecordCount(), 2);   // the batch's line and the stage's new one
    ASSERT_TRUE(l->Locate(QStringLiteral("Description"), Variant(QStringLiteral("Монтаж на стелажи")), {}));
    EXPECT_EQ(l->FieldByName(QStringLiteral("Job_Id"))->AsString(), "ПР000001");
    EXPECT_EQ(l->FieldByName(QStringLiteral("Resource_Id"))->AsString(), "1");
    EXPECT_EQ(l->FieldByName(QStringLiteral("JobStage_Id"))->AsString(), "JS-1-2");
}

}   // namespace JobStageScreensTestUnit
