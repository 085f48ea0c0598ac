// The contragent card's own jobs against the real application server: the identifier checks of a save, the EU
// VAT-number check against a stand-in service on loopback, forgetting personal data, the linked contragents, and the
// contragents' entries, whose remaining amounts are the server's sums (a vendor's purchase entries its purchase
// balance, their payment made in the payments of invoices); the new screens open from the menu's FormIDs and from the
// card's commands.
#include "nomenclatures/contragents/uBRContragentRecord.h"
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"
#include "nomenclatures/contragents/uEdContragentTemplate.h"
#include "nomenclatures/contragents/uEdDeliveryAddress.h"
#include "nomenclatures/contragents/uGDPRSettings.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LocalHttpService.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ContragentChecksTestUnit {

namespace {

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

class ContragentChecksTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        generatedDemoRows = true;   // the demo as a user has it
        SetUpScreens(QStringLiteral("contragent-checks"));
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
    TfEdContragent *card(const char *id)
    {
        RequestForm(411, {so_Card},
                    FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QString::fromLatin1(id)));
        return FindOpenScreen<TfEdContragent>();
    }
    static void set(TfEdContragent *c, const char *field, const QString &v)
    {
        if (c->cdsMaster->State() != dsEdit && c->cdsMaster->State() != dsInsert) c->cdsMaster->Edit();
        c->cdsMaster->FieldByName(QString::fromLatin1(field))->SetAsString(v);
    }
    static QString value(TfEdContragent *c, const char *field)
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

// The identifier rules of the card: a valid Bulstat (9 or 13 digits) or personal number passes, the company's
// placeholder passes, anything else is invalid; an empty one is not checked.
TEST(ContragentIdentity, TheTableOfIdentifiers)
{
    struct TCase {
        const char *value;
        TContragentIdentity expected;
    } cases[] = {
        {"115632455", TContragentIdentity::Valid},          // a Bulstat of the demo
        {" 115632455 ", TContragentIdentity::Valid},        // blanks around it
        {"115632456", TContragentIdentity::Invalid},        // wrong check digit
        {"1156324", TContragentIdentity::Invalid},          // too short
        {"1156324551", TContragentIdentity::Invalid},       // ten digits that are no personal number
        {"11563245A", TContragentIdentity::Invalid},        // a letter
        {"11563245\u0417", TContragentIdentity::Invalid},   // a Cyrillic letter
        {"BG115632455", TContragentIdentity::Invalid},      // the VAT number is no Bulstat
        {"7501020018", TContragentIdentity::Valid},         // a personal number
        {"7501020019", TContragentIdentity::Invalid},       // its check digit wrong
        {"7513020010", TContragentIdentity::Invalid},       // no such month
        {"999999999", TContragentIdentity::Placeholder},    // the company's placeholder
        {"", TContragentIdentity::Empty},
        {"   ", TContragentIdentity::Empty},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(int(CheckContragentIdentity(QString::fromUtf8(c.value), QStringLiteral("999999999"))),
                  int(c.expected))
            << c.value;
}

// A wrong Bulstat is asked about: No saves nothing, Yes saves. A Bulstat other contragents have is asked about with
// their names; during an import neither question comes.
TEST_F(ContragentChecksTest, TheSaveChecksTheIdentifierAndTheDuplicatesFirst)
{
    login();
    auto *c = card("2");
    ASSERT_NE(c, nullptr);
    set(c, "BULSTAT", QStringLiteral("103558126"));
    ui.ExpectMessage(mrNo, QStringLiteral("Идентификационен №"));
    c->acSave->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Id = '2'")), "103558125");
    EXPECT_EQ(c->cdsMaster->State(), dsEdit);

    // The Bulstat of Тракия Трейд: the duplicate question names it.
    set(c, "BULSTAT", QStringLiteral("115632455"));
    ui.ExpectMessage(mrNo, QStringLiteral("Тракия Трейд ООД"));
    c->acSave->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Id = '2'")), "103558125");

    // A personal number is valid too; the placeholder of the company passes the identifier check.
    set(c, "BULSTAT", QStringLiteral("7501020018"));
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Id = '2'")), "7501020018");

    // Yes goes on with a wrong one; an import asks nothing.
    set(c, "BULSTAT", QStringLiteral("12345"));
    ui.ExpectMessage(mrYes, QStringLiteral("Идентификационен №"));
    c->acSave->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Id = '2'")), "12345");
    dm->Gl_ImportData = true;
    set(c, "BULSTAT", QStringLiteral("115632455"));
    c->acSave->Execute();
    dm->Gl_ImportData = false;
    EXPECT_EQ(stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Id = '2'")), "115632455");

    // A negative penalty interest is said and put back; the save goes on.
    set(c, "PunitiveInterestPerDay", QStringLiteral("-1"));
    ui.ExpectMessage(mrYes, QStringLiteral("Тракия Трейд ООД"));
    ui.ExpectMessage(mrOk, QStringLiteral("наказателна лихва"));
    c->acSave->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT PunitiveInterestPerDay FROM N_Contragent WHERE Id = '2'")), "0");
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

// The VAT check against the stand-in: a valid answer fills name, address and Bulstat; every failure is said with
// the fault table's message and leaves the contragent as it was; a foreign prefix asks before the Bulstat is written.
TEST_F(ContragentChecksTest, TheVatCheckAnswersEachCaseOfTheService)
{
    login();
    auto *c = card("3");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->acCheckVAT->Enabled());
    vies->SetAnswer("/vies",
                    {200,
                     "OK",
                     {{"Content-Type", "text/xml"}},
                     vatAnswer(true, QStringLiteral("АГРО ДУНАВ ЕООД"), QStringLiteral("гр. Русе"))});
    c->acCheckVAT->Execute();
    EXPECT_EQ(value(c, "Name"), "АГРО ДУНАВ ЕООД");
    EXPECT_EQ(value(c, "Address"), "гр. Русе");
    EXPECT_EQ(value(c, "BULSTAT"), "117015933");
    const QByteArray sent = vies->Requests().last().Body;
    EXPECT_TRUE(sent.contains("<countryCode>BG</countryCode>") || sent.contains(":countryCode>BG<")) << sent.data();
    EXPECT_TRUE(sent.contains(">117015933<")) << sent.data();
    c->acCancel->Execute();

    struct TCase {
        TLocalHttpAnswer answer;
        const char *message;
    } cases[] = {
        {{200, "OK", {{"Content-Type", "text/xml"}}, vatAnswer(false, "---", "---")}, "не е намерен"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("INVALID_INPUT")}, "Невалиден ДДС номер"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("SERVICE_UNAVAILABLE")}, "Услугата за проверка"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("MS_UNAVAILABLE")}, "държавата членка не е"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("TIMEOUT")}, "не отговори навреме"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("SERVER_BUSY")}, "претоварена"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("GLOBAL_MAX_CONCURRENT_REQ")}, "едновременни"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("MS_MAX_CONCURRENT_REQ")}, "едновременни"},
        {{500, "Server Error", {{"Content-Type", "text/xml"}}, fault("SOMETHING_NEW")}, "SOMETHING_NEW"},
        {{500, "Server Error", {{"Content-Type", "text/html"}}, "<html><body>Internal error</body></html>"}, ""},
        {{200, "OK", {{"Content-Type", "text/xml"}}, "<env:Envelope><unclosed>"}, ""},
        {{200, "OK", {{"Content-Type", "text/xml"}}, vatAnswer(true, "X", "Y"), 3000}, ""},   // past the time-out
        {{200, "OK", {}, QByteArray(), 0, true}, ""},                                         // no answer at all
    };
    for (const TCase &k : cases) {
        vies->SetAnswer("/vies", k.answer);
        ui.ExpectMessage(mrOk, QString::fromUtf8(k.message));
        c->acCheckVAT->Execute();
        EXPECT_EQ(ui.PendingExpectations(), 0) << k.message;
        EXPECT_EQ(value(c, "Name"), "Агро Дунав ЕООД") << k.message;
        EXPECT_EQ(value(c, "BULSTAT"), "117015933") << k.message;
        EXPECT_NE(c->cdsMaster->State(), dsEdit) << k.message;
    }
    const QList<TShownItem> shown = ui.ShownOf(TShownKind::MessageBox);
    ASSERT_GE(shown.size(), 4);
    // The HTML page, the malformed answer, the time-out and the hang-up: each a message of its own.
    for (qsizetype i = shown.size() - 4; i < shown.size(); ++i)
        EXPECT_FALSE(shown[i].Box.Text.trimmed().isEmpty()) << i;

    // An Austrian number: No keeps the Bulstat (name and address are taken), Yes writes the number without prefix.
    auto *foreign = card("6");
    ASSERT_NE(foreign, nullptr);
    vies->SetAnswer("/vies",
                    {200,
                     "OK",
                     {{"Content-Type", "text/xml"}},
                     vatAnswer(true, QStringLiteral("Donau Technik GmbH"), QStringLiteral("Wien"))});
    ui.ExpectMessage(mrNo, QStringLiteral("AT"));
    foreign->acCheckVAT->Execute();
    EXPECT_EQ(value(foreign, "Name"), "Donau Technik GmbH");
    EXPECT_EQ(value(foreign, "BULSTAT"), "");
    ui.ExpectMessage(mrYes, QStringLiteral("U61234567"));
    foreign->acCheckVAT->Execute();
    EXPECT_EQ(value(foreign, "BULSTAT"), "U61234567");
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

// The entries list shows for every entry what the server's ledger leaves of it, and the contragent's sum is the
// server's sum; the card's balances are those sums too.
TEST_F(ContragentChecksTest, TheEntriesAndRemainingAmountsEqualTheServersSums)
{
    login();
    auto *c = card("G1-0001");
    ASSERT_NE(c, nullptr);
    // 1201.00 - 1000.00 + 850.50 - 120.00 left of its sale entries.
    EXPECT_EQ(c->lblSalesBalance->Caption(), "Салдо продажби: 931.50");
    EXPECT_EQ(stored(QStringLiteral("SELECT sum(Remaining) FROM dv_ContragentEntry WHERE Contragent_Id = 'G1-0001' "
                                    "AND Gen_PostingType = 1")),
              "931.5");
    c->RunCommand(QStringLiteral("acRecords"));
    auto *entries = FindOpenScreen<TfBrContragentRecord>();
    ASSERT_NE(entries, nullptr);
    ASSERT_TRUE(entries->cdsMaster->Active());
    double amount = 0, left = 0;
    int rows = 0;
    for (entries->cdsMaster->First(); !entries->cdsMaster->Eof(); entries->cdsMaster->Next()) {
        ++rows;
        amount += entries->cdsMaster->FieldByName(QStringLiteral("Amount"))->AsFloat();
        left += entries->cdsMaster->FieldByName(QStringLiteral("Remaining"))->AsFloat();
        EXPECT_EQ(entries->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), "G1-0001");
    }
    EXPECT_EQ(rows, 4);
    EXPECT_DOUBLE_EQ(amount, 1201.00 + 850.50 - 1000.00 - 120.00);
    EXPECT_DOUBLE_EQ(left,
                     stored(QStringLiteral("SELECT sum(Amount) + (SELECT ifnull(sum(d.Amount), 0) FROM "
                                           "G_ContragentEntryDetail d WHERE d.Contragent_Id = 'G1-0001') FROM "
                                           "G_ContragentEntry WHERE Contragent_Id = 'G1-0001'"))
                         .toDouble());
    ASSERT_TRUE(entries->cdsMaster->Locate(QStringLiteral("DocumentType"), Variant(1)));
    EXPECT_DOUBLE_EQ(entries->cdsMaster->FieldByName(QStringLiteral("Remaining"))->AsFloat(), 201.00);
}

// A vendor's card shows what is left of its purchase entries as the purchase balance and nothing as sales: the demo
// vendor 6 owes its invoice PI-2024-0003 (9600.00, a purchase entry below 0) and has no sale entry.
TEST_F(ContragentChecksTest, AVendorsPurchaseEntriesAreItsPurchaseBalance)
{
    login();
    auto *c = card("6");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lblPurchBalance->Caption(),
              QStringLiteral("Салдо доставки: ") + FormatFloat(QStringLiteral("#,##0.00"), -9600.0));
    EXPECT_EQ(c->lblSalesBalance->Caption(), "Салдо продажби: 0.00");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Document_Id || ' ' || Remaining) FROM dv_ContragentEntry "
                                    "WHERE Contragent_Id = '6' AND Gen_PostingType = 0")),
              "PI-2024-0003 -9600.0");
}

// "Генериране на плащане" pays a purchase entry from the payments of invoices (1040) and a sale entry from the cash
// receipts (830) through the copy template from the entries to that journal; with a second template for the same
// pair of screens the command refuses with the three messages, names the journal in the log and opens nothing.
TEST_F(ContragentChecksTest, APaymentRefusesWhenTheCopyTemplateToItsJournalIsNotUnique)
{
    login("SYSADMIN", "admin");
    const struct {
        const char *contragent, *document, *journal;
    } cases[] = {{"6", "PI-2024-0003", "1040"}, {"3", "SI-2024-0009", "830"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM S_CopyDocTemplateHeader WHERE Comp_Id = '1' AND "
                                        "SrcForm_Id = 380 AND TrgForm_Id = %1")
                             .arg(QString::fromLatin1(c.journal))),
                  "1");
        {
            Database db;
            db.Open(server->DbPath());
            db.Query(QStringLiteral("INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, "
                                    "TrgForm_Id, BiDirRelation) VALUES ('CT-TWIN-%1', '1', 'Втори', 380, %1, 0)")
                         .arg(QString::fromLatin1(c.journal)));
        }
        RequestForm(380, {so_Normal},
                    FilterRows().Where(QStringLiteral("dv_ContragentEntry.Contragent_Id"), QStringLiteral("="),
                                       QString::fromLatin1(c.contragent)));
        auto *entries = FindOpenScreen<TfBrContragentRecord>();
        ASSERT_NE(entries, nullptr);
        ASSERT_TRUE(
            entries->cdsMaster->Locate(QStringLiteral("Document_Id"), Variant(QString::fromLatin1(c.document))));
        entries->acGeneratePayment->Update();
        ASSERT_TRUE(entries->acGeneratePayment->Enabled());
        logged.clear();
        ui.ExpectMessage(mrOk, QStringLiteral("шаблон за копиране"));
        const int screensBefore = Screen()->FormCount();
        entries->acGeneratePayment->Execute();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(Screen()->FormCount(), screensBefore);
        EXPECT_EQ(FindOpenScreen<TfBrContragentRecord>(), entries);
        EXPECT_EQ(logged.filter(QStringLiteral("No unique copy template from 380 to %1").arg(c.journal)).size(), 1)
            << logged.join(u'\n').toStdString();
        FreeComponentNow(entries);
        Application()->ProcessMessages();
    }
    logged.clear();
}

// "Свържи всичко възможно" applies every open entry against the open entries of the opposite sign.
TEST_F(ContragentChecksTest, ApplyingEverythingPossibleLeavesOnlyOneSignOpen)
{
    login("SYSADMIN", "admin");
    RequestForm(416, {so_Normal},
                FilterRows().Where(QStringLiteral("dv_ContragentEntry.Contragent_Id"), QStringLiteral("="),
                                   QStringLiteral("G1-0003")));
    auto *apply = FindOpenScreen<TfBrCntrRecordMakeConn>();
    ASSERT_NE(apply, nullptr);
    const QString sum = QStringLiteral("SELECT sum(Remaining) FROM dv_ContragentEntry WHERE Contragent_Id = 'G1-0003'");
    const QString before = stored(sum);
    ui.ExpectMessage(mrYes);
    apply->acApplyAllPosibleCntrEntries->Execute();
    EXPECT_EQ(stored(sum), before);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM dv_ContragentEntry WHERE Contragent_Id = 'G1-0003' AND "
                                    "Opened = 1 AND Remaining < 0")),
              "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Remaining, ' ') FROM (SELECT Remaining FROM "
                                    "dv_ContragentEntry WHERE Contragent_Id = 'G1-0003' ORDER BY Id)")),
              "83.0 850.5 0.0 0.0");
}

// Forgetting through the card: asked first, refused while changes are unsaved, done by the server's procedure.
TEST_F(ContragentChecksTest, ForgettingAPersonsDataGoesThroughTheProcedure)
{
    login();
    auto *c = card("4");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->tsGDPR->TabVisible());
    set(c, "Comment", QStringLiteral("промяна"));
    ui.ExpectMessage(mrOk, QStringLiteral("съхранен"));
    c->btnForgetCntrDataClick(c);
    EXPECT_EQ(stored(QStringLiteral("SELECT GDPRForgotten FROM N_Contragent WHERE Id = '4'")), "0");
    c->acCancel->Execute();
    ui.ExpectMessage(mrNo, QStringLiteral("забравени"));
    c->btnForgetCntrDataClick(c);
    EXPECT_EQ(stored(QStringLiteral("SELECT GDPRForgotten FROM N_Contragent WHERE Id = '4'")), "0");
    ui.ExpectMessage(mrYes, QStringLiteral("забравени"));
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    c->btnForgetCntrDataClick(c);
    EXPECT_EQ(stored(QStringLiteral("SELECT GDPRForgotten || ':' || Name FROM N_Contragent WHERE Id = '4'")),
              "1:Забравен клиент");
    EXPECT_EQ(value(c, "Name"), "Забравен клиент");
    EXPECT_EQ(ui.PendingExpectations(), 0);

    // A legal entity has no personal-data tab; the server refuses to forget it and the card says so.
    auto *firm = card("1");
    ASSERT_NE(firm, nullptr);
    EXPECT_FALSE(firm->tsGDPR->TabVisible());
    ui.ExpectMessage(mrYes, QStringLiteral("забравени"));
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при забравяне"));
    firm->btnForgetCntrDataClick(firm);
    EXPECT_EQ(stored(QStringLiteral("SELECT Name FROM N_Contragent WHERE Id = '1'")), "Тракия Трейд ООД");
}

// The purposes of the personal-data tab: ticking one and saving the card records it through the procedure.
TEST_F(ContragentChecksTest, APurposeTickedAndSavedIsRecorded)
{
    login();
    auto *c = card("4");
    ASSERT_NE(c, nullptr);
    c->pcMaster->SetActivePage(c->tsGDPR);
    c->pcMasterChange(c->pcMaster);
    ASSERT_TRUE(c->bCheckGDPRDate);
    ASSERT_EQ(c->ckCollectionReason->Items()->Count(), 4);
    EXPECT_TRUE(c->ckCollectionReason->Checked(0));
    EXPECT_FALSE(c->ckCollectionReason->Checked(2));
    c->ckCollectionReason->ClickCheck(2);
    EXPECT_EQ(c->cdsMaster->State(), dsEdit);
    c->ckCollectionReason->ClickCheck(0);
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Reason_Id) FROM N_CntrCollectionReason WHERE Contragent_Id "
                                    "= '4'")),
              "3");
}

// The linked tab: the card's group is listed; rows added and saved join the group through the server method, and
// a removal answered Yes takes a contragent out of it on the server.
TEST_F(ContragentChecksTest, LinkedContragentsAreAddedAndRemovedThroughTheServer)
{
    login();
    auto *c = card("G1-0011");
    ASSERT_NE(c, nullptr);
    c->pcMaster->SetActivePage(c->tsLinked);
    c->pcMasterChange(c->pcMaster);
    ASSERT_TRUE(c->cdsLinkedContragents->Active());
    EXPECT_EQ(c->cdsLinkedContragents->RecordCount(), 2);
    EXPECT_FALSE(c->acSaveLinkedContragents->Enabled());
    // A contragent as the chooser hands it over.
    c->cdsLinkedContragents->Append();
    c->cdsLinkedContragents->FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("G1-0040"));
    c->cdsLinkedContragents->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("K-1040"));
    c->cdsLinkedContragents->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("нов"));
    c->cdsLinkedContragents->Post();
    EXPECT_TRUE(c->acSaveLinkedContragents->Enabled());
    // The card's own save leaves the linked rows alone.
    set(c, "Comment", QStringLiteral("бележка"));
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(LinkedContragentsGroup, '-') FROM N_Contragent WHERE Id = "
                                    "'G1-0040'")),
              "-");
    c->acSaveLinkedContragents->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id, ' ') FROM (SELECT Id FROM N_Contragent WHERE "
                                    "LinkedContragentsGroup = 'LG-0002' ORDER BY Id)")),
              "G1-0011 G1-0012 G1-0040");
    EXPECT_EQ(c->cdsLinkedContragents->RecordCount(), 3);

    // One in another group is refused with the server's reason; nothing changes.
    c->cdsLinkedContragents->Append();
    c->cdsLinkedContragents->FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("G1-0021"));
    c->cdsLinkedContragents->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("K-1021"));
    c->cdsLinkedContragents->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("друг"));
    c->cdsLinkedContragents->FieldByName(QStringLiteral("LinkedContragentsGroup"))
        ->SetAsString(QStringLiteral("LG-0003"));
    c->cdsLinkedContragents->Post();
    ui.ExpectMessage(mrOk, QStringLiteral("друга група"));
    c->acSaveLinkedContragents->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT LinkedContragentsGroup FROM N_Contragent WHERE Id = 'G1-0021'")),
              "LG-0003");
    c->acCancelLinkedContragents->Execute();
    EXPECT_EQ(c->cdsLinkedContragents->RecordCount(), 3);

    // Removing two of three with Yes leaves one alone, which is no group.
    ASSERT_TRUE(c->cdsLinkedContragents->Locate(QStringLiteral("Id"), Variant(QStringLiteral("G1-0040"))));
    ui.ExpectMessage(mrYes, QStringLiteral("групата"));
    c->acRemoveLinkedContragents->Execute();
    ASSERT_TRUE(c->cdsLinkedContragents->Locate(QStringLiteral("Id"), Variant(QStringLiteral("G1-0012"))));
    ui.ExpectMessage(mrYes, QStringLiteral("групата"));
    c->acRemoveLinkedContragents->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Contragent WHERE LinkedContragentsGroup = 'LG-0002'")),
              "0");
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

// The linked tab's add command opens the contragent list as a chooser without the card's own group; the
// contragent chosen there lands in the tab and joins the group on the server when the tab is saved.
TEST_F(ContragentChecksTest, ALinkedContragentIsChosenInTheRealContragentList)
{
    login();
    auto *c = card("G1-0011");
    ASSERT_NE(c, nullptr);
    c->pcMaster->SetActivePage(c->tsLinked);
    c->pcMasterChange(c->pcMaster);
    ASSERT_EQ(c->cdsLinkedContragents->RecordCount(), 2);
    c->acAddLinkedContragents->Execute();
    auto *list = FindOpenScreen<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Active());
    // It opens empty, for a search; without its user's filter it shows the company's contragents outside the group.
    EXPECT_EQ(list->cdsMaster->RecordCount(), 0);
    list->SetPblFilter(Variant::Null(), Variant::Null(), false);
    list->Refresh();
    EXPECT_GT(list->cdsMaster->RecordCount(), 0);
    EXPECT_FALSE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("G1-0012")), loCaseInsensitive))
        << "a member of the card's own group is offered";
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("G1-0040")), loCaseInsensitive));
    const QString code = list->cdsMaster->FieldByName(QStringLiteral("Code"))->AsString();
    list->acSelect->Execute();
    Application()->ProcessMessages();
    ASSERT_TRUE(c->cdsLinkedContragents->Locate(QStringLiteral("Id"), Variant(QStringLiteral("G1-0040")), {}));
    EXPECT_EQ(c->cdsLinkedContragents->FieldByName(QStringLiteral("Code"))->AsString(), code);
    EXPECT_EQ(c->cdsLinkedContragents->FieldByName(QStringLiteral("Name"))->AsString(),
              stored(QStringLiteral("SELECT Name FROM N_Contragent WHERE Id = 'G1-0040'")));
    EXPECT_TRUE(c->acSaveLinkedContragents->Enabled());
    c->acSaveLinkedContragents->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id, ' ') FROM (SELECT Id FROM N_Contragent WHERE "
                                    "LinkedContragentsGroup = 'LG-0002' ORDER BY Id)")),
              "G1-0011 G1-0012 G1-0040");
    EXPECT_EQ(c->cdsLinkedContragents->RecordCount(), 3);
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

// Each new screen opens by its FormID (as its menu node opens it) and from the card's commands.
TEST_F(ContragentChecksTest, TheNewScreensOpenFromTheMenuAndFromTheCard)
{
    login("SYSADMIN", "admin");
    EXPECT_EQ(RequestForm(380, {so_Normal}), 0);
    EXPECT_NE(FindOpenScreen<TfBrContragentRecord>(), nullptr);
    EXPECT_EQ(RequestForm(416, {so_Normal}), 0);
    EXPECT_NE(FindOpenScreen<TfBrCntrRecordMakeConn>(), nullptr);
    EXPECT_EQ(RequestForm(413, {so_Normal}), 0);
    auto *tpl = FindOpenScreen<TfEdContragentTemplate>();
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(tpl->cdsMaster->Active());
    EXPECT_EQ(RequestForm(414, {so_Normal}), 0);
    auto *gdpr = FindOpenScreen<TfGDPRSettings>();
    ASSERT_NE(gdpr, nullptr);
    ASSERT_TRUE(gdpr->cdsMaster->Active());
    EXPECT_EQ(gdpr->cdsMaster->FieldByName(QStringLiteral("DefaultCntrName"))->AsString(), "Клиент без съгласие");
    EXPECT_EQ(gdpr->cdsDetail->RecordCount(), 4);

    auto *c = card("1");
    ASSERT_NE(c, nullptr);
    c->RunCommand(QStringLiteral("acDeliveryAddress"));
    auto *address = FindOpenScreen<TfEdDeliveryAddress>();
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->cdsMaster->RecordCount(), 2);
    // A new address draws its code from the company's series.
    address->acInsertRecord->Execute();
    address->cdsMaster->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Нов склад"));
    address->acSave->Execute();
    EXPECT_TRUE(address->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT (Id LIKE 'ОБ%') || ':' || length(Id) || ':' || Contragent_Id FROM "
                                    "N_DeliveryAddress WHERE Description = 'Нов склад'")),
              "1:8:1");
    // The commands of screens of other issues say no screen is registered.
    for (const char *command : {"acEShopUser", "acPurch", "acOpportunity", "acContact"}) {
        ui.ExpectMessage(mrOk);
        c->RunCommand(QString::fromLatin1(command));
        EXPECT_EQ(ui.PendingExpectations(), 0) << command;
    }
}

}   // namespace ContragentChecksTestUnit
