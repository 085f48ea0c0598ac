// The sale offer screens against the real application server: the offer list shows the company's offers and the
// sale document list none of them; the sub-type choice offers the company's sub-types of the kind its opener names
// and answers [Id, Code] on OK only; an offer made into a sale document opens the sale document filled from it with
// the chosen sub-type, is marked and closes; a cancelled choice, a line being typed or a target without a copy
// template leave the offer as it was; a new offer takes the company's offer series and sub-type and is numbered
// when saved.
#include "sales/documents/uBrSaleOffer.h"
#include "sales/documents/uEdSale.h"
#include "sales/documents/uEdSaleOffer.h"
#include "sales/documents/uEdSaleOrder.h"
#include "sales/documents/uSelectSubDocumentType.h"

#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaleOfferTestUnit {

namespace {

class SaleOfferTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("sale-offer")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The offer card on one offer, as the list opens it.
    TfEdSaleOffer *openOffer(const char *id)
    {
        EXPECT_EQ(RequestForm(10161, {so_Normal},
                              FilterRows().Where(QStringLiteral("D_SaleHeader.Id"), QStringLiteral("="),
                                                 Variant(QString::fromLatin1(id)))),
                  0);
        auto *offer = FindOpenScreen<TfEdSaleOffer>();
        EXPECT_NE(offer, nullptr);
        return offer;
    }
    static QString text(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << text(ds, field);
        return out;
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
    void run(const QString &sql)
    {
        stored(QStringLiteral("SELECT 1"));
        ASSERT_EQ(peek->S().ExecuteSQLScript(sql), 0) << sql.toStdString();
    }
    // The sub-type choice answered by choosing the item whose text begins with the code, then OK (or Cancel).
    void chooseSubType(const QString &code, bool ok = true, QStringList *offered = nullptr)
    {
        ui.ExpectModal(
            [code, ok, offered](TCustomForm *f) {
                auto *d = static_cast<TfSelectSubDocumentType *>(f);
                QStringList items;
                for (int i = 0; i < d->cboxSubDocumentType->Items()->Count(); ++i)
                    items << d->cboxSubDocumentType->Items()->Strings(i);
                if (offered) *offered = items;
                for (int i = 0; i < items.size(); ++i)
                    if (items[i].startsWith(code + QStringLiteral(" - "))) d->cboxSubDocumentType->SetItemIndex(i);
                (ok ? d->btnOk : d->btnCancel)->Click();
            },
            QStringLiteral("TfSelectSubDocumentType"));
    }

    // The demo user logged into the company (business group 1), with its menu tree.
    void logInto(const char *company)
    {
        dm.reset();
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", company, "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }

    void newOffer(const char *company, const char *openOn, const char *customer, const char *item, const char *series,
                  const char *number);

    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(SaleOfferTest, TheOfferListShowsTheCompanysOffersAndTheSaleListNone)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(RequestForm(10160, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrSaleOffer>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(column(list->cdsMaster, "Id"), (QStringList{"SOF-1-0001", "SOF-1-0002"}));
    EXPECT_EQ(column(list->cdsMaster, "OfferStatus"), (QStringList{"0", "1"}));
    ASSERT_EQ(RequestForm(10111, {so_Normal}), 0);
    auto *sale = FindOpenScreen<TfEdSale>();
    ASSERT_NE(sale, nullptr);
    for (const QString &id : column(sale->cdsMaster, "Id"))
        EXPECT_FALSE(id.startsWith(QLatin1String("SO-"))) << id.toStdString();
    EXPECT_FALSE(column(sale->cdsMaster, "Id").isEmpty());
}

TEST_F(SaleOfferTest, TheKindCodeGivesDocumentTypeAndSide)
{
    const struct {
        int code;
        const char *type, *side;
    } cases[] = {{2, "2", "0"}, {21, "2", "1"}, {123, "1", "2"}, {4, "4", "0"}, {0, "0", "0"}, {10, "1", "0"}};
    for (const auto &c : cases) {
        QString type, side;
        TfSelectSubDocumentType::DocumentKind(c.code, type, side);
        EXPECT_EQ(type, c.type) << c.code;
        EXPECT_EQ(side, c.side) << c.code;
    }
}

TEST_F(SaleOfferTest, TheChoiceOffersTheCompanysSubTypesOfTheKindAndAnswersOnOkOnly)
{
    login("DEMO", "demo", "1");
    const struct {
        int kind;
        QStringList offered;
    } cases[] = {
        {4, {"120 - Поръчка"}},
        {0, {"110 - Оферта"}},
        {1,
         {"101 - Продажба", "105 - Продажба в брой", "107 - Продажба на едро", "130 - Сервизна фактура",
          "132 - Сервизна фактура на клиент", "ГЛОБ - Глобална фактура", "ГЛОБ-ЕКС - Глобална фактура за износ"}},
        {21, {"502 - Кредитно известие"}},
        {123, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        QStringList offered;
        int index = -2;
        ui.ExpectModal(
            [&](TCustomForm *f) {
                auto *d = static_cast<TfSelectSubDocumentType *>(f);
                for (int i = 0; i < d->cboxSubDocumentType->Items()->Count(); ++i)
                    offered << d->cboxSubDocumentType->Items()->Strings(i);
                index = d->cboxSubDocumentType->ItemIndex();
                EXPECT_EQ(d->lHintCaption->Caption(), "Генериране на документ от оферта");
                d->btnOk->Click();
            },
            QStringLiteral("TfSelectSubDocumentType"));
        TDialogParams params;
        params.HintCaption = QStringLiteral("Генериране на документ от оферта");
        params.CustomParam = c.kind;
        Variant answer = Variant(QStringLiteral("untouched"));
        EXPECT_EQ(RequestForm(10770, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                              nullptr, nullptr, &params, &answer),
                  mrOk);
        EXPECT_EQ(offered, c.offered);
        if (c.offered.isEmpty()) {
            // Nothing to choose: OK writes no answer.
            EXPECT_EQ(index, -1);
            EXPECT_EQ(VarToStr(answer), "untouched");
        } else {
            EXPECT_EQ(index, 0);
            ASSERT_TRUE(VarIsArray(answer));
            const QString code = c.offered.first().section(QStringLiteral(" - "), 0, 0);
            EXPECT_EQ(VarToStr(answer[0]), code);   // the demo sub-types' Id is their Code
            EXPECT_EQ(VarToStr(answer[1]), code);
        }
    }
    // Cancel leaves the caller's answer as it was.
    chooseSubType(QStringLiteral("105"), false);
    TDialogParams params;
    params.CustomParam = 1;
    Variant answer = Variant(QStringLiteral("untouched"));
    EXPECT_NE(RequestForm(10770, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, nullptr,
                          nullptr, &params, &answer),
              mrOk);
    EXPECT_EQ(VarToStr(answer), "untouched");
}

TEST_F(SaleOfferTest, AnOfferMadeIntoASaleDocumentFillsItIsMarkedAndCloses)
{
    login("DEMO", "demo", "1");
    auto *offer = openOffer("SOF-1-0001");
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(text(offer->cdsMaster, "Id"), "SOF-1-0001");
    QStringList offered;
    chooseSubType(QStringLiteral("105"), true, &offered);
    offer->acCreateSale->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(offered.first(), "101 - Продажба");
    Application()->ProcessMessages();
    // The offer is marked in the database and has closed.
    EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus FROM D_SaleHeader WHERE Id = 'SOF-1-0001'")), "1");
    EXPECT_EQ(FindOpenScreen<TfEdSaleOffer>(), nullptr);
    // The new sale document: the chosen sub-type, the offer's customer and lines with their prices, not saved yet.
    auto *sale = FindOpenScreen<TfEdSale>();
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->cdsMaster->State(), dsInsert);
    EXPECT_EQ(text(sale->cdsMaster, "DocSubType_Id"), "105");
    EXPECT_EQ(text(sale->cdsMaster, "Contragent_Id"), "1");
    EXPECT_EQ(text(sale->cdsMaster, "DocumentType"), "2");
    EXPECT_EQ(text(sale->cdsMaster, "Comment"), "Оферта за ремонт на склад");
    EXPECT_EQ(column(sale->cdsDetail, "Code"), (QStringList{"A-1001", "A-2001"}));
    EXPECT_EQ(column(sale->cdsDetail, "Quantity"), (QStringList{"10", "1"}));
    EXPECT_EQ(column(sale->cdsDetail, "UnitPrice"), (QStringList{"9.7", "58"}));
    EXPECT_DOUBLE_EQ(sale->cdsMaster->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat(), 155.00);
    // Saved, it is a sale document of the company's sale series.
    sale->acSave->Execute();
    EXPECT_NE(sale->cdsMaster->State(), dsInsert);
    const QString id = text(sale->cdsMaster, "Id");
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentType || ' ' || DocSubType_Id || ' ' || Series_Id || ' ' || "
                                    "TotalValue_LCY FROM D_SaleHeader WHERE Id = '%1'")
                         .arg(id)),
              "2 105 SAL 155");
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleLine WHERE Master_Id = '%1'").arg(id)), "2");
    // The offer itself is unchanged but for its mark.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleLine WHERE Master_Id = 'SOF-1-0001'")), "2");
}

TEST_F(SaleOfferTest, AnOfferMadeIntoAnOrderFillsItUnderTheOrderSubTypeAndIsMarked)
{
    // Both companies: each its own offer, template and order sub-type.
    const struct {
        const char *company, *offer, *customer, *series;
        QStringList codes, quantities;
        double total;
    } cases[] = {{"1", "SOF-1-0001", "1", "ORD", {"A-1001", "A-2001"}, {"10", "1"}, 155.00},
                 {"2", "SOF-2-0001", "7", "SORD2", {"P-0101", "P-0103"}, {"3", "1"}, 89.60}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.company);
        logInto(c.company);
        auto *offer = openOffer(c.offer);
        ASSERT_NE(offer, nullptr);
        QStringList offered;
        chooseSubType(QStringLiteral("120"), true, &offered);
        offer->acCreateOrder->Execute();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(offered, QStringList{QStringLiteral("120 - Поръчка")});
        Application()->ProcessMessages();
        EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus FROM D_SaleHeader WHERE Id = '%1'")
                             .arg(QString::fromLatin1(c.offer))),
                  "1");
        EXPECT_EQ(FindOpenScreen<TfEdSaleOffer>(), nullptr);
        auto *order = FindOpenScreen<TfEdSaleOrder>();
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->cdsMaster->State(), dsInsert);
        EXPECT_EQ(text(order->cdsMaster, "DocumentType"), "1");
        EXPECT_EQ(text(order->cdsMaster, "DocSubType_Id"), "120");
        EXPECT_EQ(text(order->cdsMaster, "DocStatus"), "0");
        EXPECT_EQ(text(order->cdsMaster, "Contragent_Id"), c.customer);
        EXPECT_EQ(column(order->cdsDetail, "Code"), c.codes);
        EXPECT_EQ(column(order->cdsDetail, "Quantity"), c.quantities);
        EXPECT_DOUBLE_EQ(order->cdsMaster->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat(), c.total);
        order->acSave->Execute();
        EXPECT_NE(order->cdsMaster->State(), dsInsert);
        const QString id = text(order->cdsMaster, "Id");
        EXPECT_EQ(
            stored(QStringLiteral("SELECT DocumentType || ' ' || DocSubType_Id || ' ' || Comp_Id || ' ' || "
                                  "COALESCE(Series_Id, '-') || ' ' || printf('%.2f', TotalValue_LCY) FROM D_SaleHeader "
                                  "WHERE Id = '%1'")
                       .arg(id)),
            QStringLiteral("1 120 %1 %2 %3")
                .arg(QString::fromLatin1(c.company), QString::fromLatin1(c.series))
                .arg(c.total, 0, 'f', 2));
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleLine WHERE Master_Id = '%1'").arg(id)),
                  QString::number(c.codes.size()));
        // Numbered from the sub-type's series when saved.
        EXPECT_FALSE(stored(QStringLiteral("SELECT DocumentNo FROM D_SaleHeader WHERE Id = '%1'").arg(id)).isEmpty());
        FreeScreens();
    }
}

TEST_F(SaleOfferTest, TheTemplatesToTheOrderNameFieldsOfTheOffersAndTheOrdersDataSets)
{
    login("DEMO", "demo", "1");
    auto *offer = openOffer("SOF-1-0001");
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(RequestForm(10171, {so_NewRecord},
                          FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2")))),
              0);
    auto *order = FindOpenScreen<TfEdSaleOrder>();
    ASSERT_NE(order, nullptr);
    TDataSet *source[] = {offer->cdsMaster, offer->cdsDetail};
    TDataSet *target[] = {order->cdsMaster, order->cdsDetail};
    for (const char *company : {"1", "2"}) {
        SCOPED_TRACE(company);
        const QString rows = stored(
            QStringLiteral("SELECT GROUP_CONCAT(l.SrcDsInd || ':' || l.SrcFldName || ':' || l.TrgDsInd || ':' || "
                           "l.TrgFldName, ' ') FROM S_CopyDocTemplateLine l JOIN S_CopyDocTemplateHeader h ON h.Id = "
                           "l.Master_Id WHERE h.SrcForm_Id = 10161 AND h.TrgForm_Id = 10171 AND h.Comp_Id = '%1'")
                .arg(QString::fromLatin1(company)));
        const QStringList lines = rows.split(u' ', Qt::SkipEmptyParts);
        EXPECT_GE(lines.size(), 20);
        for (const QString &line : lines) {
            const QStringList p = line.split(u':');
            ASSERT_EQ(p.size(), 4) << line.toStdString();
            const int s = p[0].toInt(), t = p[2].toInt();
            ASSERT_TRUE(s >= 0 && s < 2 && t >= 0 && t < 2) << line.toStdString();
            EXPECT_NE(source[s]->FindField(p[1]), nullptr) << "the offer has no " << line.toStdString();
            TField *f = target[t]->FindField(p[3]);
            EXPECT_NE(f, nullptr) << "the order has no " << line.toStdString();
            if (f) EXPECT_EQ(f->FieldKind(), fkData) << line.toStdString();
        }
    }
}

TEST_F(SaleOfferTest, ACancelledChoiceALineBeingTypedOrNoTemplateLeaveTheOfferAsItWas)
{
    login("DEMO", "demo", "1");
    auto *offer = openOffer("SOF-1-0001");
    ASSERT_NE(offer, nullptr);
    const int screens = Screen()->FormCount();

    // Cancel in the choice: nothing happens.
    chooseSubType(QStringLiteral("120"), false);
    offer->acCreateOrder->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdSaleOffer>(), offer);
    EXPECT_EQ(Screen()->FormCount(), screens);

    // A line being typed: asked about the unsaved change; going on, the choice still does not open (an unscripted
    // dialog would fail the test).
    offer->cdsDetail->Edit();
    offer->cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(12);
    ui.ExpectMessage(mrYes);
    offer->acCreateSale->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(Screen()->FormCount(), screens);
    offer->acCancel->Execute();

    // No copy template for the target (the service order has none): said once, the offer stays open and unmarked.
    chooseSubType(QStringLiteral("101"));
    ui.ExpectMessage(mrOk, QStringLiteral("Не е намерен шаблон за копиране!"));
    logged.clear();
    offer->acCreateServiceOrder->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdSaleOffer>(), offer);
    EXPECT_EQ(Screen()->FormCount(), screens);
    EXPECT_TRUE(logged.join(u'\n').contains(QStringLiteral("Грешка при създаване на продажба от оферта !")))
        << logged.join(u'\n').toStdString();

    // The company's template for the sale document taken away: the same.
    run(QStringLiteral("DELETE FROM S_CopyDocTemplateHeader WHERE Id = 'CT-10161-10111-1'"));
    chooseSubType(QStringLiteral("101"));
    ui.ExpectMessage(mrOk, QStringLiteral("Не е намерен шаблон за копиране!"));
    offer->acCreateSale->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdSaleOffer>(), offer);
    EXPECT_EQ(FindOpenScreen<TfEdSale>(), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus FROM D_SaleHeader WHERE Id = 'SOF-1-0001'")), "0");
}

TEST_F(SaleOfferTest, TheStoreReadsOffersButMayNotMakeOneIntoAnotherDocument)
{
    // The store role reads the offer; the sub-type choice is not among its screens: refused with its FormID, and
    // nothing is made or marked.
    login("MARIA", "maria2024", "2");
    auto *offer = openOffer("SOF-1-0001");
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->pblFormRights.EditRight);
    ui.ExpectMessage(mrOk, QStringLiteral("10770"));
    offer->acCreateSale->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdSaleOffer>(), offer);
    EXPECT_EQ(FindOpenScreen<TfEdSale>(), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus FROM D_SaleHeader WHERE Id = 'SOF-1-0001'")), "0");
}

TEST_F(SaleOfferTest, ANewCustomerRepricesTheOffersLinesWithoutAQuestion)
{
    login("DEMO", "demo", "1");
    auto *offer = openOffer("SOF-1-0001");
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(offer->cdsDetail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-1001")), {}));
    const double before = offer->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
    // The distributor (K-0002) buys the cement at its own price; no question is scripted: none may come.
    offer->cdsMaster->Edit();
    offer->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("2"));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    ASSERT_TRUE(offer->cdsDetail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-1001")), {}));
    const double after = offer->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
    EXPECT_NE(after, before);
    EXPECT_DOUBLE_EQ(after, 8.90);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    offer->acCancel->Execute();
}

// A new offer of the company (logged in on its business group 1, whose numbers the demo offers took) for the
// customer with one line of the item: its series, sub-type and kind, its number and value once saved.
void SaleOfferTest::newOffer(const char *company, const char *openOn, const char *customer, const char *item,
                             const char *series, const char *number)
{
    dm = std::make_unique<TDM>();
    ASSERT_TRUE(dm->SetUpRemoteCon());
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", company, "-b", "1", "-l", "BUL"});
    ASSERT_TRUE(dm->AutoServerLogin());
    dm->LoadLogInData();
    auto *offer = openOffer(openOn);
    ASSERT_NE(offer, nullptr);
    offer->acInsertRecord->Execute();
    ASSERT_EQ(offer->cdsMaster->State(), dsInsert);
    EXPECT_EQ(text(offer->cdsMaster, "Series_Id"), series);
    EXPECT_EQ(text(offer->cdsMaster, "DocSubType_Id"), "110");
    EXPECT_EQ(text(offer->cdsMaster, "DocumentType"), "0");
    EXPECT_EQ(text(offer->cdsMaster, "OfferStatus"), "0");
    offer->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QString::fromLatin1(customer));
    offer->cdsDetail->Append();
    offer->cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(QString::fromLatin1(item));
    offer->cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(2);
    offer->cdsDetail->Post();
    EXPECT_GT(offer->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 0.0) << "priced by the lookup";
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    const double value = offer->cdsDetail->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat();
    EXPECT_GT(value, 0.0);
    offer->acSave->Execute();
    ASSERT_NE(offer->cdsMaster->State(), dsInsert);
    EXPECT_EQ(text(offer->cdsMaster, "DocumentNo"), number);
    const QString id = text(offer->cdsMaster, "Id");
    EXPECT_EQ(stored(QStringLiteral("SELECT Comp_Id || ' ' || DocumentType || ' ' || OfferStatus || ' ' || "
                                    "DocSubType_Id FROM D_SaleHeader WHERE Id = '%1'")
                         .arg(id)),
              QStringLiteral("%1 0 0 110").arg(QString::fromLatin1(company)));
    EXPECT_DOUBLE_EQ(
        stored(QStringLiteral("SELECT TotalValue_LCY FROM D_SaleHeader WHERE Id = '%1'").arg(id)).toDouble(), value);
}

TEST_F(SaleOfferTest, ANewOfferOfTheFirstCompanyTakesItsOfferSeriesAndSubTypeAndIsNumberedWhenSaved)
{
    newOffer("1", "SOF-1-0001", "3", "A-1001", "SOF", "ОФ00000003");
}

TEST_F(SaleOfferTest, ANewOfferOfTheSecondCompanyTakesItsOfferSeriesAndSubTypeAndIsNumberedWhenSaved)
{
    newOffer("2", "SOF-2-0001", "7", "P-0101", "SOF2", "ОФ00000002");
}

}   // namespace SaleOfferTestUnit
