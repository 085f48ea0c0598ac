// The dealer edition's CRM screens against the server: the contact card's field rules and save checks (each rule
// refusing, the duplicate number among the dealer's contacts, the duplicates among all contacts asked about, a
// saved contact's change log), the VAT number checked at a stand-in EU service on loopback, a contact from the
// dealer that cannot be changed, the contragent list's four commands, the calendar opening the edition's activity
// card, the after-sale calls recorded and finished once, and the user card's secret columns.
#include "dealer/crm/uBrContragentListVostrel.h"
#include "dealer/crm/uEdActivitiesCalendarVostrel.h"
#include "dealer/crm/uEdContactsVostrel.h"
#include "dealer/crm/uEdSaleClientContactVostrel.h"
#include "dealer/crm/uEdUsersVostrel.h"
#include "crm/activities/uBrActivities.h"
#include "crm/activities/uEdActivities.h"
#include "crm/contacts/uBrContacts.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/formbases/BaseBrowse.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LocalHttpService.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace DealerContactScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray envelope(const QByteArray &body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><env:Envelope xmlns:env="http://schemas.xmlsoap.org/soap/envelope/"><env:Body>)" +
        body + "</env:Body></env:Envelope>";
}

QByteArray vatAnswer(bool valid, const QString &name, const QString &address)
{
    return envelope(R"(<ns2:checkVatResponse xmlns:ns2="urn:ec.europa.eu:taxud:vies:services:checkVat:types">)"
                    "<ns2:countryCode>BG</ns2:countryCode><ns2:vatNumber>1</ns2:vatNumber>"
                    "<ns2:requestDate>2024-06-01+02:00</ns2:requestDate><ns2:valid>" +
                    QByteArray(valid ? "true" : "false") + "</ns2:valid><ns2:name>" + name.toUtf8() +
                    "</ns2:name><ns2:address>" + address.toUtf8() + "</ns2:address></ns2:checkVatResponse>");
}

QByteArray fault(const char *text)
{
    return envelope(QByteArray("<env:Fault><faultcode>env:Server</faultcode><faultstring>") + text +
                    "</faultstring></env:Fault>");
}

class DealerContactScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("dealer-crm"));
        if (HasFatalFailure()) return;
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        vies = std::make_unique<TLocalHttpService>();
        writeIni(QStringLiteral("[Services]\nVatCheckUrl=%1\nVatCheckTimeoutMs=700\nConnectTimeoutMs=700\n")
                     .arg(vies->Url(QStringLiteral("/vies"))));
    }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        vies.reset();
        ScreenServerTest::TearDown();
    }
    // Company 2, the dealer's, through a new data module with the menu tree (the rights).
    void loginTo(const char *company = "2", const char *user = "DEMO", const char *password = "demo")
    {
        FreeScreens();
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", user, "-p", password, "-c", company, "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    // The FormID of the menu node of the area "Маркетинг" captioned `caption`.
    int menuForm(const QString &caption)
    {
        TIncClientDataSet *tree = dm->cdsTreeView();
        for (tree->First(); !tree->Eof(); tree->Next())
            if (tree->FieldByName(QStringLiteral("TreeId"))->AsInteger() == 11 &&
                tree->FieldByName(QStringLiteral("Caption"))->AsString() == caption)
                return tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        return 0;
    }
    // The dealer contact list from its menu node, and the card of one of its contacts (or a new one).
    TfEdContactsVostrel *openCard(const QString &id)
    {
        const int form = menuForm(s("Контакти (дилър)"));
        EXPECT_EQ(form, 860330);
        EXPECT_EQ(RequestForm(form, {so_Normal, so_AllowEdit, so_AllowInsert}), 0);
        Application()->ProcessMessages();
        auto *list = FindOpenScreen<TfBrContacts>();
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        if (id.isEmpty()) {
            list->acInsertRecord->Execute();
        } else {
            EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), id));
            list->acShowCard->Execute();
        }
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdContactsVostrel>();
    }
    static void set(TfEdContactsVostrel *c, const char *field, const Variant &v)
    {
        if (c->cdsMaster->State() != dsEdit && c->cdsMaster->State() != dsInsert) c->cdsMaster->Edit();
        c->cdsMaster->FieldByName(QString::fromLatin1(field))->SetValue(v);
    }
    static QString value(TfEdContactsVostrel *c, const char *field)
    {
        return c->cdsMaster->FieldByName(QString::fromLatin1(field))->AsString();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    std::unique_ptr<TLocalHttpService> vies;
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST(DealerContactRules, TheCharacterRulesOfNamesAndPhones)
{
    const struct {
        const char *text;
        bool name, contragent;
    } cases[] = {
        {"Анна-Мария", true, true},        // two Cyrillic parts joined by a hyphen
        {"Ivan", true, true},              // Latin letters
        {"Анна Мария", false, true},       // a blank
        {"Иван2", false, true},            // a digit
        {"O'Neil", false, false},          // an apostrophe
        {"Иван@", false, false},           // the at sign
        {"Иван_", false, false},           // "_" (95)
        {"Авто 2000 ООД.", false, true},   // blanks, digits, a closing point
        {"Рено-Нисан", true, true},
        {"A&B", false, false},       // an ampersand
        {"Авто[1]", false, false},   // brackets
        {"", true, true},            // empty
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsValidName(s(c.text)), c.name) << c.text;
        EXPECT_EQ(IsValidCntrName(s(c.text)), c.contragent) << c.text;
    }
    const struct {
        const char *typed, *kept;
    } phones[] = {{"+359 888 111 222", "+359888111222"},
                  {"02/963-1234", "029631234"},
                  {"0888;0899", "0888;0899"},
                  {"тел. 0888", "0888"},
                  {"", ""}};
    for (const auto &p : phones) EXPECT_EQ(CleanPhone(s(p.typed)), s(p.kept)) << p.typed;
    const struct {
        const char *fault, *key;
    } faults[] = {{"INVALID_INPUT", "err_VATorConuntryIsInvalid"},
                  {"SERVICE_UNAVAILABLE", "err_ServiceUnavailable"},
                  {"MS_UNAVAILABLE", "err_MS_Unavailable"},
                  {"TIMEOUT", "err_MS_TimeOut"},
                  {"SERVER_BUSY", "err_MS_ServerBusy"},
                  {"\"GLOBAL_MAX_CONCURRENT_REQ\"", "err_GLOBAL_MAX_CONCURRENT_REQ"},
                  {"\"MS_MAX_CONCURRENT_REQ\"", "err_GLOBAL_MAX_CONCURRENT_REQ"},
                  {"GLOBAL_MAX_CONCURRENT_REQ", ""},   // without the quotes: the fault's own text
                  {"MS_MAX_CONCURRENT_REQ", ""},
                  {"SOMETHING_NEW", ""}};
    for (const auto &f : faults) EXPECT_EQ(VIESFaultMessageKey(s(f.fault)), s(f.key)) << f.fault;
}

TEST_F(DealerContactScreensTest, ANewContactIsRefusedByEachRuleThenSavedWithItsChangesListed)
{
    loginTo();
    TfEdContactsVostrel *card = openCard(QString());
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);

    // A name with a digit comes back as it was (none yet); one with a hyphen stays.
    ui.ExpectMessage(mrOk, s("само букви и тире"));
    set(card, "FirstName", Variant(s("Иван2")));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(value(card, "FirstName"), QString());
    set(card, "FirstName", Variant(s("Анна-Мария")));
    EXPECT_EQ(value(card, "FirstName"), s("Анна-Мария"));
    set(card, "LastName", Variant(s("Петрова")));
    // A mobile typed with blanks is stored without them, and said so; an e-mail that is none is refused.
    ui.ExpectMessage(mrOk, s("цифри"));
    set(card, "Phone_Mobile", Variant(s("+359 899 121 314")));
    EXPECT_EQ(value(card, "Phone_Mobile"), QStringLiteral("+359899121314"));
    ui.ExpectMessage(mrOk, s("e-mail"));
    set(card, "EMail", Variant(QStringLiteral("no-at-sign")));
    EXPECT_EQ(value(card, "EMail"), QString());
    EXPECT_EQ(ui.PendingExpectations(), 0);

    // The client kind not chosen stops the save.
    set(card, "_Dealer_Id", Variant(QStringLiteral("BG0002")));
    ui.ExpectMessage(mrOk, s("физическо или юридическо"));
    card->acSave->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    // The personal number of the dealer's contact КТ000002 is refused naming it.
    set(card, "_IndividualOrEntityPerson", Variant(1));
    set(card, "_Contragent_BulstatEGN", Variant(QStringLiteral("7501020018")));
    ui.ExpectMessage(mrOk, s("КТ000002"));
    card->acSave->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(stored(s("SELECT count(*) FROM N_CRMContacts WHERE Comp_Id = '2'")), QStringLiteral("3"));
    EXPECT_EQ(ui.PendingExpectations(), 0);

    // At another dealer the number passes that step; the same mobile and number among all contacts are asked
    // about: No keeps the card, Yes saves it with the missing e-mail addresses as "N/A".
    set(card, "_Dealer_Id", Variant(QStringLiteral("BG0009")));
    set(card, "Phone_Mobile", Variant(QStringLiteral("+359899121314")));
    ui.ExpectMessage(mrNo, s("Мобилен телефон - Ралица Георгиева (КТ000002)"));
    card->acSave->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    const QList<TShownItem> asked = ui.ShownOf(TShownKind::MessageBox);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().Box.Text.contains(s("Булстат/ЕГН - Ралица Георгиева (КТ000002)")))
        << asked.last().Box.Text.toStdString();
    ui.ExpectMessage(mrYes, s("Желаете ли да продължите?"));
    card->acSave->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    ASSERT_EQ(card->cdsMaster->State(), dsBrowse);
    const QString id = value(card, "Id");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(stored(s("SELECT COALESCE(EMail, '-') || '|' || COALESCE(EMail_Other, '-') || '|' || "
                       "COALESCE(BulstatEGN, '-') FROM N_CRMContacts WHERE Comp_Id = '2' AND Id = '%1'")
                         .arg(id)),
              QStringLiteral("N/A|N/A|7501020018"));

    // "Създай Контрагент" fills a new contragent card from the dealer contact, its number too.
    card->miGenerateContragentClick(card);
    Application()->ProcessMessages();
    TfBase *contragent = nullptr;
    for (int i = 0; i < Screen()->FormCount() && !contragent; ++i)
        if (auto *b = dynamic_cast<TfBase *>(Screen()->Forms(i)); b && b->pblForm_Id == 411) contragent = b;
    ASSERT_NE(contragent, nullptr);
    EXPECT_EQ(contragent->cdsMaster->FieldByName(QStringLiteral("Name"))->AsString(), s("Анна-Мария Петрова"));
    EXPECT_EQ(contragent->cdsMaster->FieldByName(QStringLiteral("BULSTAT"))->AsString(), QStringLiteral("7501020018"));
    contragent->acCancel->Execute();
    contragent->Close();
    Application()->ProcessMessages();

    // A change saved is listed with the value before and after it and the user who saved it.
    set(card, "LastName", Variant(s("Петрова-Иванова")));
    ui.ExpectMessage(mrYes, s("Желаете ли да продължите?"));
    card->acSave->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(stored(s("SELECT OldValue || '>' || NewValue || '|' || User_Id FROM N_CRMContactsChangesVostrel WHERE "
                       "Comp_Id = '2' AND CRMContact_Id = '%1' AND FieldName = 'LastName' AND OldValue IS NOT NULL")
                         .arg(id)),
              s("Петрова>Петрова-Иванова|DEMO"));
    card->acChangesHistory->Execute();
    Application()->ProcessMessages();
    TfBaseBrowse *log = nullptr;
    for (int i = 0; i < Screen()->FormCount() && !log; ++i)
        if (auto *b = dynamic_cast<TfBaseBrowse *>(Screen()->Forms(i)); b && b->pblForm_Id == 860910) log = b;
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->cdsMaster->RecordCount(),
              stored(s("SELECT count(*) FROM N_CRMContactsChangesVostrel WHERE CRMContact_Id = '%1'").arg(id)).toInt());
    EXPECT_GE(log->cdsMaster->RecordCount(), 5);
    EXPECT_TRUE(log->cdsMaster->Locate(QStringLiteral("FieldName"), QStringLiteral("LastName")));
}

TEST_F(DealerContactScreensTest, TheVATNumberIsCheckedAtTheEUServiceWithTheBGPrefixAndEachFaultSaysItsMessage)
{
    loginTo();
    TfEdContactsVostrel *card = openCard(s("КТ000001"));
    ASSERT_NE(card, nullptr);
    // Empty: refused without a call.
    set(card, "_VATRegistrationNo", Variant(QString()));
    ui.ExpectMessage(mrOk, s("Невалиден ДДС номер"));
    card->acCheckVAT->Execute();
    EXPECT_TRUE(vies->Requests().isEmpty());
    // A number beginning with a digit goes with "BG" and is kept so; the answer names the contragent.
    set(card, "_VATRegistrationNo", Variant(QStringLiteral("131071587")));
    vies->SetAnswer("/vies",
                    {200,
                     "OK",
                     {{"Content-Type", "text/xml"}},
                     vatAnswer(true, s("АВТОЦЕНТЪР ВИТОША ЕООД"), s("гр. София, бул. Черни връх 51"))});
    card->acCheckVAT->Execute();
    ASSERT_FALSE(vies->Requests().isEmpty());
    const QByteArray sent = vies->Requests().last().Body;
    EXPECT_TRUE(sent.contains(">BG<")) << sent.data();
    EXPECT_TRUE(sent.contains(">131071587<")) << sent.data();
    EXPECT_EQ(value(card, "_VATRegistrationNo"), QStringLiteral("BG131071587"));
    EXPECT_EQ(value(card, "Contragent_Name"), s("АВТОЦЕНТЪР ВИТОША ЕООД"));
    EXPECT_EQ(value(card, "Address"), s("гр. София, бул. Черни връх 51"));
    card->acCancel->Execute();

    const struct {
        TLocalHttpAnswer answer;
        const char *message;
    } cases[] = {
        {{200, "OK", {{"Content-Type", "text/xml"}}, vatAnswer(false, "---", "---")}, "не е намерен"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("SERVER_BUSY")}, "претоварена"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("&quot;GLOBAL_MAX_CONCURRENT_REQ&quot;")},
         "едновременни"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("GLOBAL_MAX_CONCURRENT_REQ")},
         "GLOBAL_MAX_CONCURRENT_REQ"},
        {{200, "OK", {{"Content-Type", "text/xml"}}, vatAnswer(true, "X", "Y"), 3000}, ""},   // a slow service
    };
    for (const auto &k : cases) {
        vies->SetAnswer("/vies", k.answer);
        ui.ExpectMessage(mrOk, s(k.message));
        card->acCheckVAT->Execute();
        EXPECT_EQ(ui.PendingExpectations(), 0) << k.message;
        EXPECT_EQ(value(card, "Address"), s("бул. Черни връх 51")) << k.message;
    }
}

TEST_F(DealerContactScreensTest, AContactFromTheDealerIsNotChangedAndAnEmptyAddressIsNotCopied)
{
    loginTo();
    TfEdContactsVostrel *card = openCard(s("КТ000003"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->CheckDataModification(true, false, false));
    // The owned vehicles' grid refuses a new row of such a contact.
    ASSERT_TRUE(card->cdsDetail->Active());
    EXPECT_THROW(card->cdsDetail->Append(), std::exception);
    EXPECT_NE(card->cdsDetail->State(), dsInsert);
    EXPECT_EQ(stored(s("SELECT count(*) FROM N_CRMContactVehiclesVostrel WHERE Master_ID = 'КТ000003'")),
              QStringLiteral("0"));
    FreeScreens();

    // Another contact: its vehicles and interests are loaded, a new vehicle is numbered after the highest.
    card = openCard(s("КТ000001"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
    EXPECT_EQ(card->cdsDetaiInterest->RecordCount(), 1);
    card->cdsDetail->Append();
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 3);
    card->cdsDetail->Cancel();
    card->acCancel->Execute();
    // The address copied into the second one; an empty one copies nothing.
    card->btnCopyAddressToAddress2->Click();
    EXPECT_EQ(value(card, "AddressOther"), value(card, "Address"));
    EXPECT_EQ(value(card, "CityOther_Id"), value(card, "City_Id"));
    card->acCancel->Execute();
    set(card, "Address", Variant(QString()));
    set(card, "AddressOther", Variant(QStringLiteral("ул. Друга 1")));
    card->btnCopyAddressToAddress2->Click();
    EXPECT_EQ(value(card, "AddressOther"), s("ул. Друга 1"));
    card->acCancel->Execute();
    // "Не е известен": both addresses "N/A", cleared again while editing.
    set(card, "_UnknownEmail", Variant(1));
    EXPECT_EQ(value(card, "EMail"), QStringLiteral("N/A"));
    EXPECT_EQ(value(card, "EMail_Other"), QStringLiteral("N/A"));
    set(card, "_UnknownEmail", Variant(0));
    EXPECT_EQ(value(card, "EMail"), QString());
    card->acCancel->Execute();
    // The history page lists the contact's activities.
    card->acRefreshHistory->Execute();
    EXPECT_TRUE(card->cdsHistory->Active());
    EXPECT_EQ(card->cdsHistory->RecordCount(),
              stored(s("SELECT count(*) FROM D_CRMActivities WHERE Comp_Id = '2' AND RelatedToType = 2 AND "
                       "RelatedToType_Id = 'КТ000001'"))
                  .toInt());
}

TEST_F(DealerContactScreensTest, TheContragentListsCommandsOpenTheEditionsScreensAndTheCalendarItsCard)
{
    loginTo();
    ASSERT_EQ(RequestForm(menuForm(s("Контрагенти (дилър)")), {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrContragentListVostrel>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("7")));
    // "Дейности" opens the general list and the edition's, both of the contragent's activities.
    list->miActivitiesClick(list);
    Application()->ProcessMessages();
    int activityLists = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *b = dynamic_cast<TfBrActivities *>(Screen()->Forms(i))) {
            ++activityLists;
            for (b->cdsMaster->First(); !b->cdsMaster->Eof(); b->cdsMaster->Next()) {
                EXPECT_EQ(b->cdsMaster->FieldByName(QStringLiteral("RelatedToType"))->AsInteger(), 1);
                EXPECT_EQ(b->cdsMaster->FieldByName(QStringLiteral("RelatedToType_Id"))->AsString(),
                          QStringLiteral("7"));
            }
        }
    EXPECT_EQ(activityLists, 2);
    // "Контакти": the CRM list and the dealer's, both of the contragent's contacts only.
    list->miContactClick(list);
    Application()->ProcessMessages();
    QStringList contactLists;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *b = dynamic_cast<TfBrContacts *>(Screen()->Forms(i))) {
            QStringList ids;
            for (b->cdsMaster->First(); !b->cdsMaster->Eof(); b->cdsMaster->Next())
                ids << b->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
            contactLists << QString::number(b->pblForm_Id) + QLatin1Char(':') + ids.join(u',');
        }
    contactLists.sort();
    EXPECT_EQ(contactLists, QStringList({s("2900:КТ000001"), s("860330:КТ000001")}));
    // "Създай Контакт": the edition's new contact with the contragent's five values.
    list->miGenerateContactClick(list);
    Application()->ProcessMessages();
    auto *contact = FindOpenScreen<TfEdContactsVostrel>();
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->cdsMaster->State(), dsInsert);
    EXPECT_EQ(value(contact, "Contragent_Id"), QStringLiteral("7"));
    EXPECT_EQ(value(contact, "_Contragent_BulstatEGN"),
              stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Comp_Id = '2' AND Id = '7'")));
    EXPECT_EQ(value(contact, "_VATRegistrationNo"),
              stored(QStringLiteral("SELECT COALESCE(VATRegistrationNo, '') FROM N_Contragent WHERE Comp_Id = '2' AND "
                                    "Id = '7'")));
    contact->acCancel->Execute();
    // "Създай Дейност": the edition's activity card (860181) about the contragent.
    list->miGenerateActivityClick(list);
    Application()->ProcessMessages();
    TfEdActivities *activity = nullptr;
    for (int i = 0; i < Screen()->FormCount() && !activity; ++i)
        if (auto *a = dynamic_cast<TfEdActivities *>(Screen()->Forms(i)); a && a->pblForm_Id == 860181) activity = a;
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("RelatedToType"))->AsInteger(), 1);
    EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("RelatedToType_Id"))->AsString(), QStringLiteral("7"));
    FreeScreens();

    // The calendar's double click opens the edition's activity card on that activity.
    ASSERT_EQ(RequestForm(menuForm(s("Календар на дейностите (дилър)")), {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *calendar = FindOpenScreen<TfEdActivitiesCalendarVostrel>();
    ASSERT_NE(calendar, nullptr);
    const QString any =
        stored(QStringLiteral("SELECT Id FROM D_CRMActivities WHERE Comp_Id = '2' ORDER BY Id LIMIT 1"));
    ASSERT_FALSE(any.isEmpty());
    calendar->OpenCard(any);
    Application()->ProcessMessages();
    activity = nullptr;
    for (int i = 0; i < Screen()->FormCount() && !activity; ++i)
        if (auto *a = dynamic_cast<TfEdActivities *>(Screen()->Forms(i)); a && a->pblForm_Id == 860181) activity = a;
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), any);
}

TEST_F(DealerContactScreensTest, ACallIsRecordedWithItsQuoteAndFinishedOnceWhoeverFinishesItSecond)
{
    loginTo();
    ASSERT_EQ(RequestForm(menuForm(s("Обаждания за щастлив клиент")), {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *calls = FindOpenScreen<TfEdSaleClientContactVostrel>();
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->cdsMaster->RecordCount(), 3);
    // A finished call opens nothing.
    ASSERT_TRUE(calls->cdsMaster->Locate(QStringLiteral("Id"), Variant(3)));
    calls->acEditSaleComment->Execute();
    EXPECT_TRUE(ui.ShownOf(TShownKind::Modal).isEmpty());
    // OK records the comment, its quote intact, and the server's time.
    ASSERT_TRUE(calls->cdsMaster->Locate(QStringLiteral("Id"), Variant(1)));
    ui.ExpectModal([](TCustomForm *f) {
        auto *d = dynamic_cast<TfEditSaleClientContactVostrel *>(f);
        ASSERT_NE(d, nullptr);
        d->mComment->SetText(s("Клиентът е \"доволен\" от O'Brien сервиза"));
        d->SetModalResult(mrOk);
    });
    calls->acEditSaleComment->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT Comment FROM D_SaleClientContactVostrel WHERE Id = 1")),
              s("Клиентът е \"доволен\" от O'Brien сервиза"));
    EXPECT_FALSE(
        stored(QStringLiteral("SELECT ClientCallDate FROM D_SaleClientContactVostrel WHERE Id = 1")).isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT Finished FROM D_SaleClientContactVostrel WHERE Id = 1")),
              QStringLiteral("0"));
    // "Приключи" closes it; a second user's finish of the closed call is refused and changes nothing.
    ASSERT_TRUE(calls->cdsMaster->Locate(QStringLiteral("Id"), Variant(1)));
    ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrFinishCall); });
    calls->acEditSaleComment->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT Finished FROM D_SaleClientContactVostrel WHERE Id = 1")),
              QStringLiteral("1"));
    ASSERT_TRUE(calls->cdsMaster->Locate(QStringLiteral("Id"), Variant(1)));
    EXPECT_EQ(calls->cdsMaster->FieldByName(QStringLiteral("Finished"))->AsInteger(), 1);
    EXPECT_FALSE(TfEdSaleClientContactVostrel::RecordCall(QStringLiteral("1"), QStringLiteral("again"), true));
    EXPECT_EQ(stored(QStringLiteral("SELECT Comment FROM D_SaleClientContactVostrel WHERE Id = 1")),
              s("Клиентът е \"доволен\" от O'Brien сервиза"));
}

TEST_F(DealerContactScreensTest, TheUserCardsPasswordsAreReadOnlyThroughTheDealerUserCard)
{
    // A role given the read right of the dealer user card reads the passwords there.
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, "
                  "DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight) VALUES ('2', "
                  "'SALES', 860425, 1, 0, 0, 0, 0, 0, 0, 0, 0)")),
              0);
    loginTo();
    // Any other read sees no password.
    Variant v;
    dm->GetServerMethods()->RequestValue(-1,
                                         QStringLiteral("SELECT MyVosterlPassword, PelvadrumPass FROM N_Users "
                                                        "WHERE Comp_Id = '2' AND Id = 'DEMO'"),
                                         QString(), Variant::Null(), v, false);
    EXPECT_TRUE(!VarIsArray(v) || v.Elements().empty() || VarToStr(v.Elements()[0]).isEmpty());
    ASSERT_EQ(
        RequestForm(860425, {so_Normal},
                    FilterRows().Where(QStringLiteral("N_Users.Id"), QStringLiteral("="), QStringLiteral("DEMO"))),
        0);
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdUsersVostrel>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("MyVosterlPassword"))->AsString(),
              QStringLiteral("mv-demo-2024"));
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("PelvadrumPass"))->AsString(),
              QStringLiteral("pv-demo-2024"));
    auto *masked = dynamic_cast<TCustomEdit *>(card->FindComponent(QStringLiteral("edPelvadrumPass")));
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->PasswordChar(), QChar(u'*'));
    auto *shown = dynamic_cast<TCustomEdit *>(card->FindComponent(QStringLiteral("edMyVosterlPassword")));
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->PasswordChar(), QChar(u'*'));
}

}   // namespace DealerContactScreensTestUnit
