// The price list, the offer and the order screens of the sales package over the real application server on loopback,
// as the user DEMO of company 1:
//   BM_PriceListSearch               the price list (FormID 10100) over 20,000 items more than the demo's, searched
//                                    by code ("BP-%") with "Само налични" on and the product group "СТРОИТ" with
//                                    the groups below it chosen: the time of one search (the list read again, its
//                                    first packet), the rows of that packet (first_packet) and, fetched after the
//                                    timing, all the rows it lists (rows, checked against the database);
//   BM_ItemPanelCallsPer100Steps     the same list moved down 100 rows, the events of each step processed, then the
//                                    item panel's timer fired once as it fires when the grid rests: the time of the
//                                    100 steps and the panel's read, and its server calls (item_params_calls, from
//                                    the server's request log: the debounced panel reads once, not per step);
//   BM_OfferToOrderOf1000Lines       an offer of 1,000 lines made into an order ("Създай поръчка", sub-type 120
//                                    chosen in the dialog) and the order saved: the time and the round trips;
//   BM_ECODOrderOf1000Lines          an ECOD order file of 1,000 lines loaded into a new order and the order saved:
//                                    the time and the round trips;
//   BM_LineSelectionOf5000Rows       the sale order line selection (10552) opened over an order of 5,000 open lines,
//                                    the quantities worked out for a shipment of what is ordered and the marked
//                                    lines handed back: counters rows and handed.
//   BM_ListPosts100MarkedDocuments   the sale document list (10110) posting 100 marked documents of two item lines
//                                    each (every question answered Yes): each document checked, its payment
//                                    distributed and posted by the server; counter posted, read from the database.
// The smoke run lists 600 items, copies and loads 10 lines, selects over 20 and posts 5 marked documents.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_sale_screens. Figures are in bench/README.md ("Price list,
// offers and orders").
#include "BenchSize.h"
#include "sales/documents/uBrSale.h"
#include "sales/documents/uEdSaleOffer.h"
#include "sales/documents/uEdSaleOrder.h"
#include "sales/documents/uSelectSubDocumentType.h"
#include "sales/orders/uBrSelectSaleOrder.h"
#include "sales/pricelist/uBrPriceList.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/TestServer.h"

#include "BenchClient.h"
#include "ServerRequests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {
const int kItems = BenchSize(20000, 600);
const int kLines = BenchSize(1000, 10);
constexpr int kSteps = 100;
const int kSelectionRows = BenchSize(5000, 20);
const int kMarked = BenchSize(100, 5);
TTestAppServer *g_server = nullptr;
TDM *g_dm = nullptr;
TScriptedUIService *g_ui = nullptr;
QString g_dbPath;

// The request lines once the log has caught up (the marker last); empty when it never shows.
QStringList settledRequests()
{
    return SettledServerRequestLines(*g_server, *g_dm);
}

int countOf(const QStringList &lines, int from, const char *call)
{
    int n = 0;
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].contains(QLatin1String(call))) ++n;
    return n;
}

QString scalar(const QString &select)
{
    Database db;
    db.Open(g_dbPath);
    const SqlResult r = db.Query(select);
    return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0].value(0));
}

void exec(const QString &script)
{
    Database db;
    db.Open(g_dbPath);
    SqlUnitOfWork work(db);
    db.ExecScript(script);
    work.Commit();
}

template <class T> T *openScreen(int formId, const Variant &filter)
{
    RequestForm(formId, {so_Normal}, filter);
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i))) return f;
    return nullptr;
}

void closeScreen(TCustomForm *f)
{
    if (!f) return;
    f->Close();
    Application()->ProcessMessages();
}

TTreeNode *treeNode(TTreeView *tree, const QString &key)
{
    for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
        if (TreeNodeKey(n) == key) return n;
    return nullptr;
}

// The price list searched by code, with stock only, within "СТРОИТ" and the groups below it; null when it could
// not be set up.
TfBrPriceList *searchedPriceList(benchmark::State &state)
{
    auto *f = openScreen<TfBrPriceList>(10100, Variant::Null());
    if (!f) {
        state.SkipWithError("the price list did not open");
        return nullptr;
    }
    f->SetSrcField(QStringLiteral("Id"));
    f->cbxSearch->SetText(QStringLiteral("BP-%"));
    f->chbWithNonZeroQuantity->SetChecked(true);
    f->tpmmProductGroupRollOut(nullptr);
    TTreeNode *group = treeNode(f->tvProductGroup, QStringLiteral("СТРОИТ"));
    if (!group) {
        state.SkipWithError("the product group tree did not load");
        closeScreen(f);
        return nullptr;
    }
    f->tvProductGroupChange(nullptr, group);
    return f;
}

// The items the search should list, counted by the database.
int expectedSearchRows()
{
    return scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM N_Item i WHERE i.Comp_Id = '1' AND i.Id LIKE 'BP-%' AND "
                      "i.ProductGroup_Id IN ('СТРОИТ', 'СМЕСИ', 'МЕТАЛ', 'ДОВЪРШ', 'БОИ') AND (SELECT SUM(Quantity) "
                      "FROM G_LItemEntry e WHERE e.Comp_Id = '1' AND e.Item_Id = i.Id) > 0"))
        .toInt();
}

void BM_PriceListSearch(benchmark::State &state)
{
    TfBrPriceList *f = searchedPriceList(state);
    if (!f) return;
    const int expected = expectedSearchRows();
    int rows = 0, first = 0;
    for (auto _ : state) {
        f->btnApplyClick(nullptr);
        // What the user sees first is timed; the rest of the answer is fetched for the check.
        state.PauseTiming();
        first = f->cdsMaster->RecordCount();
        f->cdsMaster->FetchAll();
        rows = f->cdsMaster->RecordCount();
        state.ResumeTiming();
        if (rows != expected) {
            const std::string why = QStringLiteral("the search listed %1 items, the database holds %2")
                                        .arg(rows)
                                        .arg(expected)
                                        .toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
    }
    state.counters["rows"] = rows;
    state.counters["first_packet"] = first;
    closeScreen(f);
}
BENCHMARK(BM_PriceListSearch)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_ItemPanelCallsPer100Steps(benchmark::State &state)
{
    TfBrPriceList *f = searchedPriceList(state);
    if (!f) return;
    TClientDataSet *m = f->cdsMaster;
    m->FetchAll();
    if (m->RecordCount() <= kSteps) {
        state.SkipWithError("the search listed too few items to step through");
        closeScreen(f);
        return;
    }
    int runs = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m->First();
        Application()->ProcessMessages();
        const QStringList before = settledRequests();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            m->Next();
            Application()->ProcessMessages();
        }
        // The grid rests: the panel's timer fires once.
        if (f->PanelTimer() && f->PanelTimer()->Enabled()) f->LoadPanelDetails();
        state.PauseTiming();
        const QStringList after = settledRequests();
        if (before.isEmpty() || after.isEmpty()) {
            state.SkipWithError("the server's request log did not settle");
            break;
        }
        calls += countOf(after, int(before.size()), "GetItemParams");
        ++runs;
        state.ResumeTiming();
    }
    state.counters["item_params_calls"] = runs ? double(calls) / runs : 0;
    closeScreen(f);
}
BENCHMARK(BM_ItemPanelCallsPer100Steps)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

// The sub-type choice answered with the order's sub-type 120.
void chooseOrderSubType()
{
    g_ui->ExpectModal(
        [](TCustomForm *form) {
            auto *d = static_cast<TfSelectSubDocumentType *>(form);
            for (int i = 0; i < d->cboxSubDocumentType->Items()->Count(); ++i)
                if (d->cboxSubDocumentType->Items()->Strings(i).startsWith(QStringLiteral("120 - ")))
                    d->cboxSubDocumentType->SetItemIndex(i);
            d->btnOk->Click();
        },
        QStringLiteral("TfSelectSubDocumentType"));
}

void BM_OfferToOrderOf1000Lines(benchmark::State &state)
{
    int runs = 0, trips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        exec(QStringLiteral("UPDATE D_SaleHeader SET OfferStatus = 0 WHERE Id = 'BOF-1'"));
        auto *offer =
            openScreen<TfEdSaleOffer>(10161,
                                      FilterRows().Where(QStringLiteral("D_SaleHeader.Id"), QStringLiteral("="),
                                                         Variant(QStringLiteral("BOF-1"))));
        if (!offer || offer->cdsDetail->RecordCount() != kLines) {
            state.SkipWithError("the offer did not open with its lines");
            closeScreen(offer);
            break;
        }
        chooseOrderSubType();
        const QStringList before = settledRequests();
        state.ResumeTiming();
        offer->acCreateOrder->Execute();
        TfEdSaleOrder *order = nullptr;
        for (int i = Screen()->FormCount() - 1; i >= 0 && !order; --i)
            order = dynamic_cast<TfEdSaleOrder *>(Screen()->Forms(i));
        if (order) order->acSave->Execute();
        state.PauseTiming();
        const QStringList after = settledRequests();
        const QString id = order ? order->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() : QString();
        const bool saved = order && order->cdsMaster->State() == dsBrowse && !id.isEmpty() &&
            scalar(QStringLiteral("SELECT COUNT(*) FROM D_SaleLine WHERE Master_Id = '%1'").arg(id)).toInt() ==
                kLines &&
            scalar(QStringLiteral("SELECT OfferStatus FROM D_SaleHeader WHERE Id = 'BOF-1'")) == "1";
        closeScreen(order);
        if (!saved || g_ui->PendingExpectations() != 0 || before.isEmpty() || after.isEmpty()) {
            state.SkipWithError("the offer was not made into a saved order of its lines");
            break;
        }
        trips += int(after.size() - before.size()) - 1;   // less the marker
        ++runs;
        state.ResumeTiming();
    }
    state.counters["round_trips"] = runs ? double(trips) / runs : 0;
}
BENCHMARK(BM_OfferToOrderOf1000Lines)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// An ECOD order of company 1's customer 1 (its location numbers) with `lines` lines of the demo's bar codes.
QByteArray ecodOrder(int lines)
{
    const char *const eans[] = {"3800123450019", "3800123450033"};
    QByteArray out = "<Document-Order><Order-Header><OrderNumber>E-BENCH</OrderNumber><OrderDate>2024-06-20"
                     "</OrderDate><ExpectedDeliveryDate>2024-06-25</ExpectedDeliveryDate></Order-Header>"
                     "<Order-Parties><Buyer><ILN>3800000000017</ILN></Buyer><DeliveryPoint><ILN>3800000000024</ILN>"
                     "</DeliveryPoint></Order-Parties><Order-Lines>";
    for (int i = 0; i < lines; ++i)
        out += QStringLiteral("<Line><Line-Item><EAN>%1</EAN><OrderedQuantity>%2</OrderedQuantity></Line-Item></Line>")
                   .arg(QLatin1String(eans[i % 2]))
                   .arg(1 + i % 9)
                   .toUtf8();
    return out + "</Order-Lines></Document-Order>";
}

void BM_ECODOrderOf1000Lines(benchmark::State &state)
{
    auto *order = openScreen<TfEdSaleOrder>(10171,
                                            FilterRows().Where(QStringLiteral("D_SaleHeader.Id"), QStringLiteral("="),
                                                               Variant(QStringLiteral("SO-1-0001"))));
    if (!order) {
        state.SkipWithError("the order card did not open");
        return;
    }
    const QByteArray file = ecodOrder(kLines);
    int runs = 0, trips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        order->acInsertRecord->Execute();
        g_ui->ExpectMessage(mrOk, QStringLiteral("успешно"));
        const QStringList before = settledRequests();
        state.ResumeTiming();
        const bool loaded = order->LoadECOD(file);
        if (loaded) order->acSave->Execute();
        state.PauseTiming();
        const QStringList after = settledRequests();
        const QString id = order->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        const bool saved = loaded && order->cdsMaster->State() == dsBrowse && !id.isEmpty() &&
            scalar(QStringLiteral("SELECT COUNT(*) FROM D_SaleLine WHERE Master_Id = '%1' AND "
                                  "Type = 1")
                       .arg(id))
                    .toInt() == kLines;
        if (!saved || g_ui->PendingExpectations() != 0 || before.isEmpty() || after.isEmpty()) {
            state.SkipWithError("the ECOD order was not loaded and saved with its lines");
            break;
        }
        trips += int(after.size() - before.size()) - 1;   // less the marker
        ++runs;
        state.ResumeTiming();
    }
    state.counters["round_trips"] = runs ? double(trips) / runs : 0;
    closeScreen(order);
}
BENCHMARK(BM_ECODOrderOf1000Lines)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_LineSelectionOf5000Rows(benchmark::State &state)
{
    int rows = 0, handed = 0;
    for (auto _ : state) {
        TSelectionList selection;
        TRecordLine pattern;
        for (const char *name : {"Id", "CalculatedQTY"}) {
            TFieldSet fs;
            fs.FieldName = QString::fromLatin1(name);
            pattern << fs;
        }
        selection << pattern;
        RequestForm(
            10552, {so_SelectMulty},
            FilterRows().Where(QStringLiteral("D_SaleLine.Master_Id"), QStringLiteral("="), QStringLiteral("BSO-1")),
            Variant::Null(), Variant::Null(), &selection);
        TfBrSelectSaleOrder *s = nullptr;
        for (int i = Screen()->FormCount() - 1; i >= 0 && !s; --i)
            s = dynamic_cast<TfBrSelectSaleOrder *>(Screen()->Forms(i));
        if (!s) {
            state.SkipWithError("the line selection did not open");
            break;
        }
        rows = s->cdsMaster->RecordCount();
        s->pblSelectWithoutClose = true;
        s->CalculateQTY(TfBrSelectSaleOrder::cmShipAll);
        s->FillSelectedRecords();
        handed = int(s->pblSelectedRecords.size());
        state.PauseTiming();
        closeScreen(s);
        state.ResumeTiming();
        if (rows != kSelectionRows || handed != kSelectionRows) {
            state.SkipWithError("the selection did not list and hand back every open line");
            break;
        }
    }
    state.counters["rows"] = rows;
    state.counters["handed"] = handed;
}
BENCHMARK(BM_LineSelectionOf5000Rows)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
// Every box answered with its Yes (else OK).
class TYesUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    QStringList Shown;
};

void BM_ListPosts100MarkedDocuments(benchmark::State &state)
{
    TYesUI yes;
    SetUIService(&yes);
    auto *list = openScreen<TfBrSale>(10110, Variant::Null());
    if (!list) {
        SetUIService(g_ui);
        state.SkipWithError("the sale document list did not open");
        return;
    }
    // The documents sell more than the demo's stock.
    exec(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1';"));
    int batch = 0, posted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // kMarked documents copied from the demo's first (ПД00000001), with its two lines, not yet posted.
        ++batch;
        exec(QStringLiteral("CREATE TEMP TABLE bmk_h AS SELECT h.* FROM D_SaleHeader h, "
                            "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "SELECT i FROM n) n WHERE h.Id = 'SD-1-0001' ORDER BY n.i; "
                            "UPDATE bmk_h SET Id = 'BMK-%2-' || rowid, DocumentNo = 'ПД9%2' || printf('%04d', rowid); "
                            "CREATE TEMP TABLE bmk_l AS SELECT l.* FROM bmk_h h JOIN D_SaleLine l ON l.Master_Id = "
                            "'SD-1-0001' ORDER BY h.rowid, l.Line_No; "
                            "UPDATE bmk_l SET Master_Id = 'BMK-%2-' || ((rowid - 1) / 2 + 1); "
                            "UPDATE bmk_l SET Id = Master_Id || '-' || Line_No; "
                            "INSERT INTO D_SaleHeader SELECT * FROM bmk_h; INSERT INTO D_SaleLine SELECT * FROM bmk_l; "
                            "DROP TABLE bmk_h; DROP TABLE bmk_l;")
                 .arg(kMarked)
                 .arg(batch));
        list->acRefresh->Execute();
        list->dbgMaster->UnselectAll();
        for (list->cdsMaster->First(); !list->cdsMaster->Eof(); list->cdsMaster->Next())
            if (list->cdsMaster->FieldByName(QStringLiteral("Id"))
                    ->AsString()
                    .startsWith(QStringLiteral("BMK-%1-").arg(batch)))
                list->dbgMaster->SelectRecord();
        const int marked = list->dbgMaster->SelectedCount();
        state.ResumeTiming();
        list->acPostDocument->Execute();
        state.PauseTiming();
        posted = scalar(QStringLiteral("SELECT COUNT(*) FROM D_SaleInvoiceHeader WHERE SourceDoc_Id LIKE 'BMK-%1-%'")
                            .arg(batch))
                     .toInt();
        state.ResumeTiming();
        if (marked != kMarked || posted != kMarked) {
            state.SkipWithError(QStringLiteral("%1 documents marked, %2 posted of %3: %4")
                                    .arg(marked)
                                    .arg(posted)
                                    .arg(kMarked)
                                    .arg(yes.Shown.value(1))
                                    .toStdString()
                                    .c_str());
            break;
        }
    }
    state.counters["posted"] = posted;
    closeScreen(list);
    SetUIService(g_ui);
}
BENCHMARK(BM_ListPosts100MarkedDocuments)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    g_dbPath = server.DbPath(QStringLiteral("demo"));
    {
        // The items of the price list: codes BP-00001 on, in four groups of the "СТРОИТ" tree and two outside it;
        // two items in three have stock, every sixth has had stock that went out again. The offer BOF-1: the demo
        // offer's header with its lines repeated to the size. Numbers only go into the script's text.
        exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 "INSERT INTO N_Item (Id, Comp_Id, Description, Measure_Id, ProductGroup_Id, ProductClass_Id, "
                 "VATProdPostGroup_Id, UnitPrice) SELECT 'BP-' || printf('%05d', i), '1', 'Артикул на листата ' || i, "
                 "a.Measure_Id, CASE i % 6 WHEN 0 THEN 'СМЕСИ' WHEN 1 THEN 'МЕТАЛ' WHEN 2 THEN 'БОИ' WHEN 3 THEN "
                 "'ДОВЪРШ' WHEN 4 THEN 'КРЕПЕЖ' ELSE 'УСЛУГИ' END, a.ProductClass_Id, a.VATProdPostGroup_Id, "
                 "1 + i % 50 FROM n, N_Item a WHERE a.Comp_Id = '1' AND a.Id = 'A-1001'; "
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 "INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, Quantity, "
                 "BusinessGroup_Id, EntryType, Measure_Id) SELECT '1', 'BENCH-IN', 'BENCH-IN', '20240301', "
                 "'BP-' || printf('%05d', i), 5 + i % 4, '1', 2, a.Measure_Id FROM n, N_Item a WHERE a.Comp_Id = '1' "
                 "AND a.Id = 'A-1001' AND i % 3 <> 0; "
                 "INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, Quantity, "
                 "BusinessGroup_Id, EntryType, Measure_Id) SELECT Comp_Id, 'BENCH-OUT', 'BENCH-OUT', '20240302', "
                 "Item_Id, -Quantity, BusinessGroup_Id, 3, Measure_Id FROM G_LItemEntry WHERE Document_Id = "
                 "'BENCH-IN' AND CAST(substr(Item_Id, 4) AS INTEGER) % 6 = 4; "
                 "CREATE TEMP TABLE bench_offer AS SELECT * FROM D_SaleHeader WHERE Id = 'SOF-1-0001'; "
                 "UPDATE bench_offer SET Id = 'BOF-1', DocumentNo = 'ОФ90000001', TotalValue_LCY = 0, "
                 "TotalVAT_LCY = 0; INSERT INTO D_SaleHeader SELECT * FROM bench_offer; DROP TABLE bench_offer;")
                 .arg(kItems));
        // The offer's lines: the demo offer's two lines in turn, each under an id and number of its own.
        Database db;
        db.Open(g_dbPath);
        QStringList columns, values;
        for (const QList<Variant> &c : db.Query(QStringLiteral("PRAGMA table_info(D_SaleLine)")).rows) {
            const QString name = VarToStr(c.value(1));
            columns << name;
            if (name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
                values << QStringLiteral("'BOFL-' || n.i");
            else if (name.compare(QLatin1String("Master_Id"), Qt::CaseInsensitive) == 0)
                values << QStringLiteral("'BOF-1'");
            else if (name.compare(QLatin1String("Line_No"), Qt::CaseInsensitive) == 0)
                values << QStringLiteral("n.i");
            else
                values << QStringLiteral("l.") + name;
        }
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO D_SaleLine (%2) SELECT %3 FROM n JOIN D_SaleLine l ON l.Id = "
                            "CASE n.i % 2 WHEN 1 THEN 'SOFL-1-0001' ELSE 'SOFL-1-0002' END; "
                            "UPDATE D_SaleHeader SET TotalValue_LCY = (SELECT SUM(TotalValue_LCY) FROM D_SaleLine "
                            "WHERE Master_Id = 'BOF-1'), TotalValue = (SELECT SUM(TotalValue_LCY) FROM D_SaleLine "
                            "WHERE Master_Id = 'BOF-1') WHERE Id = 'BOF-1'; UPDATE D_SaleHeader SET TotalVAT_LCY = "
                            "round(TotalValue_LCY * 1.2, 2) WHERE Id = 'BOF-1'")
                 .arg(kLines)
                 .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        // The order of the line selection: the demo order's header, its two item lines in turn, nothing shipped.
        QStringList orderValues = values;
        for (QString &v : orderValues)
            if (v == QLatin1String("'BOFL-' || n.i"))
                v = QStringLiteral("'BSOL-' || n.i");
            else if (v == QLatin1String("'BOF-1'"))
                v = QStringLiteral("'BSO-1'");
            else if (v.compare(QLatin1String("l.ShippedQty"), Qt::CaseInsensitive) == 0)
                v = QStringLiteral("0");
        exec(QStringLiteral("CREATE TEMP TABLE bench_order AS SELECT * FROM D_SaleHeader WHERE Id = 'SO-1-0001'; "
                            "UPDATE bench_order SET Id = 'BSO-1', DocumentNo = 'ПР90000001'; INSERT INTO D_SaleHeader "
                            "SELECT * FROM bench_order; DROP TABLE bench_order; "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO D_SaleLine (%2) SELECT %3 FROM n JOIN D_SaleLine l ON l.Id = "
                            "CASE n.i % 2 WHEN 1 THEN 'SOL-1-0001' ELSE 'SOL-1-0002' END")
                 .arg(kSelectionRows)
                 .arg(columns.join(QStringLiteral(", ")), orderValues.join(QStringLiteral(", "))));
    }
    server.Start();
    g_server = &server;

    TScriptedUIService ui;
    TBenchClient client(server.Port(), ui, "DEMO", "demo");
    if (!client.DM()) return 1;
    g_ui = &ui;
    g_dm = client.DM();

    RunRegisteredBenchmarks(argc, argv);
    g_dm = nullptr;
    g_ui = nullptr;
    client.Close();
    server.Stop();
    return 0;
}
