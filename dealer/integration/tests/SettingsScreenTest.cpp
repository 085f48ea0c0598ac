// The dealer edition's settings card (860124) against the real server: the company's setup row on its pages, the
// workstation's five settings read from and written to section DMS of the client ini (both names of the
// parts-catalogue folder), typing that marks the card changed, a page change that drops unsaved typing, the
// reader folder stored as the workstation's reader setting, and the dealer logo loaded, cleared and exported.
#include "dealer/integration/uEdVostrelSettings.h"
#include "dealer/integration/uReadKeyData.h"

#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DirectoryPicker.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SettingsScreenTestUnit {

namespace {

// Each test opens the card on a freshly written DMS section, so the values it expects do not
// depend on what another test saved. Message boxes and file dialogs are answered by the script in
// ui, and folder choices by the picker a test installs.
class SettingsScreenTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("dealer-settings"));
        // A fatal failure inside SetUpScreens returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        registerProbes<TfEdVostrelSettings>();
        // The section has neither DialtrexExePath nor CardReaderXMLPath. When a test later finds
        // one of them filled, the card must have written it.
        writeIni(QStringLiteral("[DMS]\nCardReaderPath=/srv/reader\nA2AServerIp=10.0.0.5\nA2AServerPort=7001\n"
                                "Dealer_Id=BG0001\nMirthexExePath=/opt/parts\n"));
    }
    void TearDown() override
    {
        // The picker is global, and one test installs a lambda that refers to its own local
        // variable. It is removed here so that nothing can call it after that variable is gone.
        SetDirectoryPicker(nullptr);
        ScreenServerTest::TearDown();
    }
    // Gives null when the card did not open, so each test asserts the result before using it.
    TfEdVostrelSettings *open()
    {
        EXPECT_EQ(RequestForm(860124, TShowOption{so_Normal}), 0);
        return FindOpenScreen<TfEdVostrelSettings>();
    }
    // Reads the ini file anew on every call, so it shows what was really written and not what the
    // card holds. A missing key and an empty value both give an empty string.
    QString dms(const char *key) const
    {
        TStringList l;
        GetSectionFromIni(CorvanClientINIFileName, QStringLiteral("DMS"), l);
        return l.Values(QLatin1String(key));
    }
    // The card's unsaved changes show as the edit or insert state of its master data set, also for
    // settings that are kept in the ini and not in the row.
    static bool editing(TDataSet *ds) { return ds->State() == dsEdit || ds->State() == dsInsert; }
};

}   // namespace

TEST_F(SettingsScreenTest, TheCardShowsTheSetupAndTheWorkstationsSettings)
{
    login();
    TfEdVostrelSettings *card = open();
    ASSERT_NE(card, nullptr);
    // The setup is a single row, which the card edits in place.
    EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Quintor_CAR"))->AsString(), "QC-10045");
    EXPECT_EQ(card->edCardReaderFolder->Text(), "/srv/reader");
    EXPECT_EQ(card->edA2AServerIp->Text(), "10.0.0.5");
    EXPECT_EQ(card->edA2AServerPort->Text(), "7001");
    EXPECT_EQ(card->edDealerID->Text(), "BG0001");
    EXPECT_EQ(card->edMirthexExePath->Text(), "/opt/parts");
    // Filling the edits from the ini while the card opens must not count as typing.
    EXPECT_FALSE(editing(card->cdsMaster));
    QStringList pages;
    for (int i = 0; i < card->pcMaster->PageCount(); ++i) pages << card->pcMaster->Pages(i)->Caption();
    // The whole list is compared, so a missing, extra or moved page fails.
    EXPECT_EQ(
        pages,
        (QStringList{QStringLiteral("Основни"), QStringLiteral("Числени Серии"), QStringLiteral("Външни интерфейси"),
                     QStringLiteral("Други"), QStringLiteral("Текстове за оферти")}));
    // The labels of the workstation's settings come from the caption table.
    auto *label = dynamic_cast<TLabel *>(card->FindComponent(QStringLiteral("lbA2AServerIp")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), QStringLiteral("A2A сървър (адрес)"));
}

TEST_F(SettingsScreenTest, TypingMarksTheCardChangedAPageChangeDropsItAndTheSaveWritesTheIni)
{
    login();
    TfEdVostrelSettings *card = open();
    ASSERT_NE(card, nullptr);
    card->pcMaster->SelectPage(card->tsForeign);
    // This edit's value lives in the ini, yet typing in it must put the setup row into edit state,
    // as the next line checks.
    card->edA2AServerIp->SetText(QStringLiteral("192.168.7.7"));
    EXPECT_TRUE(editing(card->cdsMaster));
    card->pcMaster->SelectPage(card->pcMaster->Pages(0));
    EXPECT_EQ(card->edA2AServerIp->Text(), "10.0.0.5");   // restored from the ini

    // Typed again because the page change dropped it. There must be no page change between here
    // and the save, or the new values would be lost as well.
    card->edA2AServerIp->SetText(QStringLiteral("192.168.7.7"));
    card->edA2AServerPort->SetText(QStringLiteral("7100"));
    card->edDealerID->SetText(QStringLiteral("BG0009"));
    card->edMirthexExePath->SetText(QStringLiteral("/opt/catalogue"));
    // A column of the row is changed together with the ini settings, so one save has to write to
    // both places.
    card->cdsMaster->FieldByName(QStringLiteral("Quintor_CAR"))->SetAsString(QStringLiteral("QC-99"));
    card->acSave->Execute();
    EXPECT_FALSE(editing(card->cdsMaster));
    EXPECT_EQ(dms("A2AServerIp"), "192.168.7.7");
    EXPECT_EQ(dms("A2AServerPort"), "7100");
    EXPECT_EQ(dms("Dealer_Id"), "BG0009");
    // The reader folder was not touched, and the save must keep its old value.
    EXPECT_EQ(dms("CardReaderPath"), "/srv/reader");
    EXPECT_EQ(dms("MirthexExePath"), "/opt/catalogue");
    EXPECT_EQ(dms("DialtrexExePath"), "/opt/catalogue");   // the name later screens read
    // A second connection shows what reached the database, apart from the card's own copy of the
    // row.
    TTestClient peek(server->Port());
    ASSERT_EQ(peek.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    EXPECT_EQ(VarToStr(peek.Value(QStringLiteral("SELECT Quintor_CAR FROM C_VostrelDMSSetup WHERE Id = '1'"))),
              "QC-99");
}

TEST_F(SettingsScreenTest, TheReaderFolderIsStoredAsTheWorkstationsReaderSetting)
{
    login();
    TfEdVostrelSettings *card = open();
    ASSERT_NE(card, nullptr);
    // An empty path and the two-character path are both refused with the same message.
    for (const char *shortText : {"", "/a"}) {
        card->edCardReaderFolder->SetText(QLatin1String(shortText));
        // The expectation is queued before the click, because the message comes up while the click
        // is still being handled.
        ui.ExpectMessage(mrOk, QStringLiteral("Въведете път към папка"));
        card->btnImportRegistry->Click();
        // Still empty after a refusal: the key is not in the ini the fixture writes.
        EXPECT_EQ(dms("CardReaderXMLPath"), "");
    }
    card->edCardReaderFolder->SetText(QStringLiteral("/srv/tracetel"));
    // The stored folder gets a closing slash: /srv/tracetel is saved as /srv/tracetel/. It goes
    // under CardReaderXMLPath, while the edit itself was filled from CardReaderPath.
    ui.ExpectMessage(mrOk, QStringLiteral("записана в настройките на работното място: /srv/tracetel/"));
    card->btnImportRegistry->Click();
    EXPECT_EQ(dms("CardReaderXMLPath"), "/srv/tracetel/");
    QString folder;
    // The function that supplies the key-card reader's folder must find the same value, so the
    // button and the reader agree on the key.
    ASSERT_TRUE(keycard::GetKeyCardReaderFilePath(folder));
    EXPECT_EQ(folder, "/srv/tracetel/");

    // The folder chooser starts at the edit's folder; a cancel leaves it as it was.
    QString startedAt;
    // The last argument works both ways: it comes in holding the start folder and goes out holding
    // the chosen one. Returning false stands for a cancel.
    SetDirectoryPicker([&](const QString &, const QString &, QString &dir) {
        startedAt = dir;
        return false;
    });
    card->btnLocalDir->Click();
    // No closing slash here: the import changed the stored value but left the text of the edit
    // alone.
    EXPECT_EQ(startedAt, "/srv/tracetel");
    EXPECT_EQ(card->edCardReaderFolder->Text(), "/srv/tracetel");
    // Replaces the first picker, so the next button gets a folder and a confirmation.
    SetDirectoryPicker([](const QString &, const QString &, QString &dir) {
        dir = QStringLiteral("/mnt/parts");
        return true;
    });
    card->btnMirthexDir->Click();
    EXPECT_EQ(card->edMirthexExePath->Text(), "/mnt/parts");
    EXPECT_TRUE(editing(card->cdsMaster));
    // Drops the unsaved changes, so the card is not left in edit state when the fixture closes
    // down.
    card->acCancel->Execute();
}

TEST_F(SettingsScreenTest, TheLogoIsLoadedClearedAndExportedAsItsBytes)
{
    login();
    TfEdVostrelSettings *card = open();
    ASSERT_NE(card, nullptr);
    TField *logo = card->cdsMaster->FieldByName(QStringLiteral("DealerLogo"));
    // The steps below depend on starting without a logo, so this is a precondition and not only a
    // check.
    ASSERT_TRUE(logo->IsNull());
    // Clearing an empty logo changes nothing.
    card->acDealerLogoClear->Execute();
    EXPECT_FALSE(editing(card->cdsMaster));

    const QByteArray bytes = QByteArray("\xFF\xD8\xFF\xE0 logo \x00\x01 bytes", 20);
    const QString in = root + QStringLiteral("logo.jpg"), out = root + QStringLiteral("export.jpg");
    {
        // The inner scope closes the file, so its content is on disk before the card loads it.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The answer to the file dialog is queued first, since the action asks for the file while it
    // runs.
    ui.ExpectOpenFile(in);
    card->acDealerLogoLoad->Execute();
    EXPECT_TRUE(editing(card->cdsMaster));
    // The field and the picture on the card must both hold the file's bytes unchanged, with no
    // conversion of the image.
    EXPECT_EQ(logo->AsBytes(), bytes);
    EXPECT_EQ(card->imgDealerLogo->PictureData(), bytes);
    // Saved before the export, so the exported bytes come from a row that has been through a save.
    card->acSave->Execute();
    ui.ExpectSaveFile(out);
    card->acDealerLogoExport->Execute();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);

    // The same action that did nothing on an empty logo must now change the row, because there is
    // something to clear.
    card->acDealerLogoClear->Execute();
    EXPECT_TRUE(editing(card->cdsMaster));
    EXPECT_TRUE(logo->IsNull());
    card->acCancel->Execute();
}

}   // namespace SettingsScreenTestUnit
