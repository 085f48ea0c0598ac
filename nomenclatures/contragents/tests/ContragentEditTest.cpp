// The contragent card on the edit base against the real application server: insert, edit, save, cancel and
// delete; refused saves keep what was typed and say why; the close guard's answers; the save shortcuts; copy as
// new; the contragent list as a single and as a multiple chooser (select without close).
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
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanIntf.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

namespace {
// A screen that receives chosen contragents into a master of its own (Code, Name).
class TfTestReceiver : public TfBase {
public:
    using TfBase::TfBase;
};

class TTestMainWindow : public TNullMainWindow {
public:
    using TNullMainWindow::TNullMainWindow;
    void ShowToastMessage(TComponent *, const QString &Msg, int ImageIndex) override
    {
        toasts << QStringLiteral("%1 (%2)").arg(Msg).arg(ImageIndex);
    }
    QStringList toasts;
};

class ContragentEditTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("contragent-edit")); }
    void TearDown() override
    {
        FreeScreens();
        Application()->SetMainForm(nullptr);
        mainWindow.reset();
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
    void closeNow(TCustomForm *f)
    {
        f->Close();
        Application()->ProcessMessages();
    }
    TfTestReceiver *receiver()
    {
        auto *r = new TfTestReceiver(Application());
        r->AfterConstruction();
        r->pblFormRights.ReadRight = r->pblFormRights.EditRight = r->pblFormRights.InsertRight = true;
        r->cdsMaster->AddFieldDef(QStringLiteral("Code"), TFieldType::ftWideString, 20);
        r->cdsMaster->AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 100);
        r->cdsMaster->CreateDataSet();
        return r;
    }
    static TSelectionList codeAndName()
    {
        TRecordLine line;
        for (const char *f : {"Code", "Name"}) {
            TFieldSet fs;
            fs.FieldName = QString::fromLatin1(f);
            line << fs;
        }
        return TSelectionList{line};
    }
    static QStringList rows(TDataSet *ds)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName("Code")->AsString() + " " + ds->FieldByName("Name")->AsString();
        return out;
    }

    std::unique_ptr<TTestClient> peek;
    std::unique_ptr<TTestMainWindow> mainWindow;
};
}

TEST_F(ContragentEditTest, AnEditIsSavedAndTheCallingListShowsIt)
{
    login();
    ASSERT_EQ(RequestForm(410, {so_Normal}), 0);
    auto *list = open<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0005"))));
    static_cast<TAction *>(list->FindComponent("acOpenCard"))->Execute();
    auto *c = open<TfEdContragent>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lbTopInfo->Caption(), "Контрагент");
    editor(c, "Name")->SetText(QStringLiteral("Балкан Логистик АД"));
    EXPECT_EQ(c->cdsMaster->State(), dsEdit);
    EXPECT_TRUE(c->acSave->Enabled());
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(c->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    EXPECT_EQ(value(c, "Name"), "Балкан Логистик АД");
    EXPECT_FALSE(c->pblSaveing);
    EXPECT_EQ(storedName("5"), "Балкан Логистик АД");
    // The list that opened the card reads its rows again.
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0005"))));
    EXPECT_EQ(list->cdsMaster->FieldByName("Name")->AsString(), "Балкан Логистик АД");
    // Nothing left to save: the save goes through without a call.
    c->pblSuccessSave = false;
    c->cdsMaster->Edit();
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_TRUE(ui.ShownOf(TShownKind::MessageBox).isEmpty());
}

TEST_F(ContragentEditTest, ANewContragentIsSavedWithItsOwnKeyAndShown)
{
    login();
    auto *c = card("5");
    ASSERT_NE(c, nullptr);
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
    // The card shows the saved contragent only.
    EXPECT_EQ(c->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(value(c, "Id"), id);
    EXPECT_EQ(value(c, "Name"), "Родопа Милк ЕООД");
    EXPECT_EQ(stored("SELECT Comp_Id || ' ' || Code || ' ' || Address FROM N_Contragent WHERE Id = '" + id + "'"),
              "1 K-0100 ул. Кирил и Методий 8, Смолян");
}

TEST_F(ContragentEditTest, CancelDropsWhatWasTyped)
{
    login();
    auto *c = card("3");
    ASSERT_NE(c, nullptr);
    editor(c, "Name")->SetText(QStringLiteral("Друго име"));
    c->acCancel->Execute();
    EXPECT_EQ(c->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    EXPECT_EQ(value(c, "Name"), "Агро Дунав ЕООД");
    EXPECT_EQ(editor(c, "Name")->Text(), "Агро Дунав ЕООД");
    // A new record cancelled leaves nothing behind.
    c->acInsertRecord->Execute();
    editor(c, "Code")->SetText(QStringLiteral("K-0200"));
    c->acCancel->Execute();
    EXPECT_EQ(c->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(value(c, "Code"), "K-0003");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM N_Contragent WHERE Code = 'K-0200'"), "0");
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
    EXPECT_EQ(picker->Parent(), c->FindComponent("tsDocument"));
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

TEST_F(ContragentEditTest, DeletingAsksIsRefusedWhileEditingAndNeedsTheRight)
{
    login("SYSADMIN", "admin");
    auto *c = card("4");
    ASSERT_NE(c, nullptr);
    ui.ExpectMessage(mrNo, "изтриете");
    c->acDeleteRecord->Execute();
    EXPECT_EQ(storedName("4"), "Георги Иванов Петров");
    // With unsaved changes the delete is refused before anything goes.
    editor(c, "Name")->SetText(QStringLiteral("Георги Петров"));
    ui.ExpectMessage(mrYes, "изтриете");
    EXPECT_THROW(c->acDeleteRecord->Execute(), Exception);
    c->acCancel->Execute();
    ui.ExpectMessage(mrYes, "изтриете");
    c->acDeleteRecord->Execute();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM N_Contragent WHERE Id = '4'"), "0");
    EXPECT_TRUE(c->cdsMaster->IsEmpty());
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    closeNow(c);
    // A contragent another session removed meanwhile: the server refuses, the card keeps it and says so.
    c = card("5");
    ASSERT_NE(c, nullptr);
    c->acInsertRecord->Execute();
    editor(c, "Code")->SetText(QStringLiteral("K-0800"));
    editor(c, "Name")->SetText(QStringLiteral("Временен ЕООД"));
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("DELETE FROM N_Contragent WHERE Code = 'K-0800'")), 0);
    ui.ExpectMessage(mrYes, "изтриете");
    ui.ExpectMessage(mrOk, "не прие изтриването");
    c->acDeleteRecord->Execute();
    EXPECT_EQ(value(c, "Name"), "Временен ЕООД");
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    closeNow(c);

    // The sales role may not delete contragents.
    dm.reset();
    login();
    c = card("3");
    ASSERT_NE(c, nullptr);
    ui.ExpectMessage(mrYes, "изтриете");
    EXPECT_THROW(c->acDeleteRecord->Execute(), Exception);
    EXPECT_EQ(storedName("3"), "Агро Дунав ЕООД");
}

// A save that cannot go through keeps every typed value on screen and says why; once corrected it saves.
TEST_F(ContragentEditTest, ARefusedSaveKeepsTheTypedValuesAndSaysWhy)
{
    struct Case {
        const char *what;
        bool insert;
        const char *code, *name;
        const char *message;   // what the user is told
        TDataSetState state;   // the master afterwards
    } cases[] = {
        {"a required field left empty", true, "K-0300", "", "Име", dsInsert},
        {"a code another contragent has (the server refuses)", false, "K-0001", "Балкан Логистик ООД", "не прие",
         dsEdit},
        {"a new contragent with a code in use", true, "K-0002", "Стройинвест 2", "не прие", dsEdit},
    };
    login();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        auto *c = card("5");
        ASSERT_NE(c, nullptr);
        if (k.insert) c->acInsertRecord->Execute();
        editor(c, "Code")->SetText(QString::fromUtf8(k.code));
        editor(c, "Name")->SetText(QString::fromUtf8(k.name));
        ui.ExpectMessage(mrOk, QString::fromUtf8(k.message));
        c->acSave->Execute();
        EXPECT_FALSE(c->pblSuccessSave);
        EXPECT_EQ(c->cdsMaster->State(), k.state);
        EXPECT_EQ(editor(c, "Code")->Text(), QString::fromUtf8(k.code));
        EXPECT_EQ(editor(c, "Name")->Text(), QString::fromUtf8(k.name));
        EXPECT_EQ(stored("SELECT COUNT(*) FROM N_Contragent WHERE Comp_Id = '1' AND Code = '" +
                         QString::fromUtf8(k.code) + "'"),
                  k.insert && k.state == dsInsert ? "0" : "1");
        EXPECT_EQ(storedName("5"), "Балкан Логистик ООД");
        // Corrected, the same changes save.
        editor(c, "Code")->SetText(QStringLiteral("K-0399"));
        editor(c, "Name")->SetText(QStringLiteral("Поправено ООД"));
        c->acSave->Execute();
        EXPECT_TRUE(c->pblSuccessSave);
        EXPECT_EQ(stored("SELECT Name FROM N_Contragent WHERE Code = 'K-0399'"), "Поправено ООД");
        ASSERT_TRUE(c->cdsMaster->ChangeCount() == 0);
        // Back as it was for the next case.
        if (!k.insert) {
            editor(c, "Code")->SetText(QStringLiteral("K-0005"));
            editor(c, "Name")->SetText(QStringLiteral("Балкан Логистик ООД"));
        } else {
            editor(c, "Code")->SetText(QStringLiteral("K-0398-") + QString::fromUtf8(k.code));
        }
        c->acSave->Execute();
        ASSERT_TRUE(c->pblSuccessSave);
        closeNow(c);
        ASSERT_EQ(open<TfEdContragent>(), nullptr);
    }
}

TEST_F(ContragentEditTest, ClosingWithUnsavedChangesAsksFirst)
{
    struct Case {
        const char *what;
        TModalResult answer;
        const char *code;   // typed into the card
        bool refused;       // the save is refused (a code in use)
        bool closes;
        const char *storedCode;   // afterwards
    } cases[] = {
        {"yes saves and closes", mrYes, "K-0501", false, true, "K-0501"},
        {"yes with a refused save stays open", mrYes, "K-0001", true, false, "K-0501"},
        {"no drops the changes and closes", mrNo, "K-0502", false, true, "K-0501"},
        {"cancel stays open with the changes", mrCancel, "K-0503", false, false, "K-0501"},
    };
    login();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        auto *c = card("5");
        ASSERT_NE(c, nullptr);
        editor(c, "Code")->SetText(QString::fromUtf8(k.code));
        ui.ExpectMessage(k.answer, "запишете промените");
        if (k.refused) ui.ExpectMessage(mrOk, "не прие");
        closeNow(c);
        EXPECT_EQ(open<TfEdContragent>() == nullptr, k.closes);
        EXPECT_EQ(stored("SELECT Code FROM N_Contragent WHERE Id = '5'"), QString::fromUtf8(k.storedCode));
        if (!k.closes) {
            EXPECT_EQ(editor(c, "Code")->Text(), QString::fromUtf8(k.code));
            EXPECT_GT(c->cdsMaster->ChangeCount() + (c->cdsMaster->State() == dsEdit ? 1 : 0), 0);
            // Without the question once the changes are dropped.
            c->acCancel->Execute();
            closeNow(c);
            EXPECT_EQ(open<TfEdContragent>(), nullptr);
        }
    }
}

TEST_F(ContragentEditTest, TheSaveShortcutsSaveThenCloseOrStartANewRecord)
{
    struct Case {
        const char *what;
        std::function<void(TfEdContragent *)> run;
        bool closes, inserts;
    } cases[] = {
        {"save", [](TfEdContragent *c) { c->acSave->Execute(); }, false, false},
        {"save and close (action)", [](TfEdContragent *c) { c->acSaveAndClose->Execute(); }, true, false},
        {"save and new (action)", [](TfEdContragent *c) { c->acSaveAndNew->Execute(); }, false, true},
        {"save and close (main window)", [](TfEdContragent *c) { Supports<IBaseIntf>(c)->SaveAndClose(); }, true,
         false},
        {"save and new (main window)", [](TfEdContragent *c) { Supports<IBaseIntf>(c)->SaveAndNew(); }, false, true},
    };
    login();
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        auto *c = card("2");
        ASSERT_NE(c, nullptr);
        const QString name = QStringLiteral("Стройинвест Варна %1").arg(++n);
        editor(c, "Name")->SetText(name);
        k.run(c);
        Application()->ProcessMessages();
        EXPECT_EQ(storedName("2"), name);
        EXPECT_EQ(open<TfEdContragent>() == nullptr, k.closes);
        if (k.inserts) {
            EXPECT_EQ(c->cdsMaster->State(), dsInsert);
            EXPECT_EQ(value(c, "Code"), "");
            EXPECT_EQ(value(c, "Id").size(), 32);
        }
        // A failing save neither closes nor starts a new record.
        if (!k.closes) {
            if (c->cdsMaster->State() != dsInsert) c->acInsertRecord->Execute();
            editor(c, "Code")->SetText(QStringLiteral("K-0700"));
            ui.ExpectMessage(mrOk, "Име");
            k.run(c);
            Application()->ProcessMessages();
            EXPECT_EQ(open<TfEdContragent>(), c);
            EXPECT_EQ(value(c, "Code"), "K-0700");
            EXPECT_EQ(c->cdsMaster->State(), dsInsert);
            c->acCancel->Execute();
            closeNow(c);
        }
    }
}

TEST_F(ContragentEditTest, OkSavesAndClosesCancelClosesThroughTheGuardAndAChooserCardSelects)
{
    login();
    auto *c = card("2");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->btnOk->Caption(), "&Ok");
    // OK with a save that fails stays open; once it goes through, OK closes.
    editor(c, "Name")->SetText(QString());
    ui.ExpectMessage(mrOk, "Име");
    c->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfEdContragent>(), c);
    editor(c, "Name")->SetText(QStringLiteral("Стройинвест Варна ЕАД"));
    c->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfEdContragent>(), nullptr);
    EXPECT_EQ(storedName("2"), "Стройинвест Варна ЕАД");
    // Cancel closes; unsaved changes go through the close guard.
    c = card("2");
    ASSERT_NE(c, nullptr);
    editor(c, "Name")->SetText(QStringLiteral("Не се записва"));
    ui.ExpectMessage(mrNo, "запишете промените");
    c->btnCancel->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfEdContragent>(), nullptr);
    EXPECT_EQ(storedName("2"), "Стройинвест Варна ЕАД");
    // A card opened to choose a contragent: its OK button says so and hands the record to the owner.
    TfTestReceiver *r = receiver();
    TSelectionList selection = codeAndName();
    RequestForm(411, {so_SelectSingle}, byId("2"), Variant::Null(), Variant::Null(), &selection, {}, r, r);
    c = open<TfEdContragent>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->btnOk->Caption(), "Избор");
    c->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfEdContragent>(), nullptr);
    EXPECT_EQ(r->cdsMaster->FieldByName("Name")->AsString(), "Стройинвест Варна ЕАД");
}

TEST_F(ContragentEditTest, CopyAsNewStartsANewContragentFromTheCopyableFields)
{
    login();
    auto *c = card("1");
    ASSERT_NE(c, nullptr);
    c->acCopyNew->Execute();
    ASSERT_EQ(c->cdsMaster->State(), dsInsert);
    // The copyable fields come along; the key and the company are the new record's own.
    EXPECT_EQ(value(c, "Name"), "Тракия Трейд ООД");
    EXPECT_EQ(value(c, "BankAccount"), "BG80BNBG96611020345678");
    EXPECT_EQ(value(c, "CreditLimit_LCY"), "20000");
    EXPECT_EQ(value(c, "Comp_Id"), "1");
    EXPECT_EQ(value(c, "Id").size(), 32);
    // Saved as it is the copy repeats the code, which the server refuses; with a code of its own it is saved.
    ui.ExpectMessage(mrOk, "не прие");
    c->acSave->Execute();
    EXPECT_FALSE(c->pblSuccessSave);
    editor(c, "Code")->SetText(QStringLiteral("K-0011"));
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM N_Contragent WHERE Name = 'Тракия Трейд ООД'"), "2");
    EXPECT_EQ(value(c, "Code"), "K-0011");
    // Opening the card to copy does the same at once.
    closeNow(c);
    RequestForm(411, {so_CopyRecord}, byId("3"));
    c = open<TfEdContragent>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cdsMaster->State(), dsInsert);
    EXPECT_EQ(value(c, "Name"), "Агро Дунав ЕООД");
}

TEST_F(ContragentEditTest, TheListAsASingleChooserHandsBackOneContragent)
{
    login();
    TfTestReceiver *r = receiver();
    // Modeless: Enter hands the current row to the owner, which keeps it in an unposted record, and closes.
    TSelectionList selection = codeAndName();
    EXPECT_EQ(
        RequestForm(410, {so_SelectSingle}, Variant::Null(), Variant::Null(), Variant::Null(), &selection, {}, r, r),
        0);
    auto *list = open<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0004"))));
    list->PressKey(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfBrContragentList>(), nullptr);
    EXPECT_EQ(r->cdsMaster->State(), dsInsert);
    EXPECT_EQ(r->cdsMaster->FieldByName("Code")->AsString(), "K-0004");
    EXPECT_EQ(r->cdsMaster->FieldByName("Name")->AsString(), "Георги Иванов Петров");
    r->cdsMaster->Cancel();

    // Modal: the chooser answers OK and the opener's list carries the values.
    selection = codeAndName();
    ui.ExpectModal([](TCustomForm *f) {
        auto *chooser = static_cast<TfBrContragentList *>(f);
        ASSERT_TRUE(chooser->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0006"))));
        chooser->PressKey(VK_RETURN);
    });
    EXPECT_EQ(RequestForm(410, {so_SelectSingle, so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(),
                          &selection, {}, r, r),
              mrOk);
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(VarToStr(selection[0][0].FieldValue), "K-0006");
    EXPECT_EQ(VarToStr(selection[0][1].FieldValue), "Донау Техник ГмбХ");
    EXPECT_EQ(r->cdsMaster->FieldByName("Code")->AsString(), "K-0006");
}

TEST_F(ContragentEditTest, TheListAsAMultipleChooserHandsOverEachChoiceAndStaysOpen)
{
    login();
    mainWindow = std::make_unique<TTestMainWindow>(nullptr);
    TTestMainWindow &main = *mainWindow;
    Application()->SetMainForm(&main);
    TfTestReceiver *r = receiver();
    TSelectionList selection = codeAndName();
    RequestForm(410, {so_SelectMulty}, Variant::Null(), Variant::Null(), Variant::Null(), &selection, {}, r, r);
    auto *list = open<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    TWinControl *focused = list->ActiveControl();
    for (const char *code : {"K-0001", "K-0003"}) {
        ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QString::fromLatin1(code))));
        list->PressKey(Word('Q'), ssCtrl);
        Application()->ProcessMessages();
        EXPECT_EQ(open<TfBrContragentList>(), list);
        EXPECT_EQ(list->ActiveControl(), focused);
        // Ready for the next hand-over: one record, its values unassigned.
        ASSERT_EQ(list->pblSelectedRecords.size(), 1);
        EXPECT_TRUE(list->pblSelectedRecords[0][0].FieldValue.IsEmpty());
        EXPECT_FALSE(list->pblSelectWithoutClose);
    }
    EXPECT_EQ(main.toasts, QStringList({"Данните бяха прехвърлени (-1)", "Данните бяха прехвърлени (-1)"}));
    EXPECT_EQ(r->cdsMaster->State(), dsBrowse);
    // Each choice arrived as a posted record of the owner.
    EXPECT_EQ(r->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(rows(r->cdsMaster), QStringList({"K-0001 Тракия Трейд ООД", "K-0003 Агро Дунав ЕООД"}));
    // Marked rows are not handed over yet: the user is told, the current record still goes.
    TwwDBGrid *grid = list->grdMaster;
    ASSERT_EQ(list->ActiveControl(), grid);
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0002"))));
    grid->SelectRecord();
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0006"))));
    grid->SelectRecord();
    ui.ExpectMessage(mrOk, "маркираните записи: още не е налично");
    list->PressKey(Word('Q'), ssCtrl);
    EXPECT_EQ(rows(r->cdsMaster).last(), "K-0006 Донау Техник ГмбХ");
    grid->UnselectAll();
    // Enter hands over the last choice and closes the list.
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0005"))));
    list->PressKey(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfBrContragentList>(), nullptr);
    EXPECT_EQ(rows(r->cdsMaster).last(), "K-0005 Балкан Логистик ООД");

    // Ctrl+Q of a list opened for a single choice does nothing.
    selection = codeAndName();
    RequestForm(410, {so_SelectSingle}, Variant::Null(), Variant::Null(), Variant::Null(), &selection, {}, r, r);
    list = open<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    list->PressKey(Word('Q'), ssCtrl);
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfBrContragentList>(), list);
    EXPECT_EQ(r->cdsMaster->RecordCount(), 4);
    EXPECT_EQ(main.toasts.size(), 3);
}

// The filter a print query reads the card's record with: by the record's Id, or by Master_Id when the query's
// columns name it; none for a query marked so, the screen's own filter for a query marked so.
TEST_F(ContragentEditTest, ThePrintFilterFollowsThePrintQuery)
{
    login();
    auto *c = card("2");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(stored("SELECT COUNT(*) FROM S_QueryList WHERE Id = 411"), "1");
    const QString lines = QStringLiteral("SELECT e.Master_Id, e.Amount FROM N_ContragentEntry e WHERE 1 = 1");
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral(
                      "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, SQLText) VALUES "
                      "(9901, 9901, 0, 'lines', 'N_ContragentEntry', '%1'), "
                      "(9902, 9902, 0, 'lines', '', '%1'), "
                      "(9903, 9903, 0, 'all', 'N_Contragent', 'SELECT * /*NOIDFILTER*/ FROM N_Contragent'), "
                      "(9904, 9904, 0, 'list', 'N_Contragent', 'SELECT * FROM N_Contragent /*USEPBLFILTER*/'), "
                      "(9905, 9905, 0, 'by id', '', 'SELECT c.Name FROM N_Contragent c WHERE c.Master_Id IS NULL')")
                      .arg(lines)),
              0);
    auto describe = [](const Variant &f) -> QString {
        if (VarIsNull(f)) return QStringLiteral("none");
        if (!VarIsArray(f) || VarArrayHighBound(f) != VarArrayLowBound(f)) return BuildStrFilter(f);
        const Variant &row = f[VarArrayLowBound(f)];
        return VarToStr(row[0]) + " " + VarToStr(row[1]) + " " + VarToStr(row[2]) + "|" + VarToStr(row[3]);
    };
    struct Case {
        const char *Query;
        int FormId;
        const char *DocId;
        QString Expected;
    };
    const QString own = describe(GetAllFilter(c->pblFilter, c->pblRestrictFilter));
    for (const Case &k :
         {Case{"411", 411, "", "N_Contragent.Id = 2|"},
          Case{"411", 411, "77", "N_Contragent.Id = 2|"},    // the screen's own: its record
          Case{"411", 500, "77", "N_Contragent.Id = 77|"},   // another screen's document
          Case{"411", 500, "", "N_Contragent.Id = 2|"}, Case{"9901", 411, "", "N_ContragentEntry.Master_Id = 2|"},
          Case{"9902", 411, "", "Master_Id = 2|"}, Case{"9903", 411, "", "none"}, Case{"9904", 411, "", own},
          Case{"9905", 411, "", "Id = 2|"}}) {   // Master_Id only after FROM
        SCOPED_TRACE(k.Query + std::string(" ") + k.DocId);
        EXPECT_EQ(describe(c->BuildRaveFilter(QString::fromLatin1(k.Query), k.FormId, QString::fromLatin1(k.DocId))),
                  k.Expected);
    }
    EXPECT_FALSE(own.isEmpty());
    // A query the catalogue does not have: no filter, and the reason is logged.
    logged.clear();
    EXPECT_TRUE(VarIsNull(c->BuildRaveFilter(QStringLiteral("987654"), 411, QString())));
    EXPECT_EQ(logged.filter("987654").size(), 1) << logged.join('\n').toStdString();
}
