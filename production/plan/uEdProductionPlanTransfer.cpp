/*
 * Moves a production plan line's components between stores: it narrows the query to one plan line,
 * lets the user type quantities per store, and turns them into rows for a server routine.
 * DoShowForm builds the query parameters before the base class opens the screen. From then on the
 * component rows and the store rows are tied by the filter of cdsDetailRelation alone, which
 * acLoadLineDetailExecute sets from the current component. The generation borrows that same filter
 * for its checks over all components, so its later exits put the component's filter back. Saving
 * the plan line is a separate path, which sends none of the typed quantities.
 */
#include "production/plan/uEdProductionPlanTransfer.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

// cdsDetailRelation gets no filter here, because the component it follows is known only at run
// time. Each handler named by an "on" line has its entry in the list at the end; renaming one
// means changing both.
CORVAN_DIALOG(TfEdProductionPlanTransfer,
              "the plan transfer, opened by \"Генериране на трансфер\" of the production plan's \"Функции\" (3790)",
              R"~(
set self Caption="Трансфер по производствен план" Width=900 Height=600
set pDetailPanel Caption="Суровини"
set pDetailHolder Height=280
object cdsDetailRelation: TIncClientDataSet
object dsDetailRelation: TDataSource DataSet=cdsDetailRelation
object pDetailRelation: TAdvPanel in pDetailPanel Align=alBottom Height=150 Caption="Наличности"
object dbgDetailRelation: TwwDBGrid in pDetailRelation Align=alClient DataSource=dsDetailRelation
object acGenTransfer: TAction in AcListBase Caption="Генериране на трансфер"
object acLoadLineDetail: TAction in AcListBase Caption="Наличности на реда"
object btnGenTransfer: TAdvGlowButton in pDetailRelation Action=acGenTransfer Align=alTop Height=28
on acGenTransfer.OnExecute acGenTransferExecute
on acLoadLineDetail.OnExecute acLoadLineDetailExecute
on cdsDetailRelation.AfterOpen cdsDetailRelationAfterOpen
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Ред от плана"
field Item_Id "Артикул" edit
field Item_Description "" edit Beside=1 Width=300
field Quantity "Количество" number
field DocumentNo "Номер" edit
field Contragent_id "Контрагент" edit
)~",
              {SCREEN_HANDLER(TfEdProductionPlanTransfer, acGenTransferExecute),
               SCREEN_HANDLER(TfEdProductionPlanTransfer, acLoadLineDetailExecute),
               SCREEN_HANDLER(TfEdProductionPlanTransfer, cdsDetailRelationAfterOpen)});

TfEdProductionPlanTransfer::~TfEdProductionPlanTransfer() = default;

namespace {

// Throws instead of returning null, so callers use the result unchecked; they call it inside a try
// block that reports the exception.
TrdmCorvanClient *serverOf()
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    return server;
}

// Makes a literal for filters and SQL text by doubling inner quotes: O'Neil becomes 'O''Neil'.
// Values joined into a statement here go through it, numbers included.
QString quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A missing dataset, a closed one and an unknown field all give an empty string, so a caller
// cannot tell them from an empty value.
QString text(TDataSet *DS, const char *Name)
{
    TField *f = DS && DS->Active() ? DS->FindField(QString::fromLatin1(Name)) : nullptr;
    return f ? f->AsString() : QString();
}

void error(const QString &Text)
{
    MessageDlgEx(Text, mtError, MsgButtons({mbOK}), 0);
}

QString message(const char *Key, const QString &Default)
{
    return MessageTextOr(QString::fromLatin1(Key), Default);
}

// The value of a RequestValue answer of one row and column.
QString single(Variant v)
{
    while (VarIsArray(v) && VarArrayHighBound(v, 1) >= VarArrayLowBound(v, 1)) v = Variant(v[VarArrayLowBound(v, 1)]);
    // The loop has gone down through the first elements, so [["TRF"]] arrives here as TRF. An
    // empty array stops the loop while still an array and counts as no value, like null.
    return VarIsArray(v) || v.IsNull() || v.IsEmpty() ? QString() : VarToStr(v).trimmed();
}

// The destructor resets the cursor on every way out of the scope, early returns and exceptions
// included.
struct THourGlass {
    THourGlass() { Screen()->SetCursor(crHourGlass); }
    ~THourGlass() { Screen()->SetCursor(crDefault); }
};

}   // namespace

// The plan line named by the restricting filter is the query's document (pDoc_id); the company and the store are
// the session's, which the server puts in itself.
TModalResult TfEdProductionPlanTransfer::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                                    const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                                    const TDefaultValues &DefValues, const Variant &Params)
{
    // Starts as the caller's parameters, which are used again if building the new ones throws; the
    // screen then still opens.
    Variant params = Params;
    try {
        QString doc;
        if (VarIsArray(RestrictFilter))
            for (int i = VarArrayLowBound(RestrictFilter, 1); i <= VarArrayHighBound(RestrictFilter, 1); ++i) {
                const Variant r = RestrictFilter[i];
                // A usable row has at least three elements: field, operator, value. From
                // N_ProductionPlan.Id, =, PPL-1-0001 the third becomes doc, while a row on
                // N_ProductionPlan.Comp_Id is passed over. If several rows name the Id, the last
                // one wins; if none does, doc stays empty.
                if (VarIsArray(r) && VarArrayHighBound(r, 1) - VarArrayLowBound(r, 1) >= 2 &&
                    VarToStr(r[VarArrayLowBound(r, 1)])
                            .trimmed()
                            .compare(QLatin1String("N_ProductionPlan.Id"), Qt::CaseInsensitive) == 0)
                    doc = VarToStr(r[VarArrayLowBound(r, 1) + 2]);
            }
        // Replaces the caller's Params as a whole rather than adding to them.
        params = VarArrayOf({VarArrayOf({Variant(QStringLiteral("pComp_id")), Variant(LocalData.CompanyID)}),
                             VarArrayOf({Variant(QStringLiteral("pDoc_id")), Variant(doc)}),
                             VarArrayOf({Variant(QStringLiteral("pBG_Id")), Variant(LocalData.BGId)})});
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionPlanTransfer.DoShowForm"));
        params = Params;
    }
    return TfBaseEditMasterDetail::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, DefValues,
                                              params);
}

void TfEdProductionPlanTransfer::FormShow(TObject *Sender)
{
    TfBaseEditMasterDetail::FormShow(Sender);
    // Components are only looked at here; quantities are typed in the store rows of
    // cdsDetailRelation.
    if (cdsDetail) cdsDetail->SetReadOnly(true);
    if (dbgDetailRelation) DoLoadGridView(dbgDetailRelation);
    acLoadLineDetailExecute(this);
}

void TfEdProductionPlanTransfer::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseEditMasterDetail::FormClose(Sender, Action);
    // Counterpart of the DoLoadGridView call in FormShow; both must name the same grid.
    if (dbgDetailRelation) DoSaveGridView(dbgDetailRelation);
}

// The quantities typed are the generation's, not the database's: the save sends none of them.
void TfEdProductionPlanTransfer::cdsDetailRelationAfterOpen(TDataSet *DataSet)
{
    // The store rows get the base's opening treatment for detail rows, though they are a dataset
    // of this screen's own.
    TfBaseEditMasterDetail::cdsDetailAfterOpen(DataSet);
    // Without a change log an edit goes straight into the data and leaves no pending change, so
    // there is also nothing to undo it from.
    if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet)) cds->SetLogChanges(false);
    acLoadLineDetailExecute(this);
}

void TfEdProductionPlanTransfer::CustomUpdateActionState()
{
    TfBaseEditMasterDetail::CustomUpdateActionState();
    // Comes after the base's pass, so that whatever state the base gave the action, inserting ends
    // up disabled.
    if (acInsertRecord) acInsertRecord->SetEnabled(false);
}

void TfEdProductionPlanTransfer::cdsDetailAfterScroll(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsDetailAfterScroll(DataSet);
    // Only a move among the components changes the Id the filter is built from; other datasets
    // reaching this handler leave it alone.
    if (DataSet == cdsDetail) acLoadLineDetailExecute(this);
}

void TfEdProductionPlanTransfer::acRefreshExecute(TObject *Sender)
{
    TfBaseEditMasterDetail::acRefreshExecute(Sender);
    // The reload may leave another component current, so the filter is built again after it.
    acLoadLineDetailExecute(this);
}

// Shows the stores of the current component alone: for A-1001 the filter reads
// MasterLine_Id='A-1001'. Anything that moves the component or replaces this filter has to call it
// afterwards. With no current component the filter compares with an empty string.
void TfEdProductionPlanTransfer::acLoadLineDetailExecute(TObject *)
{
    if (!cdsDetailRelation || !cdsDetailRelation->Active()) return;
    // Switched off while the text changes, so the rows are filtered once, by the finished
    // expression.
    cdsDetailRelation->SetFiltered(false);
    cdsDetailRelation->SetFilter(QStringLiteral("MasterLine_Id=") + quoted(text(cdsDetail, "Id")));
    cdsDetailRelation->SetFiltered(true);
}

// Numbers the plan line if needed, then demands a contragent; a failure in either returns before
// the base saves. A number taken before the contragent is refused stays in the field, so the next
// attempt finds it and does not take a second from the series. A closed or empty master skips both
// checks.
void TfEdProductionPlanTransfer::acSaveExecute(TObject *Sender)
{
    try {
        if (cdsMaster->Active() && !cdsMaster->IsEmpty()) {
            TField *no = cdsMaster->FindField(QStringLiteral("DocumentNo"));
            if (no && no->AsString().trimmed().isEmpty()) {
                Variant series;
                serverOf()->RequestValue(0, QStringLiteral("C_PurchasesSetup"), QStringLiteral("PurchOrdImpSeries_id"),
                                         FilterRows().Where(QStringLiteral("C_PurchasesSetup.Id"), QStringLiteral("="),
                                                            Variant(LocalData.CompanyID)),
                                         series, false);
                const QString id = single(series);
                QString next;
                // The order matters: without a series id the server is not asked for a number. A
                // nonzero return and a blank number are both treated as failure.
                if (id.isEmpty() || serverOf()->GetNextSerieNo(id, LocalData.BGId, next) != 0 ||
                    next.trimmed().isEmpty()) {
                    error(message("err_GetSeriesNo", QStringLiteral("Не може да бъде взет номер от серията!")));
                    return;
                }
                // A field can be written only while its dataset is in edit or insert state.
                if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
                no->SetAsString(next);
            }
            if (text(cdsMaster, "Contragent_id").trimmed().isEmpty()) {
                error(message("err_NoContragentSet", QStringLiteral("Не е избран контрагент!")));
                return;
            }
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionPlanTransfer.acSaveExecute"));
        // The base save is not reached after an exception.
        return;
    }
    TfBaseEditMasterDetail::acSaveExecute(Sender);
    acLoadLineDetailExecute(this);
}

// The generation: every transfer line of the screen within its free quantity and at least one to move, then the
// lines under one generation id and the server's transfers of them. Nothing of a refused generation stays.
void TfEdProductionPlanTransfer::acGenTransferExecute(TObject *)
{
    if (!cdsDetailRelation || !cdsDetailRelation->Active()) return;
    THourGlass wait;
    // The filters below would otherwise flicker through the grid. Controls are enabled again
    // before any message is shown.
    cdsDetailRelation->DisableControls();
    try {
        // A quantity still being edited is not yet in its row, and the checks below must see it.
        if (cdsDetailRelation->State() == dsEdit) cdsDetailRelation->Post();
        cdsDetailRelation->SetFiltered(false);
        // Replaces the component's filter, so stores of components not on display are checked too.
        // A row left over is a violation: with 12 free, 13 stays in and is refused, while 12 drops
        // out and passes.
        cdsDetailRelation->SetFilter(QStringLiteral("QtyToTransfer > FreeQty"));
        cdsDetailRelation->SetFiltered(true);
        if (!cdsDetailRelation->IsEmpty()) {
            cdsDetailRelation->EnableControls();
            error(message("err_NotEnoughFreeQty", QStringLiteral("Няма достатъчно свободно количество!")));
            acLoadLineDetailExecute(this);
            return;
        }
        cdsDetailRelation->SetFiltered(false);
        // This filter stays on for the loop below, which therefore writes only the rows with a
        // quantity to move.
        cdsDetailRelation->SetFilter(QStringLiteral("QtyToTransfer <> 0"));
        cdsDetailRelation->SetFiltered(true);
        if (cdsDetailRelation->IsEmpty()) {
            cdsDetailRelation->EnableControls();
            error(message("err_NoLineForTrandfer", QStringLiteral("Няма редове за трансфер!")));
            acLoadLineDetailExecute(this);
            return;
        }
        // Shared by all rows of this run; it is how the routine is told which rows to process.
        // Each row still gets an Id of its own.
        const QString generation = CreateUniqueID();
        const QString day = FormatDateTime(QStringLiteral("yyyymmdd"), Date());
        QStringList rows;
        cdsDetailRelation->First();
        while (!cdsDetailRelation->Eof()) {
            // The values follow the column list of the INSERT below one for one, so both change
            // together. MasterLine_id, the component's Id, lands in Item_id; BusinessGroup_id is
            // the store giving the goods, and LocalData.BGId goes into C_BusinessGroup_id.
            // QString::number writes a point whatever the locale, so 3 becomes '3.000'.
            rows << QStringLiteral("(") +
                    QStringList{
                        quoted(CreateUniqueID()),
                        quoted(LocalData.CompanyID),
                        quoted(generation),
                        quoted(text(cdsDetailRelation, "BusinessGroup_id")),
                        quoted(text(cdsDetailRelation, "MasterLine_id")),
                        quoted(QString::number(
                            cdsDetailRelation->FieldByName(QStringLiteral("QtyToTransfer"))->AsFloat(), 'f', 3)),
                        quoted(LocalData.BGId),
                        quoted(LocalData.UserId),
                        quoted(day)}
                        .join(QStringLiteral(", ")) +
                    QStringLiteral(")");
            cdsDetailRelation->Next();
        }
        TrdmCorvanClient *server = serverOf();
        // One statement carries all rows. The empty check above guarantees at least one, without
        // which VALUES would have nothing after it.
        const QString insert = QStringLiteral("INSERT D_ProductionPlanTransfer(Id,Comp_id,Gen_id,BusinessGroup_id,"
                                              "Item_id,Quantity,C_BusinessGroup_id,C_User_id,C_Datetime) VALUES ") +
            rows.join(QStringLiteral(",\n"));
        // The generation's rows and the routine that turns them into transfers are one unit of work: rows of a
        // call that failed or was refused are not left behind.
        Variant why;
        if (server->BeginTransaction(why) < 0)
            throw Exception(message("err_ProcessingLine", QStringLiteral("Грешка при обработка на ред!")));
        // Ends the transaction once: open is cleared by the first end, so the destructor then does
        // nothing. If an exception leaves the block before that, the destructor rolls back.
        struct TUnit {
            TrdmCorvanClient *server;
            bool open = true;
            void end(bool commit)
            {
                Variant e;
                if (open) commit ? server->CommitTransaction(e) : server->RollbackTransaction(e);
                open = false;
            }
            ~TUnit() { end(false); }
        } unit{server};
        // The throw destroys unit first, so the rollback is done before the catch block shows its
        // message.
        if (server->ExecuteSQLScript(insert) != 0)
            throw Exception(message("err_ProcessingLine", QStringLiteral("Грешка при обработка на ред!")));
        // The server's dialect runs a routine by EXEC; its literals are bound as the routine's arguments.
        const QString proc = message("proc_CreateTransferFromPlan", QStringLiteral("usp_CreateTransferFromPlan"));
        // The arguments go by position: company, generation, user, store. Their order has to match
        // the routine's parameters.
        const QString call = QStringLiteral("exec ") + proc + QLatin1Char(' ') +
            QStringList{quoted(LocalData.CompanyID), quoted(generation), quoted(LocalData.UserId),
                        quoted(LocalData.BGId)}
                .join(QLatin1Char(','));
        Variant answer;
        // The column order fixes where the answer is read below: Result first, Doc_No second,
        // ErrMsg third.
        server->RequestValue(-1, call, QStringLiteral("Result,Doc_No,ErrMsg"), Variant::Null(), answer, false);
        {
            Variant first = answer;
            while (VarIsArray(first) && VarArrayHighBound(first, 1) >= VarArrayLowBound(first, 1))
                first = Variant(first[VarArrayLowBound(first, 1)]);
            // Commits only on a Result of 1: [[1, "T-1", ""]] gives 1, while [[0, "", "reason"]]
            // gives 0 and rolls back, as does an empty or unreadable answer. It is done before any
            // message, so no transaction stays open while the user reads.
            unit.end(StrToIntDef(VarToStr(first).trimmed(), 0) == 1);
        }
        cdsDetailRelation->EnableControls();
        // Stops one level earlier than the loop above, at the row itself: [[0, "", "reason"]]
        // becomes [0, "", "reason"].
        while (VarIsArray(answer) && VarArrayHighBound(answer, 1) >= VarArrayLowBound(answer, 1) &&
               VarIsArray(Variant(answer[VarArrayLowBound(answer, 1)])))
            answer = Variant(answer[VarArrayLowBound(answer, 1)]);
        // A difference of bounds below 2 means fewer than three values, so there is no ErrMsg to
        // read and the general message stands alone.
        if (!VarIsArray(answer) || VarArrayHighBound(answer, 1) - VarArrayLowBound(answer, 1) < 2) {
            error(message("err_CreateTransfer", QStringLiteral("Трансферът не беше създаден!")));
            acLoadLineDetailExecute(this);
            return;
        }
        const int lo = VarArrayLowBound(answer, 1);
        const int result = StrToIntDef(VarToStr(answer[lo]).trimmed(), 1);
        if (result == 1) {
            SimulateMessageFromServer(message("msg_TransferDocsWasCreated", QStringLiteral("Създадени трансфери:")) +
                                          QStringLiteral("\n") + VarToStr(answer[lo + 1]),
                                      1, false);
            // Takes the finished plan line off the screen: an Item_Id such as P-1001 does not
            // match 0, so the master shows no row.
            cdsMaster->SetFiltered(false);
            cdsMaster->SetFilter(QStringLiteral("Item_Id = 0"));
            cdsMaster->SetFiltered(true);
            acLoadLineDetailExecute(this);
            acRefresh->Execute();
            return;
        }
        // The third value is the server's own reason, shown under the general message.
        error(message("err_CreateTransfer", QStringLiteral("Трансферът не беше създаден!")) + QStringLiteral("\n") +
              VarToStr(answer[lo + 2]));
        acLoadLineDetailExecute(this);
    } catch (const std::exception &e) {
        // Any step above may have thrown, with controls disabled and one of the checking filters
        // still on; both are put right here, or the grid would stay frozen or show the wrong rows.
        cdsDetailRelation->EnableControls();
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionPlanTransfer.acGenTransferExecute"));
        error(QString::fromUtf8(e.what()));
        acLoadLineDetailExecute(this);
    }
}
