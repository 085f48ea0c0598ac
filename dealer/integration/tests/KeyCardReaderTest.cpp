// The key-card reader dialog against a simulator of the reader program, which writes the exchange file as the
// program does (whole, in two halves, or never), on the real server: the reader folder from the edition's setup
// and then the workstation's setting, the polls on the dialog's timer, every outcome of the Part (a read, a read
// status other than "0", fields holding "-", a half-written file, a bad date, no card in 15 polls, no folder) and
// the file deleted at every end. With the real timers, a zero-delay timer fires between any two polls.
#include "dealer/integration/uReadKeyData.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace KeyCardReaderTestUnit {

namespace {

const QByteArray kCard =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lecture><donnees>\n  <codelecture>0</codelecture>\n"
                      "  <vin>VF1KESTRA00012345</vin>\n  <immat>-</immat>\n  <nom></nom>\n  <prenom>Иван</prenom>\n"
                      "  <kilometrage> 48210 </kilometrage>\n  <datelivraison>05032015</datelivraison>\n"
                      "  <datecontroletechnique>17112023</datecontroletechnique>\n</donnees></lecture>\n");

// The reader program: writes the exchange file of its folder when told.
struct TKeyCardSimulator {
    QString Folder;
    void Write(const QByteArray &content) const
    {
        QFile f(Folder + QStringLiteral("/readdata.xml"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
    }
    bool Exists() const { return QFileInfo::exists(Folder + QStringLiteral("/readdata.xml")); }
    qint64 Size() const { return QFileInfo(Folder + QStringLiteral("/readdata.xml")).size(); }
};

class KeyCardReaderTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("keycard"));
        if (HasFatalFailure()) return;
        sim.Folder = root + QStringLiteral("reader");
        QDir().mkpath(sim.Folder);
        writeIni(QStringLiteral("[DMS]\nCardReaderXMLPath=%1\n").arg(sim.Folder));
    }
    void setSetupFolder(const QString &folder)
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        ASSERT_EQ(
            admin.S().ExecuteSQLScript(
                QStringLiteral("UPDATE C_VostrelDMSSetup SET CardReaderPath = %1 WHERE Id = '1'")
                    .arg(folder.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + folder + QLatin1Char('\''))),
            0);
    }
    // Shows the dialog modally; the script runs the polls on the manual clock, the simulator writing `content`
    // before poll `writeAt` (from 1; 0: never).
    TModalResult run(TfReadKeyData *dialog, const QByteArray &content, int writeAt, int polls,
                     const QString &message = QString())
    {
        ui.ExpectModal(
            [&](TCustomForm *) {
                for (int i = 1; i <= polls && dialog->ModalResult() == mrNone; ++i) {
                    if (i == writeAt) sim.Write(content);
                    clock.Advance(TfReadKeyData::kPollMs);
                }
            },
            QStringLiteral("TfReadKeyData"));
        if (!message.isNull()) ui.ExpectMessage(mrOk, message);
        return dialog->ShowModal();
    }

    TKeyCardSimulator sim;
};

}   // namespace

TEST_F(KeyCardReaderTest, ACardReadFillsTheFieldsAndEndsWithOk)
{
    login();
    auto dialog = std::make_unique<TfReadKeyData>(nullptr);
    EXPECT_EQ(dialog->FilePath, sim.Folder + QLatin1Char('/'));   // the workstation's, a separator added
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Четене на ключ-карта"));
    EXPECT_EQ(dialog->pgAtempts->Max(), 15);
    ASSERT_EQ(run(dialog.get(), kCard, 4, 20), mrOk);
    EXPECT_EQ(dialog->Attemt, 3);   // three empty looks first
    EXPECT_EQ(dialog->pgAtempts->Position(), 3);
    EXPECT_EQ(
        dialog->Nodes.Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
        (QStringList{QStringLiteral("codelecture=0"), QStringLiteral("vin=VF1KESTRA00012345"),
                     QStringLiteral("prenom=Иван"), QStringLiteral("kilometrage=48210"),
                     QStringLiteral("datelivraison=05.03.2015"), QStringLiteral("datecontroletechnique=17.11.2023")}));
    EXPECT_EQ(dialog->GetNodeValue(QStringLiteral("immat")), "");
    EXPECT_EQ(dialog->GetNodeValue(QStringLiteral("nom")), "");
    EXPECT_FALSE(sim.Exists());

    // The values go into an edit and a dataset field; "-" and absent fields leave them alone.
    TEdit edit(nullptr);
    edit.SetText(QStringLiteral("стар"));
    dialog->SetValueFromNode(QStringLiteral("vin"), &edit);
    EXPECT_EQ(edit.Text(), "VF1KESTRA00012345");
    dialog->SetValueFromNode(QStringLiteral("immat"), &edit);
    EXPECT_EQ(edit.Text(), "VF1KESTRA00012345");
    TClientDataSet cds(nullptr);
    cds.FieldDefs().append(TPacketField{QStringLiteral("RegNo"), TFieldType::ftWideString, 20});
    cds.CreateDataSet();
    cds.Append();
    dialog->SetValueFromNode(QStringLiteral("kilometrage"), cds.FieldByName(QStringLiteral("RegNo")));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("RegNo"))->AsString(), "48210");
}

TEST_F(KeyCardReaderTest, EveryBadFileEndsWithCancelAfterItsMessageAndTheFileGone)
{
    login();
    struct TCase {
        const char *what;
        QByteArray content;
        QString message;
    } cases[] = {
        {"a read status other than 0", QByteArrayLiteral("<donnees><codelecture>2</codelecture><vin>X</vin></donnees>"),
         QStringLiteral("Грешка при изчитане на картата")},
        {"no read status", QByteArrayLiteral("<donnees><vin>X</vin></donnees>"),
         QStringLiteral("Грешка при изчитане на картата")},
        {"a file read while half-written", kCard.left(kCard.size() / 2), QStringLiteral("ред")},
        {"a bad date",
         QByteArrayLiteral("<donnees><codelecture>0</codelecture><datelivraison>31022015</datelivraison>"
                           "</donnees>"),
         QStringLiteral("datelivraison")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = std::make_unique<TfReadKeyData>(nullptr);
        EXPECT_EQ(run(dialog.get(), c.content, 2, 5, c.message), mrCancel);
        EXPECT_EQ(dialog->Attemt, 1);
        EXPECT_FALSE(sim.Exists());
        EXPECT_EQ(dialog->Nodes.Count(), 0);
        EXPECT_EQ(ui.PendingExpectations(), 0);
    }
}

TEST_F(KeyCardReaderTest, NoCardInFifteenPollsEndsWithCancel)
{
    login();
    auto dialog = std::make_unique<TfReadKeyData>(nullptr);
    int sawEmptyFile = 0;
    ui.ExpectModal(
        [&](TCustomForm *) {
            for (int i = 0; i < 30 && dialog->ModalResult() == mrNone; ++i) {
                clock.Advance(TfReadKeyData::kPollMs);
                if (sim.Exists() && sim.Size() == 0) ++sawEmptyFile;
            }
        },
        QStringLiteral("TfReadKeyData"));
    ui.ExpectMessage(mrOk, QStringLiteral("Картата не беше прочетена"));
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(dialog->Attemt, 15);
    EXPECT_EQ(dialog->pgAtempts->Position(), 15);
    EXPECT_EQ(sawEmptyFile, 15);   // the dialog made the empty file and waited on it
    EXPECT_FALSE(sim.Exists());
}

TEST_F(KeyCardReaderTest, TheFolderComesFromTheSetupThenTheWorkstationAndWithoutOneNothingIsPolled)
{
    const QString setupFolder = root + QStringLiteral("setup-reader");
    QDir().mkpath(setupFolder);
    setSetupFolder(setupFolder);
    login();
    {
        auto dialog = std::make_unique<TfReadKeyData>(nullptr);
        EXPECT_EQ(dialog->FilePath, setupFolder + QLatin1Char('/'));
    }
    setSetupFolder(QString());
    writeIni(QString());
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при извличане на настройки за карточетеца"));
    auto dialog = std::make_unique<TfReadKeyData>(nullptr);
    EXPECT_EQ(dialog->FilePath, "");
    ui.ExpectModal([](TCustomForm *) {}, QStringLiteral("TfReadKeyData"));
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_FALSE(dialog->tmrCardRead->Enabled());
    EXPECT_EQ(dialog->Attemt, 0);
}

// The polls with the real timers, the interval shortened: a zero-delay timer posted at a poll fires before the
// next poll.
class TfCountingReadKeyData : public TfReadKeyData {
public:
    explicit TfCountingReadKeyData(TComponent *AOwner) : TfReadKeyData(AOwner)
    {
        tmrCardRead->OnTimer = TNotifyEvent(this, &TfCountingReadKeyData::tick);
    }
    void tick(TObject *Sender)
    {
        Ticks << zeroFired;
        zeroFired = false;
        QTimer::singleShot(0, [this] { zeroFired = true; });
        tmrCardReadTimer(Sender);
    }
    QList<bool> Ticks;
    bool zeroFired = true;
};

TEST_F(KeyCardReaderTest, BetweenTwoPollsAZeroDelayTimerFires)
{
    login();
    TTimerHost *manual = SetTimerHost(nullptr);
    auto dialog = std::make_unique<TfCountingReadKeyData>(nullptr);
    dialog->tmrCardRead->SetInterval(10);
    ui.ExpectModal(
        [&](TCustomForm *) {
            QElapsedTimer t;
            t.start();
            while (dialog->ModalResult() == mrNone && t.elapsed() < 20000) {
                if (dialog->Ticks.size() == 6 && !sim.Exists()) break;
                if (dialog->Ticks.size() == 6) sim.Write(kCard);
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        },
        QStringLiteral("TfCountingReadKeyData"));
    const TModalResult r = dialog->ShowModal();
    SetTimerHost(manual);
    EXPECT_EQ(r, mrOk);
    ASSERT_GE(dialog->Ticks.size(), 7);
    for (int i = 0; i < dialog->Ticks.size(); ++i) EXPECT_TRUE(dialog->Ticks[i]) << "poll " << i;
}

}   // namespace KeyCardReaderTestUnit
