// The dealer edition's service offer card (860231) against the server program, opened from its list (860230) as the
// demo user of company 2: a labour code takes the norm hours of the offer's vehicle's make and model as its norm and
// quantity, and a code without such a row keeps its service's; the recalculated offer is saved with the figures the
// server's recalculation gives; the send button's caption follows the offer's status (an offer turned into a work
// order offers to open it on the site, an open one to send it); a new offer is saved open, with its lines; a refused conversion is said
// and makes nothing.
#include "dealer/workshop/uEdServiceOrderOfferVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/connection/DataModule.h"
#include "base/formbases/BaseBrowseCard.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace ServiceOfferCardTestUnit {

class ServiceOfferCardTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("dealer-offer-card"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    void login()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    TTestClient &client()
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *peek;
    }
    QString stored(const QString &select) { return VarToStr(client().Value(select)); }
    // The offer's card opened from the list by its "Карта" command.
    TfEdServiceOrderOfferVostrel *open(const QString &id)
    {
        EXPECT_EQ(RequestForm(860230, {so_Normal}), 0);
        Application()->ProcessMessages();
        auto *list = FindOpenScreen<TfBaseBrowseCard>();
        if (!list || !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id))) return nullptr;
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdServiceOrderOfferVostrel>();
    }
    std::unique_ptr<TTestClient> peek;
};

TEST_F(ServiceOfferCardTest, ALabourCodeTakesTheNormHoursOfTheVehiclesMakeAndModel)
{
    login();
    // The offer turned into a work order offers to open it on the site.
    TfEdServiceOrderOfferVostrel *card = open(QStringLiteral("SQ-2-2"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("OfferStatus"))->AsInteger(), 1);
    EXPECT_EQ(card->btnSendToWEQWeb->Caption(), QStringLiteral("Отвори в WEQ Web"));
    card->Close();
    Application()->ProcessMessages();
    ASSERT_EQ(FindOpenScreen<TfEdServiceOrderOfferVostrel>(), nullptr);
    // The open one offers to send it.
    card = open(QStringLiteral("SQ-2-1"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->btnSendToWEQWeb->Caption(), QStringLiteral("Изпрати към WEQ Web"));
    // The labour lines on their own page.
    TDataSet *l = card->cdsDetailSvr;
    // The offer's vehicle is of make 2, model 21: oil change 0.7 h there (its service says 0.5); the diagnosis has
    // no row for it and keeps its service's 0.5 h.
    const struct {
        const char *code;
        double hours;
    } cases[] = {{"СУ000005", 0.7}, {"СУ000006", 0.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        l->Append();
        EXPECT_EQ(l->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
        l->FieldByName(QStringLiteral("Code"))->SetAsString(QString::fromUtf8(c.code));
        EXPECT_NEAR(l->FieldByName(QStringLiteral("Norm"))->AsFloat(), c.hours, 1e-9);
        EXPECT_NEAR(l->FieldByName(QStringLiteral("Quantity"))->AsFloat(), c.hours, 1e-9);
        EXPECT_NEAR(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(),
                    l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat() * c.hours *
                        (1 - l->FieldByName(QStringLiteral("LineDiscount"))->AsFloat() / 100),
                    0.0051);
        l->Post();
    }
    card->acReCalcDocument->Execute();
    Application()->ProcessMessages();
    const double shown = card->cdsMaster->FieldByName(QStringLiteral("TotalVAT"))->AsFloat();
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_TRUE(card->pblSuccessSave);
    // The server's recalculation of the saved offer gives what the card showed, to the cent.
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalVAT) FROM D_ServiceOrderOfferHeader WHERE Id = "
                                    "'SQ-2-1'")),
              QString::number(shown, 'f', 2));
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Code || ':' || Norm || ':' || Quantity, ';') FROM (SELECT * "
                                    "FROM D_ServiceOrderOfferLine WHERE Master_Id = 'SQ-2-1' AND Line_No > 3 ORDER "
                                    "BY Line_No)")),
              QStringLiteral("СУ000005:0.7:0.7;СУ000006:0.5:0.5"));
}

// A new offer from the list: the customer and vehicle chosen, a part and a labour line typed, saved with the
// server's figures and numbered; its status open.
TEST_F(ServiceOfferCardTest, ANewOfferIsSavedOpenWithItsLines)
{
    login();
    EXPECT_EQ(RequestForm(860230, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBaseBrowseCard>();
    ASSERT_NE(list, nullptr);
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrderOfferVostrel>();
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    h->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("G2-0003"));
    h->FieldByName(QStringLiteral("SrvItem_Id"))->SetAsString(QStringLiteral("АС000002"));
    EXPECT_EQ(h->FieldByName(QStringLiteral("InvToContragent_Id"))->AsString(), QStringLiteral("G2-0003"));
    TDataSet *l = card->cdsDetail;
    l->Append();
    l->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("C-00010"));
    l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(2);
    l->Post();
    card->cdsDetailSvr->Append();
    card->cdsDetailSvr->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("СУ000005"));
    card->cdsDetailSvr->Post();
    card->acSave->Execute();
    Application()->ProcessMessages();
    ASSERT_TRUE(card->pblSuccessSave);
    const QString id = h->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus || '|' || (DocumentNo <> '') || '|' || printf('%.2f', "
                                    "TotalVAT) FROM D_ServiceOrderOfferHeader WHERE Id = '%1'")
                         .arg(id)),
              QStringLiteral("0|1|") + QString::number(h->FieldByName(QStringLiteral("TotalVAT"))->AsFloat(), 'f', 2));
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Type || ':' || Code || ':' || Quantity, ';') FROM (SELECT * "
                                    "FROM D_ServiceOrderOfferLine WHERE Master_Id = '%1' ORDER BY Line_No)")
                         .arg(id)),
              QStringLiteral("1:C-00010:2;3:СУ000005:0.7"));
    EXPECT_EQ(card->btnSendToWEQWeb->Caption(), QStringLiteral("Изпрати към WEQ Web"));
}

// "Генерирай работна карта" refused: No to the question, no series in the setup, an offer the server will not copy
// (no lines): each is said, opens nothing, and no reception, work order or number is made.
TEST_F(ServiceOfferCardTest, ARefusedConversionIsSaidAndMakesNothing)
{
    login();
    TfEdServiceOrderOfferVostrel *card = open(QStringLiteral("SQ-2-1"));
    ASSERT_NE(card, nullptr);
    const QString state = QStringLiteral(
        "SELECT (SELECT count(*) FROM D_MainServiceOrder) || '/' || (SELECT count(*) FROM D_ServiceOrderHeader) || "
        "'/' || (SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'MSO2')");
    const QString before = stored(state);
    const struct {
        const char *what, *sql;
        TModalResult answer;
        const char *said;
    } cases[] = {
        {"No", "", mrNo, nullptr},
        {"no series", "UPDATE C_VostrelDMSSetup SET MainServiceOrderSerie_Id = NULL WHERE Id = '2'", mrYes, "серия"},
        {"no lines",
         "UPDATE C_VostrelDMSSetup SET MainServiceOrderSerie_Id = 'MSO2' WHERE Id = '2'; DELETE FROM "
         "D_ServiceOrderOfferLine WHERE Master_Id = 'SQ-2-1'",
         mrYes, "няма редове"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.sql) ASSERT_EQ(client().S().ExecuteSQLScript(QString::fromUtf8(c.sql)), 0);
        ui.ExpectMessage(c.answer, QStringLiteral("работна карта"));
        if (c.said) ui.ExpectMessage(mrOk, QString::fromUtf8(c.said));
        card->acGenerateSrvOrder->Execute();
        Application()->ProcessMessages();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(FindOpenScreen<TfEdServiceOrderVostrel>(), nullptr);
        EXPECT_EQ(stored(state), before);
    }
}

// A new sub-document: one the company lacks is said and changes nothing; one it has gives only its payment method
// (the offer's series stays), then the question: Yes prices the part and labour lines again, No keeps what was typed.
TEST_F(ServiceOfferCardTest, TheSubDocumentGivesThePaymentMethodAndRepricesAfterTheQuestion)
{
    login();
    TfEdServiceOrderOfferVostrel *card = open(QStringLiteral("SQ-2-1"));
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    TDataSet *l = card->cdsDetail;
    ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SQL-2-1-1"))));
    const double listed = l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
    ASSERT_GT(listed, 1);
    const QString series = h->FieldByName(QStringLiteral("Series_Id"))->AsString();
    const struct {
        const char *subDocument;
        TModalResult answer;
        double price;
        double labour;
    } cases[] = {{"999", mrNone, 1.0, 1.0}, {"101", mrNo, 1.0, 1.0}, {"120", mrYes, listed, 30.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subDocument);
        // The part and the oil change's labour line (its service priced 30 for everyone) typed at 1.
        for (TDataSet *d : {l, static_cast<TDataSet *>(card->cdsDetailSvr.get())}) {
            ASSERT_TRUE(
                d->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(d == l ? "SQL-2-1-1" : "SQL-2-1-2"))));
            d->Edit();
            d->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(1.0);
            d->Post();
        }
        if (c.answer == mrNone)
            ui.ExpectMessage(mrOk, QStringLiteral("подвид"));
        else
            ui.ExpectMessage(c.answer, QStringLiteral("преизчислят"));
        if (h->State() == dsBrowse) h->Edit();
        h->FieldByName(QStringLiteral("DocSubType_Id"))->SetAsString(QString::fromUtf8(c.subDocument));
        Application()->ProcessMessages();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(h->FieldByName(QStringLiteral("Series_Id"))->AsString(), series);
        ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SQL-2-1-1"))));
        EXPECT_NEAR(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), c.price, 0.00005);
        TDataSet *labour = card->cdsDetailSvr;
        ASSERT_TRUE(labour->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SQL-2-1-2"))));
        EXPECT_NEAR(labour->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), c.labour, 0.00005);
        EXPECT_NEAR(labour->FieldByName(QStringLiteral("TotalValue"))->AsFloat(),
                    c.labour * 0.7 * (1 - labour->FieldByName(QStringLiteral("LineDiscount"))->AsFloat() / 100),
                    0.0051);
    }
}

// The conversion joins the open reception (DocStatus 0) of the offer's customer and vehicle; a locked one (1) is
// not open, so a new reception is made. The work order opened is the one made.
TEST_F(ServiceOfferCardTest, TheWorkOrderJoinsTheOpenReceptionOfTheCustomersVehicleOnly)
{
    login();
    TfEdServiceOrderOfferVostrel *card = open(QStringLiteral("SQ-2-1"));
    ASSERT_NE(card, nullptr);
    const struct {
        int status;
        const char *reception;
    } cases[] = {{1, "ПР00000004"}, {0, "ПР00000003"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // The offer's customer and vehicle have the reception ПР00000003 (MSO-2-3) and, after the first case, the
        // new one: both locked but the one the case opens.
        ASSERT_EQ(client().S().ExecuteSQLScript(
                      QStringLiteral("UPDATE D_MainServiceOrder SET DocStatus = 1 WHERE Comp_Id = '2' AND "
                                     "Contragent_Id = 'G2-0003'; UPDATE D_MainServiceOrder SET DocStatus = %1 WHERE "
                                     "Id = 'MSO-2-3'")
                          .arg(c.status)),
                  0);
        ui.ExpectMessage(mrYes, QStringLiteral("работна карта"));
        card->acGenerateSrvOrder->Execute();
        Application()->ProcessMessages();
        auto *order = FindOpenScreen<TfEdServiceOrderVostrel>();
        ASSERT_NE(order, nullptr);
        const QString id = order->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        EXPECT_EQ(stored(QStringLiteral("SELECT m.DocumentNo FROM D_ServiceOrderHeader h JOIN D_MainServiceOrder m ON "
                                        "m.Comp_Id = h.Comp_Id AND m.Id = h.ServiceMaster_Id WHERE h.Id = '%1'")
                             .arg(id)),
                  QString::fromUtf8(c.reception));
        order->Close();
        Application()->ProcessMessages();
        ASSERT_EQ(FindOpenScreen<TfEdServiceOrderVostrel>(), nullptr);
    }
}

// The invoiced customer typed on an offer without a payment method gives it his, and his question decides whether the
// lines take his prices (No: they keep theirs). A vehicle chosen on a new offer gives its owner as both customers.
TEST_F(ServiceOfferCardTest, TheInvoicedCustomerGivesHisPaymentMethodAndAVehicleItsOwner)
{
    ASSERT_EQ(client().S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_Contragent SET PaymentMethodCode = 'В БРОЙ' WHERE Comp_Id = '2' AND Id = '7';"
                  "UPDATE D_ServiceOrderOfferHeader SET PayMethod_Id = NULL WHERE Id = 'SQ-2-1';")),
              0);
    login();
    TfEdServiceOrderOfferVostrel *card = open(QStringLiteral("SQ-2-1"));
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    TDataSet *l = card->cdsDetail;
    ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SQL-2-1-1"))));
    l->Edit();
    l->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(1.0);
    l->Post();
    ui.ExpectMessage(mrNo, QStringLiteral("контрагент"));
    if (h->State() == dsBrowse) h->Edit();
    h->FieldByName(QStringLiteral("InvToContragent_Id"))->SetAsString(QStringLiteral("7"));
    Application()->ProcessMessages();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(h->FieldByName(QStringLiteral("PayMethod_Id"))->AsString(), QStringLiteral("В БРОЙ"));
    EXPECT_EQ(h->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("G2-0003"));
    ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SQL-2-1-1"))));
    EXPECT_NEAR(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 1.0, 0.00005);
    card->acCancel->Execute();
    Application()->ProcessMessages();

    // A new offer: the vehicle chosen first, its owner as the customer and the invoiced customer.
    EXPECT_EQ(RequestForm(860230, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBaseBrowseCard>();
    ASSERT_NE(list, nullptr);
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    card = nullptr;
    for (int i = Screen()->FormCount() - 1; i >= 0 && !card; --i)
        if (auto *c = dynamic_cast<TfEdServiceOrderOfferVostrel *>(Screen()->Forms(i));
            c && c->cdsMaster->State() == dsInsert)
            card = c;
    ASSERT_NE(card, nullptr);
    h = card->cdsMaster;
    ASSERT_TRUE(h->FieldByName(QStringLiteral("Contragent_Id"))->IsNull());
    h->FieldByName(QStringLiteral("SrvItem_Id"))->SetAsString(QStringLiteral("АС000003"));
    Application()->ProcessMessages();
    EXPECT_EQ(h->FieldByName(QStringLiteral("InvToContragent_Id"))->AsString(), QStringLiteral("7"));
    EXPECT_EQ(h->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("7"));
    EXPECT_EQ(h->FieldByName(QStringLiteral("PayMethod_Id"))->AsString(), QStringLiteral("В БРОЙ"));
}

}   // namespace ServiceOfferCardTestUnit
