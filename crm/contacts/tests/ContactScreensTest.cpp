// The CRM contact list (2900) and card (2901) against the server program: opened by the FormID of their nodes of
// the menu tree the server gave the user, the demo contacts of both companies with their names, contragents and
// characteristics; a contact saved without a code numbered from the CRM setup's series, its checked
// characteristics stored in display order; a company without the setup refused the save with the reason and
// nothing stored; the phone boxes' keys; a contragent name typed by hand unlinking the contragent; the rights.
#include "crm/contacts/uBrContacts.h"
#include "crm/contacts/uEdContacts.h"
#include "crm/activities/uBrActivities.h"
#include "crm/activities/uEdActivities.h"
#include "crm/opportunities/uBrOpportunity.h"
#include "base/office/uSendMail.h"
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace ContactScreensTestUnit {

namespace {
// Serves the const char * members of the case tables too, where QStringLiteral, which takes only a
// literal, cannot be used.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The tests act through the client's screens and check the outcome with stored, which asks the
// server over a connection of its own, so a comparison sees the row in the database and not the
// client's copy. SetUp logs nobody in: each test that needs the client calls loginTo with its own
// company and user.
class ContactScreensTest : public ServerProgramTest {
protected:
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("crm-contacts"), ProgramBeside(), QString());
        // The contragent list and card (410, 411) are the nomenclatures', loaded as the client loads them.
        const QString lexicor = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + "/libLexicor.so";
        // The library is looked for beside the running test program, which /proc/self/exe links
        // to. When it is not there, the test stops here and not later at a screen that cannot
        // open.
        ASSERT_TRUE(QFileInfo::exists(lexicor));
        // A package stays loaded for the tests that follow in the same process, so it is loaded
        // only once.
        if (!LoadedPackageFiles().contains(lexicor)) LoadPackage(lexicor);
    }
    void TearDown() override
    {
        // The second connection is a client of the fixture's server, so it is closed before the
        // base class takes its own parts down.
        peek.reset();
        ServerProgramTest::TearDown();
    }
    // Builds a new data module and logs it in. The assertions end only this function, not the test
    // that called it, so a failed login shows up again at the caller's next check. A test that
    // logs in several times resets dm first, since the assignment would build the new module while
    // the old one still lives.
    void loginTo(const char *company, const char *user = "DEMO", const char *password = "demo", const char *group = "1")
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", user, "-p", password, "-c", company, "-b", group, "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    // The FormID of the menu node of the area "Маркетинг" (tree 11) captioned `caption`; 0 when there is none.
    int menuForm(const QString &caption)
    {
        // Starts from the first node on each call, as an earlier search leaves the cursor on the
        // node it found. The tree's number is part of the match, so an equal caption in another
        // area does not count.
        TIncClientDataSet *tree = dm->cdsTreeView();
        for (tree->First(); !tree->Eof(); tree->Next())
            if (tree->FieldByName(QStringLiteral("TreeId"))->AsInteger() == 11 &&
                tree->FieldByName(QStringLiteral("Caption"))->AsString() == caption)
                return tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        return 0;
    }
    // Opens the list the way the menu does and returns null when no such screen came up. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value; the
    // callers assert the pointer. The result 0 of RequestForm does not prove that the screen
    // opened: a form refused for want of rights gives 0 as well.
    TfBrContacts *openList()
    {
        const int form = menuForm(s("Контакти"));
        EXPECT_EQ(form, 2900);
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfBrContacts>();
    }
    // The card opens for the list's current record, so Locate has to move there first.
    TfEdContacts *openCard(TfBrContacts *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), id));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdContacts>();
    }
    // Connects at the first call and keeps the connection for the rest of the test. The rows are
    // read after the client's save has gone through, so a change that stayed only in the client's
    // dataset would be noticed.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // Gives the captions in the order of the box's items, so comparing the result with a list
    // checks the order as well as the marks.
    static QStringList checked(TfEdContacts *card)
    {
        QStringList out;
        for (int i = 0; i < card->cboxListCharacteristic->Items()->Count(); ++i)
            if (card->cboxListCharacteristic->Checked(i)) out << card->cboxListCharacteristic->Items()->Strings(i);
        return out;
    }
    static int itemOf(TfEdContacts *card, const char *caption)
    {
        return card->cboxListCharacteristic->Items()->IndexOf(s(caption));
    }
    // Null until stored is first called. A test that runs a script through it before any other
    // query calls stored with SELECT 1 just to have it connected.
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

// A contact's code is unique only within its company: КТ000001 is one person in company 1 and
// another in company 2. The order of the characteristics can be followed in the first case: ИЗЛ
// comes before КЛЮЧ, so the exhibition visitor stands before the key client, though by caption it
// would be the other way round.
TEST_F(ContactScreensTest, TheListShowsEachCompanysContactsWithTheirNamesAndTheCardTheirCharacteristics)
{
    const struct {
        const char *company;
        int count;
        const char *id, *fullName, *contragent, *mail;
        QStringList characteristics;
    } cases[] = {
        // The characteristics show in the order of their codes.
        {"1",
         4,
         "КТ000001",
         "Николай Петров Стоянов",
         "Тракия Трейд ООД",
         "n.stoyanov@trakia-trade.bg",
         {s("Посетител на изложение"), s("Ключов клиент")}},
        {"1", 4, "КТ000003", "Димитър Иванов Колев", "Агро Дунав ЕООД", "d.kolev@dunav.bg", {}},
        // Company 2 also has the dealer's client from the importer's dealer (dealer/crm).
        {"2",
         3,
         "КТ000001",
         "Петър Славов Димов",
         "Автоцентър Витоша ЕООД",
         "p.dimov@avtovitosha.bg",
         {s("Интерес към лизинг"), s("Фирмен автопарк")}},
        {"2", 3, "КТ000002", "Ралица Георгиева", "", "r.georgieva@abv.bg", {s("Желае тест драйв")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.company) + " " + c.id);
        loginTo(c.company);
        TfBrContacts *list = openList();
        ASSERT_NE(list, nullptr);
        // The count is that of the whole list, so contacts of the other company shown by mistake
        // would change it.
        EXPECT_EQ(list->cdsMaster->RecordCount(), c.count);
        EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("FullName"))->DisplayLabel(), s("Име на контакта"));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), s(c.id)));
        EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("FullName"))->AsString(), s(c.fullName));
        EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("Contragent_Name"))->AsString(), s(c.contragent));
        // The mail composer's chooser takes the address from the field EMAIL.
        EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("EMAIL"))->AsString(), s(c.mail));
        TfEdContacts *card = openCard(list, s(c.id));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->GetFormCaller(), list);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), s(c.id));
        // Three characteristics are offered whatever the contact has checked; the contact with an
        // empty list shows three unchecked ones.
        EXPECT_EQ(card->cboxListCharacteristic->Items()->Count(), 3);
        EXPECT_EQ(checked(card), c.characteristics);
        // The screens go before the data module their datasets work through. LocalData is global
        // and holds the company of the last login, so it is emptied before the next case logs into
        // another.
        FreeScreens();
        dm.reset();
        LocalData = TLocalData();
    }
    // Read after the last case, so it also catches an error the server logged without a screen
    // showing it.
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}

TEST_F(ContactScreensTest, ANewContactIsNumberedFromTheSetupsSeriesAndKeepsItsCheckedCharacteristicsInOrder)
{
    loginTo("1");
    TfBrContacts *list = openList();
    ASSERT_NE(list, nullptr);
    // The Id is left empty from here to the save, which is what makes the save take a number from
    // the series.
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdContacts>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    card->cdsMaster->FieldByName(QStringLiteral("FirstName"))->SetAsString(s("Весела"));
    card->cdsMaster->FieldByName(QStringLiteral("LastName"))->SetAsString(s("Игнатова"));
    card->cdsMaster->FieldByName(QStringLiteral("EMail"))->SetAsString(QStringLiteral("v.ignatova@example.bg"));
    card->cboxListCharacteristic->ClickCheck(itemOf(card, "Посетител на изложение"));
    card->cboxListCharacteristic->ClickCheck(itemOf(card, "Ключов клиент"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    // The business group 1 of company 1 had numbered four contacts.
    EXPECT_EQ(stored(s("SELECT FirstName + ' ' + LastName FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = "
                       "'КТ000005'")),
              s("Весела Игнатова"));
    // The contact's row holds the codes of the characteristics, each in quotes and joined by
    // commas, not the captions shown in the box.
    EXPECT_EQ(stored(s("SELECT Characteristics FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = 'КТ000005'")),
              s("'ИЗЛ','КЛЮЧ'"));
    // DEMO is the user loginTo takes by default, so the row carries the user who saved it.
    EXPECT_EQ(stored(s("SELECT User_Id FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = 'КТ000005'")),
              QStringLiteral("DEMO"));

    // Unchecking all stores an empty list; the code stays.
    ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), s("КТ000005"));
    // ClickCheck turns a mark over, so a second click on the same two items clears them.
    for (const char *c : {"Посетител на изложение", "Ключов клиент"})
        card->cboxListCharacteristic->ClickCheck(itemOf(card, c));
    // The first save ended the insert, so the clicks on the list alone must have put the record
    // into edit. Without that the second save would have no change to store.
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    card->acSave->Execute();
    Application()->ProcessMessages();
    // COALESCE makes NULL and an empty string count alike, so either form of an empty list passes.
    EXPECT_EQ(stored(s("SELECT COALESCE(Characteristics, '') FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = "
                       "'КТ000005'")),
              QString());
    // Four demo contacts and the new one make five: the second save changed the row and did not
    // add another.
    EXPECT_EQ(stored(s("SELECT count(*) FROM N_CRMContacts WHERE Comp_Id = '1'")), QStringLiteral("5"));
}

TEST_F(ContactScreensTest, WithoutTheSetupANewContactWithoutACodeIsRefusedWithTheReasonAndNothingIsStored)
{
    // Asked only to have peek connected, since the next line runs a script through it.
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("DELETE FROM C_CRMSetup WHERE Id = '1'")), 0);
    loginTo("1");
    TfBrContacts *list = openList();
    ASSERT_NE(list, nullptr);
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdContacts>();
    ASSERT_NE(card, nullptr);
    card->cdsMaster->FieldByName(QStringLiteral("LastName"))->SetAsString(s("Без код"));
    // The message comes up while acSave runs, so the expected text and the answer to it are given
    // beforehand.
    ui.ExpectMessage(mrOk, s("няма серия за контакти"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);   // what was typed stays
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("LastName"))->AsString(), s("Без код"));
    // Still the four demo contacts: the refused save left no half-filled row behind.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_CRMContacts WHERE Comp_Id = '1'")), QStringLiteral("4"));
    // A code typed by hand saves it.
    card->cdsMaster->FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("K-100"));
    // With a code of its own the contact needs no series, so the setup row deleted above no longer
    // matters.
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(s("SELECT LastName FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = 'K-100'")), s("Без код"));
}

TEST_F(ContactScreensTest, ThePhoneBoxesTakeOnlyPlusDigitsAndSemicolons)
{
    // The character 8 is backspace: it has to pass the filter, or a wrong digit could not be
    // erased. A space, a dash and a bracket are refused, so a number has to be typed without them,
    // as in +359899121314.
    const struct {
        QChar key;
        bool taken;
    } cases[] = {{u'+', true},  {u'0', true},  {u'9', true},  {u';', true},  {u' ', false},
                 {u'-', false}, {u'a', false}, {u'Ф', false}, {u'(', false}, {QChar(8), true}};
    for (const auto &c : cases) EXPECT_EQ(IsPhoneKey(c.key), c.taken) << int(c.key.unicode());

    loginTo("1");
    TfBrContacts *list = openList();
    ASSERT_NE(list, nullptr);
    TfEdContacts *card = openCard(list, s("КТ000002"));
    ASSERT_NE(card, nullptr);
    // The four phone boxes are bound to the filter; a key it refuses becomes no key.
    for (const char *box : {"edPhone_Home", "edPhone_Mobile", "edPhone_Office", "edFax"}) {
        auto *edit = dynamic_cast<TWinControl *>(card->FindComponent(QString::fromLatin1(box)));
        ASSERT_NE(edit, nullptr) << box;
        // Checks that a handler is bound, since the lines below call it directly.
        ASSERT_TRUE(bool(edit->OnKeyPress)) << box;
        QChar letter = u'x', digit = u'7';
        // The handler gets the key by reference and refuses it by writing 0 into it, so x comes
        // back as 0 while 7 comes back unchanged.
        edit->OnKeyPress(edit, letter);
        edit->OnKeyPress(edit, digit);
        EXPECT_EQ(letter, QChar(0)) << box;
        EXPECT_EQ(digit, QChar(u'7')) << box;
    }
}

TEST_F(ContactScreensTest, AContragentNameTypedByHandUnlinksTheContragentAndTheChooserLinksOne)
{
    loginTo("1");
    TfBrContacts *list = openList();
    ASSERT_NE(list, nullptr);
    TfEdContacts *card = openCard(list, s("КТ000002"));
    ASSERT_NE(card, nullptr);
    TClientDataSet *d = card->cdsMaster;
    // The contact has to be linked at the start, or the null checks below would pass without the
    // typed name having cleared anything.
    ASSERT_EQ(d->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("2"));
    d->Edit();
    d->FieldByName(QStringLiteral("Contragent_Name"))->SetAsString(s("Балкан"));
    // The name no longer belongs to contragent 2, so both its Id and its code have to go;
    // otherwise the contact would be stored under a name that differs from the contragent it
    // points to.
    EXPECT_TRUE(d->FieldByName(QStringLiteral("Contragent_Id"))->IsNull());
    EXPECT_TRUE(d->FieldByName(QStringLiteral("Contragent_Code"))->IsNull());
    card->acSelectContactContragent->Execute();
    Application()->ProcessMessages();
    // The contragent list opens as the card's chooser.
    auto *chooser = FindOpenScreen<TfBrContragentList>();
    ASSERT_NE(chooser, nullptr);
    // The chooser hands the chosen contragent back to its caller, so the caller has to be this
    // card.
    EXPECT_EQ(chooser->GetFormCaller(), card);
    // The contragent chosen there fills the three fields, which the save keeps.
    ASSERT_TRUE(chooser->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("5")));
    chooser->acSelect->Execute();
    Application()->ProcessMessages();
    // The choice replaces the name as well, here Балкан by the full one. The unlinking that
    // follows a name typed by hand must not wipe the Id and the code that came with the choice.
    EXPECT_EQ(d->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("5"));
    EXPECT_EQ(d->FieldByName(QStringLiteral("Contragent_Code"))->AsString(), QStringLiteral("K-0005"));
    EXPECT_EQ(d->FieldByName(QStringLiteral("Contragent_Name"))->AsString(), s("Балкан Логистик ООД"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(s("SELECT Contragent_Id FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = 'КТ000002'")),
              QStringLiteral("5"));
}

TEST_F(ContactScreensTest, TheMarkedContactsAddressesGoToTheMailInMarkingOrderThoseWithoutOneLeftOut)
{
    stored(QStringLiteral("SELECT 1"));
    // Done before the login, so the list already reads this contact without an address.
    ASSERT_EQ(
        peek->S().ExecuteSQLScript(s("UPDATE N_CRMContacts SET EMail = NULL WHERE Comp_Id = '1' AND Id = 'КТ000003'")),
        0);
    loginTo("1");
    TfBrContacts *list = openList();
    ASSERT_NE(list, nullptr);
    // With marks the current record does not count: marking 4, 3 and 1 while standing on 2 gives
    // the addresses of 4 and 1, as 3 has none. Without marks the current record is used, and when
    // it has no address the composer still opens, with an empty recipient.
    const struct {
        QStringList marked;
        const char *current, *mailTo;
    } cases[] = {
        {{s("КТ000004"), s("КТ000003"), s("КТ000001")},
         "КТ000002",
         "s.todorova@balkanlog.bg;n.stoyanov@trakia-trade.bg"},
        {{}, "КТ000002", "e.marinova@stroyinvest.bg"},
        {{}, "КТ000003", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mailTo);
        // The list stays open for all the cases, so the marks of the one before have to be
        // cleared.
        list->dbgMaster->UnselectAll();
        for (const QString &id : c.marked) {
            ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), id));
            // Marks the record the cursor is on, hence the Locate before it; the order of these
            // calls is the marking order that the recipients follow.
            list->dbgMaster->SelectRecord();
        }
        // Moves the cursor away from the last marked contact, so that an address taken from the
        // current record would show in the result.
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), s(c.current)));
        auto *mail = dynamic_cast<TAction *>(list->FindComponent(QStringLiteral("acSendMail")));
        ASSERT_NE(mail, nullptr);
        mail->Execute();
        Application()->ProcessMessages();
        auto *composer = FindOpenScreen<TfSendMail>();
        ASSERT_NE(composer, nullptr);
        EXPECT_EQ(composer->edtRecipient->Text(), s(c.mailTo));
        // Closed so that the next case finds its own composer and not this one.
        composer->Close();
        Application()->ProcessMessages();
    }
}

TEST_F(ContactScreensTest, EveryNodeOfTheCRMFolderOpensItsScreenForTheSalesRole)
{
    loginTo("1");
    // Pairs each node's caption with the class of the screen it opens. The teams' list has no
    // class of its own and comes up as the base list, while the team's card has one. QMap goes
    // through them by caption, not in the order written here.
    const QMap<QString, QString> expected{
        {s("Контакти"), "TfBrContacts"},
        {s("Контакт"), "TfEdContacts"},
        {s("Дейности"), "TfBrActivities"},
        {s("Дейност"), "TfEdActivities"},
        {s("Календар на дейностите"), "TfEdActivitiesCalendar"},
        {s("Възможности"), "TfBrOpportunity"},
        {s("Възможност"), "TfEdOpportunity"},
        {s("Кампании"), "TfBrCampaigns"},
        {s("Кампания"), "TfEdCampaigns"},
        {s("Целеви списъци"), "TfBrTargetList"},
        {s("Целеви списък"), "TfEdTargetList"},
        {s("Екипи"), "TfBaseBrowseCardCRM"},
        {s("Екип"), "TfEdTeam"},
        {s("Настройка на CRM"), "TfCRMSetup"},
        {s("Характеристики на контакти"), "TfEdCRMCharacteristic"},
    };
    QStringList opened;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const int form = menuForm(it.key());
        // menuForm gives 0 for a node that the user's menu lacks.
        ASSERT_GT(form, 0);
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
        // Searched by the common base class, so a wrong screen is found too and then named by the
        // class comparison.
        auto *screen = FindOpenScreen<TfBase>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->ClassName(), it.value());
        opened << screen->ClassName();
        // Only one screen may be open in each round, as the search by TfBase would otherwise take
        // one left over from an earlier node.
        FreeScreens();
    }
    EXPECT_EQ(opened.size(), expected.size());
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}

TEST_F(ContactScreensTest, AContragentIsMadeFromTheContactByTheCopyTemplateAndRefusedWithoutOne)
{
    loginTo("2");
    TfBrContacts *list = openList();
    ASSERT_NE(list, nullptr);
    // This contact has no contragent yet, which the first test shows by its empty contragent name.
    TfEdContacts *card = openCard(list, s("КТ000002"));
    ASSERT_NE(card, nullptr);
    card->acGenerateContragent->Execute();
    Application()->ProcessMessages();
    auto *contragent = FindOpenScreen<TfEdContragent>();
    ASSERT_NE(contragent, nullptr);
    EXPECT_EQ(contragent->GetFormCaller(), nullptr);   // detached from the contact after the copy
    TDataSet *d = contragent->cdsMaster;
    EXPECT_EQ(d->State(), dsInsert);
    // The values come from the contact under other field names: its EMail, for one, arrives in the
    // contragent's E_Mail.
    EXPECT_EQ(d->FieldByName(QStringLiteral("Name"))->AsString(), s("Ралица Георгиева"));
    EXPECT_EQ(d->FieldByName(QStringLiteral("E_Mail"))->AsString(), QStringLiteral("r.georgieva@abv.bg"));
    EXPECT_EQ(d->FieldByName(QStringLiteral("MobileNo"))->AsString(), QStringLiteral("+359899121314"));
    EXPECT_EQ(d->FieldByName(QStringLiteral("City_Name"))->AsString(), s("София"));
    FreeScreens();

    // Without a template for the pair (2901, 411) the three texts are shown and nothing opens.
    ASSERT_EQ(stored(QStringLiteral("SELECT 1")), QStringLiteral("1"));
    ASSERT_EQ(
        peek->S().ExecuteSQLScript(QStringLiteral("DELETE FROM S_CopyDocTemplateHeader WHERE Id = 'CT-2901-411-2'")),
        0);
    // The screens were freed above, so the list and the card are opened anew. The login stays the
    // same, so deleting the template has to take effect without a new one.
    list = openList();
    ASSERT_NE(list, nullptr);
    card = openCard(list, s("КТ000002"));
    ASSERT_NE(card, nullptr);
    ui.ExpectMessage(mrOk, s("шаблон"));
    card->acGenerateContragent->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdContragent>(), nullptr);
}

// Needs no login of the client, because it only asks the database.
TEST_F(ContactScreensTest, NoScreenOfTheCRMUnlocksASecretColumn)
{
    // The secret columns a screen's rows unlock are read by every reader of that screen: the CRM's screens, which
    // every sales person reads, unlock none.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM S_SecretColumns WHERE Form_Id BETWEEN 2890 AND 2960")),
              QStringLiteral("0"));
    // Shows that the table does hold rows for other screens, so the zero above does not come from
    // an empty table.
    EXPECT_NE(stored(QStringLiteral("SELECT count(*) FROM S_SecretColumns")), QStringLiteral("0"));
}

TEST_F(ContactScreensTest, TheStoreRoleHasNoContactScreen)
{
    loginTo("1", "MARIA", "maria2024", "2");
    // The server leaves the node out of this user's menu, so the search finds nothing.
    EXPECT_EQ(menuForm(s("Контакти")), 0);
    ui.ExpectMessage(mrOk, QStringLiteral("2900"));
    // Asks for the form by its number, past the menu: the right is checked there as well. The
    // request still returns 0; the refusal shows in the message, which names the form, and in the
    // screen that never opens.
    EXPECT_EQ(RequestForm(2900, {so_Normal}), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBrContacts>(), nullptr);
}

}   // namespace ContactScreensTestUnit

namespace ContactScreensTestUnit {
// A new contact under a code another contact has is refused with the reason, the typed contact left on the screen
// and the other one untouched; a contact saved by one user after another user changed it is refused, the first
// user's change kept.
TEST_F(ContactScreensTest, AnExistingCodeAndAContactAnotherUserChangedAreRefusedWithTheReason)
{
    loginTo("1");
    TfBrContacts *list = openList();
    ASSERT_NE(list, nullptr);
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdContacts>();
    ASSERT_NE(card, nullptr);
    // Read before the refused save, to be compared with the row afterwards.
    const QString before = stored(s("SELECT LastName FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = 'КТ000002'"));
    // A code typed by hand is kept as it is, so the clash comes up only when the contact is
    // stored.
    card->cdsMaster->FieldByName(QStringLiteral("Id"))->SetAsString(s("КТ000002"));
    card->cdsMaster->FieldByName(QStringLiteral("LastName"))->SetAsString(s("Двойник"));
    ui.ExpectMessage(mrOk, s("същата стойност на „Код“"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    // What was typed stays on the screen.
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("LastName"))->AsString(), s("Двойник"));
    EXPECT_EQ(stored(s("SELECT LastName FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = 'КТ000002'")), before);
    EXPECT_EQ(stored(s("SELECT count(*) FROM N_CRMContacts WHERE Comp_Id = '1' AND LastName = 'Двойник'")),
              QStringLiteral("0"));
    // Drops the refused insert, so the screens are freed without an unsaved record.
    card->cdsMaster->Cancel();
    FreeScreens();

    list = openList();
    // Opened before the script below changes the row, so that the card holds an outdated copy.
    card = openCard(list, s("КТ000002"));
    ASSERT_NE(card, nullptr);
    // Another user saves the contact while it is open here.
    ASSERT_EQ(peek->S().ExecuteSQLScript(s("UPDATE N_CRMContacts SET Position = 'Друг', C_datetime = '20250101 "
                                           "10:00:00' WHERE Comp_Id = '1' AND Id = 'КТ000002'")),
              0);
    card->cdsMaster->Edit();
    card->cdsMaster->FieldByName(QStringLiteral("Position"))->SetAsString(s("Мой"));
    // Answered with No: the save is given up, the typed position stays on the card and the other
    // user's stays in the database.
    ui.ExpectMessage(mrNo, s("променен от друг потребител"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Position"))->AsString(), s("Мой"));
    EXPECT_EQ(stored(s("SELECT Position FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = 'КТ000002'")), s("Друг"));
    // Both messages have to have come up; one that was never shown would still be waiting here.
    EXPECT_EQ(ui.PendingExpectations(), 0);
}
}   // namespace ContactScreensTestUnit

namespace ContactScreensTestUnit {
// The contragent list and card open the CRM screens of their contragent (Стройинвест Варна АД, Id 2) from their
// menu "Маркетинг": its activities (kind 1) and opportunities (kind 0) and contacts only, and a new activity and a
// new opportunity about it.
TEST_F(ContactScreensTest, TheContragentListAndCardOpenTheContragentsActivitiesOpportunitiesAndContacts)
{
    loginTo("1");
    ASSERT_EQ(RequestForm(410, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *contragents = FindOpenScreen<TfBrContragentList>();
    ASSERT_NE(contragents, nullptr);
    // Both openers have to stand on contragent 2: the list by this Locate, the card because it
    // opens for the list's current row.
    ASSERT_TRUE(contragents->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("2")));
    contragents->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *contragent = FindOpenScreen<TfEdContragent>();
    ASSERT_NE(contragent, nullptr);
    ASSERT_EQ(contragent->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("2"));
    // Walks the whole dataset and sorts the codes, so the comparisons below also fail on a row
    // that belongs to another contragent.
    auto ids = [](TDataSet *d) {
        QStringList out;
        for (d->First(); !d->Eof(); d->Next()) out << d->FieldByName(QStringLiteral("Id"))->AsString();
        out.sort();
        return out;
    };
    // The list and the card name these actions alike, so one helper finds them in either. A
    // missing action is reported and skipped, and the null check on the screen then stops the
    // test.
    auto run = [](TfBase *opener, const char *action) {
        auto *a = dynamic_cast<TAction *>(opener->FindComponent(QString::fromLatin1(action)));
        EXPECT_NE(a, nullptr) << action;
        if (a) a->Execute();
        Application()->ProcessMessages();
    };
    const std::pair<const char *, TfBase *> openers[] = {{"list", contragents}, {"card", contragent}};
    for (const auto &[what, opener] : openers) {
        SCOPED_TRACE(what);
        run(opener, "acActivities");
        auto *activities = FindOpenScreen<TfBrActivities>();
        ASSERT_NE(activities, nullptr);
        EXPECT_EQ(ids(activities->cdsMaster), QStringList{QStringLiteral("ACT-1-0004")});
        // Each screen is closed before the next step, so the round for the card cannot find one
        // that the list's round left open.
        activities->Close();
        run(opener, "acOpportunity");
        auto *opportunities = FindOpenScreen<TfBrOpportunity>();
        ASSERT_NE(opportunities, nullptr);
        EXPECT_EQ(ids(opportunities->cdsMaster), QStringList{QStringLiteral("OPP-1-0002")});
        opportunities->Close();
        run(opener, "acContact");
        auto *contacts = FindOpenScreen<TfBrContacts>();
        ASSERT_NE(contacts, nullptr);
        EXPECT_EQ(ids(contacts->cdsMaster), QStringList{s("КТ000002")});
        contacts->Close();
        run(opener, "acGenerateActivity");
        auto *activity = FindOpenScreen<TfEdActivities>();
        ASSERT_NE(activity, nullptr);
        EXPECT_EQ(activity->cdsMaster->State(), dsInsert);
        // An activity and an opportunity number their kinds differently: the same contragent is 1
        // here and 0 in the opportunity below.
        EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("RelatedToType"))->AsInteger(), 1);
        EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("RelatedToType_Id"))->AsString(),
                  QStringLiteral("2"));
        EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("RelatedToType_Name"))->AsString(),
                  s("Стройинвест Варна АД"));
        // The new activity is given up before its screen closes, so that nothing is stored and the
        // second round finds the same single activity.
        activity->cdsMaster->Cancel();
        activity->Close();
        run(opener, "acGenerateOpportunity");
        auto *opportunity = FindOpenScreen<TfEdOpportunity>();
        ASSERT_NE(opportunity, nullptr);
        EXPECT_EQ(opportunity->cdsMaster->FieldByName(QStringLiteral("RelatedToType"))->AsInteger(), 0);
        EXPECT_EQ(opportunity->cdsMaster->FieldByName(QStringLiteral("RelatedToType_Id"))->AsString(),
                  QStringLiteral("2"));
        opportunity->cdsMaster->Cancel();
        opportunity->Close();
        // Lets the closing finish before the other opener starts the same steps.
        Application()->ProcessMessages();
    }
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}
}   // namespace ContactScreensTestUnit
