// The contragent card against the real application server, for what the card adds to the edit base (whose record
// operations base/forms/tests/BaseEditServerTest.cpp tests over probe screens): it opens from the list, saves and
// reloads through the base, shows the saved contragent only, gives a new one its key and company, asks before a
// delete, shows the server's reason when it refuses to delete a contragent in use, takes the conflict path when
// another user saved the contragent first, and binds its declared date picker.
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"
#include "controls/datetimepicker/DBDateTimePicker.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/connection/uLogin.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/FormCatalogue.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/FilterRows.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ContragentEditTestUnit {

namespace {
class ContragentEditTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        generatedDemoRows = true;   // the demo as a user has it
        SetUpScreens(QStringLiteral("contragent-edit"));
    }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    template <class T> static T *open() { return FindOpenScreen<T>(); }
    // The filter row of one contragent, as the list opens its card.
    static Variant byId(const char *id)
    {
        return FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QString::fromLatin1(id));
    }
    TfEdContragent *card(const char *id)
    {
        RequestForm(411, {so_Card}, byId(id));
        return open<TfEdContragent>();
    }
    static TCustomEdit *editor(TfEdContragent *c, const char *field)
    {
        return static_cast<TCustomEdit *>(c->FieldLine(QString::fromLatin1(field))->Editor);
    }
    static QString value(TfEdContragent *c, const char *field)
    {
        return c->cdsMaster->FieldByName(QString::fromLatin1(field))->AsString();
    }
    // What the database holds, read by a session of its own.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    QString storedName(const char *id)
    {
        return stored(QStringLiteral("SELECT Name FROM N_Contragent WHERE Id = '%1'").arg(QString::fromLatin1(id)));
    }

    std::unique_ptr<TTestClient> peek;
};
}

// The card opens from the list's command row, saves through the base and the list reads its rows again; a new
// contragent gets its key and company and, saved, is the only one the card shows.
TEST_F(ContragentEditTest, TheCardOpensFromTheListSavesAndReloadsThroughTheBase)
{
    login();
    ASSERT_EQ(RequestForm(410, {so_Normal}), 0);
    auto *list = open<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0005"))));
    list->acShowCard->Execute();
    auto *c = open<TfEdContragent>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lbTopInfo->Caption(), "Контрагент");
    EXPECT_EQ(c->cdsMaster->RecordCount(), 1);
    editor(c, "Name")->SetText(QStringLiteral("Балкан Логистик АД"));
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    EXPECT_EQ(value(c, "Name"), "Балкан Логистик АД");
    EXPECT_EQ(storedName("5"), "Балкан Логистик АД");
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0005"))));
    EXPECT_EQ(list->cdsMaster->FieldByName("Name")->AsString(), "Балкан Логистик АД");

    c->acInsertRecord->Execute();
    ASSERT_EQ(c->cdsMaster->State(), dsInsert);
    const QString id = value(c, "Id");
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(value(c, "Comp_Id"), "1");
    editor(c, "Code")->SetText(QStringLiteral("K-0100"));
    editor(c, "Name")->SetText(QStringLiteral("Родопа Милк ЕООД"));
    editor(c, "Address")->SetText(QStringLiteral("ул. Кирил и Методий 8, Смолян"));
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(c->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(value(c, "Id"), id);
    EXPECT_EQ(value(c, "Name"), "Родопа Милк ЕООД");
    EXPECT_EQ(stored("SELECT Comp_Id || ' ' || Code || ' ' || Address FROM N_Contragent WHERE Id = '" + id + "'"),
              "1 K-0100 ул. Кирил и Методий 8, Смолян");
}

// The date-time picker of the identity document's issue date, placed by one declaration line, shows the
// record's field, and a date picked is saved with the card.
TEST_F(ContragentEditTest, TheDeclaredDatePickerIsBoundToItsFieldAndSaved)
{
    login();
    auto *c = card("3");
    ASSERT_NE(c, nullptr);
    TDBDateTimePicker *picker = c->dtpDateOfPublish;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker, c->FindComponent("dtpDateOfPublish"));
    EXPECT_EQ(picker->Parent(), c->FindComponent("tsMore"));
    // Placed with its width only: it keeps a picker's height, so it is seen.
    EXPECT_EQ(picker->Width(), 110);
    EXPECT_EQ(picker->Height(), 21);
    EXPECT_EQ(picker->DataSource(), c->dsMaster.get());
    ASSERT_NE(picker->Field(), nullptr);
    EXPECT_EQ(picker->Field(), c->cdsMaster->FieldByName("DateOfPublish"));
    picker->UserSetDateTime(EncodeDate(2025, 3, 14));
    EXPECT_EQ(c->cdsMaster->State(), dsEdit);
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(stored("SELECT DateOfPublish FROM N_Contragent WHERE Id = '3'").left(10), "14.03.2025");
    EXPECT_EQ(c->cdsMaster->FieldByName("DateOfPublish")->AsDateTime().Value, EncodeDate(2025, 3, 14).Value);
}

// The card asks before a delete: No keeps the contragent, Yes deletes it through the base.
TEST_F(ContragentEditTest, DeletingAsksFirst)
{
    // A generated contragent of no document (every named demo contragent has entries).
    login("SYSADMIN", "admin");
    const QString name = storedName("G1-0005");
    ASSERT_FALSE(name.isEmpty());
    auto *c = card("G1-0005");
    ASSERT_NE(c, nullptr);
    ui.ExpectMessage(mrNo, "изтриете");
    c->acDeleteRecord->Execute();
    EXPECT_EQ(storedName("G1-0005"), name);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    ui.ExpectMessage(mrYes, "изтриете");
    c->acDeleteRecord->Execute();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM N_Contragent WHERE Id = 'G1-0005'"), "0");
    EXPECT_TRUE(c->cdsMaster->IsEmpty());
}

// A contragent the ledger names: the server refuses the delete and the error box says why; the card keeps it.
TEST_F(ContragentEditTest, ARefusedDeleteShowsTheServersReasonAndKeepsTheContragent)
{
    login("SYSADMIN", "admin");
    auto *c = card("3");
    ASSERT_NE(c, nullptr);
    const QString name = storedName("3");
    ui.ExpectMessage(mrYes, "изтриете");
    ui.ExpectMessage(mrOk, "записи в дневника на контрагентите");
    c->acDeleteRecord->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(storedName("3"), name);
    ASSERT_FALSE(c->cdsMaster->IsEmpty());
    EXPECT_EQ(c->cdsMaster->FieldByName("Id")->AsString(), "3");
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    EXPECT_EQ(c->cdsMaster->State(), dsBrowse);
    // The card goes on: a change saves as usual.
    c->cdsMaster->Edit();
    c->cdsMaster->FieldByName("Comment")->SetAsString(QStringLiteral("остава"));
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave) << c->pblSaveError.toStdString();
    EXPECT_EQ(stored("SELECT Comment FROM N_Contragent WHERE Id = '3'"), "остава");
}

// Two users on one card: the one who saves second is told, keeps his changes on screen (No), and reads the
// other's record on Yes; nothing is overwritten unseen and nothing typed is lost before he decides.
TEST_F(ContragentEditTest, TheSecondUsersSaveTakesTheConflictPathAndLosesNothing)
{
    login("SYSADMIN", "admin");
    auto *c = card("4");
    ASSERT_NE(c, nullptr);
    stored("SELECT 1");
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_Contragent SET Address = 'ул. Другия потребител 1' WHERE Id = '4'")),
              0);
    c->cdsMaster->Edit();
    c->cdsMaster->FieldByName("Address")->SetAsString(QStringLiteral("ул. Моята 2"));
    ui.ExpectMessage(mrNo, "друг потребител");
    c->acSave->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_FALSE(c->pblSuccessSave);
    EXPECT_EQ(stored("SELECT Address FROM N_Contragent WHERE Id = '4'"), "ул. Другия потребител 1");
    EXPECT_EQ(c->cdsMaster->State(), dsEdit);
    EXPECT_EQ(value(c, "Address"), "ул. Моята 2");
    // Saved again and answered Yes: the other's record is read, the typed change dropped knowingly.
    ui.ExpectMessage(mrYes, "друг потребител");
    c->acSave->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(value(c, "Address"), "ул. Другия потребител 1");
    EXPECT_NE(c->cdsMaster->State(), dsEdit);
    // Now current, the change goes through.
    c->cdsMaster->Edit();
    c->cdsMaster->FieldByName("Address")->SetAsString(QStringLiteral("ул. Моята 2"));
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave) << c->pblSaveError.toStdString();
    EXPECT_EQ(stored("SELECT Address FROM N_Contragent WHERE Id = '4'"), "ул. Моята 2");
}
}
