// The service order list (10480), card (10481) and the posted orders (10490, 10491) against the server program: the
// list opened by the FormID of its menu node with the company's open orders; a new order with a part (priced by the
// price lookup) and a labour line (its service's description, price and norm hours) saved with its totals; posted on
// account it leaves the open orders and is listed among the posted ones with its invoice; annulled from the posted
// card; an order without lines refused with the server's reason and nothing posted; the print after posting takes the
// company's posted-order form and the invoice form of the order's sub-document, and a refused posting prints nothing.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdSrvLineWorksheet.h"
#include "service/orders/uEdServiceOrder.h"
#include "service/orders/uPostServiceOrder.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uItemInfo.h"
#include "base/office/uEdGenerateAdvancePayment.h"
#include "sales/prepayment/uEdSaleAdvancePayment.h"
#include "appserver/db/Database.h"
#include "platform/ui/AdvGlowButton.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ComCtrls.h"
#include "platform/report/ReportPages.h"
#include "platform/report/ReportPrinters.h"
#include "testkit/KeepingPrinters.h"
#include "testkit/LedgerCheck.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"
#include "platform/ui/Grids.h"

#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace ServiceOrderScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
}   // namespace

class ServiceOrderScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("service-orders"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    // The workshop company (2), its workshop (group 2).
    void login()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    int menuForm(const QString &caption)
    {
        TIncClientDataSet *tree = dm->cdsTreeView();
        for (tree->First(); !tree->Eof(); tree->Next())
            if (tree->FieldByName(QStringLiteral("Caption"))->AsString() == caption)
                return tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        return 0;
    }
    template <class T> T *openFromMenu(const char *caption, int expected)
    {
        const int form = menuForm(s(caption));
        EXPECT_EQ(form, expected);
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<T>();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    std::unique_ptr<TTestClient> peek;
};

TEST_F(ServiceOrderScreensTest, ANewOrderWithAPartAndLabourIsSavedPostedAndAnnulled)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    // The company's open orders: the workshop's two and the dealer edition's work order ПР00000001-02.
    EXPECT_EQ(list->cdsMaster->RecordCount(), 3);

    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    TDataSet *l = card->cdsDetail;
    // The workshop's first order type gave the series and the invoice's sub-type.
    EXPECT_EQ(h->FieldByName(QStringLiteral("Series_Id"))->AsString(), QStringLiteral("SO2"));
    EXPECT_FALSE(h->FieldByName(QStringLiteral("ServiceOrderType_Id"))->AsString().isEmpty());
    h->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("7"));
    // The vehicle's warning note is said.
    ui.ExpectMessage(mrOk, s("Клиентът иска старите части."));
    h->FieldByName(QStringLiteral("SrvItem_Id"))->SetAsString(s("АС000001"));

    // A part: one oil filter, its description from the item choice, its price the item's sale price (31.90, no
    // price rule for the customer) and its discount the company's 2 % on all items, from the price lookup, as on a
    // sale document's line.
    // The workshop's store (group 2) is one oil filter short (the demo's order paid in cash took it) and one is on the
    // open order СП00000001: the item's figures are shown after the code (no quantity yet: free -1 - 1 = -2) and
    // after the quantity (-1 - 1 - 1 = -3).
    QStringList figures;
    for (int i = 0; i < 2; ++i)
        ui.ExpectModal(
            [&figures](TCustomForm *f) {
                if (auto *info = dynamic_cast<TfItemInfo *>(f))
                    figures << info->dbeItem->Text() + QLatin1Char(' ') +
                            QString::number(TfItemInfo::FloatValue(info->dbeStore)) + QLatin1Char(' ') +
                            QString::number(TfItemInfo::FloatValue(info->dbeDivide));
                f->SetModalResult(mrOk);
            },
            QStringLiteral("TfItemInfo"));
    l->Append();
    l->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("C-00010"));
    l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
    EXPECT_EQ(figures, QStringList({QStringLiteral("C-00010 -1 -2"), QStringLiteral("C-00010 -1 -3")}));
    EXPECT_EQ(l->FieldByName(QStringLiteral("Description"))->AsString(), s("Маслен филтър модел 2-1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', UnitPrice) FROM N_Item WHERE Comp_Id = '2' AND Id = "
                                    "'C-00010'")),
              QStringLiteral("31.90"));
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 31.90);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("OriginalPrice"))->AsFloat(), 31.90);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("LineDiscount"))->AsFloat(), 2);
    EXPECT_EQ(l->FieldByName(QStringLiteral("Type"))->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 31.26);
    l->Post();
    // Labour, on its own page: the oil change at 30.00 an hour, its 0.5 norm hours replaced by the 0.6 of the
    // vehicle's make and model; numbered after the part.
    TDataSet *w = card->cdsDetailSvr;
    ASSERT_NE(w, nullptr);
    w->Append();
    EXPECT_EQ(w->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
    EXPECT_EQ(w->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 2);
    w->FieldByName(QStringLiteral("Code"))->SetAsString(s("СУ000005"));
    EXPECT_EQ(w->FieldByName(QStringLiteral("Description"))->AsString(), s("Смяна на двигателно масло"));
    EXPECT_DOUBLE_EQ(w->FieldByName(QStringLiteral("Norm"))->AsFloat(), 0.6);
    EXPECT_DOUBLE_EQ(w->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 0.6);
    EXPECT_DOUBLE_EQ(w->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 30.0);
    EXPECT_DOUBLE_EQ(w->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 18.0);
    w->Post();
    EXPECT_EQ(l->RecordCount(), 1);

    card->acSave->Execute();
    Application()->ProcessMessages();
    const QString id = h->FieldByName(QStringLiteral("Id"))->AsString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) || ':' || group_concat(Type || '/' || Code, ',') FROM (SELECT "
                                    "Type, Code FROM D_ServiceOrderLine WHERE Master_Id = '%1' ORDER BY Line_No)")
                         .arg(id)),
              s("2:1/C-00010,3/СУ000005"));
    // The header's total is its lines' (31.26 and 18.00).
    EXPECT_EQ(
        stored(
            QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) FROM D_ServiceOrderHeader WHERE Id = '%1'").arg(id)),
        QStringLiteral("49.26"));

    // Posted on the customer's account: the order leaves the open ones with its invoice.
    Variant created;
    QString why;
    ASSERT_TRUE(card->PostOrder(TfEdServiceOrder::pkInvoiceOnAccount, created, why)) << why.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Id = '%1'").arg(id)), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT PostKind || ':' || (Invoice_Id IS NOT NULL) FROM "
                                    "D_PostServiceOrderHeader WHERE Id = '%1'")
                         .arg(id)),
              "1:1");
    card->Close();
    Application()->ProcessMessages();

    auto *posted = openFromMenu<TfBrPostSrvItemOrder>("Приключени сервизни поръчки", 10490);
    ASSERT_NE(posted, nullptr);
    ASSERT_TRUE(posted->cdsMaster->Locate(QStringLiteral("Id"), id));
    posted->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *postedCard = FindOpenScreen<TfEdPostSrvItemOrder>();
    ASSERT_NE(postedCard, nullptr);
    // The part and the labour line, each on its page.
    EXPECT_EQ(postedCard->cdsDetail->RecordCount(), 1);
    EXPECT_EQ(postedCard->cdsDetailSvr->RecordCount(), 1);
    // The demo sellers hold no annul right: refused with the server's reason, nothing annulled.
    ui.ExpectMessage(mrOk, s("няма права за анулиране на приключени сервизни поръчки"));
    EXPECT_FALSE(postedCard->AnnulCurrent(s("Грешка"), Date()));
    EXPECT_EQ(stored(QStringLiteral("SELECT Annul FROM D_PostServiceOrderHeader WHERE Id = '%1'").arg(id)), "0");
}

// A new order's currency changed to the euro: the part and the labour line are converted with the one ratio of the
// old factor to the new (the euro's 1.95583), and the saved order's local total is its lines' sum.
TEST_F(ServiceOrderScreensTest, ACurrencyChangeConvertsPartsAndLabourWithOneRatio)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    TDataSet *l = card->cdsDetail;
    h->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("7"));
    // The vehicle's warning note is said.
    ui.ExpectMessage(mrOk, s("Клиентът иска старите части."));
    h->FieldByName(QStringLiteral("SrvItem_Id"))->SetAsString(s("АС000001"));
    // The workshop has no oil filter: its figures are shown after the code and after the quantity.
    for (int i = 0; i < 2; ++i)
        ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrOk); }, QStringLiteral("TfItemInfo"));
    l->Append();
    l->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("C-00010"));
    l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
    l->Post();
    // The labour line on its own page.
    TDataSet *w = card->cdsDetailSvr;
    ASSERT_NE(w, nullptr);
    w->Append();
    w->FieldByName(QStringLiteral("Code"))->SetAsString(s("СУ000005"));
    w->Post();
    const auto prices = [l, w] {
        QList<double> out;
        for (TDataSet *d : {l, w})
            for (d->First(); !d->Eof(); d->Next()) out << d->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
        return out;
    };
    ASSERT_EQ(prices(), QList<double>({31.90, 30.0}));

    h->FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(h->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat(), 1.95583);
    const QList<double> after = prices();
    ASSERT_EQ(after.size(), 2);
    // Each price divided by the one factor, to company 2's two price decimals (31.90 / 1.95583 = 16.3102...,
    // 30.00 / 1.95583 = 15.3388...).
    EXPECT_EQ(stored(QStringLiteral("SELECT PrecisionPrice FROM C_CompanySetup WHERE Id = '2'")), QStringLiteral("2"));
    EXPECT_NEAR(after[0], 16.31, 0.000001);
    EXPECT_NEAR(after[1], 15.34, 0.000001);

    card->acSave->Execute();
    Application()->ProcessMessages();
    const QString id = h->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', h.TotalValue_LCY - (SELECT sum(l.TotalValue_LCY) FROM "
                                    "D_ServiceOrderLine l WHERE l.Master_Id = h.Id)) || '/' || printf('%.5f', "
                                    "h.CurrencyFactor) FROM D_ServiceOrderHeader h WHERE h.Id = '%1'")
                         .arg(id)),
              QStringLiteral("0.00/1.95583"));
}

TEST_F(ServiceOrderScreensTest, AnOrderWithoutLinesIsRefusedWithTheServersReason)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    card->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("7"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    const QString id = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Id = '%1'").arg(id)), "1");
    Variant created;
    QString why;
    EXPECT_FALSE(card->PostOrder(TfEdServiceOrder::pkWithoutInvoice, created, why));
    EXPECT_TRUE(why.contains(s("няма редове"))) << why.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Id = '%1'").arg(id)), "0");
}

// What a posting prints: with 10490 the company's posted-order form whatever the order's sub-document, with 10120 the
// invoice forms of the order's sub-document, none for one that has no such form.
TEST_F(ServiceOrderScreensTest, ThePrintAfterPostingTakesTheCompanysOrderFormAndTheSubDocumentsInvoiceForm)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    struct Case {
        const char *order, *formId, *kind, *rows;
    } cases[] = {
        {"SO-2-1", "10490", "5", "10491/10490/1/0/5"},
        {"SO-2-1", "10120", "2", "10121/10120/1/0/2"},
        {"SO-2-2", "10490", "5", "10491/10490/1/0/5"},
        {"SO-2-2", "10120", "2", ""},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(c.order))));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        auto *card = FindOpenScreen<TfEdServiceOrder>();
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QString::fromLatin1(c.order));
        EXPECT_EQ(card->GetPrintDocumentType(QString::fromLatin1(c.formId)), QString::fromLatin1(c.kind));
        Variant rows;
        card->GetPrintDocument(rows);
        QStringList got;
        if (VarIsArray(rows))
            for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
                QStringList row;
                for (int j = VarArrayLowBound(rows[i]); j <= VarArrayHighBound(rows[i]); ++j)
                    row << VarToStr(rows[i][j]).trimmed();
                got << row.join(u'/');
            }
        EXPECT_EQ(got.join(u'|'), QString::fromLatin1(c.rows)) << c.order << " " << c.formId;
        card->Close();
        Application()->ProcessMessages();
    }

    // Posted and printed in a closed period, the first kind chosen: the server's refusal is shown, nothing is posted
    // and nothing printed.
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20991231' WHERE Comp_Id = '2'; "
                                 "UPDATE C_ServiceSetup SET PostSrvOrderUnderAvailQty = 0 WHERE Id = '2'")),
              0);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    TKeepingPrinters printers(QStringLiteral("Сервиз"));
    SetReportPrinters(&printers);
    bool asked = false;
    ui.OnUnscriptedModal = [&asked](TCustomForm *f) {
        if (f->ClassName() != QLatin1String("TfSelectOption")) return false;
        asked = true;
        f->SetModalResult(mrOk);
        return true;
    };
    ui.ExpectMessage(mrYes);
    ui.ExpectMessage(mrOk, s("Грешка при осчетоводяване"));
    card->acPostAndPrintDocument->Execute();
    Application()->ProcessMessages();
    ui.OnUnscriptedModal = nullptr;
    SetReportPrinters(nullptr);
    QStringList shown;
    for (const TShownItem &i : ui.Shown()) shown << i.Box.Text;
    EXPECT_TRUE(asked) << shown.join(u'|').toStdString();
    EXPECT_EQ(printers.jobs, QStringList());
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Id = 'SO-2-1'")), "0");
}

// The demo order СП00000001 of company 2 (its brake pads and their fitting in one line group of 196.93) recalculated on
// the card and saved: the server's recalculation after the save stores every line figure and total the card showed,
// to the cent; the group's lines come to its total with one percent; the header's local total is its lines' sum. A
// value typed in the check list marks the order changed and is stored in CheckData with the others kept. A save
// after another user's is refused; the parts' stock is checked by the workshop's setting.
TEST_F(ServiceOrderScreensTest, TheCardsRecalculationIsTheServersToTheCentAndTheCheckListIsStored)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    TDataSet *l = card->cdsDetail;
    ASSERT_EQ(h->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("SO-2-1"));
    // The stored check list is on its page; loading it changed nothing.
    EXPECT_EQ(card->dbgCheck->Cells(1, 2), QStringLiteral("0.5"));
    EXPECT_EQ(card->dbgCheck->Cells(2, 4), QStringLiteral("1.01"));
    EXPECT_EQ(h->State(), dsBrowse);
    card->dbgCheck->EditCell(3, 3, QStringLiteral("77"));
    EXPECT_NE(h->State(), dsBrowse);

    card->acReCalcDocument->Execute();
    Application()->ProcessMessages();
    const char *const figures[] = {"LineDiscount", "LineDiscountAmount", "TotalValue", "VATValue", "TotalValue_LCY"};
    QMap<QString, QStringList> shown;
    double groupTotal = 0, localSum = 0;
    // The parts on their page, the labour on "Услуги".
    for (TDataSet *d : {l, static_cast<TDataSet *>(card->cdsDetailSvr)})
        for (d->First(); !d->Eof(); d->Next()) {
            TDataSet *l = d;
            QStringList values;
            for (const char *f : figures)
                values << QString::number(l->FieldByName(QString::fromLatin1(f))->AsFloat(), 'f', 2);
            shown.insert(l->FieldByName(QStringLiteral("Id"))->AsString(), values);
            if (l->FieldByName(QStringLiteral("LinesDscr_id"))->AsString() == QStringLiteral("LD-2-1")) {
                groupTotal += l->FieldByName(QStringLiteral("TotalValue"))->AsFloat();
                // One percent for the group's lines, the part's and the labour's.
                EXPECT_NEAR(l->FieldByName(QStringLiteral("LineDiscount"))->AsFloat(), 6.1881, 0.00005);
            }
            localSum += l->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat();
        }
    ASSERT_EQ(shown.size(), 4);
    EXPECT_NEAR(groupTotal, 196.93, 0.001);
    const QString header = QStringLiteral("%1/%2/%3")
                               .arg(h->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 0, 'f', 2)
                               .arg(h->FieldByName(QStringLiteral("TotalVAT"))->AsFloat(), 0, 'f', 2)
                               .arg(h->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat(), 0, 'f', 2);
    EXPECT_NEAR(h->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat(), localSum, 0.001);

    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(h->State(), dsBrowse);
    for (auto at = shown.cbegin(); at != shown.cend(); ++at) {
        QStringList stored;
        for (const char *f : figures)
            stored << this->stored(QStringLiteral("SELECT printf('%.2f', %1) FROM D_ServiceOrderLine WHERE Id = '%2'")
                                       .arg(QLatin1String(f), at.key()));
        EXPECT_EQ(stored, at.value()) << at.key().toStdString();
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f', TotalValue, TotalVAT, TotalValue_LCY) FROM "
                                    "D_ServiceOrderHeader WHERE Id = 'SO-2-1'")),
              header);
    // The typed value ("77": Nzc=) among the stored ones, the cells untouched as they were.
    const QString check = stored(QStringLiteral("SELECT CheckData FROM D_ServiceOrderHeader WHERE Id = 'SO-2-1'"));
    EXPECT_TRUE(check.startsWith(QStringLiteral("<Document><Row><Col>MC41</Col>"))) << check.toStdString();
    EXPECT_TRUE(check.contains(QStringLiteral("<Col>OTU=</Col><Col>Nzc=</Col><Col>NjA=</Col>"))) << check.toStdString();
    EXPECT_EQ(check.count(QStringLiteral("<Col>")), 12);

    // Another user saves the order while this card shows it: this card's next save is refused, nothing of it is
    // written, and what it typed stays on the card.
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("UPDATE D_ServiceOrderHeader SET Comment = 'втори', C_User_Id "
                                                        "= 'SYSADMIN', C_Datetime = '20240401 10:00:00' WHERE Id = "
                                                        "'SO-2-1'")),
              0);
    h->Edit();
    h->FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("първи"));
    ui.ExpectMessage(mrOk, s("е записана от SYSADMIN"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_FALSE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Comment FROM D_ServiceOrderHeader WHERE Id = 'SO-2-1'")), s("втори"));
    EXPECT_EQ(h->FieldByName(QStringLiteral("Comment"))->AsString(), s("първи"));

    // A currency factor of 0 is refused before anything is sent.
    h->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(0);
    ui.ExpectMessage(mrOk, s("е 0"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_FALSE(card->pblSuccessSave);
    EXPECT_EQ(
        stored(QStringLiteral("SELECT printf('%.2f', CurrencyFactor) FROM D_ServiceOrderHeader WHERE Id = 'SO-2-1'")),
        QStringLiteral("1.00"));
    h->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1);

    // The parts' stock before posting (company 2 asks): a part line above its store's stock is named in the question,
    // No stops the posting and Yes lets it go on; with the setting 2 it is refused, with 0 not checked.
    ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SOL-2-1-2"))));
    l->Edit();
    l->FieldByName(QStringLiteral("Quantity_Base"))->SetAsFloat(9999);
    l->Post();
    ui.ExpectMessage(mrNo, s("C-00004"));
    EXPECT_FALSE(card->CheckItemQTYAvailable());
    ui.ExpectMessage(mrYes, s("C-00004"));
    EXPECT_TRUE(card->CheckItemQTYAvailable());
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_ServiceSetup SET PostSrvOrderUnderAvailQty = 2 WHERE Id = '2'")),
              0);
    ui.ExpectMessage(mrOk, s("C-00004"));
    EXPECT_FALSE(card->CheckItemQTYAvailable());
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_ServiceSetup SET PostSrvOrderUnderAvailQty = 0 WHERE Id = '2'")),
              0);
    EXPECT_TRUE(card->CheckItemQTYAvailable());
}

// The line group of SO-2-1 (196.93 wanted of 209.92: 6.1881 percent on its part and its labour line) against the
// labour line's maximum discount, for a user who may not exceed it: a maximum below the percent refuses the spread
// with err_LinesGroupOverMaxDiscount and every line keeps the values it had, in place, and the save stores them (the
// server's recalculation refuses it alike); a maximum above it lets the group reach its total.
TEST_F(ServiceOrderScreensTest, AGroupsDiscountAboveALinesMaximumIsRefusedAndTheLinesKeepTheirValues)
{
    const char *const figures[] = {"LineDiscount", "LineDiscountAmount", "TotalValue", "TotalValue_LCY"};
    struct TCase {
        double max;
        bool refused;
    };
    login();
    for (const TCase c : {TCase{6, true}, TCase{7, false}}) {
        SCOPED_TRACE(c.max);
        ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Users WHERE Id = 'DEMO' AND Comp_Id = '2' AND "
                                        "AllowOverMaxDiscount = 0")),
                  QStringLiteral("1"));
        ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("UPDATE D_ServiceOrderLine SET MaxDiscount = %1 WHERE "
                                                            "Id = 'SOL-2-1-4'")
                                                 .arg(c.max)),
                  0);
        auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        auto *card = FindOpenScreen<TfEdServiceOrder>();
        ASSERT_NE(card, nullptr);
        TDataSet *l = card->cdsDetail;
        TDataSet *w = card->cdsDetailSvr;
        // The lines as the card read them (the parts, then the labour), the second part current.
        const auto values = [l, w, &figures] {
            QStringList out;
            for (TDataSet *d : {l, w})
                for (d->First(); !d->Eof(); d->Next())
                    for (const char *f : figures)
                        out << QString::number(d->FieldByName(QString::fromLatin1(f))->AsFloat(), 'f', 4);
            return out;
        };
        const QStringList before = values();
        ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SOL-2-1-2"))));
        if (c.refused) ui.ExpectMessage(mrOk, s("групата редове \"Смяна на предни накладки\""));
        card->acReCalcDocument->Execute();
        Application()->ProcessMessages();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(l->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("SOL-2-1-2"));
        // The demo's group stands at 196.93 with its own discounts (10 percent on the part, none on the labour).
        double group = 0;
        QStringList discounts;
        for (TDataSet *d : {l, w})
            for (d->First(); !d->Eof(); d->Next())
                if (d->FieldByName(QStringLiteral("LinesDscr_id"))->AsString() == QStringLiteral("LD-2-1")) {
                    group += d->FieldByName(QStringLiteral("TotalValue"))->AsFloat();
                    discounts << QString::number(d->FieldByName(QStringLiteral("LineDiscount"))->AsFloat(), 'f', 4);
                }
        EXPECT_NEAR(group, 196.93, 0.001);
        if (c.refused) {
            EXPECT_EQ(values(), before);
            EXPECT_EQ(discounts, QStringList({QStringLiteral("10.0000"), QStringLiteral("0.0000")}));
        } else {
            EXPECT_EQ(discounts.size(), 2);
            EXPECT_EQ(discounts.value(1), QStringLiteral("6.1881"));
        }
        if (c.refused) ui.ExpectMessage(mrOk, s("групата редове"));
        card->acSave->Execute();
        Application()->ProcessMessages();
        EXPECT_TRUE(card->pblSuccessSave);
        EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%.4f', (SELECT sum(TotalValue) FROM D_ServiceOrderLine "
                                        "WHERE LinesDscr_id = 'LD-2-1'), LineDiscount) FROM D_ServiceOrderLine WHERE "
                                        "Id = 'SOL-2-1-4'")),
                  c.refused ? QStringLiteral("196.93/0.0000") : QStringLiteral("196.93/6.1881"));
        FreeScreens();
        Application()->ProcessMessages();
    }
}

// The worksheet of an order's line from the card: refused (with the message, nothing opened) while the lines hold a
// change; opened, it lists the line's sub-lines with their cost total and a new row takes the next number and the
// order's values. An item row's quantity that takes the free stock exactly shows the item information window, one
// below it none; a row of another kind never asks for the stock.
TEST_F(ServiceOrderScreensTest, TheLineWorksheetOpensFromASavedLineAndChecksTheItemsFreeStock)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    // The labour line on its page "Услуги", the page shown.
    TClientDataSet *l = card->cdsDetailSvr;
    ASSERT_NE(l, nullptr);
    card->pDetailHolder->SetActivePage(card->pDetailSvrPanel.get());
    ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SOL-2-1-4"))));
    l->Edit();
    l->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("x"));
    ui.ExpectMessage(mrOk, s("Запишете промените"));
    card->acShowSubDetail->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdSrvLineWorksheet>(), nullptr);
    l->Cancel();

    card->acShowSubDetail->Execute();
    Application()->ProcessMessages();
    auto *sheet = FindOpenScreen<TfEdSrvLineWorksheet>();
    ASSERT_NE(sheet, nullptr);
    TClientDataSet *rows = sheet->cdsMaster;
    EXPECT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(sheet->edtTotalValue->Text(), QStringLiteral("26.40"));
    rows->Append();
    EXPECT_EQ(rows->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 2);
    const QString taken = rows->FieldByName(QStringLiteral("Master_Id"))->AsString() + u'|' +
        rows->FieldByName(QStringLiteral("MasterLine_Id"))->AsString() + u'|' +
        rows->FieldByName(QStringLiteral("GenBusPostGroup_Id"))->AsString();
    EXPECT_EQ(taken,
              QStringLiteral("SO-2-1|SOL-2-1-4|") +
                  stored(QStringLiteral("SELECT COALESCE(t.GenBusPostGroup_Id, c.Gen_Bus_PostingGroup) FROM "
                                        "D_ServiceOrderHeader h LEFT JOIN N_ServiceOrderType t ON t.Comp_Id = "
                                        "h.Comp_Id AND t.Id = h.ServiceOrderType_Id LEFT JOIN N_Contragent c "
                                        "ON c.Comp_Id = h.Comp_Id AND c.Id = h.InvToContragent_Id WHERE h.Id = "
                                        "'SO-2-1'")));
    // The free stock of the item as the server counts it for the row: the store's stock less what orders and unposted
    // sales hold.
    // An item the workshop's store holds most of.
    const QString item =
        stored(QStringLiteral("SELECT Item_Id FROM G_LItemEntry WHERE Comp_Id = '2' AND BusinessGroup_Id = '2' GROUP "
                              "BY Item_Id ORDER BY sum(Quantity) DESC, Item_Id LIMIT 1"));
    ASSERT_FALSE(item.isEmpty());
    Variant figures;
    ASSERT_GT(dm->GetServerMethods()->GetItemParams(
                  VarArrayOf({Variant(1), Variant(item), Variant::Null(), Variant(QStringLiteral("бр.")),
                              Variant::Null(), Variant::Null(), Variant(QStringLiteral("1")), Variant::Null(),
                              Variant(0), Variant(Now()), Variant(0), Variant::Null(), Variant(1), Variant::Null()}),
                  figures),
              0);
    const double free = figures[figures.LowBound() + 2].ToDouble() - figures[figures.LowBound() + 11].ToDouble();
    ASSERT_GT(free, 1);
    struct Case {
        int type;
        double quantity;
        bool shown;
    } const cases[] = {{0, free, true}, {0, free - 1, false}, {1, free + 100, false}};
    for (const Case &c : cases) {
        rows->FieldByName(QStringLiteral("Type"))->SetAsInteger(c.type);
        rows->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(c.quantity);
        double left = 99;
        if (c.shown)
            ui.ExpectModal(
                [&left, item](TCustomForm *form) {
                    auto *info = dynamic_cast<TfItemInfo *>(form);
                    ASSERT_NE(info, nullptr);
                    EXPECT_EQ(info->dbeItem->Text(), item);
                    left = TfItemInfo::FloatValue(info->dbeDivide);
                    form->SetModalResult(mrOk);
                },
                QStringLiteral("TfItemInfo"));
        rows->FieldByName(QStringLiteral("Code"))->SetAsString(item);
        EXPECT_DOUBLE_EQ(rows->FieldByName(QStringLiteral("Quantity_Base"))->AsFloat(), c.quantity) << c.quantity;
        if (c.shown) EXPECT_DOUBLE_EQ(left, 0);
        rows->FieldByName(QStringLiteral("Code"))->Clear();
    }
    rows->Cancel();
    EXPECT_EQ(sheet->edtTotalValue->Text(), QStringLiteral("26.40"));
    // A row of another kind saved with the line's sub-lines.
    rows->Append();
    rows->FieldByName(QStringLiteral("Type"))->SetAsInteger(2);
    rows->FieldByName(QStringLiteral("Description"))->SetAsString(s("Боя"));
    rows->FieldByName(QStringLiteral("UnitCost"))->SetAsFloat(2.5);
    rows->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(2);
    rows->Post();
    EXPECT_EQ(sheet->edtTotalValue->Text(), QStringLiteral("31.40"));
    sheet->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(
        stored(QStringLiteral("SELECT group_concat(Line_No || ' ' || Type || ' ' || CostAmount, ',') FROM (SELECT "
                              "* FROM D_ServiceOrderLineSubDetail WHERE MasterLine_Id = 'SOL-2-1-4' ORDER BY "
                              "Line_No)")),
        QStringLiteral("1 0 26.4,2 2 5"));
}

// "Копирай в нова сервизна поръчка" of the posted list: asked, the posted order becomes a new open order with its own
// number of the order's series, its lines and its line group under new ids (the lines pointing at the copy), and its
// card opens on it; a posted order gone meanwhile is refused with the message, nothing written and no card opened.
TEST_F(ServiceOrderScreensTest, APostedOrderIsCopiedIntoANewOpenOrderWithItsLinesAndGroups)
{
    stored(QStringLiteral("SELECT 1"));   // the peeking session
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO D_PostServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                  "OrderNo, DocumentDate, PostingDate, PostKind, ServiceOrderType_Id, Contragent_Id, "
                  "InvToContragent_Id, SrvItem_Id, CustomerComplain, Currency_Id, TotalValue_LCY) VALUES ('PSO-C-1', "
                  "'2', '2', 'SO2', 'СП-П-1', 'СП00000009', '20240401', '20240402', 2, 'РЕМ', '7', '7', 'АС000001', "
                  "'Скърцане', 'BGN', 80);"
                  "INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, Description, Measure_Id, "
                  "TotalValueWithoutDisc, TotalVATWithoutDisc, Discount, TotalCost, TotalCostVAT) VALUES ('LD-C-1', "
                  "'2', 'PSO-C-1', 'Спирачки', 'к-т', 80, 96, 0, 80, 96);"
                  "INSERT INTO D_PostServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                  "Quantity, Quantity_Base, UnitPrice, TotalValue_LCY, LinesDscr_id) VALUES ('PSL-C-1', '2', "
                  "'PSO-C-1', 1, 1, 'C-00010', 'Маслен филтър', 2, 2, 20, 40, 'LD-C-1'), ('PSL-C-2', '2', 'PSO-C-1', "
                  "2, 3, 'СУ000005', 'Смяна масло', 1, 1, 40, 40, NULL)")),
              0);
    login();
    auto *list = openFromMenu<TfBrPostSrvItemOrder>("Приключени сервизни поръчки", 10490);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PSO-C-1"))));
    const QString before = stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader"));
    ui.ExpectMessage(mrOk, s("нова сервизна поръчка"));
    list->acGenerateNewServiceOrder->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    const QString id = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_EQ(id.size(), 32);
    // The part on "Артикули", the labour on "Услуги".
    EXPECT_EQ(card->cdsDetail->RecordCount(), 1);
    EXPECT_EQ(card->cdsDetailSvr->RecordCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader")).toInt(), before.toInt() + 1);
    EXPECT_EQ(
        stored(QStringLiteral("SELECT WorkStatus || '|' || CustomerComplain || '|' || SrvItem_Id || '|' || "
                              "(DocumentNo LIKE 'СП%') || '|' || (DocumentNo <> 'СП00000009') || '|' || C_User_Id "
                              "FROM D_ServiceOrderHeader WHERE Id = '%1'")
                   .arg(id)),
        s("0|Скърцане|АС000001|1|1|DEMO"));
    // The lines are new rows; the part points at the group's copy, which names the new order.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(x, ',') FROM (SELECT l.Line_No || ' ' || l.Code || ' ' || "
                                    "(l.Id NOT LIKE 'PSL-%') || ' ' || ifnull(g.Description, '-') AS x FROM "
                                    "D_ServiceOrderLine l LEFT JOIN D_ServiceOrderLinesDescription g ON g.Id = "
                                    "l.LinesDscr_id AND g.Master_id = l.Master_Id WHERE l.Master_Id = '%1' ORDER BY "
                                    "l.Line_No)")
                         .arg(id)),
              s("1 C-00010 1 Спирачки,2 СУ000005 1 -"));
    card->Close();
    Application()->ProcessMessages();

    // Gone meanwhile: refused, nothing written, no card.
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("DELETE FROM D_PostServiceOrderLine WHERE Master_Id = 'PSO-C-1'; DELETE FROM "
                                 "D_PostServiceOrderHeader WHERE Id = 'PSO-C-1'")),
              0);
    ui.ExpectMessage(mrOk, s("нова сервизна поръчка"));
    ui.ExpectMessage(mrOk, s("не могат да бъдат копирани"));
    list->acGenerateNewServiceOrder->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdServiceOrder>(), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader")).toInt(), before.toInt() + 1);
}

// "Добавяне на авансови плащания" offers the advances of the order's bill-to customer (not of its customer) on the
// sales advance account; the one chosen becomes a deduction line (Type 2) at what is open on it. On an order whose
// currency factor is 0 the choice is refused and no line is written.
TEST_F(ServiceOrderScreensTest, TheBillToCustomersAdvancesBecomeDeductionLinesAndAFactorOfZeroIsRefused)
{
    {
        Database db;
        db.Open(root + QStringLiteral("server.db"), QString());
        db.ExecScript(
            s("UPDATE C_SalesSetup SET AdvancePaymentAccount = '411' WHERE Id = '2';"
              "INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, C_User_Id, C_datetime) VALUES "
              "(9901, '2', 'K-9901', 'Платец ООД', 'SYSADMIN', '20240110');"
              "UPDATE D_ServiceOrderHeader SET InvToContragent_Id = '9901' WHERE Id = 'SO-2-2';"
              "INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, ReferenceType, Reference_Id, "
              "DocumentNo, DocumentDate) VALUES ('АВ-П', '2', '411', 'Аванс на платеца', 0, '9901', 'АП-0001', "
              "'20240301'), ('АВ-К', '2', '411', 'Аванс на клиента', 0, '7', 'АП-0002', '20240301');"
              "INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, PostingDate, AccountType, Account_Id, Bal_AccountType, "
              "Bal_Account_Id, Amount, Amount_LCY, Annul, AccountDimension_Id, BalAccountDimension_Id) VALUES "
              "('AP-П', '2', '20240301', 3, 'КАСА', 2, '411', 300, 300, 0, NULL, 'АВ-П'), "
              "('AP-К', '2', '20240301', 3, 'КАСА', 2, '411', 100, 100, 0, NULL, 'АВ-К')"));
    }
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-2"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->acAddAdvancePayment->Visible());
    TDataSet *h = card->cdsMaster;
    TDataSet *l = card->cdsDetail;
    const int before = l->RecordCount();
    for (const bool zeroFactor : {true, false}) {
        SCOPED_TRACE(zeroFactor ? "a factor of 0" : "a factor of 1");
        if (zeroFactor) {
            h->Edit();
            h->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(0);
        } else {
            h->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1);
            h->Post();
        }
        card->acAddAdvancePayment->Execute();
        Application()->ProcessMessages();
        auto *picker = FindOpenScreen<TfEdGenerateAdvancePayment>();
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->cdsMaster->RecordCount(), 1);
        EXPECT_EQ(picker->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), s("АВ-П"));
        EXPECT_EQ(picker->cdsMaster->FieldByName(QStringLiteral("sAmount"))->AsString(), QStringLiteral("300"));
        if (zeroFactor) ui.ExpectMessage(mrOk, s("Курсът на валутата"));
        picker->acMarkAll->Execute();
        picker->btnOk->Click();
        Application()->ProcessMessages();
        if (FindOpenScreen<TfEdGenerateAdvancePayment>()) FindOpenScreen<TfEdGenerateAdvancePayment>()->Close();
        Application()->ProcessMessages();
        if (zeroFactor) {
            EXPECT_EQ(l->RecordCount(), before);
            continue;
        }
        if (l->State() == dsInsert) l->Post();
        ASSERT_EQ(l->RecordCount(), before + 1);
        ASSERT_TRUE(l->Locate(QStringLiteral("AccountDimension_Id"), Variant(s("АВ-П")), {}));
        EXPECT_EQ(l->FieldByName(QStringLiteral("Type"))->AsInteger(), 2);
        EXPECT_EQ(l->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("411"));
        EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("Quantity"))->AsFloat(), -1.0);
        EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 300.0);
        EXPECT_LT(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 0.0);
    }
    card->acCancel->Execute();
}

// "Генериране на авансово плащане" opens a new advance payment filled from the order by the company's copy template:
// the bill-to customer, the business group and the order's number on its line, unsaved and no longer the order's;
// with a second template of the company nothing opens and the three-part message says why. Without the sales setup
// (its advance account) the choice of advances is refused and no choice is left pending for a later selection.
TEST_F(ServiceOrderScreensTest, ANewAdvancePaymentIsMadeFromTheOrderByItsCopyTemplate)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->acGenerateAdvancePayment->Visible());
    const QString saleDocuments = QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Comp_Id = '2'");
    const QString documentsBefore = stored(saleDocuments);
    card->acGenerateAdvancePayment->Execute();
    Application()->ProcessMessages();
    auto *advance = FindOpenScreen<TfEdSaleAdvancePayment>();
    ASSERT_NE(advance, nullptr);
    EXPECT_EQ(advance->GetFormCaller(), nullptr);
    EXPECT_EQ(advance->cdsMaster->State(), dsInsert);
    EXPECT_EQ(advance->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("7"));
    EXPECT_EQ(advance->cdsMaster->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString(), QStringLiteral("2"));
    ASSERT_GE(advance->cdsDetail->RecordCount() + (advance->cdsDetail->State() == dsInsert ? 1 : 0), 1);
    EXPECT_EQ(advance->cdsDetail->FieldByName(QStringLiteral("Description2"))->AsString(), s("СП00000001"));
    EXPECT_EQ(stored(saleDocuments), documentsBefore) << "nothing is saved for the user";
    advance->acCancel->Execute();
    advance->Close();
    Application()->ProcessMessages();
    ASSERT_EQ(FindOpenScreen<TfEdSaleAdvancePayment>(), nullptr);

    ASSERT_TRUE(peek);
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id) VALUES "
                  "('CT-10481-11051-2B', '2', 'Втори шаблон', 10481, 11051); "
                  "DELETE FROM C_SalesSetup WHERE Id = '2'")),
              0);
    ui.ExpectMessage(mrOk,
                     s("Не е намерен шаблон за копиране!\nНе е намерен запис в базата или е намерен повече от един!"));
    card->acGenerateAdvancePayment->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdSaleAdvancePayment>(), nullptr);

    ui.ExpectMessage(mrOk, s("Не е избрана сметка за авансово плащане"));
    card->acAddAdvancePayment->Execute();
    Application()->ProcessMessages();
    EXPECT_FALSE(card->bAdvanceSelectedRecords);
    EXPECT_EQ(FindOpenScreen<TfEdGenerateAdvancePayment>(), nullptr);
    card->acCancel->Execute();
}

// An order whose type sells at unit cost (СП00000002 of company 2, type ВЪТР) posted from its card (F6): no kind is
// asked, its part goes to its line's sub-details at the item's cost and the order is posted without invoice (kind 2),
// its part out of the store at cost; the books have no fault.
TEST_F(ServiceOrderScreensTest, AnOrderAtUnitCostIsPostedWithoutAskingItsPartsInTheSubDetails)
{
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_ServiceSetup SET PostSrvOrderUnderAvailQty = 0 WHERE Id = '2'")),
              0);
    Database books;
    books.Open(root + QStringLiteral("server.db"), QString());
    TLedgerCheck ledger(books);
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-2"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("SrvType_SaleWithUnitCost"))->AsInteger(), 1);
    bool asked = false;
    ui.OnUnscriptedModal = [&asked](TCustomForm *f) {
        if (f->ClassName() != QLatin1String("TfSelectOption")) return false;
        asked = true;
        f->SetModalResult(mrCancel);
        return true;
    };
    ui.ExpectMessage(mrYes);
    ui.ExpectMessage(mrOk, s("е приключена"));
    card->acPostDocument->Execute();
    Application()->ProcessMessages();
    ui.OnUnscriptedModal = nullptr;
    EXPECT_FALSE(asked);
    EXPECT_EQ(stored(QStringLiteral("SELECT PostKind || ':' || (Invoice_Id IS NULL) FROM D_PostServiceOrderHeader "
                                    "WHERE Id = 'SO-2-2'")),
              QStringLiteral("2:1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(d.Code || ':' || d.Type || ':' || printf('%.2f', d.CostAmount "
                                    "- i.UnitCost)) FROM D_ServiceOrderLineSubDetail d JOIN N_Item i ON i.Comp_Id = "
                                    "d.Comp_Id AND i.Id = d.Code WHERE d.MasterLine_Id = 'SOL-2-2-1'")),
              QStringLiteral("C-00005:0:0.00"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LItemEntry WHERE Document_Id = 'SO-2-2'")),
              QStringLiteral("1"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The checks before an invoice paid at once look at the customer the invoice goes to, not at the vehicle's owner: a
// bill-to customer with a wrong BULSTAT is asked about (No: nothing posted) whatever the owner's; a right one posts
// the order (paid by bank: no receipt) though the owner's is wrong.
TEST_F(ServiceOrderScreensTest, TheSaleChecksOfAPaidOrderReadTheBillToCustomer)
{
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_ServiceSetup SET PostSrvOrderUnderAvailQty = 0 WHERE Id = '2'; "
                                 "INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, C_User_Id, C_datetime) VALUES "
                                 "(9902, '2', 'K-9902', 'Платец ЕООД', 'SYSADMIN', '20240110'); "
                                 "UPDATE D_ServiceOrderHeader SET InvToContragent_Id = '9902' WHERE Id = 'SO-2-1'")),
              0);
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    struct Case {
        const char *owner, *billTo;
        bool asked, posted;
    } cases[] = {{"123456786", "123456787", true, false}, {"123456787", "831902088", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.billTo);
        ASSERT_EQ(peek->S().ExecuteSQLScript(
                      QStringLiteral("UPDATE N_Contragent SET BULSTAT = '%1' WHERE Comp_Id = '2' AND Id = '7'; "
                                     "UPDATE N_Contragent SET BULSTAT = '%2' WHERE Comp_Id = '2' AND Id = '9902'")
                          .arg(QString::fromLatin1(c.owner), QString::fromLatin1(c.billTo))),
                  0);
        list->acRefresh->Execute();
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        auto *card = FindOpenScreen<TfEdServiceOrder>();
        ASSERT_NE(card, nullptr);
        ui.OnUnscriptedModal = [](TCustomForm *f) {
            if (f->ClassName() != QLatin1String("TfSelectOption")) return false;
            f->SetModalResult(mrOk);   // the first kind: invoice and payment
            return true;
        };
        ui.ExpectMessage(mrYes);
        if (c.asked) ui.ExpectMessage(mrNo, s("сгрешен идентиф"));
        if (c.posted) ui.ExpectMessage(mrOk, s("е приключена"));
        card->acPostDocument->Execute();
        Application()->ProcessMessages();
        ui.OnUnscriptedModal = nullptr;
        for (const TShownItem &i : ui.Shown())
            EXPECT_FALSE(i.Box.Text.contains(s("Фискалният бон не е отпечатан"))) << i.Box.Text.toStdString();
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Id = 'SO-2-1' AND "
                                        "PostKind = 0")),
                  c.posted ? QStringLiteral("1") : QStringLiteral("0"));
        if (auto *open = FindOpenScreen<TfEdServiceOrder>()) {
            open->acCancel->Execute();
            open->Close();
            Application()->ProcessMessages();
        }
    }
}

// The header's customers on a new order: the vehicle chosen first gives both customers its owner; a customer chosen
// first is the one invoiced too, and the vehicle keeps it; an invoiced customer chosen first is the customer too. An
// empty payment method takes the invoiced customer's. No question is asked while the order has no part lines.
TEST_F(ServiceOrderScreensTest, TheVehicleAndEachCustomerFillTheCustomersTheOrderLacks)
{
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, PaymentMethodCode, C_User_Id, C_datetime) "
                  "VALUES (9903, '2', 'K-9903', 'Автопарк ООД', 'В БРОЙ', 'SYSADMIN', '20240110')")),
              0);
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    struct Case {
        const char *first, *value;   // the header field set first and its value
        const char *customer, *invoiced, *payMethod;
    } cases[] = {
        {"SrvItem_Id", "АС000001", "7", "7", nullptr},
        {"Contragent_Id", "9903", "9903", "9903", "В БРОЙ"},
        {"InvToContragent_Id", "9903", "9903", "9903", "В БРОЙ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        list->acInsertRecord->Execute();
        Application()->ProcessMessages();
        auto *card = FindOpenScreen<TfEdServiceOrder>();
        ASSERT_NE(card, nullptr);
        TDataSet *h = card->cdsMaster;
        ASSERT_TRUE(h->FieldByName(QStringLiteral("Contragent_Id"))->IsNull());
        ASSERT_TRUE(h->FieldByName(QStringLiteral("InvToContragent_Id"))->IsNull());
        h->FieldByName(QStringLiteral("PayMethod_Id"))->Clear();
        // A vehicle with a warning note says it.
        if (QString::fromUtf8(c.value) == s("АС000001")) ui.ExpectMessage(mrOk, s("Клиентът иска старите части."));
        h->FieldByName(QString::fromLatin1(c.first))->SetAsString(s(c.value));
        // The vehicle chosen afterwards keeps the customers.
        h->FieldByName(QStringLiteral("SrvItem_Id"))->SetAsString(s("АС000002"));
        EXPECT_EQ(h->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), s(c.customer));
        EXPECT_EQ(h->FieldByName(QStringLiteral("InvToContragent_Id"))->AsString(), s(c.invoiced));
        // The header shows the customer invoiced by its code and name.
        EXPECT_EQ(
            h->FieldByName(QStringLiteral("InvCntr_Name"))->AsString(),
            stored(
                QStringLiteral("SELECT Name FROM N_Contragent WHERE Comp_Id = '2' AND Id = '%1'").arg(s(c.invoiced))));
        const QString method = c.payMethod ? s(c.payMethod)
                                           : stored(QStringLiteral("SELECT PaymentMethodCode FROM N_Contragent WHERE "
                                                                   "Comp_Id = '2' AND Id = '7'"));
        EXPECT_FALSE(method.isEmpty());
        EXPECT_EQ(h->FieldByName(QStringLiteral("PayMethod_Id"))->AsString(), method);
        EXPECT_EQ(ui.PendingExpectations(), 0);
        card->acCancel->Execute();
        card->Close();
        Application()->ProcessMessages();
    }
    // The one message is the warning note of the vehicle АС000001.
    ASSERT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), 1);
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox)[0].Box.Text, s("Клиентът иска старите части."));
}

// A new invoiced customer of an order with part lines is asked about (queChangeContragent): No keeps the hand-set
// price of the part, Yes prices it again by the price lookup; the customer stays who it was.
TEST_F(ServiceOrderScreensTest, ANewInvoicedCustomerAsksBeforeTheLinesArePricedAgain)
{
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, PaymentMethodCode, C_User_Id, C_datetime) "
                  "VALUES (9903, '2', 'K-9903', 'Автопарк ООД', 'В БРОЙ', 'SYSADMIN', '20240110')")),
              0);
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    struct Case {
        TModalResult answer;
        double price;
    } cases[] = {{mrNo, 50.0}, {mrYes, 31.90}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.price);
        ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                      "UPDATE D_ServiceOrderLine SET UnitPrice = 50, OriginalPrice = 50, LineDiscount = 0, "
                      "OriginalDiscount = 0 WHERE Id = 'SOL-2-1-1'")),
                  0);
        list->acRefresh->Execute();
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        auto *card = FindOpenScreen<TfEdServiceOrder>();
        ASSERT_NE(card, nullptr);
        TDataSet *l = card->cdsDetail;
        ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SOL-2-1-1"))));
        ASSERT_DOUBLE_EQ(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 50.0);
        ui.ExpectMessage(c.answer, s("При промяна на контрагент"));
        card->cdsMaster->Edit();
        card->cdsMaster->FieldByName(QStringLiteral("InvToContragent_Id"))->SetAsString(QStringLiteral("9903"));
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("7"));
        ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SOL-2-1-1"))));
        EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), c.price);
        card->acCancel->Execute();
        card->Close();
        Application()->ProcessMessages();
    }
}

// A labour line's service takes the norm hours of the order's vehicle's make and model (0.6 and 0.7 for the two
// makes of the oil change); a service without such a row keeps its own norm; a line the card writes itself (a
// recalculation's) keeps its price but still takes the norm hours. An odometer value below the vehicle's is warned
// about and kept.
TEST_F(ServiceOrderScreensTest, LabourTakesTheMakeAndModelsNormHoursAndALowOdometerIsWarnedAbout)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    struct Case {
        const char *vehicle, *service;
        double hours;
    } cases[] = {{"АС000001", "СУ000005", 0.6}, {"АС000002", "СУ000005", 0.7}, {"АС000002", "СУ000006", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vehicle);
        list->acInsertRecord->Execute();
        Application()->ProcessMessages();
        auto *card = FindOpenScreen<TfEdServiceOrder>();
        ASSERT_NE(card, nullptr);
        TDataSet *h = card->cdsMaster;
        TDataSet *l = card->cdsDetail;
        h->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("7"));
        if (QString::fromUtf8(c.vehicle) == s("АС000001")) ui.ExpectMessage(mrOk, s("Клиентът иска старите части."));
        h->FieldByName(QStringLiteral("SrvItem_Id"))->SetAsString(s(c.vehicle));
        const double own =
            stored(QStringLiteral("SELECT Norm FROM N_Service WHERE Comp_Id = '2' AND Id = '%1'").arg(s(c.service)))
                .toDouble();
        const double hours = c.hours > 0 ? c.hours : own;
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM R_ServiceNormHour r JOIN N_SrvItem v ON v.Comp_Id = "
                                        "r.Comp_Id AND v.Make_Id = r.Make_Id AND v.Model_Id = r.Model_Id WHERE "
                                        "r.Comp_Id = '2' AND v.Id = '%1' AND r.Service_Id = '%2'")
                             .arg(s(c.vehicle), s(c.service))),
                  c.hours > 0 ? QStringLiteral("1") : QStringLiteral("0"));
        l->Append();
        l->FieldByName(QStringLiteral("Type"))->SetAsInteger(3);
        l->FieldByName(QStringLiteral("Code"))->SetAsString(s(c.service));
        EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("Quantity"))->AsFloat(), hours);
        EXPECT_NEAR(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(),
                    hours * l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 0.005);
        if (c.hours > 0) {
            EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("Norm"))->AsFloat(), c.hours);
            // Written by the card itself: the price stays, the hours come again.
            l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(3);
            l->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(11);
            card->pblInFieldChange = true;
            l->FieldByName(QStringLiteral("Code"))->SetAsString(QString());
            l->FieldByName(QStringLiteral("Code"))->SetAsString(s(c.service));
            card->pblInFieldChange = false;
            EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("Quantity"))->AsFloat(), c.hours);
            EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 11);
        }
        l->Post();
        // The odometer: below the vehicle's reading warned and kept, above it silent.
        const double reading =
            stored(QStringLiteral("SELECT CounterValue FROM N_SrvItem WHERE Comp_Id = '2' AND Id = '%1'")
                       .arg(s(c.vehicle)))
                .toDouble();
        ASSERT_GT(reading, 100);
        ui.ExpectMessage(mrOk, s("Показанието на брояча е по-малко"));
        h->FieldByName(QStringLiteral("CounterValue"))->SetAsFloat(reading - 100);
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_DOUBLE_EQ(h->FieldByName(QStringLiteral("CounterValue"))->AsFloat(), reading - 100);
        h->FieldByName(QStringLiteral("CounterValue"))->SetAsFloat(reading + 100);
        card->acCancel->Execute();
        card->Close();
        Application()->ProcessMessages();
    }
}

// The invoice's sub-type chosen on an order with lines: its invoice series, posted invoice series and payment method
// are the order's (never the order's own series), then queReCalculateDiscount: No keeps the hand-set price, Yes
// prices the part again. A sub-type the company lacks is said (err_EmptySubDocument) and copies nothing.
TEST_F(ServiceOrderScreensTest, TheInvoicesSubTypeGivesItsSeriesAndPaymentMethodAndRepricesAfterAsking)
{
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_SubDocument SET Series_Id = 'SRI2', Post_Series_Id = 'PSRI2', PaymentMethod = 'В БРОЙ' "
                  "WHERE Comp_Id = '2' AND Id = '131'")),
              0);
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    struct Case {
        const char *subType;
        bool known;
        TModalResult answer;
        double price;
    } cases[] = {{"131", true, mrNo, 50.0}, {"131", true, mrYes, 31.90}, {"999", false, mrNo, 50.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.subType) + (c.answer == mrYes ? " yes" : " no"));
        ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                      "UPDATE D_ServiceOrderLine SET UnitPrice = 50, OriginalPrice = 50, LineDiscount = 0, "
                      "OriginalDiscount = 0 WHERE Id = 'SOL-2-1-1'; UPDATE D_ServiceOrderHeader SET InvoiceSerie_Id "
                      "= NULL, PostInvoiceSerie_Id = NULL, PayMethod_Id = 'БАНКА' WHERE Id = 'SO-2-1'")),
                  0);
        list->acRefresh->Execute();
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        auto *card = FindOpenScreen<TfEdServiceOrder>();
        ASSERT_NE(card, nullptr);
        TDataSet *h = card->cdsMaster;
        if (!c.known) ui.ExpectMessage(mrOk, s("Не е въведен подвид документ"));
        ui.ExpectMessage(c.answer, s("Да се преизчислят ли цените"));
        h->Edit();
        h->FieldByName(QStringLiteral("DocSubType_Id"))->SetAsString(QString::fromLatin1(c.subType));
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(h->FieldByName(QStringLiteral("Series_Id"))->AsString(), QStringLiteral("SO2"));
        EXPECT_EQ(h->FieldByName(QStringLiteral("InvoiceSerie_Id"))->AsString(),
                  c.known ? QStringLiteral("SRI2") : QString());
        EXPECT_EQ(h->FieldByName(QStringLiteral("PostInvoiceSerie_Id"))->AsString(),
                  c.known ? QStringLiteral("PSRI2") : QString());
        EXPECT_EQ(h->FieldByName(QStringLiteral("PayMethod_Id"))->AsString(), c.known ? s("В БРОЙ") : s("БАНКА"));
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SOL-2-1-1"))));
        EXPECT_DOUBLE_EQ(card->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), c.price);
        card->acCancel->Execute();
        card->Close();
        Application()->ProcessMessages();
    }
}

// A new order made from the card of an order with lines: its customers and vehicle ask nothing and touch none of
// the lines the card showed before.
TEST_F(ServiceOrderScreensTest, ANewOrderFromACardWithLinesTakesItsCustomersWithoutTouchingTheOldLines)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    ASSERT_GT(card->cdsDetail->RecordCount(), 0);
    const QString before = stored(QStringLiteral("SELECT group_concat(Id || ':' || UnitPrice || ':' || "
                                                 "GenBusPostGroup_Id, ',') FROM D_ServiceOrderLine WHERE Master_Id = "
                                                 "'SO-2-1'"));
    card->acInsertRecord->Execute();
    Application()->ProcessMessages();
    TDataSet *h = card->cdsMaster;
    ASSERT_EQ(h->State(), dsInsert);
    h->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("7"));
    // The vehicle's warning note is said.
    ui.ExpectMessage(mrOk, s("Клиентът иска старите части."));
    h->FieldByName(QStringLiteral("SrvItem_Id"))->SetAsString(s("АС000001"));
    h->FieldByName(QStringLiteral("DocSubType_Id"))->SetAsString(QStringLiteral("130"));
    EXPECT_EQ(h->FieldByName(QStringLiteral("InvToContragent_Id"))->AsString(), QStringLiteral("7"));
    // The one message is the warning note of the vehicle АС000001.
    ASSERT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), 1);
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox)[0].Box.Text, s("Клиентът иска старите части."));
    card->acCancel->Execute();
    card->Close();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id || ':' || UnitPrice || ':' || GenBusPostGroup_Id, ',') "
                                    "FROM D_ServiceOrderLine WHERE Master_Id = 'SO-2-1'")),
              before);
}

}   // namespace ServiceOrderScreensTestUnit
