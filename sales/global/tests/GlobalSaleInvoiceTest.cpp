// The global sale invoices against the real application server on the demo database (the posted invoices GSRC-1-0001
// to -0003 of contragent 1 with 100.00, 250.50 and 49.50, the global invoices GSH-1-0001 and -0002): the picker of
// posted invoices (10730) sums its ticks, hands over the lines of the ticked invoices with the quantity chosen and
// takes ticked invoices out of global invoices; the card (10711) protects lines taken from a source and follows its
// sub-type and contragent; the list (10710) posts and deletes through the server. The server's routines are the
// package's own, wrapped so that what they were handed is seen and a refusal can be made.
#include "sales/global/uBrGlobalSaleInvoice.h"
#include "sales/global/uEdGlobalSaleInvoice.h"

#include "appserver/db/Database.h"
#include "base/forms/DeviceFactories.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "device/fiscal/tests/FakeReader.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "appserver/db/ProcedureRegistry.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/formbases/uBrPostDocumentSelect.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/uSelectOptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportPages.h"
#include "platform/report/ReportPrinters.h"
#include "testkit/KeepingPrinters.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace GlobalSaleInvoiceTestUnit {

struct TCashPrint {
    QString DocId, DocumentNo;
    Variant Payments;
    int PrintMode;
    bool Invoice;
};
QList<TCashPrint> *cashPrints = nullptr;

class TfBrGlobalSaleInvoiceProbe : public TfBrGlobalSaleInvoice {
public:
    using TfBrGlobalSaleInvoice::TfBrGlobalSaleInvoice;
    bool DoCashPrint(const QString &DocId, const QString &, const QString &DocumentNo, const Variant &Payments,
                     int PrintMode, bool IsInvoice) override
    {
        cashPrints->append({DocId, DocumentNo, Payments, PrintMode, IsInvoice});
        return true;
    }
};

// What the wrapped routines were handed, and the documents whose post is refused.
struct TServerSide {
    QMutex lock;
    QList<QList<Variant>> calls;   // routine name first, then its arguments
    QStringList refusePost;
};

namespace {

// A user who says yes to every question and OK to every message; what was shown is kept.
class TAnsweringUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    QStringList Shown;
};

std::shared_ptr<ProcedureRegistry> wrapped(const std::shared_ptr<TServerSide> &Side)
{
    const QStringList own = {QStringLiteral("srv_PostGlobalDoc"), QStringLiteral("srv_ReplaceDocsFromGlobal"),
                             QStringLiteral("srv_DeleteGlobalDoc")};
    auto r = std::make_shared<ProcedureRegistry>();
    for (const SqlRoutineEntry *e : ProcedureRegistry::Standard().Entries()) {
        const bool mine = own.contains(e->name, Qt::CaseInsensitive);
        switch (e->kind) {
        case SqlRoutineKind::Procedure:
            if (!mine) {
                r->AddProcedure(e->name, e->minArgs, e->maxArgs, e->routine);
                break;
            }
            r->AddProcedure(e->name, e->minArgs, e->maxArgs,
                            [Side, name = e->name, routine = e->routine](Database &db, const QList<Variant> &args) {
                                {
                                    QMutexLocker hold(&Side->lock);
                                    QList<Variant> seen{Variant(name)};
                                    seen.append(args);
                                    Side->calls.append(seen);
                                    if (name == QLatin1String("srv_PostGlobalDoc") &&
                                        Side->refusePost.contains(VarToStr(args.value(4))))
                                        throw ESqlError(QStringLiteral("Отказано от проверката на теста"));
                                }
                                return routine(db, args);
                            });
            break;
        case SqlRoutineKind::TableFunction:
            r->AddTableFunction(e->name, e->minArgs, e->maxArgs, e->routine);
            break;
        case SqlRoutineKind::ScalarFunction:
            r->AddScalarFunction(e->name, e->minArgs, e->maxArgs, e->scalar);
            break;
        case SqlRoutineKind::None:
            break;
        }
    }
    return r;
}

class GlobalSaleInvoiceTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        cashPrints = &printed;
        SetUpClient(QStringLiteral("global-sale"));
        if (HasFatalFailure()) return;
        server->Stop();
        {
            Database db;
            db.Open(server->DbPath());
            // A third global invoice of contragent 1 for the list, and an empty one for the card to fill.
            db.Query(QStringLiteral(
                "INSERT INTO D_GlobalSaleHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, "
                "DocumentDate, Contragent_Id, PayMethod_Id, Currency_Id, GenBusPostGroup_Id, VATBusPostGroup_Id) "
                "VALUES ('GSH-T-3', '1', '1', 'ГЛОБ', 'GLB', '20240605', '1', 'БАНКА', 'BGN', 'ВЪТР', 'ВЪТР'), "
                "('GSH-T-4', '1', '1', 'ГЛОБ', 'GLB', '20240606', '1', 'БАНКА', 'BGN', 'ВЪТР', 'ВЪТР')"));
            db.Query(QStringLiteral("INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Code, Quantity, "
                                    "UnitPrice, VATPercent, TotalValue_LCY) VALUES "
                                    "('GSL-T-3', '1', 'GSH-T-3', 1, 'A-1003', 2, 10, 20, 20), "
                                    "('GSL-T-2', '1', 'GSH-1-0002', 1, 'A-1003', 1, 10, 20, 10)"));
            // The picker offers invoices outside the VAT ledger only: the demo's first three of contragent 1 are
            // taken out of it here, so that their returned quantities can be chosen.
            db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET DoNotIncInVATLedger = 1 WHERE Id IN "
                                    "('GSRC-1-0001', 'GSRC-1-0002', 'GSRC-1-0003')"));
            db.Query(QStringLiteral("DELETE FROM G_VATDocument WHERE Document_Id IN ('GSRC-1-0001', 'GSRC-1-0002', "
                                    "'GSRC-1-0003')"));
            // A fractional VAT rate for the price basis conversion.
            db.Query(QStringLiteral("INSERT INTO G_VATPostingSetup (Comp_Id, VATBus_PostingGroup, "
                                    "VATProd_PostingGroup, VATPercent, VATCalculationType, SalesVATLedger) VALUES "
                                    "('1', 'ВЪТР', 'ДДС95', 9.5, 0, 1)"));
            // The demo user's rights group may post the global invoices here.
            db.Query(QStringLiteral(
                "UPDATE N_UserRightsDetail SET FinishRight = 1 WHERE Comp_Id = '1' AND Master_Id = 'SALES' "
                "AND Object_Id IN (10710, 10711)"));
        }
        server->Options().Procedures = wrapped(side);
        server->Start();
        writeIni();
        // The list with its receipts recorded, beside the package's own classes.
        if (!GetRegisterFormClass(QStringLiteral("TfBrGlobalSaleInvoiceProbe")))
            RegisterFormClass<TfBrGlobalSaleInvoiceProbe>(QStringLiteral("the global invoices' list of the tests"));
        login();
        if (HasFatalFailure()) return;
        GetFromDataObject(QStringLiteral("10710"), 0)->FormClass = QStringLiteral("TfBrGlobalSaleInvoiceProbe");
    }
    void TearDown() override
    {
        FreeScreens();
        SetUIService(&ui);
        cashPrints = nullptr;
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The picker over the posted invoices of contragent 1, with the first default value and a template.
    TfBrPostDocumentSelect *openPicker(const QString &mode = QStringLiteral("SaleInvoice"), int kind = 2,
                                       bool withTemplate = true)
    {
        TSelectionList selection;
        if (withTemplate) selection << sourceTemplate();
        TDefaultValues defaults;
        defaults.append({mode, Variant(kind)});
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_SaleInvoiceHeader.Contragent_Id")),
                                    Variant(QStringLiteral("=")), Variant(QStringLiteral("1")), Variant(QString())})});
        EXPECT_EQ(RequestForm(10730, {so_SelectMulty}, filter, Variant::Null(), Variant::Null(), &selection, defaults),
                  0);
        return FindOpenScreen<TfBrPostDocumentSelect>();
    }
    // The 34 target names of the sale invoice lines (SrcLine_Id last), with no target field.
    static TRecordLine sourceTemplate()
    {
        const QStringList names =
            QStringLiteral("Type,Description,Measure_Id,PriceIncludingVat,Quantity,UnitPrice,UnitCost_ACY,"
                           "UnitCost_LCY,LineDiscount,Code,VATPercent,Description2,ReturnedQty,QtyPerUnit,"
                           "Quantity_Base,VATProdPostGroup_Id,InventoryPostGroup_Id,GenProdPostGroup_Id,"
                           "vServiceItem_Id,PartNo,SerialNo,Currency_Id,DeprBook_Id,ItemType,"
                           "AccountDimension_Id,VAT0Type,ApplToLeasingPlan_Id,LeasingType,"
                           "ApplToItemEntry_Id,VATCalculationType,VATLedger,MaxDiscount,ExpiryDate,SrcLine_Id")
                .split(QLatin1Char(','));
        TRecordLine line;
        for (const QString &n : names) {
            TFieldSet s;
            s.CDSIndex = 1;
            s.FieldName = n;
            line << s;
        }
        return line;
    }
    static bool gotoRow(TDataSet *ds, const char *field, const QString &value)
    {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QString::fromLatin1(field))->AsString() == value) return true;
        return false;
    }
    // A left click on the current row's cell of the column.
    static void click(TfBrPostDocumentSelect *p, const char *field)
    {
        const QList<TDBGridColumn> columns = p->dbgMaster->Columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].FieldName == QLatin1String(field)) p->dbgMaster->SetSelectedIndex(i);
        ASSERT_EQ(p->dbgMaster->SelectedField()->FieldName(), QString::fromLatin1(field));
        p->dbgMasterMouseDown(p->dbgMaster, mbLeft, TShiftState(), 0, 0);
    }
    static void tick(TfBrPostDocumentSelect *p, const char *invoice)
    {
        ASSERT_TRUE(gotoRow(p->cdsMaster, "Id", QString::fromLatin1(invoice))) << invoice;
        click(p, "Marked");
        p->cdsMaster->Post();
    }
    static double shownSum(TfBrPostDocumentSelect *p)
    {
        QString t = p->edtTotalSelectedRemaining->Text();
        t.remove(QLatin1Char(' '));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    }
    // The quantity handed over per source line.
    static QMap<QString, double> quantities(const TSelectionList &lines)
    {
        QMap<QString, double> out;
        for (const TRecordLine &l : lines) out[VarToStr(l[33].FieldValue)] = l[4].FieldValue.ToDouble();
        return out;
    }
    // The quantity dialog answered with the option (or cancelled with -1); what it offered is kept.
    void answerQuantityChoice(int option)
    {
        ui.ExpectModal(
            [this, option](TCustomForm *f) {
                auto *d = dynamic_cast<TfSelectOption *>(f);
                ASSERT_NE(d, nullptr);
                offered = d->rgOptions->Items()->Count();
                preselected = d->rgOptions->ItemIndex();
                if (option < 0) {
                    f->SetModalResult(mrCancel);
                    return;
                }
                d->rgOptions->SetItemIndex(option);
                f->SetModalResult(1);
            },
            QStringLiteral("TfSelectOption"));
    }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(server->DbPath());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
    QList<QList<Variant>> calls(const char *routine)
    {
        QMutexLocker hold(&side->lock);
        QList<QList<Variant>> out;
        for (const QList<Variant> &c : side->calls)
            if (VarToStr(c[0]) == QLatin1String(routine)) out << c.mid(1);
        return out;
    }
    TfEdGlobalSaleInvoice *openCard(const char *id)
    {
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_GlobalSaleHeader.Id")), Variant(QStringLiteral("=")),
                                    Variant(QString::fromLatin1(id)), Variant(QString())})});
        EXPECT_EQ(RequestForm(10711, {so_Normal}, filter), 0);
        return FindOpenScreen<TfEdGlobalSaleInvoice>();
    }

    std::shared_ptr<TServerSide> side = std::make_shared<TServerSide>();
    QList<TCashPrint> printed;
    std::unique_ptr<TTestClient> peek;
    int offered = -1, preselected = -2;
};

}   // namespace

TEST_F(GlobalSaleInvoiceTest, ThePickersSumFollowsItsTicksAndMarkingAllIsNotCountedTwice)
{
    TfBrPostDocumentSelect *p = openPicker();
    ASSERT_NE(p, nullptr);
    // The contragent's five invoices outside the VAT ledger: the three of the fixture, the two of GSH-1-0001 (which
    // holds them unposted, so they are not stamped yet).
    ASSERT_EQ(p->cdsMaster->RecordCount(), 5);
    EXPECT_TRUE(p->edtTotalSelectedRemaining->Text().isEmpty());
    EXPECT_FALSE(p->acShowCard->Enabled());
    tick(p, "GSRC-1-0001");
    tick(p, "GSRC-1-0002");
    tick(p, "GSRC-1-0003");
    EXPECT_DOUBLE_EQ(p->SumSelected(), 400.0);
    EXPECT_DOUBLE_EQ(shownSum(p), 400.0);
    tick(p, "GSRC-1-0002");   // a second click unticks
    EXPECT_DOUBLE_EQ(p->SumSelected(), 149.5);
    EXPECT_DOUBLE_EQ(shownSum(p), 149.5);
    EXPECT_EQ(p->cdsMaster->FieldByName("Marked")->AsInteger(), 0);
    // Two rows ticked already: marking all shows the total of all rows once (400.00 + 57.60 + 160.80).
    p->acMarkAll->Execute();
    EXPECT_DOUBLE_EQ(p->SumSelected(), 618.4);
    p->acInverseMark->Execute();
    EXPECT_NEAR(p->SumSelected(), 0.0, 1e-9);
    p->acInverseMark->Execute();
    EXPECT_DOUBLE_EQ(p->SumSelected(), 618.4);
    p->acUnMarkAll->Execute();
    EXPECT_DOUBLE_EQ(p->SumSelected(), 0.0);
    EXPECT_DOUBLE_EQ(shownSum(p), 0.0);
    // A click on a column that is no check column changes nothing.
    ASSERT_TRUE(gotoRow(p->cdsMaster, "Id", QStringLiteral("GSRC-1-0001")));
    click(p, "DocumentNo");
    EXPECT_EQ(p->cdsMaster->FieldByName("Marked")->AsInteger(), 0);
    EXPECT_EQ(p->cdsMaster->FieldByName("DocumentNo")->AsString(), QStringLiteral("ФГ-0000000901"));
    // Filtering starts the sum again.
    tick(p, "GSRC-1-0001");
    ASSERT_DOUBLE_EQ(p->SumSelected(), 100.0);
    ui.ExpectMessage(mrYes, QStringLiteral("незаписани промени"));
    p->acTableFilterExecute(p->acTableFilter);
    EXPECT_DOUBLE_EQ(p->SumSelected(), 0.0);
    EXPECT_DOUBLE_EQ(shownSum(p), 0.0);
}

TEST_F(GlobalSaleInvoiceTest, TheLinesOfTheTickedInvoicesComeWithTheQuantityChosen)
{
    // GSRC-1-0001: 10 of which 10 came back, 5, 1; GSRC-1-0002: 2, 10 of which 4 came back, 1.
    struct TCase {
        int option;
        QMap<QString, double> expected;
    } cases[] = {
        {1,
         {{"GSRC-L-1-0002", 5},
          {"GSRC-L-1-0003", 1},
          {"GSRC-L-1-0004", 2},
          {"GSRC-L-1-0005", 6},
          {"GSRC-L-1-0006", 1}}},
        {0,
         {{"GSRC-L-1-0001", 10},
          {"GSRC-L-1-0002", 5},
          {"GSRC-L-1-0003", 1},
          {"GSRC-L-1-0004", 2},
          {"GSRC-L-1-0005", 10},
          {"GSRC-L-1-0006", 1}}},
        {-1,
         {{"GSRC-L-1-0001", 10},
          {"GSRC-L-1-0002", 5},
          {"GSRC-L-1-0003", 1},
          {"GSRC-L-1-0004", 2},
          {"GSRC-L-1-0005", 10},
          {"GSRC-L-1-0006", 1}}},
    };
    for (const TCase &c : cases) {
        TfBrPostDocumentSelect *p = openPicker();
        ASSERT_NE(p, nullptr);
        tick(p, "GSRC-1-0001");
        tick(p, "GSRC-1-0002");
        answerQuantityChoice(c.option);
        EXPECT_TRUE(p->FillSelectedInvoiceLines());
        EXPECT_EQ(offered, 2);
        EXPECT_EQ(preselected, 0);
        EXPECT_EQ(quantities(p->pblSelectedRecords), c.expected) << c.option;
        // Element j takes column j: the code, the price and the source line of one line.
        for (const TRecordLine &l : p->pblSelectedRecords)
            if (VarToStr(l[33].FieldValue) == QLatin1String("GSRC-L-1-0004")) {
                EXPECT_EQ(VarToStr(l[9].FieldValue), QStringLiteral("A-2001"));
                EXPECT_DOUBLE_EQ(l[5].FieldValue.ToDouble(), 42.0);
                EXPECT_EQ(VarToStr(l[21].FieldValue), QStringLiteral("BGN"));
            }
        FreeScreens();
    }
    // Credit memos never ask: no dialog is expected here.
    TfBrPostDocumentSelect *p = openPicker(QStringLiteral("SaleCrMemo"), 3);
    ASSERT_NE(p, nullptr);
    tick(p, "GSRC-1-0001");
    EXPECT_TRUE(p->FillSelectedInvoiceLines());
    EXPECT_TRUE(p->pblSelectedRecords.isEmpty());
}

TEST_F(GlobalSaleInvoiceTest, ConfirmingWithNothingTickedAsksTheQuantityFirstThenSaysNothingIsChosen)
{
    TfBrPostDocumentSelect *p = openPicker();
    ASSERT_NE(p, nullptr);
    answerQuantityChoice(0);
    ui.ExpectMessage(mrOk, QStringLiteral("Не е избран запис"));
    p->acSelect->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_NE(FindOpenScreen<TfBrPostDocumentSelect>(), nullptr);   // still open
    // Without a template nothing is read and nothing asked.
    FreeScreens();
    p = openPicker(QStringLiteral("SaleInvoice"), 2, false);
    ASSERT_NE(p, nullptr);
    tick(p, "GSRC-1-0003");
    EXPECT_TRUE(p->FillSelectedInvoiceLines());
    EXPECT_TRUE(p->pblSelectedRecords.isEmpty());
}

TEST_F(GlobalSaleInvoiceTest, TheRemovalModeSendsTheTickedIdsAsAQuotedListWithTheKind)
{
    TfBrPostDocumentSelect *p = openPicker(QStringLiteral("DocumentType"), 2, false);
    ASSERT_NE(p, nullptr);
    tick(p, "GSRC-1-0001");
    tick(p, "GSRC-1-0005");
    p->GetSelectedDocIDs();
    EXPECT_EQ(p->SelectedDocIDs(), QStringLiteral("GSRC-1-0001','GSRC-1-0005','"));
    EXPECT_TRUE(p->ReplaceSelectedDocLines());
    const QList<QList<Variant>> seen = calls("srv_ReplaceDocsFromGlobal");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(VarToStr(seen[0][4]), QStringLiteral("('GSRC-1-0001','GSRC-1-0005'"));
    EXPECT_EQ(seen[0][5].ToInt(), 2);
    // The global invoice keeps only the lines of its other source.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id) FROM D_GlobalSaleLine WHERE Master_Id = 'GSH-1-0001'")),
              QStringLiteral("GSL-1-0002,GSL-1-0003"));
    // Nothing ticked: the message, no call.
    p->acUnMarkAll->Execute();
    ui.ExpectMessage(mrOk, QStringLiteral("Не е избран запис"));
    EXPECT_FALSE(p->ReplaceSelectedDocLines());
    EXPECT_EQ(calls("srv_ReplaceDocsFromGlobal").size(), 1);
}

TEST_F(GlobalSaleInvoiceTest, TheCardProtectsSourceLinesAndNumbersNewLinesFromTheHighest)
{
    TfEdGlobalSaleInvoice *card = openCard("GSH-1-0001");
    ASSERT_NE(card, nullptr);
    TClientDataSet *d = card->cdsDetail;
    ASSERT_EQ(d->RecordCount(), 3);
    ASSERT_TRUE(gotoRow(d, "Id", QStringLiteral("GSL-1-0001")));
    for (const char *f : {"Code", "Description", "Quantity"}) EXPECT_TRUE(d->FieldByName(f)->ReadOnly()) << f;
    EXPECT_FALSE(d->FieldByName("UnitPrice")->ReadOnly());
    // The lines grid in focus: a source line is not deleted.
    card->SetActiveControl(card->dbgDetail);
    EXPECT_FALSE(card->CheckCanDeleteRecord());
    ui.ExpectMessage(mrOk, QStringLiteral("Не е позволено изтриване"));
    EXPECT_ANY_THROW(card->acDeleteRecordExecute(card->acDeleteRecord));
    EXPECT_EQ(d->RecordCount(), 3);
    // A new line (of no source): number 4 from the highest, the header's groups, its fields open.
    d->Append();
    for (const char *f : {"Code", "Description", "Quantity"}) EXPECT_FALSE(d->FieldByName(f)->ReadOnly()) << f;
    EXPECT_EQ(d->FieldByName("Line_No")->AsInteger(), 4);
    EXPECT_EQ(d->FieldByName("GenBusPostGroup_Id")->AsString(), QStringLiteral("ВЪТР"));
    EXPECT_EQ(d->FieldByName("VATBusPostGroup_Id")->AsString(), QStringLiteral("ВЪТР"));
    EXPECT_EQ(d->FieldByName("BusinessGroup_Id")->AsString(), QStringLiteral("1"));
    d->Cancel();
    FreeScreens();
    // The first line of an empty document is number 1.
    card = openCard("GSH-T-4");
    ASSERT_NE(card, nullptr);
    card->cdsDetail->Append();
    EXPECT_EQ(card->cdsDetail->FieldByName("Line_No")->AsInteger(), 1);
    card->cdsDetail->Cancel();
}

TEST_F(GlobalSaleInvoiceTest, TheSubTypeBringsItsSeriesAndPaymentMethod)
{
    TfEdGlobalSaleInvoice *card = openCard("GSH-T-4");
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster;
    struct TCase {
        const char *subType, *series, *payMethod;
    } cases[] = {
        {"ГЛОБ-ЕКС", "GLBE", "В БРОЙ"},   // no payment method of its own: the one there stays
        {"ГЛОБ", "GLB", "БАНКА"},
        {"НЯМА-ТАКЪВ", "GLB", "БАНКА"},   // unknown: logged, nothing set
    };
    m->Edit();
    m->FieldByName("PayMethod_Id")->SetAsString(QStringLiteral("В БРОЙ"));
    for (const TCase &c : cases) {
        m->FieldByName("DocSubType_Id")->SetAsString(QString::fromUtf8(c.subType));
        EXPECT_EQ(m->FieldByName("Series_Id")->AsString(), QString::fromUtf8(c.series)) << c.subType;
        EXPECT_EQ(m->FieldByName("PayMethod_Id")->AsString(), QString::fromUtf8(c.payMethod)) << c.subType;
    }
    EXPECT_TRUE(logged.join('|').contains(QStringLiteral("Error Getting Posting Series!")));
    m->Cancel();
}

TEST_F(GlobalSaleInvoiceTest, TheContragentBringsItsPaymentMethodAndTheLinesFollowVatSetupAndPriceBasis)
{
    TfEdGlobalSaleInvoice *card = openCard("GSH-1-0001");
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster, *d = card->cdsDetail;
    LocalData.PrecisionPrice = 2;   // prices with two decimals
    // Lines: [line flag (-1 empty), product group, price, original] -> [price, original] with the header at 0,
    // then with the header at 1. The VAT percent comes from the setup: ДДС20 20 %, ДДС9 9 %.
    struct TCase {
        const char *line;
        int flag;
        const char *group;
        double price, original;
        int header;
        double newPrice, newOriginal, percent;
    } cases[] = {
        {"GSL-1-0001", 1, "ДДС20", 120, 120, 0, 100, 100, 20},     // divided; the original followed
        {"GSL-1-0002", 1, "ДДС9", 109, 100, 0, 100, 100, 9},       // divided; the original kept (was not equal)
        {"GSL-1-0003", -1, "ДДС20", 100, 100, 0, 120, 120, 20},    // empty flag: always multiplied
        {"GSL-1-0001", 0, "ДДС20", 100, 90, 1, 120, 90, 20},       // multiplied
        {"GSL-1-0002", 1, "ДДС20", 50, 50, 1, 50, 50, 20},         // already at 1: untouched
        {"GSL-1-0003", 0, "ДДС20", 33.33, 33.33, 1, 40, 40, 20},   // 33.33 x 1.2 = 39.996 -> 40.00
    };
    for (int header : {0, 1}) {
        for (const TCase &c : cases) {
            if (c.header != header) continue;
            ASSERT_TRUE(gotoRow(d, "Id", QString::fromLatin1(c.line)));
            d->Edit();
            if (c.flag < 0)
                d->FieldByName("PriceIncludingVAT")->Clear();
            else
                d->FieldByName("PriceIncludingVAT")->SetAsInteger(c.flag);
            d->FieldByName("VATProdPostGroup_Id")->SetAsString(QString::fromUtf8(c.group));
            d->FieldByName("UnitPrice")->SetAsFloat(c.price);
            d->FieldByName("OriginalPrice")->SetAsFloat(c.original);
            d->Post();
        }
        m->Edit();
        // The header's price basis written by code (its own handler, which converts the lines at once, left out):
        // the contragent's change converts them here.
        card->pblInFieldChange = true;
        m->FieldByName("PriceIncludingVAT")->SetAsInteger(header);
        card->pblInFieldChange = false;
        m->FieldByName("PayMethod_Id")->Clear();
        m->FieldByName("Contragent_Id")->SetAsString(QStringLiteral("3"));   // Агро Дунав ЕООД, В БРОЙ
        EXPECT_EQ(m->FieldByName("PayMethod_Id")->AsString(), QStringLiteral("В БРОЙ"));
        for (const TCase &c : cases) {
            if (c.header != header) continue;
            ASSERT_TRUE(gotoRow(d, "Id", QString::fromLatin1(c.line)));
            EXPECT_DOUBLE_EQ(d->FieldByName("UnitPrice")->AsFloat(), c.newPrice) << c.line << " " << header;
            EXPECT_DOUBLE_EQ(d->FieldByName("OriginalPrice")->AsFloat(), c.newOriginal) << c.line << " " << header;
            EXPECT_DOUBLE_EQ(d->FieldByName("VATPercent")->AsFloat(), c.percent) << c.line;
            EXPECT_EQ(d->FieldByName("PriceIncludingVAT")->AsInteger(), header) << c.line;
        }
    }
    // A fractional rate is taken as it stands: 109.50 at 9.5 % is 100.00 without VAT (not 100.46 at 9 %).
    card = openCard("GSH-1-0002");
    ASSERT_NE(card, nullptr);
    m = card->cdsMaster;
    d = card->cdsDetail;
    ASSERT_TRUE(gotoRow(d, "Id", QStringLiteral("GSL-T-2")));
    d->Edit();
    d->FieldByName("PriceIncludingVAT")->SetAsInteger(1);
    d->FieldByName("VATProdPostGroup_Id")->SetAsString(QStringLiteral("ДДС95"));
    d->FieldByName("UnitPrice")->SetAsFloat(109.5);
    d->Post();
    m->Edit();
    card->pblInFieldChange = true;
    m->FieldByName("PriceIncludingVAT")->SetAsInteger(0);
    card->pblInFieldChange = false;
    m->FieldByName("Contragent_Id")->SetAsString(QStringLiteral("3"));
    ASSERT_TRUE(gotoRow(d, "Id", QStringLiteral("GSL-T-2")));
    EXPECT_DOUBLE_EQ(d->FieldByName("VATPercent")->AsFloat(), 9.5);
    EXPECT_DOUBLE_EQ(d->FieldByName("UnitPrice")->AsFloat(), 100);
}

// Each value typed on a line is carried through the line's figures and the header's totals at once: a discount
// percent, a discount amount, a line total, a net unit value, a VAT percent (4 x 10.00, 20 %, net prices).
TEST_F(GlobalSaleInvoiceTest, EachTypedValueIsCarriedThroughTheLineAndTheTotals)
{
    TfEdGlobalSaleInvoice *card = openCard("GSH-T-4");
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster, *d = card->cdsDetail;
    struct TCase {
        const char *field;
        double typed;
        double percent, amount, value, vat, totalWithVat;
    } cases[] = {
        {"LineDiscount", 5, 5, 2, 38, 7.6, 45.6}, {"LineDiscountAmount", 3, 7.5, 3, 37, 7.4, 44.4},
        {"TotalPrice", 36, 10, 4, 36, 7.2, 43.2}, {"UnitCost_ACY", 9.5, 5, 2, 38, 7.6, 45.6},
        {"VATPercent", 9, 5, 2, 38, 3.42, 41.42}, {"LineDiscount", 150, 100, 40, 0, 0, 0},   // capped at 100 %
    };
    d->Append();
    d->FieldByName("Quantity")->SetAsFloat(4);
    d->FieldByName("VATPercent")->SetAsFloat(20);
    d->FieldByName("UnitPrice")->SetAsFloat(10);
    EXPECT_DOUBLE_EQ(m->FieldByName("TotalVat_LCY")->AsFloat(), 48);
    for (const TCase &c : cases) {
        d->FieldByName(QString::fromLatin1(c.field))->SetAsFloat(c.typed);
        EXPECT_DOUBLE_EQ(d->FieldByName("LineDiscount")->AsFloat(), c.percent) << c.field;
        EXPECT_DOUBLE_EQ(d->FieldByName("LineDiscountAmount")->AsFloat(), c.amount) << c.field;
        EXPECT_DOUBLE_EQ(d->FieldByName("TotalValue")->AsFloat(), c.value) << c.field;
        EXPECT_DOUBLE_EQ(m->FieldByName("TotalValue_LCY")->AsFloat(), c.value) << c.field;
        EXPECT_DOUBLE_EQ(m->FieldByName("VATValue_LCY")->AsFloat(), c.vat) << c.field;
        EXPECT_DOUBLE_EQ(m->FieldByName("TotalVat_LCY")->AsFloat(), c.totalWithVat) << c.field;
    }
    d->Cancel();
}

// A discount above the line's maximum is refused with its message and the line's changes are cancelled; the
// recalculation before a save stops at such a line, and the save does not take place.
TEST_F(GlobalSaleInvoiceTest, ADiscountAboveTheMaximumIsRefusedAndStopsTheSave)
{
    TfEdGlobalSaleInvoice *card = openCard("GSH-1-0001");
    ASSERT_NE(card, nullptr);
    TClientDataSet *d = card->cdsDetail;
    ASSERT_TRUE(gotoRow(d, "Id", QStringLiteral("GSL-1-0003")));
    d->Edit();
    d->FieldByName("MaxDiscount")->SetAsFloat(12);
    d->Post();
    d->Edit();
    ui.ExpectMessage(mrOk, QStringLiteral("надвишава"));
    EXPECT_ANY_THROW(d->FieldByName("LineDiscount")->SetAsFloat(12.00006));   // 12.0001 against 12.0000
    EXPECT_EQ(d->State(), dsBrowse);
    EXPECT_DOUBLE_EQ(d->FieldByName("LineDiscount")->AsFloat(), 0);
    d->Edit();
    d->FieldByName("LineDiscount")->SetAsFloat(12.00004);   // within the maximum at four decimals
    d->Post();
    // Stored over the maximum (by another program): the recalculation before the save refuses it.
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(
            QStringLiteral("UPDATE D_GlobalSaleLine SET LineDiscount = 20, MaxDiscount = 12 WHERE Id = 'GSL-1-0003'"));
    }
    FreeScreens();
    card = openCard("GSH-1-0001");
    ASSERT_NE(card, nullptr);
    card->cdsMaster->Edit();
    card->cdsMaster->FieldByName("Comment")->SetAsString(QStringLiteral("отстъпка"));
    ui.ExpectMessage(mrOk, QStringLiteral("надвишава"));
    ui.ExpectMessage(mrOk, QStringLiteral("преизчисляване"));
    card->acSave->Execute();
    EXPECT_FALSE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(Comment, '') FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'")),
              QString());
    card->cdsMaster->Cancel();
}

// A new currency brings its rate of the document date and every line's price converted; the figures follow at
// once, and the server's recalculation after the save stores the very figures the card showed.
TEST_F(GlobalSaleInvoiceTest, ANewCurrencyConvertsThePricesAndTheServerStoresWhatTheCardShowed)
{
    TfEdGlobalSaleInvoice *card = openCard("GSH-1-0001");
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster, *d = card->cdsDetail;
    m->Edit();
    m->FieldByName("Currency_Id")->SetAsString(QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(m->FieldByName("CurrencyFactor")->AsFloat(), 1.95583);
    const char *const figures[] = {"UnitPrice", "TotalValue", "VATValue", "TotalValue_LCY", "VatValue_LCY"};
    QStringList shown;
    for (d->First(); !d->Eof(); d->Next()) {
        QStringList line;
        for (const char *f : figures) line << QString::number(d->FieldByName(f)->AsFloat(), 'f', 4);
        shown << line.join(QLatin1Char('|'));
    }
    for (const char *f : {"TotalValue", "VatValue", "TotalValue_LCY", "VATValue_LCY", "TotalVat_LCY"})
        shown << QString::number(m->FieldByName(f)->AsFloat(), 'f', 4);
    // 9.60 lv. is 4.9084 EUR: 5 x 4.9084 = 24.54 EUR, 48.00 lv.
    EXPECT_EQ(shown.value(0).toStdString(), "4.9084|24.5400|4.9100|48.0000|9.6000");
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave) << logged.join('\n').toStdString();
    QStringList saved;
    for (const QString &id : {QStringLiteral("GSL-1-0001"), QStringLiteral("GSL-1-0002"), QStringLiteral("GSL-1-0003")})
        saved << stored(QStringLiteral("SELECT printf('%.4f|%.4f|%.4f|%.4f|%.4f', UnitPrice, TotalValue, VATValue, "
                                       "TotalValue_LCY, VatValue_LCY) FROM D_GlobalSaleLine WHERE Id = '") +
                        id + QLatin1Char('\''));
    for (const char *f : {"TotalValue", "VatValue", "TotalValue_LCY", "VATValue_LCY", "TotalVat_LCY"})
        saved << stored(QStringLiteral("SELECT printf('%.4f', ") + QString::fromLatin1(f) +
                        QStringLiteral(") FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'"));
    EXPECT_EQ(saved.join('\n').toStdString(), shown.join('\n').toStdString());
}

TEST_F(GlobalSaleInvoiceTest, APostedGlobalInvoiceOpensReadOnly)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_GlobalSaleHeader SET GlobDocIsPosted = 1 WHERE Id = 'GSH-T-3'"));
    }
    TfEdGlobalSaleInvoice *card = openCard("GSH-T-3");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->cdsMaster->ReadOnly());
    EXPECT_TRUE(card->cdsDetail->ReadOnly());
    FreeScreens();
    card = openCard("GSH-T-4");
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->cdsMaster->ReadOnly());
}

// The second of three selected global invoices takes a source line the first takes too: the server refuses it with
// its reason, which the user is shown, and the third is posted all the same.
TEST_F(GlobalSaleInvoiceTest, TheListPostsItsSelectedDocumentsPastARefusedOneShowingTheServersReason)
{
    TAnsweringUI answers;
    SetUIService(&answers);
    {
        Database db;
        db.Open(server->DbPath());
        // GSH-1-0002 (Стройинвест Варна АД) takes a line of another customer's invoice; GSH-T-3's line comes from an
        // invoice of its own customer outside the VAT ledger.
        db.Query(QStringLiteral("UPDATE D_GlobalSaleLine SET SrcLine_Id = 'GSRC-L-1-0009' WHERE Id = 'GSL-T-2'"));
        db.Query(QStringLiteral("INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, "
                                "DocumentDate, PostingDate, Contragent_Id, Currency_Id, DoNotIncInVATLedger, "
                                "TotalValue_LCY, TotalVAT_LCY) VALUES ('SRC-T-3', '1', '1', 'ФТ-0000000003', "
                                "'20240604', '20240604', '1', 'BGN', 1, 20, 24)"));
        db.Query(
            QStringLiteral("INSERT INTO D_SaleInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Quantity, "
                           "UnitPrice_LCY, VATPercent, TotalValue_LCY) VALUES ('SRC-T-3-L1', '1', 'SRC-T-3', 1, 1, "
                           "'A-1003', 2, 10, 20, 20)"));
        db.Query(QStringLiteral("UPDATE D_GlobalSaleLine SET SrcLine_Id = 'SRC-T-3-L1' WHERE Id = 'GSL-T-3'"));
    }
    ASSERT_EQ(RequestForm(10710, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrGlobalSaleInvoiceProbe>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->pblPostForm_id, 10810);
    TClientDataSet *m = list->cdsMaster;
    for (const char *id : {"GSH-1-0001", "GSH-1-0002", "GSH-T-3"}) {
        ASSERT_TRUE(gotoRow(m, "Id", QString::fromLatin1(id)));
        list->dbgMaster->SelectRecord();
    }
    list->acPostDocument->Execute();
    const QList<QList<Variant>> posts = calls("srv_PostGlobalDoc");
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(VarToStr(posts[0][4]), QStringLiteral("GSH-1-0001"));
    EXPECT_EQ(VarToStr(posts[1][4]), QStringLiteral("GSH-1-0002"));
    EXPECT_EQ(VarToStr(posts[2][4]), QStringLiteral("GSH-T-3"));
    EXPECT_EQ(posts[0][5].ToInt(), 2);
    // The receipts of the two posted, each with its created invoice and number; the first's payment row.
    ASSERT_EQ(printed.size(), 2);
    const QString created =
        stored(QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'GSH-1-0001'"));
    EXPECT_EQ(printed[0].DocId, created);
    EXPECT_EQ(printed[0].DocumentNo, QStringLiteral("ГФ00000001"));
    EXPECT_EQ(printed[1].DocumentNo, QStringLiteral("ГФ00000002"));
    EXPECT_TRUE(printed[0].Invoice);
    const Variant row = printed[0].Payments[VarArrayLowBound(printed[0].Payments)];
    EXPECT_EQ(VarToStr(row[VarArrayLowBound(row)]), QStringLiteral("БАНКА"));
    EXPECT_DOUBLE_EQ(row[VarArrayLowBound(row) + 1].ToDouble(), 218.40);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(GlobDocIsPosted, '') FROM (SELECT GlobDocIsPosted FROM "
                                    "D_GlobalSaleHeader WHERE Id IN ('GSH-1-0001', 'GSH-1-0002', 'GSH-T-3') "
                                    "ORDER BY Id)")),
              QStringLiteral("101"));
    // One message tells the user of all three: the numbers of the posted, the server's reason for the refused.
    const QString told = answers.Shown.join(QLatin1Char('|'));
    EXPECT_TRUE(told.contains(QStringLiteral("фактура № ГФ00000001"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("фактура № ГФ00000002"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Ред 1 на глобалния документ от 04.06.2024 е от фактура "
                                             "ФГ-0000000905 на друг контрагент")))
        << told.toStdString();
    // The list shows what the server holds now.
    ASSERT_TRUE(gotoRow(m, "Id", QStringLiteral("GSH-1-0001")));
    EXPECT_EQ(m->FieldByName("GlobDocIsPosted")->AsInteger(), 1);
    EXPECT_EQ(m->FieldByName("DocumentNo")->AsString(), QStringLiteral("ГФ00000001"));
    SetUIService(&ui);
}

TEST_F(GlobalSaleInvoiceTest, TheListDeletesOnlyWhatTheServerReleased)
{
    TAnsweringUI answers;
    SetUIService(&answers);
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_GlobalSaleHeader SET GlobDocIsPosted = 1 WHERE Id = 'GSH-T-3'"));
    }
    ASSERT_EQ(RequestForm(10710, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrGlobalSaleInvoiceProbe>();
    ASSERT_NE(list, nullptr);
    TClientDataSet *m = list->cdsMaster;
    // A posted one is refused: nothing deleted.
    ASSERT_TRUE(gotoRow(m, "Id", QStringLiteral("GSH-T-3")));
    list->acDeleteRecordExecute(list->acDeleteRecord);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_GlobalSaleHeader WHERE Id = 'GSH-T-3'")), "1");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_GlobalSaleLine WHERE Master_Id = 'GSH-T-3'")), "1");
    // An unposted one: its lines released, then the row deleted.
    ASSERT_TRUE(gotoRow(m, "Id", QStringLiteral("GSH-1-0002")));
    list->acDeleteRecordExecute(list->acDeleteRecord);
    const QList<QList<Variant>> seen = calls("srv_DeleteGlobalDoc");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(VarToStr(seen[1][4]), QStringLiteral("GSH-1-0002"));
    EXPECT_EQ(seen[1][5].ToInt(), 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0002'")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_GlobalSaleLine WHERE Master_Id = 'GSH-1-0002'")), "0");
    EXPECT_FALSE(gotoRow(m, "Id", QStringLiteral("GSH-1-0002")));
    SetUIService(&ui);
}

TEST_F(GlobalSaleInvoiceTest, AMarkedDeleteTakesTheRowsTheServerReleasedUpToItsFirstRefusal)
{
    TAnsweringUI answers;
    SetUIService(&answers);
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_GlobalSaleHeader SET GlobDocIsPosted = 1 WHERE Id = 'GSH-T-3'"));
    }
    ASSERT_EQ(RequestForm(10710, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrGlobalSaleInvoiceProbe>();
    ASSERT_NE(list, nullptr);
    TClientDataSet *m = list->cdsMaster;
    // Released, refused (posted), never asked.
    for (const char *id : {"GSH-1-0002", "GSH-T-3", "GSH-T-4"}) {
        ASSERT_TRUE(gotoRow(m, "Id", QString::fromLatin1(id)));
        list->dbgMaster->SelectRecord();
    }
    list->acDeleteRecordExecute(list->acDeleteRecord);
    const QList<QList<Variant>> seen = calls("srv_DeleteGlobalDoc");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(VarToStr(seen[0][4]), QStringLiteral("GSH-1-0002"));
    EXPECT_EQ(VarToStr(seen[1][4]), QStringLiteral("GSH-T-3"));
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id, ',') FROM (SELECT Id FROM D_GlobalSaleHeader WHERE Id "
                                    "IN ('GSH-1-0002', 'GSH-T-3', 'GSH-T-4') ORDER BY Id)")),
              QStringLiteral("GSH-T-3,GSH-T-4"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_GlobalSaleLine WHERE Master_Id = 'GSH-T-3'")), "1");
    // The refusal is told; the list, read again, shows what the server holds.
    EXPECT_TRUE(answers.Shown.join('|').contains(QStringLiteral("Не е позволено изтриване")))
        << answers.Shown.join('|').toStdString();
    EXPECT_FALSE(gotoRow(m, "Id", QStringLiteral("GSH-1-0002")));
    EXPECT_TRUE(gotoRow(m, "Id", QStringLiteral("GSH-T-3")));
    EXPECT_TRUE(gotoRow(m, "Id", QStringLiteral("GSH-T-4")));
    EXPECT_EQ(m->RecordCount(), 3);
    SetUIService(&ui);
}

TEST_F(GlobalSaleInvoiceTest, TheFirstSaveNumbersTheDocumentFromTheCompanysSeriesPassingOverATakenNumber)
{
    {
        Database db;
        db.Open(server->DbPath());
        // The series' first number is held already by another global invoice.
        db.Query(QStringLiteral("UPDATE D_GlobalSaleHeader SET TransactionNo = 'T000000001' WHERE Id = 'GSH-T-3'"));
    }
    TfEdGlobalSaleInvoice *card = openCard("GSH-T-4");
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster;
    EXPECT_TRUE(m->FieldByName("TransactionNo")->AsString().isEmpty());
    m->Edit();
    m->FieldByName("Comment")->SetAsString(QStringLiteral("първи запис"));
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave) << logged.join('\n').toStdString();
    const QString absolute = stored(QStringLiteral(
        "SELECT s.Prefix || printf('%0' || (s.NoLength - length(s.Prefix)) || 'd', n.LastNo) FROM N_Series s "
        "JOIN N_SeriesNo n ON n.Serie_Id = s.Id AND n.BusinessGroup_Id = '1' WHERE s.Id = 'ABS'"));
    ASSERT_FALSE(absolute.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT TransactionNo || '|' || Absolute_No FROM D_GlobalSaleHeader "
                                    "WHERE Id = 'GSH-T-4'")),
              QStringLiteral("T000000002|") + absolute);
    // The card shows them; a second save keeps them and draws nothing.
    EXPECT_EQ(m->FieldByName("TransactionNo")->AsString(), QStringLiteral("T000000002"));
    EXPECT_EQ(m->FieldByName("Absolute_No")->AsString(), absolute);
    const QString counters = QStringLiteral("SELECT group_concat(Serie_Id || LastNo, ',') FROM (SELECT * FROM "
                                            "N_SeriesNo WHERE Serie_Id IN ('TRN', 'ABS') ORDER BY Serie_Id)");
    const QString before = stored(counters);
    m->Edit();
    m->FieldByName("Comment")->SetAsString(QStringLiteral("втори запис"));
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave) << logged.join('\n').toStdString();
    EXPECT_EQ(stored(counters), before);
    EXPECT_EQ(stored(QStringLiteral("SELECT TransactionNo || '|' || Absolute_No || '|' || Comment FROM "
                                    "D_GlobalSaleHeader WHERE Id = 'GSH-T-4'")),
              QStringLiteral("T000000002|") + absolute + QStringLiteral("|втори запис"));
}

TEST_F(GlobalSaleInvoiceTest, AGlobalCreditMemoIsNumberedAtItsFirstSaveInItsCompany)
{
    const Variant filter =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_GlobalSaleCrMemoHeader.Id")), Variant(QStringLiteral("=")),
                                Variant(QStringLiteral("GCM-1-0001")), Variant(QString())})});
    ASSERT_EQ(RequestForm(10741, {so_Normal}, filter), 0);
    auto *card = FindOpenScreen<TfEdGlobalSaleInvoice>();
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster;
    ASSERT_EQ(m->FieldByName("Id")->AsString(), QStringLiteral("GCM-1-0001"));
    m->Edit();
    m->FieldByName("Comment")->SetAsString(QStringLiteral("записано"));
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave) << logged.join('\n').toStdString();
    // The transaction series' first number; the other company's credit memo is left as it was.
    EXPECT_EQ(stored(QStringLiteral("SELECT TransactionNo || '|' || (ifnull(Absolute_No, '') <> '') FROM "
                                    "D_GlobalSaleCrMemoHeader WHERE Id = 'GCM-1-0001'")),
              QStringLiteral("T000000001|1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(TransactionNo, '-') FROM D_GlobalSaleCrMemoHeader WHERE Id = "
                                    "'GCM-2-0001'")),
              QStringLiteral("-"));
}

TEST_F(GlobalSaleInvoiceTest, ACompanySetupWithoutTheTransactionSeriesStopsTheSaveAndSavesNothing)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE C_CompanySetup SET Transaction_Series_Id = NULL WHERE Id = '1'"));
    }
    TfEdGlobalSaleInvoice *card = openCard("GSH-T-4");
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster;
    m->Edit();
    m->FieldByName("Comment")->SetAsString(QStringLiteral("не се записва"));
    ui.ExpectMessage(mrOk, QStringLiteral("Ne moje da generira seria za TransactionNo"));
    card->acSave->Execute();
    EXPECT_FALSE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(TransactionNo, '-') || '|' || ifnull(Absolute_No, '-') || '|' || "
                                    "ifnull(Comment, '-') FROM D_GlobalSaleHeader WHERE Id = 'GSH-T-4'")),
              QStringLiteral("-|-|-"));
    // What was typed stays on the card.
    EXPECT_EQ(m->FieldByName("Comment")->AsString(), QStringLiteral("не се записва"));
}

TEST_F(GlobalSaleInvoiceTest, TheDollarButtonTakesATypedFactorIntoEveryLineAndRefusesAnythingElse)
{
    TfEdGlobalSaleInvoice *card = openCard("GSH-1-0001");
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster, *d = card->cdsDetail;
    auto rateDialog = [this](const QString &typed, TModalResult result, QString *offered) {
        ui.ExpectModal(
            [typed, result, offered](TCustomForm *f) {
                auto *dialog = dynamic_cast<TfChangeCurrencyRate *>(f);
                ASSERT_NE(dialog, nullptr);
                if (offered) *offered = dialog->eCurrency->Text() + QLatin1Char('|') + dialog->eFixing->Text();
                dialog->eFixing->SetText(typed);
                f->SetModalResult(result);
            },
            QStringLiteral("TfChangeCurrencyRate"));
    };
    auto figures = [m, d] {
        QStringList out;
        for (d->First(); !d->Eof(); d->Next())
            out << QString::number(d->FieldByName("TotalValue")->AsFloat(), 'f', 2) + QLatin1Char('/') +
                    QString::number(d->FieldByName("TotalValue_LCY")->AsFloat(), 'f', 2);
        for (const char *f : {"TotalValue_LCY", "VATValue_LCY", "TotalVat_LCY"})
            out << QString::number(m->FieldByName(f)->AsFloat(), 'f', 2);
        return out.join(QLatin1Char(' '));
    };
    const QString start = figures();
    // Bad input and a cancelled dialog change nothing.
    QString offered;
    rateDialog(QStringLiteral("абв"), mrOk, &offered);
    ui.ExpectMessage(mrOk, QStringLiteral("не е число"));
    card->acSetCurrencyFactorExecute(nullptr);
    EXPECT_EQ(offered, QStringLiteral("BGN|1"));
    rateDialog(QStringLiteral("-2"), mrOk, nullptr);
    ui.ExpectMessage(mrOk, QStringLiteral("не е число"));
    card->acSetCurrencyFactorExecute(nullptr);
    rateDialog(QStringLiteral("2"), mrCancel, nullptr);
    card->acSetCurrencyFactorExecute(nullptr);
    EXPECT_DOUBLE_EQ(m->FieldByName("CurrencyFactor")->AsFloat(), 1.0);
    EXPECT_EQ(figures(), start);
    // A factor of 2: the document's values stay, the local ones double (48 + 84 + 50 = 182, VAT 36.40).
    rateDialog(QStringLiteral("2"), mrOk, nullptr);
    card->acSetCurrencyFactorExecute(nullptr);
    EXPECT_DOUBLE_EQ(m->FieldByName("CurrencyFactor")->AsFloat(), 2.0);
    EXPECT_EQ(figures().toStdString(), "48.00/96.00 84.00/168.00 50.00/100.00 364.00 72.80 436.80");
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave) << logged.join('\n').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f|%.6f', TotalValue_LCY, CurrencyFactor) FROM "
                                    "D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'")),
              QStringLiteral("364.00|2.000000"));
}

TEST_F(GlobalSaleInvoiceTest, AGlobalDocumentIsBuiltFromTwoSourceDocuments)
{
    TfEdGlobalSaleInvoice *card = openCard("GSH-T-4");
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsDetail->RecordCount(), 0);
    // The picker: the contragent's three invoices; the second and third ticked; the posted quantities.
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *p = dynamic_cast<TfBrPostDocumentSelect *>(f);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->cdsMaster->RecordCount(), 5);
            tick(p, "GSRC-1-0002");
            tick(p, "GSRC-1-0003");
            EXPECT_DOUBLE_EQ(p->SumSelected(), 300.0);
            p->btnOKClick(p->btnOK.get());
        },
        QStringLiteral("TfBrPostDocumentSelect"));
    answerQuantityChoice(0);
    card->acChooseDocuments->Execute();
    TClientDataSet *d = card->cdsDetail;
    ASSERT_EQ(d->RecordCount(), 4);
    QStringList sources, numbers;
    for (d->First(); !d->Eof(); d->Next()) {
        sources << d->FieldByName("SrcLine_Id")->AsString();
        numbers << d->FieldByName("Line_No")->AsString();
        EXPECT_TRUE(d->FieldByName("Code")->ReadOnly());
        EXPECT_DOUBLE_EQ(d->FieldByName("OriginalPrice")->AsFloat(), d->FieldByName("UnitPrice")->AsFloat());
    }
    sources.sort();
    EXPECT_EQ(sources, QStringList({"GSRC-L-1-0004", "GSRC-L-1-0005", "GSRC-L-1-0006", "GSRC-L-1-0007"}));
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({"1", "2", "3", "4"}));
    // 84.00 + 96.00 + 28.75 + 41.25 = 250.00; with 20 % VAT 300.00.
    EXPECT_DOUBLE_EQ(card->cdsMaster->FieldByName("TotalValue_LCY")->AsFloat(), 250.0);
    EXPECT_DOUBLE_EQ(card->cdsMaster->FieldByName("TotalVat_LCY")->AsFloat(), 300.0);
    card->acSave->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_GlobalSaleLine WHERE Master_Id = 'GSH-T-4' AND "
                                    "SrcLine_Id LIKE 'GSRC-L-1-%'")),
              "4");
    FreeScreens();
    Variant created;
    ASSERT_EQ(dm->GetServerMethods()->PostGlobalDoc(QStringLiteral("GSH-T-4"), 2, created), 0);
    ASSERT_TRUE(VarIsArray(created));
    const QString invoice = VarToStr(created[VarArrayLowBound(created)]);
    EXPECT_EQ(stored(QStringLiteral("SELECT TotalValue_LCY || '|' || TotalVAT_LCY || '|' || Contragent_Id FROM "
                                    "D_SaleInvoiceHeader WHERE Id = '") +
                     invoice + QLatin1Char('\'')),
              QStringLiteral("250|300|1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceLine WHERE Master_Id = '") + invoice +
                     QLatin1Char('\'')),
              "4");
}

// The picker is restricted, beyond the user's filters, to invoices outside the VAT ledger of the header's customer;
// a chosen line comes at its source's local price and is put into the document's currency by its factor, whatever
// the currency of its source (a EUR invoice of 9.60 lv. a unit: 4.9084 EUR in a EUR document, 9.60 in a BGN one).
TEST_F(GlobalSaleInvoiceTest, AChosenLineComesInTheDocumentsCurrencyAndThePickerIsRestrictedToTheLedgersOutside)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Currency_Id = 'EUR', CurrencyFactor = 1.95583 WHERE "
                                "Id = 'GSRC-1-0005'"));
    }
    const struct {
        const char *currency;
        double factor;
        const char *price;
    } cases[] = {{"EUR", 1.95583, "4.9084|EUR|48.00"}, {"BGN", 1.0, "9.6000|BGN|48.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.currency);
        {
            Database db;
            db.Open(server->DbPath());
            db.Query(QStringLiteral("DELETE FROM D_GlobalSaleLine WHERE Master_Id = 'GSH-T-4'"));
            db.Query(QStringLiteral("UPDATE D_GlobalSaleHeader SET Currency_Id = ?1, CurrencyFactor = ?2 WHERE Id = "
                                    "'GSH-T-4'"),
                     {Variant(QString::fromLatin1(c.currency)), Variant(c.factor)});
        }
        TfEdGlobalSaleInvoice *card = openCard("GSH-T-4");
        ASSERT_NE(card, nullptr);
        QStringList restricted;
        ui.ExpectModal(
            [&restricted](TCustomForm *f) {
                auto *p = dynamic_cast<TfBrPostDocumentSelect *>(f);
                ASSERT_NE(p, nullptr);
                const Variant r = p->pblRestrictFilter;
                if (VarIsArray(r))
                    for (int i = VarArrayLowBound(r); i <= VarArrayHighBound(r); ++i)
                        restricted << VarToStr(r[i][VarArrayLowBound(r[i])]) +
                                VarToStr(r[i][VarArrayLowBound(r[i]) + 1]) + VarToStr(r[i][VarArrayLowBound(r[i]) + 2]);
                tick(p, "GSRC-1-0005");
                p->btnOKClick(p->btnOK.get());
            },
            QStringLiteral("TfBrPostDocumentSelect"));
        answerQuantityChoice(0);
        card->acChooseDocuments->Execute();
        EXPECT_EQ(restricted,
                  QStringList({"D_SaleInvoiceHeader.DoNotIncInVATLedger=1", "D_SaleInvoiceHeader.Contragent_Id=1"}));
        TClientDataSet *d = card->cdsDetail;
        ASSERT_EQ(d->RecordCount(), 1);
        d->First();
        EXPECT_EQ(QString::number(d->FieldByName("UnitPrice")->AsFloat(), 'f', 4) + u'|' +
                      d->FieldByName("Currency_Id")->AsString() + u'|' +
                      QString::number(card->cdsMaster->FieldByName("TotalValue_LCY")->AsFloat(), 'f', 2),
                  QString::fromLatin1(c.price));
        FreeScreens();
    }
}

// Posting with printing prints the posted global invoice with the form of its sub-type: its new number, its
// contragent, its lines and its total, one print job for the one document.
TEST_F(GlobalSaleInvoiceTest, PostingWithPrintingPrintsThePostedGlobalInvoicesForm)
{
    TAnsweringUI answers;
    SetUIService(&answers);
    TKeepingPrinters printers;
    SetReportPrinters(&printers);
    ASSERT_EQ(RequestForm(10710, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrGlobalSaleInvoiceProbe>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gotoRow(list->cdsMaster, "Id", QStringLiteral("GSH-1-0001")));
    list->acPostAndPrintDocument->Execute();
    SetReportPrinters(nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT GlobDocIsPosted FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'")), "1");
    ASSERT_EQ(printers.jobs.size(), 1) << answers.Shown.join(QLatin1Char('|')).toStdString();
    const QString job = printers.jobs[0];
    const QString total = stored(QStringLiteral("SELECT printf('%.2f', TotalVat_LCY) FROM D_GlobalSaleHeader WHERE "
                                                "Id = 'GSH-1-0001'"));
    for (const QString &part : {QStringLiteral("ФАКТУРА"), QStringLiteral("ГФ00000001"), QStringLiteral("A-1001"),
                                QStringLiteral("A-2001"), QStringLiteral("Транспорт до обект"), total})
        EXPECT_TRUE(job.contains(part)) << part.toStdString() << "\n" << job.toStdString();
    EXPECT_FALSE(answers.Shown.join(QLatin1Char('|')).contains(QStringLiteral("печатът не са направени")))
        << answers.Shown.join(QLatin1Char('|')).toStdString();
    SetUIService(&ui);
}

// The print forms the posting of buffers, returns and global credit memos prints by FormID (catalogue rows without a
// screen): each chosen by its FormID prints the one document it is given, its header with the contragent and its
// own lines, through its master and line queries.
TEST_F(GlobalSaleInvoiceTest, EachDocumentPrintFormPrintsTheFieldsOfItsOwnDocument)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.ExecScript(QStringLiteral(
            "INSERT INTO D_ShipmentHeader (Id, Comp_Id, DocKind, BusinessGroup_Id, DocumentNo, DocumentDate, "
            "PostingDate, Contragent_Id, OrderNo, Currency_Id, TotalValue_LCY) VALUES "
            "('SHP-T-1', '1', 0, '1', 'ЕБ-Т-0001', '20240610', '20240610', '1', 'ПР-Т-7', 'BGN', 57.60), "
            "('RET-T-1', '1', 1, '1', 'ВР-Т-0001', '20240611', '20240611', '2', 'ПР-Т-8', 'BGN', 42.00);"
            "INSERT INTO D_ShipmentLine (Id, Comp_Id, Master_Id, Line_No, Code, Description, Quantity, UnitPrice_LCY, "
            "TotalValue_LCY) VALUES "
            "('SHP-T-1-1', '1', 'SHP-T-1', 1, 'A-1001', 'Цимент за експедиция', 5, 9.60, 48.00), "
            "('SHP-T-1-2', '1', 'SHP-T-1', 2, 'A-1003', 'Лепило за експедиция', 1, 9.60, 9.60), "
            "('RET-T-1-1', '1', 'RET-T-1', 1, 'A-2001', 'Боя за връщане', 1, 42.00, 42.00);"
            "INSERT INTO D_SaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, PostingDate, "
            "Contragent_Id, PayMethod_Id, Currency_Id, TotalValue_LCY, TotalVAT_LCY, IsGlobalCrMemo) VALUES "
            "('GCMP-T-1', '1', '1', 'ГК-Т-0001', '20240612', '20240612', '1', 'БАНКА', 'BGN', 37.35, 44.82, 1);"
            "INSERT INTO D_SaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
            "UnitPrice_LCY, VATPercent, TotalValue, TotalValue_LCY) VALUES "
            "('GCMP-T-1-1', '1', 'GCMP-T-1', 1, 1, 'A-1001', 'Цимент върнат', 3, 10.00, 20, 30.00, 30.00), "
            "('GCMP-T-1-2', '1', 'GCMP-T-1', 2, 1, 'A-1003', 'Лепило върнато', 1, 7.35, 20, 7.35, 7.35);"));
    }
    TKeepingPrinters printers;
    SetReportPrinters(&printers);
    const bool chose = LocalData.SelectPrintForm;
    LocalData.SelectPrintForm = true;
    TfEdGlobalSaleInvoice *card = openCard("GSH-1-0001");
    ASSERT_NE(card, nullptr);
    const QString invoiceNo =
        stored(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = 'GSRC-1-0001'"));
    const QString invoiceTotal =
        stored(QStringLiteral("SELECT printf('%.2f', TotalVAT_LCY) FROM D_SaleInvoiceHeader WHERE Id = 'GSRC-1-0001'"));
    const QString traki = stored(QStringLiteral("SELECT Name FROM N_Contragent WHERE Id = '1'"));
    const QString other = stored(QStringLiteral("SELECT Name FROM N_Contragent WHERE Id = '2'"));
    const struct {
        const char *form, *doc;
        QStringList shown, notShown;
    } cases[] = {
        {"10124",
         "GSRC-1-0001",
         {QStringLiteral("ФАКТУРА"), invoiceNo, traki, QStringLiteral("A-1002"), invoiceTotal},
         {QStringLiteral("Цимент за експедиция")}},
        {"10130",
         "SHP-T-1",
         {QStringLiteral("ЕКСПЕДИЦИОННА БЕЛЕЖКА"), QStringLiteral("ЕБ-Т-0001"), traki, QStringLiteral("ПР-Т-7"),
          QStringLiteral("Цимент за експедиция"), QStringLiteral("Лепило за експедиция"), QStringLiteral("57.60")},
         {QStringLiteral("Боя за връщане"), QStringLiteral("ВР-Т-0001")}},
        {"10580",
         "RET-T-1",
         {QStringLiteral("БЕЛЕЖКА ЗА ВРЪЩАНЕ"), QStringLiteral("ВР-Т-0001"), other, QStringLiteral("Боя за връщане"),
          QStringLiteral("42.00")},
         {QStringLiteral("Цимент за експедиция"), QStringLiteral("ЕБ-Т-0001")}},
        {"10820",
         "GCMP-T-1",
         {QStringLiteral("КРЕДИТНО ИЗВЕСТИЕ"), QStringLiteral("ГК-Т-0001"), traki, QStringLiteral("Цимент върнат"),
          QStringLiteral("Лепило върнато"), QStringLiteral("37.35"), QStringLiteral("7.47"), QStringLiteral("44.82")},
         {QStringLiteral("Цимент за експедиция")}},
    };
    for (const auto &c : cases) {
        printers.jobs.clear();
        card->PrintPostedDocument(VarArrayOf({Variant(QString::fromUtf8(c.doc)), Variant::Null()}),
                                  QString::fromLatin1(c.form));
        ASSERT_EQ(printers.jobs.size(), 1) << c.form << "\n" << logged.join('\n').toStdString();
        const QString job = printers.jobs[0];
        for (const QString &part : c.shown)
            EXPECT_TRUE(job.contains(part)) << c.form << ": " << part.toStdString() << "\n" << job.toStdString();
        for (const QString &part : c.notShown)
            EXPECT_FALSE(job.contains(part)) << c.form << ": " << part.toStdString() << "\n" << job.toStdString();
    }
    LocalData.SelectPrintForm = chose;
    SetReportPrinters(nullptr);
}

// The receipt of a global invoice paid in cash, posted from its card through the Eltrade driver the main window
// makes from the client ini: the command file the fake reader takes is the golden one (the posted invoice's number,
// the server's receipt lines of its three lines, the payment of 218.40), and the invoice is marked printed.
TEST_F(GlobalSaleInvoiceTest, ThePostedGlobalInvoicesReceiptIsItsGoldenCommandFile)
{
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_GlobalSaleHeader SET PayMethod_Id = 'В БРОЙ', DirectPay = 1 "
                                "WHERE Id = 'GSH-1-0001'"));
    }
    const QString folder = root + QStringLiteral("kasa");
    TFakeReader reader(folder, QStringLiteral("\\.bon$"));
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[Devices]\nFPType1=TFPEltrade\nFPMeth1='В БРОЙ'\n[TFPEltrade_1]\nLocation=0\n"
                                 "LocalDirectory=%1\n")
                      .arg(folder)
                      .toUtf8());
    }
    TStringList list;
    GetSectionFromIni(CorvanClientINIFileName, CorvanIni::sec_Devices, list);
    TFiscalPrinerData &fp = LocalData.FiscalPrinters[0];
    fp.FPType = list.Values(CorvanIni::key_FPType + QLatin1Char('1'));
    fp.FPMethods = list.Values(CorvanIni::key_FPMeth + QLatin1Char('1'));
    TStringList lines;
    GetSectionFromIni(CorvanClientINIFileName, CorvanIni::FiscalPrinterSection(fp.FPType, 1), lines);
    QStringList params;
    for (int i = 0; i < lines.Count(); ++i) params << lines.Strings(i);
    ASSERT_TRUE(CreateFiscalPrinterObject(fp.FPType, params, 1));
    LocalData.ShowChangeForm = false;
    SetFixedNow(EncodeDateTime(2024, 6, 3, 10, 20, 30, 0));
    TAnsweringUI answers;
    SetUIService(&answers);
    TfEdGlobalSaleInvoice *card = openCard("GSH-1-0001");
    ASSERT_NE(card, nullptr);
    card->acPostDocumentExecute(card->acPostDocument);
    const bool taken = reader.WaitFor(1);
    ClearFixedNow();
    SetUIService(&ui);
    for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
        delete p.FPComp;
        p.FPComp = nullptr;
    }
    ASSERT_TRUE(taken) << answers.Shown.join('|').toStdString() << "\n" << logged.join('\n').toStdString();
    const QString invoice =
        stored(QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'GSH-1-0001'"));
    const QString number =
        stored(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = '") + invoice + QLatin1Char('\''));
    const auto file = reader.Taken().at(0);
    EXPECT_EQ(file.first, number + QStringLiteral("_102030000.bon"));
    QFile golden(QStringLiteral(CORVAN_SOURCE_DIR "/sales/global/tests/golden/global-invoice-receipt.bon"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "taken:\n" << Win1251ToString(file.second).toStdString();
    EXPECT_EQ(file.second, golden.readAll()) << Win1251ToString(file.second).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT FiscalCheckPrinted FROM D_SaleInvoiceHeader WHERE Id = '") + invoice +
                     QLatin1Char('\'')),
              "1");
}

}   // namespace GlobalSaleInvoiceTestUnit
