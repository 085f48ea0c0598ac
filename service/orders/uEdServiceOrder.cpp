/*
 * Runs the card of an open service order: a header, part lines, a labour page, diagnostic rows and
 * a check list kept in the header. Field changes reach handlers bound in AttachDynamicEvents,
 * which price lines and copy customer, vehicle and order type data. The flags pblInFieldChange,
 * pblInCopyData and pblInCalcField tell those handlers whether the card itself is writing, so code
 * that sets one must put it back. Saving compares the server's stamp, posts open lines and may
 * send parts back by a transfer. Posting saves the header, checks stock, settles kind and
 * payments, calls the server, prints and closes.
 */
#include "service/orders/uEdServiceOrder.h"

#include "service/orders/VehicleCheckList.h"
#include "service/paints/uPaintsMIX.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenDecl.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RvProject.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "sales/documents/SaleScreenCommands.h"
#include "sales/documents/uSaleCallculations.h"

#include <cmath>

// The text declares the controls and binds events to handlers by name, and the list after it
// registers this class's own handlers, so a handler named here needs its entry there too. The
// labour dataset shares the part lines' handlers for edit, delete, scroll and post, which is why
// those handlers compare DataSet with cdsDetail before they do work meant for parts. Controls
// placed at Left=2000 are moved beside their editors by FormShow.
CORVAN_DIALOG(TfEdServiceOrder, "the service order card: its list (10480) opens it", R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
set acReCalcDocument ShortCut=F9
set acPostDocument Caption="Приключване"
set acAddAdvancePayment Visible=true
set miAttachFile Visible=false
object acSetCurrencyFactor: TAction in AcListBase Caption="$" Hint="Валутен курс на документа"
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
object acGetDocInfoFromInsurer: TAction in AcListBase Caption="Изтегли" Enabled=false
object btnGetDocFromInsurer: TAdvGlowButton in pMainHolder Action=acGetDocInfoFromInsurer Caption="Изтегли" \
    Align=alRight Width=80
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
object acShowInnerOrder: TAction in AcListBase Caption="Вътрешни поръчки"
object N2: TMenuItem in pmDocument Action=acShowInnerOrder Caption="Вътрешни поръчки"
on acShowInnerOrder.OnExecute acShowInnerOrderExecute
object acGenerateAdvancePayment: TAction in AcListBase Caption="Генериране на авансово плащане"
object miGenerateAdvancePayment: TMenuItem in pmDocument Action=acGenerateAdvancePayment \
    Caption="Генериране на авансово плащане"
on acGenerateAdvancePayment.OnExecute acGenerateAdvancePaymentExecute
object acTransferNeededQty: TAction in AcListBase Caption="Генериране на трансфер от склад"
object miTransferFromStore: TMenuItem in pmDocument Action=acTransferNeededQty Caption="Генериране на трансфер от склад"
on acTransferNeededQty.OnExecute acTransferNeededQtyExecute
object acGenerateTransferWithFreeQty: TAction in AcListBase Caption="Трансфер на свободни количества"
object acGenerateTransferWithFreeQty1: TMenuItem in pmDocument Action=acGenerateTransferWithFreeQty \
    Caption="Трансфер на свободни количества"
on acGenerateTransferWithFreeQty.OnExecute acGenerateTransferWithFreeQtyExecute
object acGetTransferInformation: TAction in AcListBase Caption="Трансфери инфо."
object miGetTransferInformation: TMenuItem in pmDocument Action=acGetTransferInformation
on acGetTransferInformation.OnExecute acGetTransferInformationExecute
object N1: TMenuItem in pmDocument Caption="-"
object acShowItemsHistory: TAction in AcListBase Caption="История на артикули и услуги"
object miDetailsHistory: TMenuItem in pmDocument Action=acShowItemsHistory
on acShowItemsHistory.OnExecute acShowItemsHistoryExecute
object acGetPaintsMIX: TAction in AcListBase Caption="Импорт бои"
object miImportPaintsMIX: TMenuItem in pmDocument Action=acGetPaintsMIX Caption="Импорт бои"
on acGetPaintsMIX.OnExecute acGetPaintsMIXExecute
object spSeparator15: TMenuItem in pmDocument Caption="-"
object acGetDatValuation: TAction in AcListBase Caption="Оценка от DAT" Enabled=false
object miGetDatValuation: TMenuItem in pmDocument Action=acGetDatValuation Caption="Оценка от DAT"
object acAddPackage: TAction in AcListBase Caption="Добави пакети"
object miAddPackage: TMenuItem in pmDocument Action=acAddPackage Caption="Добави пакети"
on acAddPackage.OnExecute acAddPackageExecute
object acLoadComplain: TAction in AcListBase Caption="..." Hint="Зареди оплакване"
on acLoadComplain.OnExecute acLoadComplainExecute
object acShowSubDetail: TAction in AcListBase Caption="Детайли на ред от сервизна поръчка" ShortCut=Ctrl+D
object miShowSubDetail: TMenuItem in pmLine Action=acShowSubDetail
on acShowSubDetail.OnExecute acShowSubDetailExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Поръчка"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field ServiceOrderType_Id "Вид поръчка" edit
field SrvItem_Id "Сервизно изделие" selector
field N_SrvItem_RegistrationNo "Рег. номер" edit
object btnWarnings: TButton in tsMainData Caption="!" Left=2000 Top=0 Width=24 Height=22 \
    Hint="Предупреждение за сервизното изделие" ShowHint=true
on btnWarnings.OnClick btnWarningsClick
object pShowWarning: TPanel in tsMainData Left=2000 Top=0 Width=330 Height=76 Visible=false
object mWarningNote: TMemo in pShowWarning Align=alClient ReadOnly=true
object btnpWarningClose: TButton in pShowWarning Align=alRight Width=70 Caption="Затвори"
on btnpWarningClose.OnClick btnpWarningCloseClick
field N_SrvItem_SerialNo "Номер на рама (VIN)" edit
field N_SrvItem_Description "Описание на изделието" edit Width=320
field VehicleClass "Клас на автомобила" number
field CounterValue "Километраж" number
field N_Contragent_Code "Код на контрагент" selector
field N_Contragent_Name "Име на контрагент" edit Width=320
field N_Contragent_BulStat "БУЛСТАТ" edit
section "Състояние"
field DamageNo "Номер на щета" edit
field ServiceOrderStatus "Статус на поръчката" number
field SparePartsStatus "Статус на частите" number
field Symphtom_Id "Симптом" edit
field Fault_Id "Повреда" edit
field Resolution_Id "Решение" edit
field NotifyCustomer "Уведоми клиента" check
section "Ремонт"
field CustomerComplain "Оплакване на клиента" memo
field RecommendedRepair "Препоръчан ремонт" memo
object fsbLoadClientComplains: TButton in tsMainData Action=acLoadComplain Caption="..." Left=2000 Top=0 Width=24 \
    Height=22 Hint="Зареди оплакване" ShowHint=true
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
object btnCurrRate: TButton in tsMainData Action=acSetCurrencyFactor Left=2000 Top=0 Width=24 Height=22 \
    Hint="Валутен курс на документа" ShowHint=true
field CurrencyFactor "Курс" number
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue_LCY "Стойност без ДДС" number
field TotalVAT_LCY "Стойност с ДДС" number
tab pcMaster tsMore "Допълнително"
field Series_Id "Серия" edit
field DocSubType_Id "Подвид на фактурата" edit
field LedgerSubjectType "Вид субект" combo
field InvCntr_Code "Фактура на (код)" selector
field InvCntr_Name "Фактура на" edit ReadOnly=true Width=320
field Priority "Приоритет" number
field Comment "Забележка" memo
field C_User_Id "Потребител" edit
field C_Datetime "Последна промяна" edit
tab pcMaster tsSale "Продажба"
section "Фактура"
field InvCntr_Bulstat "БУЛСТАТ на фактурирания" edit
field Receiver "Получател" edit Width=320
field DeliveryAddress_Id "Адрес за доставка" edit
field CntrPostingGroup_Id "Група контрагенти" edit
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field PostingDate "Дата на приключване" date
section "Плащане на фактурата"
field PayTerm_Id "Условие за плащане" edit
field DueDate "Падеж" date
field DirectPay "Плащане в брой" check
field BankAccount_Id "Банкова сметка" edit
section "Суми във валута на документа"
field TotalValue "Стойност без ДДС във валута" number ReadOnly=true
field VATValue "ДДС" number ReadOnly=true
field TotalVAT "Стойност с ДДС" number ReadOnly=true
tab pcMaster tsAddData "Други данни"
field SalesPerson_Id "Търговец" selector
field Location "Място" edit
field InnerComment "Вътрешна бележка" memo
section "Работа"
field OrderDate "Дата на поръчка" date
field OrderTime "Час на поръчката" edit
field StartDate "Начало" date
field StartTime "Час на начало" edit
field FinishDate "Край" date
field FinishTime "Час на край" edit
tab pcMaster tsCheckAndDiagnostics "Преглед и диагностика"
object dbgCheck: TAdvStringGrid in tsCheckAndDiagnostics Left=8 Top=8 Width=420 Height=180
set pDetailPanel Caption="Артикули"
tab pDetailHolder pDetailSvrPanel "Услуги"
object cdsDetailSvr: TIncClientDataSet
object dsDetailSvr: TDataSource DataSet=cdsDetailSvr
object dbgDetailSvr: TwwDBGrid in pDetailSvrPanel Align=alClient DataSource=dsDetailSvr MultiSelect=true Tag=2
on dsDetailSvr.OnStateChange dsDetailStateChange
on cdsDetailSvr.AfterOpen cdsDetailSvrAfterOpen
on cdsDetailSvr.AfterInsert cdsDetailSvrAfterInsert
on cdsDetailSvr.AfterEdit cdsDetailAfterEdit
on cdsDetailSvr.AfterDelete cdsDetailAfterDelete
on cdsDetailSvr.AfterScroll cdsDetailAfterScroll
on cdsDetailSvr.AfterPost cdsDetailAfterPost
object cdsMasterDiag: TIncClientDataSet
object dsMasterDiag: TDataSource DataSet=cdsMasterDiag
object dbgMasterDiag: TwwDBGrid in tsCheckAndDiagnostics Left=8 Top=196 Width=520 Height=98 DataSource=dsMasterDiag \
    Tag=3
on dsMasterDiag.OnStateChange dsDetailStateChange
on cdsMasterDiag.AfterInsert cdsMasterDiagAfterInsert
on cdsMasterDiag.AfterOpen cdsMasterDiagAfterOpen
)~",
              {SCREEN_HANDLER(TfEdServiceOrder, PopUpButtonClick),
               SCREEN_HANDLER(TfEdServiceOrder, btnPostClick),
               SCREEN_HANDLER(TfEdServiceOrder, btnWarningsClick),
               SCREEN_HANDLER(TfEdServiceOrder, btnpWarningCloseClick),
               SCREEN_HANDLER(TfEdServiceOrder, acSetCurrencyFactorExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acTransferNeededQtyExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acGenerateTransferWithFreeQtyExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acGetPaintsMIXExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acShowInnerOrderExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acShowSubDetailExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acLoadComplainExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acAddPackageExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acGenerateAdvancePaymentExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acGetTransferInformationExecute),
               SCREEN_HANDLER(TfEdServiceOrder, acShowItemsHistoryExecute),
               SCREEN_HANDLER(TfEdServiceOrder, cdsDetailSvrAfterOpen),
               SCREEN_HANDLER(TfEdServiceOrder, cdsDetailSvrAfterInsert),
               SCREEN_HANDLER(TfEdServiceOrder, cdsMasterDiagAfterInsert),
               SCREEN_HANDLER(TfEdServiceOrder, cdsMasterDiagAfterOpen),
               SCREEN_HANDLER(TfEdServiceOrder, FormClose)});

namespace {

// The line kinds of an order: a part (an item) and labour (a service).
constexpr int kPartLine = 1;
// Line handlers compare Type with these exact values. number() gives 0 for an empty Type, which
// matches none of the three kinds, so a line without a type is treated neither as a part nor as
// labour.
constexpr int kLabourLine = 3;
// An account line (an advance deducted): its code is the account, no item or service is looked up for it.
constexpr int kAccountLine = 2;
// The sale advance payment card a new advance of the order is written in.
constexpr int kAdvancePaymentCard = 11051;
// The posted order's card, where a posted order is read.
constexpr int kPostedOrderCard = 10491;
// The document type a package is added to a service order by (usp_AddPackageToDoc).
constexpr int kPackageToServiceOrder = 1;
// The complaint templates' grid, the complaint's chooser.
constexpr int kComplainTemplates = 2560;
// The history of the order's lines: the vehicle's other posted orders' parts and labour.
constexpr int kItemsHistory = 11460;

// The header totals the lines' aggregates give after each posted line (the recalculation on save replaces them).
const std::pair<const char *, const char *> kAggregates[] = {{"Agg_TotalValue", "SUM(TotalValue)"},
                                                             {"Agg_TotalVat", "SUM(TotalVAT)"},
                                                             {"Agg_TotalValue_LCY", "SUM(TotalValue_LCY)"},
                                                             {"Agg_TotalVat_LCY", "SUM(TotalVAT_LCY)"}};

// Handed to the sale rules where a changed code, quantity or measure is to bring a new price.
// Where the user is asked first, as in InvToContragentFieldOnChange, the answer takes its place.
constexpr bool kRePrice = true;

// True while a row is being edited or inserted. A null dataset gives false, so callers may pass
// LabourLines() unchecked; most writes below call Edit() only after this test has failed.
bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// A missing dataset, a missing field, a null and a value of blanks give the same empty string.
// Callers can therefore use isEmpty() as the one test for "nothing there", but cannot tell a
// missing column from an empty one.
QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Missing and null values count as 0. Where 0 has its own meaning the caller has to test the field
// first, as acSaveExecute does with FindField before it refuses a CurrencyFactor of 0.
double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The platform's Exception carries its text as a QString; any other exception has its what() read
// as UTF-8. The catch blocks below take their log text from here.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The rows of a RequestValue answer asked with every row ([[v, ...], ...]).
QList<QList<Variant>> rowsOf(const Variant &answer)
{
    QList<QList<Variant>> out;
    // An answer that is not an array holds no rows and gives an empty list, so callers need no
    // test of their own before looping.
    if (!VarIsArray(answer)) return out;
    // The bounds are read from the variant itself and not taken to start at 0.
    for (int i = VarArrayLowBound(answer); i <= VarArrayHighBound(answer); ++i) {
        const Variant &row = answer[i];
        QList<Variant> values;
        // A row that is a plain value becomes a row of one: the answer [5, 7] gives [[5], [7]],
        // while [[5, 7]] gives one row of two values.
        if (VarIsArray(row))
            for (int k = VarArrayLowBound(row); k <= VarArrayHighBound(row); ++k) values << row[k];
        else
            values << row;
        out << values;
    }
    return out;
}

// The first row of the company's table under the filter, the fields asked; empty when none or on a failure.
QList<Variant> firstRow(const QString &Table, const QString &Fields, const Variant &Filter)
{
    // Without a data module or its server methods nothing can be asked, and the caller gets the
    // same empty list as for a table without a match.
    if (!DM || !DM->GetServerMethods()) return {};
    Variant rows;
    // Zero or less means no rows or a failed request, and callers see no difference between the
    // two. They have to check the size before they index. The company condition is part of the
    // filter they pass, as it is not added here. An exception from the request passes through to
    // the caller.
    if (DM->GetServerMethods()->RequestValue(0, Table, Fields, Filter, rows, true) <= 0) return {};
    const QList<QList<Variant>> r = rowsOf(rows);
    return r.isEmpty() ? QList<Variant>() : r.first();
}

}   // namespace

// Repeats the drop made by acCancelExecute for a card that ends without a cancel. After a save or
// a cancel m_importedInto is empty, so no order is named a second time. With a mixing driver of
// another class the cast gives null and the step is skipped.
TfEdServiceOrder::~TfEdServiceOrder()
{
    // Closed unsaved: the paint-mixing file of lines imported and never saved stays.
    if (auto *mix = DM && DM->PaintMIX ? dynamic_cast<TPMixBASFv14 *>(DM->PaintMIX) : nullptr)
        mix->DropImport(m_importedInto);
}

// The number under which imported paint lines are followed: acGetPaintsMIXExecute keeps it in
// m_importedInto, and acSaveExecute hands it to CommitImport. A closed header or a missing field
// gives an empty string.
QString TfEdServiceOrder::orderNumber() const
{
    TField *f = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("DocumentNO")) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// The base cancels the order's changes first, then the import that belonged to them is dropped.
// Clearing m_importedInto keeps the destructor from dropping the same import again.
void TfEdServiceOrder::acCancelExecute(TObject *Sender)
{
    TfEdBaseSaleDocument::acCancelExecute(Sender);
    if (auto *mix = DM && DM->PaintMIX ? dynamic_cast<TPMixBASFv14 *>(DM->PaintMIX) : nullptr)
        mix->DropImport(m_importedInto);
    m_importedInto.clear();
}

// The base shows the form first, because the steps below look for the editors it has built and
// read the opened header. A control or editor that is not found is passed over, so a layout
// without one of these fields still opens.
void TfEdServiceOrder::FormShow(TObject *Sender)
{
    TfEdBaseSaleDocument::FormShow(Sender);
    m_complainSelection = false;
    // "..." stands right of the complaint's memo, at its top (the declaration puts it aside, clear of the sections).
    if (fsbLoadClientComplains)
        if (const TFieldLine *line = FieldLine(QStringLiteral("CustomerComplain")))
            if (auto *editor = dynamic_cast<TControl *>(line->Editor)) {
                // The parent is set before the bounds, since the bounds count from the parent's
                // corner. An editor at left 100 with width 200 puts the button at 304, level with
                // the editor's top.
                fsbLoadClientComplains->SetParent(editor->Parent());
                fsbLoadClientComplains->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, 22);
            }
    // "!" right of the vehicle's registration number; its note's panel under it.
    if (btnWarnings)
        if (const TFieldLine *line = FieldLine(QStringLiteral("N_SrvItem_RegistrationNo")))
            if (auto *editor = dynamic_cast<TControl *>(line->Editor)) {
                btnWarnings->SetParent(editor->Parent());
                btnWarnings->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
                if (pShowWarning) {
                    pShowWarning->SetParent(editor->Parent());
                    pShowWarning->SetBounds(editor->Left(), editor->Top() + editor->Height() + 2, 330, 76);
                    // The note's panel starts hidden; btnWarningsClick shows it, and
                    // ShowHideWarningIndication hides it again when the vehicle has no note.
                    pShowWarning->SetVisible(false);
                }
            }
    // "$" right of the currency's editor.
    if (btnCurrRate)
        if (const TFieldLine *line = FieldLine(QStringLiteral("Currency_Id")))
            if (auto *editor = dynamic_cast<TControl *>(line->Editor)) {
                btnCurrRate->SetParent(editor->Parent());
                btnCurrRate->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
            }
    pblPostForm_id = kPostedOrderCard;
    // The sale base's advance payments' item goes right after the generation of an advance payment.
    if (auto *add = dynamic_cast<TMenuItem *>(FindComponent(QStringLiteral("miAddAdvancePayment"))))
        if (auto *generate = dynamic_cast<TMenuItem *>(FindComponent(QStringLiteral("miGenerateAdvancePayment"))))
            if (TMenuItem *menu = add->Parent();
                menu && menu == generate->Parent() && menu->IndexOf(add) != menu->IndexOf(generate) + 1) {
                menu->Remove(add);
                // The position is asked for again after the removal, which may have shifted it.
                // With the item at 2 and the generation at 5, the removal moves the generation to
                // 4 and the item goes in at 5. An item already in its place fails the condition
                // above, so showing the form again changes nothing.
                menu->Insert(menu->IndexOf(generate) + 1, add);
            }
    if (TAdvStringGrid *grid = dbgCheck) {
        grid->SetOptions(grid->Options() | goEditing);
        // Bound before LoadCheckList fills the grid; m_loadingCheck keeps that filling from being
        // taken for the user's typing.
        grid->OnSetEditText = TSetEditEvent(this, &TfEdServiceOrder::dbgCheckSetEditText);
    }
    LoadCheckList();
    ShowHideWarningIndication();
    // The user's layouts of the labour and the diagnostics grids (each keyed by its grid's tag, apart from the
    // part lines' grid).
    if (dbgDetailSvr) DoLoadGridView(dbgDetailSvr);
    if (dbgMasterDiag) {
        DoLoadGridView(dbgMasterDiag);
        // Set after the layout is loaded, so the grid ends with the height given in the
        // declaration whatever the load did to it.
        dbgMasterDiag->SetHeight(98);
    }
    // The ledger description's choices: the ledger subject types, the order's own chosen.
    if (const TFieldLine *subject = FieldLine(QStringLiteral("LedgerSubjectType")))
        SaleScreenCommands::FillLedgerSubjectTypes(dynamic_cast<TCustomComboBox *>(subject->Editor), cdsMaster);
    // Taken last, once the card shows what the server holds. acSaveExecute compares it with a
    // fresh stamp to find out whether someone else has saved the order since.
    m_readStamp = serverStamp();
}

// The layouts are saved under the same grids that FormShow loads them for, while the grids still
// exist.
void TfEdServiceOrder::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The labour's and the diagnostics' layouts before the base lets the screen go.
    if (dbgDetailSvr) DoSaveGridView(dbgDetailSvr);
    if (dbgMasterDiag) DoSaveGridView(dbgMasterDiag);
    TfEdBaseSaleDocument::FormClose(Sender, Action);
}

// Gives the header's last change as "time|user", read from the server and not from the dataset, so
// that two stamps are formed alike and can be compared as text. An empty stamp means it is not
// known: no id, no row on the server yet, or a failed read. acSaveExecute then skips its
// comparison.
QString TfEdServiceOrder::serverStamp()
{
    const QString id = text(cdsMaster, "Id");
    if (id.isEmpty()) return QString();
    const QList<Variant> row =
        firstRow(QStringLiteral("D_ServiceOrderHeader"), QStringLiteral("C_Datetime,C_User_Id"),
                 FilterRows()
                     .Where(QStringLiteral("D_ServiceOrderHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                     .And(QStringLiteral("D_ServiceOrderHeader.Id"), QStringLiteral("="), id));
    return row.size() < 2 ? QString() : VarToStr(row[0]).trimmed() + QLatin1Char('|') + VarToStr(row[1]).trimmed();
}

// The base reads the order again, then everything derived from it is rebuilt. The stamp has to be
// renewed here as well: with the old one, the next save would be refused because of a change the
// card already shows.
void TfEdServiceOrder::acRefreshExecute(TObject *Sender)
{
    TfEdBaseSaleDocument::acRefreshExecute(Sender);
    panelLinesRead();
    LoadCheckList();
    ShowHideWarningIndication();
    m_readStamp = serverStamp();
}

// Fills the grid from the text in CheckData. While m_loadingCheck is set, dbgCheckSetEditText
// ignores cell changes; otherwise loading the list would put the header in edit and the order
// would look changed. A text that cannot be read is logged and the card stays usable.
void TfEdServiceOrder::LoadCheckList()
{
    TAdvStringGrid *grid = dbgCheck;
    if (!grid) return;
    m_loadingCheck = true;
    QString why;
    if (!VehicleCheckList::LoadGrid(grid, text(cdsMaster, "CheckData"), &why))
        TELException(why, "TfEdServiceOrder.LoadCheckFromXML");
    m_loadingCheck = false;
}

// Typing in the check list puts the header in edit, so the card counts as changed. The typed text
// is not stored here: acSaveExecute turns the whole grid into XML and writes it to CheckData.
void TfEdServiceOrder::dbgCheckSetEditText(TObject *, int, int, const QString &)
{
    if (m_loadingCheck || !cdsMaster->Active()) return;
    if (!editing(cdsMaster)) cdsMaster->Edit();
}

void TfEdServiceOrder::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}

// ---- New orders and lines ------------------------------------------------------------------------------------------

void TfEdServiceOrder::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsMasterAfterInsert(DataSet);
    // A new order has no lines, so the numbering of its part lines starts again and the first gets
    // 1.
    m_lastLineNo = 0;
    // The old value of the flag is kept and put back at the end, not simply set to false, because
    // the insert may itself run inside another write of the card. While it is set, handlers that
    // test it take the defaults as the card's writing.
    const bool filling = pblInFieldChange;
    pblInFieldChange = true;
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        // A value is given only where the field is still null, so whatever the base or a copied
        // document has filled in stays. A factor of 1 also keeps a new order clear of the refusal
        // of 0 in acSaveExecute.
        for (const auto &[name, value] : {std::pair<const char *, int>{"CurrencyFactor", 1},
                                          {"AllowLineDiscount", 1},
                                          {"PriceIncludingVAT", 0},
                                          {"DocStatus", 0}})
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetAsInteger(value);
        // The workshop's first order type that is not blocked: its series of orders, its invoice's sub-type.
        const QList<Variant> type =
            firstRow(QStringLiteral("N_ServiceOrderType"), QStringLiteral("Id,SrvOrderSerie_Id,SaleSubDocType_Id"),
                     FilterRows()
                         .Where(QStringLiteral("N_ServiceOrderType.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                         .And(QStringLiteral("N_ServiceOrderType.Blocked"), QStringLiteral("="), 0));
        const std::pair<const char *, int> fromType[] = {
            {"ServiceOrderType_Id", 0}, {"Series_Id", 1}, {"DocSubType_Id", 2}};
        // The number is the column's place in the row read, and the size test also covers the case
        // of no order type found. Writing ServiceOrderType_Id runs ServiceOrderTypeOnChange, which
        // does not look at pblInFieldChange and fills the series and the sub-type itself. The null
        // tests then leave those values alone.
        for (const auto &[name, at] : fromType)
            if (TField *f = DataSet->FindField(QString::fromLatin1(name));
                f && f->IsNull() && type.size() > at && !VarToStr(type[at]).trimmed().isEmpty())
                f->SetAsString(VarToStr(type[at]).trimmed());
    } catch (const std::exception &e) {
        // A failed default is logged and the insert goes on, so the user can still fill in the
        // rest by hand.
        TELException(errorText(e), "TfEdServiceOrder.cdsMasterAfterInsert");
    }
    pblInFieldChange = filling;
}

void TfEdServiceOrder::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterOpen(DataSet);
    // Only the part lines' own opening counts here; the labour page has cdsDetailSvrAfterOpen.
    if (DataSet == cdsDetail) panelLinesRead();
    if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet); cds && DataSet == cdsDetail) try {
            for (const auto &[name, expression] : kAggregates)
                if (!cds->Aggregates().Find(QString::fromLatin1(name))) {
                    // Added only when the name is not found, because the dataset is opened again
                    // on a refresh and a second aggregate of the same name must not pile up. It
                    // needs its own active mark as well as the dataset's, set after the loop.
                    TAggregate *agg = cds->Aggregates().Add();
                    agg->SetAggregateName(QString::fromLatin1(name));
                    agg->SetExpression(QString::fromLatin1(expression));
                    agg->SetActive(true);
                }
            cds->SetAggregatesActive(true);
            // The highest number of the part lines, which a new labour line follows.
            SrvOrderLabourLines::AddLastLineAggregate(cds);
        } catch (const std::exception &e) {
            TELException(errorText(e), "TfEdServiceOrder.cdsDetailAfterOpen");
        }
    // The next line number follows the highest of the order's lines.
    m_lastLineNo = 0;
    // An order without part lines leaves the counter at 0, so its first line gets 1.
    if (DataSet != cdsDetail || DataSet->IsEmpty()) return;
    // The scan moves the dataset through all its rows. The bookmark brings the user's line back,
    // and the controls are cut off meanwhile so the grid does not scroll along. Lines numbered 1,
    // 2 and 7 leave the counter at 7: the next line is 8, and gaps are not filled.
    const TBookmark at = DataSet->GetBookmark();
    DataSet->DisableControls();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        m_lastLineNo = qMax(m_lastLineNo, int(number(DataSet, "Line_No")));
    DataSet->GotoBookmark(at);
    DataSet->EnableControls();
}

void TfEdServiceOrder::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterInsert(DataSet);
    if (DataSet != cdsDetail) return;
    const bool filling = pblInFieldChange;
    // Set while the card fills the line's keys and defaults, so handlers such as QuantityOnChange
    // and CodeOnChange do not treat them as typed values.
    pblInFieldChange = true;
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
        master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
    // The counter moves on only when the line has no number yet, so a line that comes with its own
    // number does not use one up.
    if (TField *no = DataSet->FindField(QStringLiteral("Line_No")); no && no->IsNull())
        no->SetAsInteger(++m_lastLineNo);
    if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull())
        type->SetAsInteger(kPartLine);
    // Numbered after the order's last line, parts and labour alike.
    try {
        if (cdsDetailSvr) SrvOrderLabourLines::PartInserted(LabourPage(), DataSet);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.cdsDetailAfterInsert");
    }
    pblInFieldChange = filling;
}

void TfEdServiceOrder::cdsDetailBeforeDelete(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailBeforeDelete(DataSet);
    if (DataSet != cdsDetail || int(number(DataSet, "Type")) != kPartLine) return;
    // A line added since the last save changes nothing in the workshop's stock.
    if (DataSet->State() == dsInsert || cdsDetail->UpdateStatus() == usInserted) return;
    // Set for a saved part even when its code is empty. The next successful save then runs
    // CorrectTransfer, which asks the server what the workshop holds above the order's need.
    m_correctTransfer = true;
    const QString code = text(DataSet, "Code");
    // The code is taken before the row goes, since it can no longer be read from the line
    // afterwards. CorrectTransfer sends the collected codes joined with ";" and empties the list
    // once it is done with them.
    if (!code.isEmpty()) m_itemsToTransfer << code;
}

// Marks the order for a correcting transfer when the user changes the code or quantity of a saved
// part. Writes by the card, copies, calculations and the transfer's own writes are passed over,
// and so are new lines, which the stock does not know yet. Changing 4 to 2 sets the mark, typing 4
// over 4 does not. An increase sets it as well: whether anything goes back is left to the server's
// answer.
void TfEdServiceOrder::noteSavedPartChange(TDataSet *Line, TField *Changed)
{
    if (!Line || Line != cdsDetail || pblInCopyData || pblInFieldChange || pblInCalcField || m_inTransfer ||
        Line->State() != dsEdit)
        return;
    if (cdsDetail->UpdateStatus() == usInserted || int(number(Line, "Type")) != kPartLine) return;
    // The same code or quantity typed again changes nothing in the workshop's stock.
    if (Changed && VarToStr(Changed->OldValue()).trimmed() == VarToStr(Changed->Value()).trimmed()) return;
    m_correctTransfer = true;
}

void TfEdServiceOrder::cdsDetailAfterDelete(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterDelete(DataSet);
    if (DataSet != cdsDetail) return;
    // Removing a line changes the order although no header field was typed, so the header is put
    // in edit and the card counts as changed.
    if (!editing(cdsMaster) && cdsMaster->Active() && !cdsMaster->IsEmpty()) cdsMaster->Edit();
    // A deletion alters the sums just as a posted line does, so the same steps are run for the
    // totals.
    cdsDetailAfterPost(DataSet);
}

// The order of the steps matters. The refusals come first, while nothing has been sent. Then the
// check list goes into the header, the open lines are posted and the base saves. What needs a
// saved order follows: the new stamp, the end of the paint import and the correcting transfer.
// Posting and the transfers reach this through acSave and judge the outcome by pblSuccessSave and
// the edit states.
void TfEdServiceOrder::acSaveExecute(TObject *Sender)
{
    // A diagnostic row just begun (Enter at the last cell starts one) with neither description nor result is no
    // diagnostic: it is dropped, not saved empty.
    if (cdsMasterDiag && cdsMasterDiag->Active() && cdsMasterDiag->State() == dsInsert &&
        text(cdsMasterDiag, "Description").isEmpty() && text(cdsMasterDiag, "Result").isEmpty())
        cdsMasterDiag->Cancel();
    // A currency factor of 0 would zero the local amounts: refused before anything is sent.
    if (cdsMaster->Active() && !cdsMaster->IsEmpty() && cdsMaster->FindField(QStringLiteral("CurrencyFactor")) &&
        number(cdsMaster, "CurrencyFactor") <= 0) {
        // Set before leaving because the base save, which would set it, is not reached.
        // postingDateToday and workFinished read it after acSave->Execute() and would otherwise go
        // on with the result of an earlier save.
        pblSuccessSave = false;
        const QString msg = MessageTextOr(QStringLiteral("err_SrvOrderZeroFactor"),
                                          QStringLiteral("Курсът на валутата на поръчката е 0: поръчката не е "
                                                         "записана."));
        TELException(msg, "TfEdServiceOrder.acSaveExecute");
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // Saved by someone else since this card read it: refused before anything is sent.
    if (!m_readStamp.isEmpty() && cdsMaster->Active() && cdsMaster->State() != dsInsert) {
        // An empty answer does not stop the save: a failed read says nothing about another user's
        // change.
        const QString now = serverStamp();
        if (!now.isEmpty() && now != m_readStamp) {
            pblSuccessSave = false;
            // The stamp "T|U" is turned round into "U T" for the message. The user part is
            // everything after the first bar.
            const QString by =
                now.section(QLatin1Char('|'), 1) + QLatin1Char(' ') + now.section(QLatin1Char('|'), 0, 0);
            const QString msg =
                MessageTextOr(QStringLiteral("err_SrvOrderChangedMeanwhile"),
                              QStringLiteral("Сервизна поръчка %1 е записана от %2 след като е отворена тук: промените "
                                             "не са записани. Затворете поръчката и я отворете отново."))
                    .replace(QStringLiteral("%1"), text(cdsMaster, "DocumentNo"))
                    .replace(QStringLiteral("%2"), by.trimmed());
            TELException(msg, "TfEdServiceOrder.acSaveExecute");
            MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
    }
    // The check list and the VAT-ledger mark go with every save.
    try {
        if (cdsMaster->Active() && !cdsMaster->IsEmpty()) {
            TField *check = cdsMaster->FindField(QStringLiteral("CheckData"));
            TField *ledger = cdsMaster->FindField(QStringLiteral("DoNotIncInVATLedger"));
            const QString xml =
                dbgCheck && check && WritesCheckList() ? VehicleCheckList::GridXml(dbgCheck) : QString();
            // The header is put in edit only when there is something to write: a check list that
            // differs from the stored one, or a ledger mark still null. An empty XML is not
            // written, so where WritesCheckList() says no, the stored text stays as it is.
            if ((check && check->AsString() != xml && !xml.isEmpty()) || (ledger && ledger->IsNull())) {
                if (!editing(cdsMaster)) cdsMaster->Edit();
                if (check && !xml.isEmpty()) check->SetAsString(xml);
                if (ledger && ledger->IsNull()) ledger->SetAsInteger(0);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.acSaveExecute");
    }
    // A line that cannot be posted (a required value missing) has been named by the dataset's post error: nothing
    // is sent, everything stays.
    for (TDataSet *lines : {static_cast<TDataSet *>(cdsDetail.get()), LabourLines()}) {
        // LabourLines() may be null, which editing() answers with false. A dataset that is not in
        // edit has nothing to post.
        if (!editing(lines)) continue;
        try {
            lines->Post();
        } catch (const std::exception &e) {
            // Post throws when the line is refused. An Abort has already been dealt with where it
            // was raised, so it ends the save without a second message; other errors are logged
            // and shown.
            pblSuccessSave = false;
            if (!dynamic_cast<const EAbort *>(&e)) {
                TELException(errorText(e), "TfEdServiceOrder.acSaveExecute");
                MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
            }
            return;
        }
    }
    TfEdBaseSaleDocument::acSaveExecute(Sender);
    // After a failed save the import's number, the old stamp and the transfer mark all stay, so
    // the next attempt finds them as they were.
    if (!pblSuccessSave) return;
    // The save has changed the time and user on the server. Without a new stamp the card would
    // take its own save for someone else's and refuse the next one.
    m_readStamp = serverStamp();
    // The paint-mixing file of imported lines goes once they are saved.
    if (auto *mix = DM && DM->PaintMIX ? dynamic_cast<TPMixBASFv14 *>(DM->PaintMIX) : nullptr)
        mix->CommitImport(orderNumber());
    // From here on the imported lines belong to the saved order, and a later cancel or close must
    // not drop them.
    m_importedInto.clear();
    // Only a saved order's cut parts go back: a failed save keeps the flag for the next one.
    if (m_correctTransfer && !m_inTransfer) CorrectTransfer();
}

// ---- Field bindings --------------------------------------------------------------------------------------------------

void TfEdServiceOrder::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBaseSaleDocument::AttachDynamicEvents(DS);
    // The diagnostic rows have no price, customer or quantity rules, so they stop at the base's
    // bindings.
    if (DS && DS == cdsMasterDiag.get()) return;
    // The card's own handlers are gathered here and handed to BindFields together with the
    // dataset. They have to be filled in before that call.
    SaleScreenCommands::TOwnHandlers own;
    own.Contragent = TFieldNotifyEvent(this, &TfEdServiceOrder::ContragentFieldOnChange);
    own.SubDocType = TFieldNotifyEvent(this, &TfEdServiceOrder::SubDocTypeFieldOnChange);
    own.BusinessGroup = TFieldNotifyEvent(this, &TfEdServiceOrder::BusinessGroupOnChange);
    own.Quantity = TFieldNotifyEvent(this, &TfEdServiceOrder::QuantityOnChange);
    own.Measure = TFieldNotifyEvent(this, &TfEdServiceOrder::MeasureOnChange);
    own.Code = TFieldNotifyEvent(this, &TfEdServiceOrder::CodeOnChange);
    own.LineDiscount = TFieldNotifyEvent(this, &TfEdServiceOrder::LineDiscountOnChange);
    own.LineDiscountAmount = TFieldNotifyEvent(this, &TfEdServiceOrder::LineDiscountAmountOnChange);
    // The header's currency, price basis and business group (BusinessGroupOnChange) take both line datasets, the
    // parts first.
    own.Currency = TFieldNotifyEvent([this](TField *) {
        // Writes by the card and copied documents bring amounts of their own and must not be
        // converted again.
        if (!cdsMaster->Active() || pblInFieldChange || pblInCopyData) return;
        // The new factor is the header's after the part lines' step; the labour lines are converted from the old.
        const double old = number(cdsMaster, "CurrencyFactor");
        const QString currency = text(cdsMaster, "Currency_Id");
        SaleCurrencyOnChange(cdsMaster, cdsDetail, pblInCalcField);
        TDataSet *labour = LabourLines();
        TField *factor = cdsMaster->FindField(QStringLiteral("CurrencyFactor"));
        // The labour lines are left alone when there are none, when the currency did not stay as
        // chosen, or when the factor is the same as before, since nothing then needs converting.
        if (!labour || !labour->Active() || labour->IsEmpty() || !factor ||
            text(cdsMaster, "Currency_Id") != currency || factor->AsFloat() == old)
            return;
        // Puts the old factor back so that the labour lines are converted from the same start as
        // the parts. With 1 before and 2 after the parts' step, the second call would otherwise
        // find 2 already in the header and see no change.
        factor->SetAsFloat(old);
        SaleCurrencyOnChange(cdsMaster, labour, pblInCalcField);
    });
    own.PriceIncludingVAT = TFieldNotifyEvent([this](TField *) {
        SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
        // The labour page is worked on only when it is open and has lines; the parts have been
        // done by the call above.
        if (TDataSet *labour = LabourLines(); labour && labour->Active() && !labour->IsEmpty())
            SalePriceIncudingVATOnChange(cdsMaster, labour, pblInCalcField, pblInFieldChange);
    });
    SaleScreenCommands::BindFields(this, DS, own, m_bound);
    // A line whose group text is emptied leaves its group.
    if (DS && (DS == cdsDetail || DS == LabourLines()))
        if (TField *f = DS->FindField(QStringLiteral("LinesDscr")))
            f->OnChange = DS == cdsDetail ? TFieldNotifyEvent([this](TField *Sender) { LinesDscrOnChange(Sender); })
                                          : TFieldNotifyEvent([this](TField *Sender) { LinesDscrSvrOnChange(Sender); });
    if (DS == cdsDetail || (DS && DS == LabourLines()))
        if (TField *f = DS->FindField(QStringLiteral("DamageLevel")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceOrder::DamageLevelOnChange);
    if (DS && DS == LabourLines()) {
        // The labour fields' shared rules; the service's and the discount's are this card's.
        SrvOrderLabourLines::Bind(LabourPage(), {});
        // Assigned after Bind, so the card's handler takes the place of any the shared rules put
        // on the same field. The other way round the shared one would win.
        if (TField *f = DS->FindField(QStringLiteral("Code")))
            f->OnChange = TFieldNotifyEvent([this](TField *Sender) { cdsDetailSvr_CodeOnChange(Sender); });
        // Both fields share one handler: a new price changes the line's amounts in the same way as
        // a new discount, and the limit on the discount is checked at the same time.
        for (const char *name : {"UnitPrice", "LineDiscount"})
            if (TField *f = DS->FindField(QString::fromLatin1(name)))
                f->OnChange = TFieldNotifyEvent([this](TField *Sender) { cdsDetailSvr_LineDiscountOnChange(Sender); });
        // The rest concerns header fields, which a labour line does not have.
        return;
    }
    if (DS != cdsMaster) return;
    // The header's own rules; a handler the field had before (a chooser's) runs first.
    const std::pair<const char *, TFieldNotifyEvent> header[] = {
        {"InvToContragent_Id", TFieldNotifyEvent(this, &TfEdServiceOrder::InvToContragentFieldOnChange)},
        {"SrvItem_Id", TFieldNotifyEvent([this](TField *Sender) { SrvItemOnChange(Sender); })},
        {"ServiceOrderType_Id", TFieldNotifyEvent([this](TField *Sender) { ServiceOrderTypeOnChange(Sender); })},
        {"N_SrvItem_WarningNote", TFieldNotifyEvent([this](TField *Sender) { WarningNoteOnChange(Sender); })},
        {"CounterValue", TFieldNotifyEvent(this, &TfEdServiceOrder::CounterValueOnChange)}};
    for (const auto &[name, rule] : header) {
        TField *f = DS->FindField(QString::fromLatin1(name));
        if (!f) continue;
        // Remembers the handler the field had before this card's, once per field. Events may be
        // attached again for the same field; without the stored one the wrapper would be wrapped
        // again and the rule would run twice.
        if (!m_bound.contains(f)) m_bound.insert(f, f->OnChange);
        const TFieldNotifyEvent before = m_bound.value(f);
        // Both handlers are captured by value, so the wrapper does not depend on m_bound or on the
        // local list after this method has ended.
        f->OnChange = before ? TFieldNotifyEvent([before, rule](TField *Sender) {
            before(Sender);
            rule(Sender);
        })
                             : rule;
    }
}

void TfEdServiceOrder::BusinessGroupOnChange(TField *)
{
    // A group written by the card or by a copy leaves the lines alone. When the user changes it,
    // the parts are worked on first and then the labour lines, if there are any.
    if (!cdsMaster || !cdsMaster->Active() || pblInFieldChange || pblInCopyData) return;
    SaleBusinessGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
    if (TDataSet *labour = LabourLines(); labour && labour->Active() && !labour->IsEmpty())
        SaleBusinessGroupOnChange(cdsMaster, labour, pblInCalcField);
}

// Lets the base's discount rule run only for a line in edit and only when the user is the one
// writing. DoRecalcDocument comes through here too, by the callback it gives to Recalc, so there
// as well the line has to be in edit to be recalculated.
void TfEdServiceOrder::LineDiscountOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInFieldChange || pblInCopyData) return;
    TfEdBaseSaleDocument::LineDiscountOnChange(Sender);
}

void TfEdServiceOrder::LineDiscountAmountOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // The same guards as for the discount in percent: a line not in edit, the card's own writes
    // and copies are passed over.
    if (!editing(line) || pblInFieldChange || pblInCopyData) return;
    SaleLineDiscAmntOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

// Labour and parts part ways here. Labour keeps its price and has its amounts worked out from the
// new hours; a part may get a new price for the new quantity. The mark for the correcting transfer
// is taken before either branch, and noteSavedPartChange itself leaves labour out.
void TfEdServiceOrder::QuantityOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData) return;
    noteSavedPartChange(line, Sender);
    // A labour line keeps its price: only its amounts follow the hours.
    if (int(number(line, "Type")) == kLabourLine) {
        if (pblInFieldChange) return;
        // The same four steps in the same order as in fillLabourLine and setHours: discount, unit
        // cost, totals, VAT. Keep the three places alike, or the same hours could give other
        // amounts depending on how they were entered.
        SaleLineDiscOnChange(cdsMaster, cdsDetail, pblInCalcField);
        UpdateSaleUnitCost(cdsMaster, cdsDetail, pblInCalcField);
        CalcSaleTotalAmounts(cdsMaster, cdsDetail, pblInCalcField);
        UpdateSaleVATAmounts(cdsMaster, cdsDetail, pblInCalcField);
        return;
    }
    if (pblInFieldChange) return;
    // A part of an order sold at cost is priced at its item's cost, any other by the lookup for the invoiced
    // contragent; then the item's free quantity is checked.
    if (SellsAtUnitCost())
        lineAtCost();
    else
        SaleQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, PricedForField());
    // The panel's stock figures are read now if none are there yet. Zero also stands for an empty
    // store, in which case they are simply read once more before the check.
    if (prtQTYBGStore == 0) GetPanelDetailsDetail();
    CheckItemQty();
}

// A labour line's unit does not affect its price here. For an order sold at cost, the card's own
// writes are held back at this point, while the sale rule gets pblInFieldChange handed to it and
// decides for itself.
void TfEdServiceOrder::MeasureOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData || int(number(line, "Type")) == kLabourLine) return;
    if (SellsAtUnitCost()) {
        if (!pblInFieldChange) lineAtCost();
        return;
    }
    SaleMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, PricedForField());
}

// Several ways lead here. A service code written by the card takes only the norm hours and keeps
// its price. A code typed by the user fills a labour line from the service, or prices a part at
// cost or by the lookup. Account lines are left out. For a part the method runs twice: on the
// change itself, and again from FieldOnChange once the chosen item has filled the line.
void TfEdServiceOrder::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // A service written by the card itself keeps its price, but takes the make and model's norm hours.
    if (editing(line) && pblInFieldChange && !pblInCopyData && int(number(line, "Type")) == kLabourLine) {
        try {
            takeNormHours(line);
        } catch (const std::exception &e) {
            // An Abort has to travel on to stop the change that started this; other errors are
            // logged and the code stays in the line.
            if (dynamic_cast<const EAbort *>(&e)) throw;
            TELException(errorText(e), "TfEdServiceOrder.cdsDetailSvr_CodeOnChange");
        }
        return;
    }
    if (!editing(line) || pblInFieldChange || pblInCopyData || int(number(line, "Type")) == kAccountLine) return;
    noteSavedPartChange(line, Sender);
    if (int(number(line, "Type")) == kLabourLine) {
        const QString code = text(line, "Code");
        // An empty code skips the fill and raises no message. It still goes to labourNorms, where
        // both steps return at once for a line without a code.
        if (!code.isEmpty() && !fillLabourLine(code))
            MessageDlgEx(QStringLiteral("Няма услуга с код \"%1\".").arg(code), mtError, MsgButtons({mbOK}),
                         HelpContext());
        else
            labourNorms(line);
        return;
    }
    // A part of an order sold at cost is priced at its item's cost; any other in the header's price basis by the
    // lookup for the invoiced contragent. Then the item's figures on the panel and its free quantity.
    if (SellsAtUnitCost()) {
        // A new item's unit is its base unit, as the lookup's code rule has it.
        if (TField *per = line->FindField(QStringLiteral("QtyPerUnitOfMeasure")); per && per->AsFloat() != 1) {
            const bool calc = pblInCalcField;
            // While the factor is written the card counts as calculating, so handlers that test
            // this flag do not react to it. The old value is put back afterwards.
            pblInCalcField = true;
            per->SetAsFloat(1);
            pblInCalcField = calc;
        }
        lineAtCost();
    } else {
        SaleDetailCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, PricedForField());
    }
    // The item's figures and its free quantity once the item's choice has filled the line (the code's own change
    // comes first and is followed by that of the choice).
    if (pblShowOption.Contains(so_ImportData) || !m_codeChosen) return;
    // Reached on the second run, when m_codeChosen is set and the line holds the chosen item. The
    // figures are fetched before CheckItemQty, which judges the item just chosen.
    GetPanelDetails();
    CheckItemQty();
}

// Fills a labour line kept among the part lines from its service record. The result only says
// whether the service was found, so a failed read looks to the caller like an unknown code.
bool TfEdServiceOrder::fillLabourLine(const QString &Code)
{
    const QList<Variant> s =
        firstRow(QStringLiteral("N_Service"),
                 QStringLiteral("Description,Measure_Id,UnitPrice,Norm,GenProdPostGroup_Id,VATProdPostGroup_Id"),
                 FilterRows()
                     .Where(QStringLiteral("N_Service.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                     .And(QStringLiteral("N_Service.Id"), QStringLiteral("="), Code));
    // Six columns are asked for and used by position below, so a shorter row cannot be used.
    if (s.size() < 6) return false;
    const bool filling = pblInFieldChange;
    pblInFieldChange = true;
    try {
        // A null column is skipped and the line keeps what it had. A norm of 2.5 sets Norm,
        // Quantity and Quantity_Base to 2.5; a norm that is null or 0 sets both quantities to 1.
        auto set = [this](const char *name, const Variant &value) {
            if (TField *f = cdsDetail->FindField(QString::fromLatin1(name)); f && !value.IsNull()) f->SetValue(value);
        };
        set("Description", s[0]);
        set("Measure_Id", s[1]);
        set("UnitPrice", s[2]);
        set("OriginalPrice", s[2]);
        set("UnitPrice_LCY", s[2]);
        // The norm hours are the quantity; a service without a norm counts one.
        const double norm = s[3].IsNull() ? 0.0 : s[3].ToDouble();
        set("Norm", s[3]);
        set("Quantity", Variant(norm > 0 ? norm : 1.0));
        set("Quantity_Base", Variant(norm > 0 ? norm : 1.0));
        set("GenProdPostGroup_Id", s[4]);
        set("VATProdPostGroup_Id", s[5]);
        // The amounts are worked out here because the handlers that would do it stay quiet while
        // pblInFieldChange is set.
        SaleLineDiscOnChange(cdsMaster, cdsDetail, pblInCalcField);
        UpdateSaleUnitCost(cdsMaster, cdsDetail, pblInCalcField);
        CalcSaleTotalAmounts(cdsMaster, cdsDetail, pblInCalcField);
        UpdateSaleVATAmounts(cdsMaster, cdsDetail, pblInCalcField);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.fillLabourLine");
    }
    pblInFieldChange = filling;
    // True also after a failure while writing, which has been logged: the service exists, so the
    // caller must not say that it does not.
    return true;
}

// Sorts changes of Code by the kind of line before the base looks up an item. The labour page lets
// the base fill the line and then applies the service's rules. Account lines stop here, labour
// among the parts is filled from the service, and a part goes through the base and then to
// CodeOnChange. Changes of other fields go straight to the base.
void TfEdServiceOrder::FieldOnChange(TField *Sender)
{
    // The labour page's code (its selector the services' list): the service's line once the choice has filled it.
    if (Sender && LabourLines() && Sender->DataSet() == LabourLines() &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0) {
        // The base runs first because it fills the line from the chosen service. The rule after it
        // then works on the finished line.
        TfEdBaseSaleDocument::FieldOnChange(Sender);
        if (editing(Sender->DataSet()) && !pblInFieldChange && !pblInCopyData) cdsDetailSvr_CodeOnChange(Sender);
        return;
    }
    // An account's code is no item, so the base must not look one up for it.
    if (Sender && Sender->DataSet() == cdsDetail &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0 &&
        int(number(cdsDetail, "Type")) == kAccountLine)
        return;
    if (Sender && Sender->DataSet() == cdsDetail && !pblInFieldChange && !pblInCopyData &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0 &&
        int(number(cdsDetail, "Type")) == kLabourLine) {
        // The base is not called on this path: its selector works on items, and the code here
        // names a service.
        const QString code = text(cdsDetail, "Code");
        if (!code.isEmpty() && !fillLabourLine(code))
            MessageDlgEx(QStringLiteral("Няма услуга с код \"%1\".").arg(code), mtError, MsgButtons({mbOK}),
                         HelpContext());
        else
            labourNorms(cdsDetail);
        return;
    }
    // Decided before the base runs, so that it reflects who made the change and not what the base
    // has written since.
    const bool partCode = !pblInFieldChange && Sender && Sender->DataSet() == cdsDetail &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0;
    TfEdBaseSaleDocument::FieldOnChange(Sender);
    // The item choice has filled the part's line: its price and discount from the price lookup.
    if (partCode && !Sender->AsString().trimmed().isEmpty()) {
        const bool chosen = m_codeChosen;
        // Tells CodeOnChange that the line is now filled, so it goes on to the stock figures and
        // the quantity check. The old value is put back on both ways out, as an exception passed
        // on from a rule must not leave the mark set.
        m_codeChosen = true;
        try {
            CodeOnChange(Sender);
        } catch (...) {
            m_codeChosen = chosen;
            throw;
        }
        m_codeChosen = chosen;
    }
}

// For labour and account lines the code is not an item, so the answer is -1 without asking the
// base for its item selector.
int TfEdServiceOrder::SetSelectorAction(TField *Sender)
{
    if (Sender && Sender->DataSet() == cdsDetail &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0 &&
        (int(number(cdsDetail, "Type")) == kLabourLine || int(number(cdsDetail, "Type")) == kAccountLine))
        return -1;
    return TfEdBaseSaleDocument::SetSelectorAction(Sender);
}

// The counterpart of ownLines for the labour page. Both keep the user from being asked about
// lines, or lines from being priced again, when the order has none of its own.
bool TfEdServiceOrder::ownLabour()
{
    TDataSet *labour = LabourLines();
    return cdsMaster->Active() && cdsMaster->State() != dsInsert && labour && labour->Active() && !labour->IsEmpty();
}

bool TfEdServiceOrder::ownLines()
{
    // A header being inserted has no lines yet (the lines' dataset may still show the order shown before).
    return cdsMaster->Active() && cdsMaster->State() != dsInsert && cdsDetail && cdsDetail->Active() &&
        !cdsDetail->IsEmpty();
}

void TfEdServiceOrder::linesForCustomer(bool RePrice)
{
    // The part lines, then the labour page's where the card has one; each keeps its current line.
    for (TDataSet *lines : {static_cast<TDataSet *>(cdsDetail.get()), LabourLines()}) {
        // Each dataset is tested by its own rule: the parts by ownLines, the labour page by
        // ownLabour. One may be worked on while the other is skipped.
        if (!lines || (lines == cdsDetail.get() ? !ownLines() : !ownLabour())) continue;
        // The customer's rule may move through the lines, so the current line is remembered by its
        // id and looked up again afterwards.
        const QString at = text(lines, "Id");
        SrvOrderContragentOnChange(cdsMaster, lines, pblInCalcField, RePrice);
        if (!at.isEmpty()) lines->Locate(QStringLiteral("Id"), Variant(at), {});
    }
}

void TfEdServiceOrder::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfEdServiceOrder::btnWarningsClick(TObject *)
{
    if (!pShowWarning) return;
    // The text is read from the header at the moment of the click, so the panel shows the note of
    // the vehicle the order has now.
    if (mWarningNote) mWarningNote->SetText(text(cdsMaster, "N_SrvItem_WarningNote"));
    pShowWarning->SetVisible(true);
}

void TfEdServiceOrder::btnpWarningCloseClick(TObject *)
{
    if (pShowWarning) pShowWarning->SetVisible(false);
}

// A null note hides "!" and also closes the panel if it is open; a note that is there shows the
// mark but leaves the panel for the user to open. SrvItemOnChange stores a blank note as null, so
// after a change of vehicle the null test is enough.
void TfEdServiceOrder::ShowHideWarningIndication()
{
    try {
        TField *note = cdsMaster ? cdsMaster->FindField(QStringLiteral("N_SrvItem_WarningNote")) : nullptr;
        const bool shown = note && !note->IsNull();
        if (btnWarnings) btnWarnings->SetVisible(shown);
        if (!shown && pShowWarning) pShowWarning->SetVisible(false);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.ShowHideWarningIndication");
    }
}

void TfEdServiceOrder::WarningNoteOnChange(TField *Sender)
{
    ShowHideWarningIndication();
    // The mark has been brought up to date already. The message is left out during an import and
    // for a card that is not shown, where a dialog would stop work that nobody is watching.
    if (!Sender || Sender->IsNull() || pblShowOption.Contains(so_ImportData) || pblShowOption.Contains(so_DoNotShow))
        return;
    if (mWarningNote) mWarningNote->SetText(Sender->AsString());
    MessageDlgEx(Sender->AsString(), mtInformation, MsgButtons({mbOK}), HelpContext());
}

// Copies the order type's series and sale sub-document into the header. It tests pblInCopyData but
// not pblInFieldChange, so it also runs when cdsMasterAfterInsert writes the default type.
void TfEdServiceOrder::ServiceOrderTypeOnChange(TField *)
{
    if (pblInCopyData || !cdsMaster || !cdsMaster->Active()) return;
    const bool changing = pblInFieldChange;
    pblInFieldChange = true;
    try {
        const QList<Variant> row = firstRow(
            QStringLiteral("N_ServiceOrderType LEFT JOIN N_SubDocument WITH(NOLOCK) ON N_SubDocument.Comp_id = "
                           "N_ServiceOrderType.Comp_id  AND N_SubDocument.Id = N_ServiceOrderType.SaleSubDocType_Id"),
            QStringLiteral("SrvOrderSerie_Id,SrvOrderInvoiceSerie_Id,SaleSubDocType_Id,N_SubDocument.Code,"
                           "N_SubDocument.Name,N_SubDocument.DoNotIncInVATLedger"),
            FilterRows()
                .Where(QStringLiteral("N_ServiceOrderType.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("N_ServiceOrderType.Id"), QStringLiteral("="),
                     text(cdsMaster, "ServiceOrderType_Id")));
        // Turns a column into trimmed text. A missing row, a short row and a null all come out
        // empty, so the tests below need no more than isEmpty().
        const auto cell = [&row](int at) {
            return row.size() <= at || row[at].IsNull() ? QString() : VarToStr(row[at]).trimmed();
        };
        // The header is put in edit only once a field to write has been found, so an absent column
        // does not make the order look changed.
        const auto put = [this](const char *name, const QString &value) {
            TField *f = cdsMaster->FindField(QString::fromLatin1(name));
            if (!f) return;
            if (!editing(cdsMaster)) cdsMaster->Edit();
            f->SetAsString(value);
        };
        // Empty columns of the type do not wipe out what the header has. An unknown type leaves
        // everything as it was.
        if (!row.isEmpty()) {
            if (!cell(0).isEmpty()) put("Series_Id", cell(0));
            if (!cell(1).isEmpty()) put("PostingSerie_Id", cell(1));
            if (!cell(2).isEmpty()) {
                // Where the joined sub-document has no code, its id is shown instead.
                put("N_SubDocument_Code", cell(3).isEmpty() ? cell(2) : cell(3));
                put("N_SubDocument_Name", cell(4));
                // The sub-document's own rule runs on this write, whatever the flag of the fields being filled.
                put("DocSubType_Id", cell(2));
                // Written after DocSubType_Id, so it stands whatever that field's rule has done. A
                // sub-document without the mark counts as 0.
                put("DoNotIncInVATLedger", cell(5).isEmpty() ? QStringLiteral("0") : cell(5));
            }
        }
    } catch (const std::exception &e) {
        // The flag goes back before an Abort is passed on; otherwise the card would go on treating
        // the user's typing as its own.
        pblInFieldChange = changing;
        if (dynamic_cast<const EAbort *>(&e)) throw;
        TELException(errorText(e), "TfEdServiceOrder.ServiceOrderTypeOnChange");
        return;
    }
    pblInFieldChange = changing;
}

namespace {

// The two flags as a copy of data sets them (copying on, the handlers' own writing off), put back when it ends.
struct TCopyFlags {
    // Copy and Change refer to the card's own flags, while the two values below hold what they
    // were. The destructor puts them back on every way out, also after an exception.
    bool &Copy, &Change;
    bool WasCopy, WasChange;
    // With copying on, handlers such as CodeOnChange, QuantityOnChange and
    // ServiceOrderTypeOnChange return at once. InvToContragentFieldOnChange does not test it and
    // still runs, which ContragentFieldOnChange and SrvItemOnChange rely on when they write the
    // invoiced customer.
    TCopyFlags(bool &c, bool &f) : Copy(c), Change(f), WasCopy(c), WasChange(f)
    {
        Copy = true;
        Change = false;
    }
    ~TCopyFlags()
    {
        Copy = WasCopy;
        Change = WasChange;
    }
};

// The code and name columns the header shows of a customer it names, read again for the one it names now (a rule,
// not the customer's chooser, wrote it).
void showContragent(TDataSet *Master, const char *IdField, const char *CodeField, const char *NameField)
{
    TField *code = Master->FindField(QString::fromLatin1(CodeField));
    TField *name = Master->FindField(QString::fromLatin1(NameField));
    // With neither column in the header there is nothing to show, and the request is saved.
    if (!code && !name) return;
    const QList<Variant> r =
        firstRow(QStringLiteral("N_Contragent"), QStringLiteral("Code,Name"),
                 FilterRows()
                     .Where(QStringLiteral("N_Contragent.Id"), QStringLiteral("="), text(Master, IdField))
                     .And(QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="), LocalData.CompanyID));
    // A customer that is not found leaves the shown code and name as they are.
    if (r.size() < 2) return;
    // Written only when different, because a write to the code starts the customer's chooser
    // again.
    if (code && code->AsString().trimmed() != VarToStr(r[0]).trimmed()) code->SetValue(r[0]);
    if (name && name->AsString().trimmed() != VarToStr(r[1]).trimmed()) name->SetValue(r[1]);
}

// The norm hours' query of the make and model, stored with the order's screen.
constexpr int kNormHourQuery = 959;
// The service items' list, whose query reads a vehicle's owner.
constexpr int kServiceItems = 2210;

}   // namespace

// Takes the order's customer as the one invoiced too, as long as none is named yet. An invoiced
// customer already chosen is kept. The write below sets off InvToContragentFieldOnChange, which
// sees to the payment method and the lines.
void TfEdServiceOrder::ContragentFieldOnChange(TField *)
{
    if (pblInCalcField || !cdsMaster->Active()) return;
    TField *invoiced = cdsMaster->FindField(QStringLiteral("InvToContragent_Id"));
    if (!invoiced || !invoiced->IsNull() || text(cdsMaster, "Contragent_Id").isEmpty()) return;
    try {
        TCopyFlags flags(pblInCopyData, pblInFieldChange);
        if (!editing(cdsMaster)) cdsMaster->Edit();
        invoiced->SetAsString(text(cdsMaster, "Contragent_Id"));
    } catch (const std::exception &e) {
        if (dynamic_cast<const EAbort *>(&e)) throw;
        TELException(errorText(e), "TfEdServiceOrder.ContragentFieldOnChange");
    }
}

void TfEdServiceOrder::InvToContragentFieldOnChange(TField *)
{
    // Also while the customer's chooser writes the fields it copies; not again while the rule runs (the code it
    // shows runs the chooser, which writes the same customer).
    if (pblInCalcField || m_inInvoicedRule || !cdsMaster->Active()) return;
    const QString invoiced = text(cdsMaster, "InvToContragent_Id");
    if (invoiced.isEmpty()) return;
    // Marks the rule as running until it ends in any way, by return or by exception. It is set
    // before the first field is written, since those writes are what would call the rule again.
    struct THold {
        bool &f;
        explicit THold(bool &x) : f(x) { f = true; }
        ~THold() { f = false; }
    } hold(m_inInvoicedRule);
    try {
        GetPanelDetailsMaster();
        // An order sold at unit cost: the lines take the header's groups and VAT without new prices; its parts are
        // priced at their cost again only when asked (queReCalculateDiscount, when there are part lines).
        if (SellsAtUnitCost()) {
            // Groups and VAT are taken over without new prices, so the parts keep their cost until
            // the question below is answered with yes.
            linesForCustomer(false);
            if (ownLines() &&
                MessageDlgEx(MessageTextOr(QStringLiteral("queReCalculateDiscount"),
                                           QStringLiteral("Да се преизчислят ли цените и отстъпките на редовете?")),
                             mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes)
                GetItemPrice(true);
            return;
        }
        // With part lines the user decides. Without them the value stays true and can matter only
        // for the labour lines, as linesForCustomer then skips the parts.
        bool rePrice = true;
        if (ownLines())
            rePrice = MessageDlgEx(MessageTextOr(QStringLiteral("queChangeContragent"),
                                                 QStringLiteral("Да се преизчислят ли цените за новия контрагент?")),
                                   mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
        QString payMethod;
        TField *pay = cdsMaster->FindField(QStringLiteral("PayMethod_Id"));
        // The customer's payment method is fetched only for an order that has none, so one already
        // chosen is not replaced.
        if (pay && pay->AsString().trimmed().isEmpty()) {
            Variant rows;
            if (!DM || !DM->GetServerMethods() ||
                DM->GetServerMethods()->RequestValue(
                    0, QStringLiteral("N_Contragent"), QStringLiteral("PaymentMethodCode"),
                    FilterRows()
                        .Where(QStringLiteral("N_Contragent.Id"), QStringLiteral("="), invoiced)
                        .And(QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
                    rows, true) != 1) {
                const QString why = QStringLiteral("Errog getting PayMethodCode from contragent!");
                TELException(why, "TfEdServiceOrder.InvToContragentFieldOnChange");
                MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
                // Anything but exactly one customer row ends the rule here, before the header is
                // written or a line is priced again.
                return;
            }
            const QList<QList<Variant>> r = rowsOf(rows);
            payMethod = r.isEmpty() ? QString() : VarToStr(r[0].value(0)).trimmed();
        }
        // Set only now, after the questions and reads, and in force to the end of the block. It
        // therefore also covers linesForCustomer, so the part lines' handlers do not answer the
        // writes made there.
        TCopyFlags flags(pblInCopyData, pblInFieldChange);
        if (!editing(cdsMaster)) cdsMaster->Edit();
        if (pay && !payMethod.isEmpty()) pay->SetAsString(payMethod);
        showContragent(cdsMaster, "InvToContragent_Id", "InvCntr_Code", "InvCntr_Name");
        // The opposite direction of ContragentFieldOnChange: an order without a customer takes the
        // invoiced one. The filled field then keeps the two rules from chasing each other.
        if (TField *customer = cdsMaster->FindField(QStringLiteral("Contragent_Id")); customer && customer->IsNull()) {
            customer->SetAsString(invoiced);
            showContragent(cdsMaster, "Contragent_Id", "N_Contragent_Code", "N_Contragent_Name");
        }
        linesForCustomer(rePrice);
    } catch (const std::exception &e) {
        if (dynamic_cast<const EAbort *>(&e)) throw;
        TELException(errorText(e), "TfEdServiceOrder.InvToContragentFieldOnChange");
    }
}

void TfEdServiceOrder::SubDocTypeFieldOnChange(TField *)
{
    if (pblInCalcField || !cdsMaster->Active()) return;
    // Keeps the customer, vehicle and counter handlers quiet while the sub-type's values are
    // written. Because it is set by hand, each way out of this method has to put it back to false.
    pblInCalcField = true;
    try {
        const QString subType = text(cdsMaster, "DocSubType_Id");
        QList<QList<Variant>> found;
        if (!subType.isEmpty()) {
            Variant rows;
            if (DM && DM->GetServerMethods() &&
                DM->GetServerMethods()->RequestValue(
                    0, QStringLiteral("N_SubDocument"), QStringLiteral("Post_Series_Id,Series_Id,PaymentMethod"),
                    FilterRows()
                        .Where(QStringLiteral("N_SubDocument.Id"), QStringLiteral("="), subType)
                        .And(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
                    rows, true) == 1)
                found = rowsOf(rows);
            // A sub-type that is not found is said, but the method goes on: the question about the
            // lines' prices is still asked, and the header's series stay as they are.
            if (found.size() != 1) {
                TELException(QStringLiteral("no sub-document %1").arg(subType),
                             "TfEdServiceOrder.SubDocTypeFieldOnChange");
                MessageDlgEx(MessageTextOr(QStringLiteral("err_EmptySubDocument"),
                                           QStringLiteral("Не е избран подвид на документа!")),
                             mtError, MsgButtons({mbOK}), HelpContext());
            }
        }
        if (!editing(cdsMaster)) cdsMaster->Edit();
        // The invoice's series of the sub-type (never the order's own numbering) and its payment method.
        if (found.size() == 1) {
            const QList<Variant> &r = found[0];
            const std::pair<const char *, int> copies[] = {
                {"PostInvoiceSerie_Id", 0}, {"InvoiceSerie_Id", 1}, {"PayMethod_Id", 2}};
            // The number is the column's place in the row read. An empty column leaves the
            // header's value, so a sub-type without a payment method does not clear the order's
            // own.
            for (const auto &[name, at] : copies)
                if (TField *f = cdsMaster->FindField(QString::fromLatin1(name));
                    f && !VarToStr(r.value(at)).trimmed().isEmpty())
                    f->SetAsString(VarToStr(r.value(at)).trimmed());
        }
        // Asked once for the part lines and the labour page's lines together.
        const bool anyLine = ownLines() || ownLabour();
        if (anyLine &&
            MessageDlgEx(MessageTextOr(QStringLiteral("queReCalculateDiscount"),
                                       QStringLiteral("Да се преизчислят ли цените и отстъпките на редовете?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes) {
            // With "No" the header keeps its new series and method, and only the lines stay at
            // their prices.
            pblInCalcField = false;
            return;
        }
        // An order sold at unit cost has its parts priced at their cost again; any other has its lines priced again
        // for the customer invoiced.
        if (anyLine) {
            // Let go before the pricing, because linesForCustomer hands this same flag to the
            // customer's rule, which would otherwise find it already set.
            pblInCalcField = false;
            if (SellsAtUnitCost())
                GetItemPrice(true);
            else
                linesForCustomer(kRePrice);
        }
    } catch (const std::exception &e) {
        pblInCalcField = false;
        if (dynamic_cast<const EAbort *>(&e)) throw;
        TELException(errorText(e), "TfEdServiceOrder.SubDocTypeFieldOnChange");
        return;
    }
    pblInCalcField = false;
}

// Follows a change of vehicle in three steps: the owner becomes the customer where one is missing,
// the labour lines take the hours of the vehicle's class, and the warning note is brought into the
// header. Each step has its own conditions, so a vehicle without an owner still gets its norms and
// its note.
void TfEdServiceOrder::SrvItemOnChange(TField *)
{
    // Also while the vehicle's chooser writes the fields it copies.
    if (pblInCalcField || !cdsMaster->Active()) return;
    const QString vehicle = text(cdsMaster, "SrvItem_Id");
    try {
        TField *invoiced = cdsMaster->FindField(QStringLiteral("InvToContragent_Id"));
        TField *customer = cdsMaster->FindField(QStringLiteral("Contragent_Id"));
        // The owner is looked up only when at least one of the two customers is missing; an order
        // with both keeps them.
        if (!vehicle.isEmpty() && ((invoiced && invoiced->IsNull()) || (customer && customer->IsNull()))) {
            // The owner as the service items' list reads it.
            const TFormData *entry = GetFromDataObject(QString::number(kServiceItems), 0);
            // Without the list's entry the query number is 0 and the owner is not looked for.
            const int query = entry ? entry->SQL_ID : 0;
            Variant rows;
            if (query > 0 && DM && DM->GetServerMethods() &&
                DM->GetServerMethods()->RequestValue(
                    query, QString(), QStringLiteral("Contragent_Id"),
                    FilterRows()
                        .Where(QStringLiteral("N_SrvItem.Id"), QStringLiteral("="), vehicle)
                        .And(QStringLiteral("N_SrvItem.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
                    rows, true) >= 1) {
                const QList<QList<Variant>> r = rowsOf(rows);
                const QString owner = r.isEmpty() ? QString() : VarToStr(r[0].value(0)).trimmed();
                if (!owner.isEmpty()) {
                    TCopyFlags flags(pblInCopyData, pblInFieldChange);
                    if (!editing(cdsMaster)) cdsMaster->Edit();
                    // This write runs InvToContragentFieldOnChange, which may fill the customer as
                    // well. The test that follows looks at the field again and writes only if it
                    // is still null.
                    if (invoiced && invoiced->IsNull()) invoiced->SetAsString(owner);
                    if (customer && customer->IsNull()) {
                        customer->SetAsString(owner);
                        showContragent(cdsMaster, "Contragent_Id", "N_Contragent_Code", "N_Contragent_Name");
                    }
                }
            }
        }
        // The labour lines' norms of the vehicle's class.
        TDataSet *labour = LabourLines();
        if (number(cdsMaster, "VehicleClass") != 0 && labour && labour->Active() && !labour->IsEmpty() &&
            cdsMaster->State() != dsInsert) {
            // The walk through the labour lines moves the current one, so its id is kept to return
            // to it.
            const QString at = text(labour, "Id");
            for (labour->First(); !labour->Eof(); labour->Next()) {
                takeDamageLevelNorm(labour);
                // Only a line for which a norm was found is in edit now; the others are passed
                // without a change.
                if (editing(labour)) labour->Post();
            }
            if (!at.isEmpty()) labour->Locate(QStringLiteral("Id"), Variant(at), {});
        }
        // The vehicle's warning note into the header; its rule shows "!" and says the note.
        TField *note = cdsMaster->FindField(QStringLiteral("N_SrvItem_WarningNote"));
        // The note is written only while the header is already in edit, so this step does not
        // start a change by itself.
        if (note && editing(cdsMaster)) {
            // Starts as null, and stays so without a vehicle or with a blank note. A change to
            // such a vehicle therefore clears the note of the one before.
            Variant value = Variant::Null();
            if (!vehicle.isEmpty()) {
                const QList<Variant> row =
                    firstRow(QStringLiteral("N_SrvItem"), QStringLiteral("WarningNote"),
                             FilterRows()
                                 .Where(QStringLiteral("N_SrvItem.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                                 .And(QStringLiteral("N_SrvItem.Id"), QStringLiteral("="), vehicle));
                if (!row.isEmpty() && !row[0].IsNull() && !VarToStr(row[0]).trimmed().isEmpty()) value = row[0];
            }
            // Written only when it differs, because the write runs WarningNoteOnChange and its
            // message. Choosing the same vehicle again does not repeat the warning.
            if (value.IsNull() != note->IsNull() || (!value.IsNull() && VarToStr(value) != note->AsString()))
                note->SetValue(value);
        }
    } catch (const std::exception &e) {
        if (dynamic_cast<const EAbort *>(&e)) throw;
        TELException(errorText(e), "TfEdServiceOrder.SrvItemOnChange");
    }
    ShowHideWarningIndication();
}

// Compares the typed counter with the one stored for the vehicle and warns when it is lower; the
// typed value is kept either way. With 120000 stored, 119500 brings the warning and 120000 does
// not. A vehicle that cannot be read brings none.
void TfEdServiceOrder::CounterValueOnChange(TField *)
{
    if (pblInCalcField || !cdsMaster->Active()) return;
    const QString vehicle = text(cdsMaster, "SrvItem_Id");
    if (vehicle.isEmpty() || text(cdsMaster, "CounterValue").isEmpty()) return;
    pblInCalcField = true;
    try {
        const QList<Variant> r =
            firstRow(QStringLiteral("N_SrvItem"), QStringLiteral("CounterValue"),
                     FilterRows()
                         .Where(QStringLiteral("N_SrvItem.Id"), QStringLiteral("="), vehicle)
                         .And(QStringLiteral("N_SrvItem.Comp_Id"), QStringLiteral("="), LocalData.CompanyID));
        const double stored = r.isEmpty() ? 0 : SafeFloatDef(r.value(0), 0);
        if (!r.isEmpty() && number(cdsMaster, "CounterValue") < stored)
            MessageDlgEx(MessageTextOr(QStringLiteral("err_SmallCounterValue"),
                                       QStringLiteral("Километражът е по-малък от последно въведения!")),
                         mtWarning, MsgButtons({mbOK}), HelpContext());
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.CounterValueOnChange");
    }
    pblInCalcField = false;
}

// Bound on both line datasets, so it picks out labour by the line's Type. A change of the damage
// level can lead to other norm hours for the same service.
void TfEdServiceOrder::DamageLevelOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCalcField || int(number(line, "Type")) != kLabourLine) return;
    try {
        takeDamageLevelNorm(line);
    } catch (const std::exception &e) {
        if (dynamic_cast<const EAbort *>(&e)) throw;
        TELException(errorText(e), "TfEdServiceOrder.cdsDetailSvr_DamageLevelOnChange");
    }
}

// Because of the order, the narrower norm wins: a class norm of 2 followed by a make and model
// norm of 1.5 leaves 1.5 hours. Where neither exists the line keeps the hours it had.
void TfEdServiceOrder::labourNorms(TDataSet *Line)
{
    try {
        // The vehicle class's norm first; the make and model's, when there is one, replaces it.
        takeDamageLevelNorm(Line);
        takeNormHours(Line);
    } catch (const std::exception &e) {
        if (dynamic_cast<const EAbort *>(&e)) throw;
        TELException(errorText(e), "TfEdServiceOrder.cdsDetailSvr_CodeOnChange");
    }
}

// Looks for the hours by service, vehicle class and damage level. It sets the quantity and the
// amounts that follow, but leaves the line's Norm field alone, unlike takeNormHours.
void TfEdServiceOrder::takeDamageLevelNorm(TDataSet *Line)
{
    const int vehicleClass = int(number(cdsMaster, "VehicleClass"));
    // A class of 0 stands for no class, and a header without the field gives the same.
    if (vehicleClass == 0 || text(Line, "Code").isEmpty()) return;
    const QList<Variant> r = firstRow(
        QStringLiteral("N_ServiceOperations"), QStringLiteral("Norm"),
        FilterRows()
            .Where(QStringLiteral("N_ServiceOperations.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("N_ServiceOperations.Service_Id"), QStringLiteral("="), text(Line, "Code"))
            .And(QStringLiteral("N_ServiceOperations.VehicleClass"), QStringLiteral("="), QString::number(vehicleClass))
            .And(QStringLiteral("N_ServiceOperations.DamageLevel"), QStringLiteral("="), text(Line, "DamageLevel")));
    // Without a norm the line is not even put in edit. SrvItemOnChange relies on this when it
    // posts only the lines that were changed.
    if (r.isEmpty() || r[0].IsNull()) return;
    if (!editing(Line)) Line->Edit();
    setHours(Line, SafeFloatDef(r[0], 0));
}

// Looks for the hours by service, make and model, and writes them both as the line's norm and as
// its quantity. Nothing found, a null norm or a failed request leaves the line untouched.
void TfEdServiceOrder::takeNormHours(TDataSet *Line)
{
    const QString code = text(Line, "Code");
    if (code.isEmpty() || !DM || !DM->GetServerMethods()) return;
    // The make and model of the vehicle the header names now (the header's columns are those of its last read).
    QString make = text(cdsMaster, "N_SrvItem_Make_Id"), model = text(cdsMaster, "N_SrvItem_Model_Id");
    if (!text(cdsMaster, "SrvItem_Id").isEmpty()) {
        const QList<Variant> v =
            firstRow(QStringLiteral("N_SrvItem"), QStringLiteral("Make_Id,Model_Id"),
                     FilterRows()
                         .Where(QStringLiteral("N_SrvItem.Id"), QStringLiteral("="), text(cdsMaster, "SrvItem_Id"))
                         .And(QStringLiteral("N_SrvItem.Comp_Id"), QStringLiteral("="), LocalData.CompanyID));
        // If the vehicle cannot be read, the make and model the header was last read with are
        // used.
        if (v.size() >= 2) {
            make = VarToStr(v[0]).trimmed();
            model = VarToStr(v[1]).trimmed();
        }
    }
    Variant rows;
    if (DM->GetServerMethods()->RequestValue(
            kNormHourQuery, QString(), QStringLiteral("NormHour"),
            FilterRows()
                .Where(QStringLiteral("R_ServiceNormHour.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("R_ServiceNormHour.Service_Id"), QStringLiteral("="), code)
                .And(QStringLiteral("R_ServiceNormHour.Model_Id"), QStringLiteral("="), model)
                .And(QStringLiteral("R_ServiceNormHour.Make_Id"), QStringLiteral("="), make),
            rows, true) < 1)
        return;
    const QList<QList<Variant>> r = rowsOf(rows);
    if (r.isEmpty() || r[0].isEmpty() || r[0][0].IsNull()) return;
    if (!editing(Line)) Line->Edit();
    if (TField *norm = Line->FindField(QStringLiteral("Norm"))) norm->SetAsFloat(SafeFloatDef(r[0][0], 0));
    setHours(Line, SafeFloatDef(r[0][0], 0));
}

// Writes the hours as the quantity and works out the amounts at the fixed price. pblInFieldChange
// is set so that the quantity's own handler does not do the same work again or look for a price.
void TfEdServiceOrder::setHours(TDataSet *Line, double Hours)
{
    const bool filling = pblInFieldChange;
    pblInFieldChange = true;
    try {
        if (TField *qty = Line->FindField(QStringLiteral("Quantity"))) qty->SetAsFloat(Hours);
        // The base quantity is the hours times the unit's factor: 1.5 hours at a factor of 2 give
        // 3. A factor that is missing or 0 counts as 1, so the base is then 1.5 too.
        if (TField *base = Line->FindField(QStringLiteral("Quantity_Base")))
            base->SetAsFloat(Hours *
                             (number(Line, "QtyPerUnitOfMeasure") > 0 ? number(Line, "QtyPerUnitOfMeasure") : 1.0));
        SaleLineDiscOnChange(cdsMaster, Line, pblInCalcField);
        UpdateSaleUnitCost(cdsMaster, Line, pblInCalcField);
        CalcSaleTotalAmounts(cdsMaster, Line, pblInCalcField);
        UpdateSaleVATAmounts(cdsMaster, Line, pblInCalcField);
    } catch (...) {
        // The flag is put back before the exception goes on, as the callers decide whether it is
        // logged or passed further.
        pblInFieldChange = filling;
        throw;
    }
    pblInFieldChange = filling;
}

bool TfEdServiceOrder::DoRecalcDocument()
{
    if (!VatGroups) {
        MessageDlgEx(Format(MessageTextOr(QStringLiteral("err_RecalcDocument"),
                                          QStringLiteral("Грешка при преизчисляване на документа! %s")),
                            {Variant(QStringLiteral("the document has no VAT totals"))}),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return false;
    }
    // The field is looked up once for the callback. Were it missing, LineDiscountOnChange would
    // get null and return without doing anything.
    TField *discount = cdsDetail->FindField(QStringLiteral("LineDiscount"));
    return SrvOrderLabourLines::Recalc(LabourPage(), true, [this, discount] { LineDiscountOnChange(discount); });
}

// Lets the server work out the document's totals again from what has been saved. Only a result of
// 0 counts as success; a missing connection and an exception both answer false.
bool TfEdServiceOrder::OnSaveBeforeGetData()
{
    if (!DM || !DM->GetServerMethods()) return false;
    const QString sql =
        QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
            .arg(QuotedStr(text(cdsMaster, "Id")), QuotedStr(text(cdsMaster, "Comp_Id")), QStringLiteral("2"));
    try {
        return DM->GetServerMethods()->ExecuteSQLScript(sql) == 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.OnSaveBeforeGetData");
        return false;
    }
}

// ---- Posting ---------------------------------------------------------------------------------------------------------

int TfEdServiceOrder::AskPostKind()
{
    // The place of the chosen text is taken as the kind of posting: the first is the invoice with
    // payment, the second the invoice on account, the last without invoice. A translated message
    // must keep the three texts in this order. An answer outside the range, as from a cancelled
    // choice, makes post() stop.
    return DoShowSelectOptionsForm(
        this,
        MessageTextOr(QStringLiteral("str_ServiceOrderPostKinds"),
                      QStringLiteral("Приключване с фактура и плащане,Приключване с фактура по сметка на "
                                     "клиента,Приключване без фактура (частите по себестойност)")),
        0, MessageTextOr(QStringLiteral("c_ServiceOrderPostKind"), QStringLiteral("Приключване на сервизна поръчка")));
}

// Brings the two ways the server can refuse into one answer. A negative result has its reason
// fetched with ReasonOf, and an exception gives its own text. Created is set to null first, so
// after a failure no document from an earlier call is left in it.
bool TfEdServiceOrder::PostOrder(int Kind, Variant &Created, QString &Why, const Variant &Payments)
{
    Why.clear();
    Created = Variant::Null();
    try {
        const int answer = DM->GetServerMethods()->PostServiceOrder(text(cdsMaster, "Id"), Kind, Created, Payments);
        if (answer >= 0) return true;
        Why = DM->GetServerMethods()->ReasonOf(QStringLiteral("PostServiceOrder"));
    } catch (const EAbort &) {
        // Caught before the general case because an Abort means a stop, not a failure with a
        // reason.
        throw;
    } catch (const std::exception &e) {
        Why = errorText(e).trimmed();
    }
    return false;
}

// The order is posted on the day of its posting: a posting date of another day is made today's and saved first.
bool TfEdServiceOrder::postingDateToday()
{
    TField *f =
        cdsMaster->Active() && !cdsMaster->IsEmpty() ? cdsMaster->FindField(QStringLiteral("PostingDate")) : nullptr;
    // The whole part of a date value is the day and the fraction the time, so 100.25 and 100.75
    // count as the same day. An order without the field passes; one with an empty date gets
    // today's.
    if (!f || (!f->IsNull() && std::floor(double(f->AsDateTime())) == std::floor(double(Date())))) return true;
    if (!editing(cdsMaster)) cdsMaster->Edit();
    f->SetAsDateTime(Date());
    acSave->Execute();
    // Both tests are needed: the save must have succeeded and the header must be out of edit, or
    // posting would go on with a date the server does not have.
    return pblSuccessSave && !editing(cdsMaster);
}

// A finished order's work status is 3, saved before the server posts it (a cancelled choice keeps it).
bool TfEdServiceOrder::workFinished()
{
    TField *f = cdsMaster->FindField(QStringLiteral("WorkStatus"));
    // An order already at 3 is not saved again, so posting after a cancelled choice goes straight
    // on.
    if (!f || (!f->IsNull() && f->AsInteger() == 3)) return true;
    if (!editing(cdsMaster)) cdsMaster->Edit();
    f->SetAsInteger(3);
    acSave->Execute();
    return pblSuccessSave && !editing(cdsMaster);
}

void TfEdServiceOrder::acPostDocumentExecute(TObject *Sender)
{
    // A second click while the server is posting is ignored. The date is saved before the base's
    // step and before post(), which sends the order by its id and relies on the saved record.
    if (m_posting || !postingDateToday()) return;
    TfEdBaseSaleDocument::acPostDocumentExecute(Sender);
    post(false);
}

void TfEdServiceOrder::acPostAndPrintDocumentExecute(TObject *Sender)
{
    // The same way as acPostDocumentExecute; only the printing after a successful posting is
    // added.
    if (m_posting || !postingDateToday()) return;
    TfEdBaseSaleDocument::acPostAndPrintDocumentExecute(Sender);
    post(true);
}

// Compares each part line with the stock of its store and decides, by the service setup, whether
// posting may go on. It reads the stock anew for the lines instead of using the panel's figures,
// which belong to one line. A failure of the check counts as a refusal.
bool TfEdServiceOrder::CheckItemQTYAvailable()
{
    bool result = true;
    ::Screen()->SetCursor(crHourGlass);
    cdsDetail->DisableControls();
    try {
        const QList<Variant> setup =
            firstRow(QStringLiteral("C_ServiceSetup"), QStringLiteral("PostSrvOrderUnderAvailQty"),
                     FilterRows().Where(QStringLiteral("C_ServiceSetup.Id"), QStringLiteral("="), LocalData.CompanyID));
        // 0, also taken when there is no setup row, skips the check. 1 lists the short items and
        // asks, 2 lists them and refuses, and a higher value refuses without a message.
        const int setting = setup.isEmpty() ? 0 : int(SafeFloatDef(setup[0], 0));
        if (setting >= 1) {
            QString shortage;
            const QString store = text(cdsMaster, "BusinessGroup_Id");
            const TBookmark at = cdsDetail->GetBookmark();
            for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                if (int(number(cdsDetail, "Type")) != kPartLine) continue;
                const QString code = text(cdsDetail, "Code");
                QString lineStore = text(cdsDetail, "BusinessGroup_Id");
                // A line without a store of its own is checked against the order's.
                if (lineStore.isEmpty()) lineStore = store;
                const QList<Variant> stock = firstRow(
                    QStringLiteral("G_LItemEntry_0"), QStringLiteral("sQuantity"),
                    FilterRows()
                        .Where(QStringLiteral("G_LItemEntry_0.SLevel"), QStringLiteral("="), 3)
                        .And(QStringLiteral("G_LItemEntry_0.fComp_Id"), QStringLiteral("="), LocalData.CompanyID)
                        .And(QStringLiteral("G_LItemEntry_0.fItem_Id"), QStringLiteral("="), code)
                        .And(QStringLiteral("G_LItemEntry_0.fBusinessGroup_Id"), QStringLiteral("="), lineStore));
                // An item without entries in the store has nothing there.
                const double available = stock.isEmpty() ? 0.0 : SafeFloatDef(stock[0], 0);
                // Measured in base units, as the stock is: 3 available against 5 needed puts the
                // code on the list, 5 against 5 does not.
                if (available < number(cdsDetail, "Quantity_Base")) shortage += code + QStringLiteral("\r\n");
            }
            cdsDetail->GotoBookmark(at);
            if (!shortage.isEmpty()) {
                // A message text with "%s" gets the list in that place; one without it has the
                // list added on a new line. A translated text thus works either way.
                auto said = [&shortage](const char *key, const char *fallback) {
                    const QString t = MessageTextOr(QString::fromLatin1(key), QString::fromUtf8(fallback));
                    return t.contains(QLatin1String("%s")) ? Format(t, {Variant(shortage)})
                                                           : t + QStringLiteral("\n") + shortage.trimmed();
                };
                ::Screen()->SetCursor(crDefault);
                if (setting == 1)
                    result = MessageDlgEx(said("que_QTYOverAvailable",
                                               "Количеството надвишава наличното. Желаете ли да продължите?"),
                                          mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
                else {
                    if (setting == 2)
                        MessageDlgEx(said("err_QTYOverAvailable", "Количеството надвишава наличното!"), mtError,
                                     MsgButtons({mbOK}), HelpContext());
                    result = false;
                }
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.CheckItemQTYAvailable");
        // Stock that could not be checked must not let the order through.
        result = false;
    }
    // Comes after the try block, so the grid is connected again after a refusal and after a caught
    // error as well.
    cdsDetail->EnableControls();
    ::Screen()->SetCursor(crDefault);
    return result;
}

// Chooses the kind of print by the form and keeps it in FlagDocType for GetPrintDocument, so it
// has to be called first. Posting with payment prints two documents: form 10490 gives "5" for the
// order, and 10120 gives "2" for the invoice.
QString TfEdServiceOrder::GetPrintDocumentType(const QString &FormId)
{
    FlagDocType = FormId == QLatin1String("10120") ? QStringLiteral("2") : QStringLiteral("5");
    return FlagDocType;
}

void TfEdServiceOrder::GetPrintDocument(Variant &Result)
{
    TfEdBaseSaleDocument::GetPrintDocument(Result);
    try {
        FilterRows filter;
        filter.Where(QStringLiteral("S_PrintDocuments.SaleOrPurchase"), QStringLiteral("="), 2)
            .And(QStringLiteral("S_PrintDocuments.Doc_type"), QStringLiteral("="), FlagDocType)
            .And(QStringLiteral("S_PrintDocuments.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
        // Invoice forms are set up per sale sub-document, so they are narrowed to the order's own.
        // For type 5 the sub-document plays no part.
        if (FlagDocType != QLatin1String("5"))
            filter.And(QStringLiteral("S_PrintDocuments.SubDoc_Id"), QStringLiteral("="),
                       text(cdsMaster, "DocSubType_Id"));
        Variant rows;
        // The base's answer is replaced only when rows were found, so without a setup for this
        // document the base's choice stands.
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_PrintDocuments"),
                                                 QStringLiteral("PF_Id, Form_id, Copies, PF_Type, Doc_Type"), filter,
                                                 rows, true) > 0)
            Result = rows;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.GetPrintDocument");
    }
}

void TfEdServiceOrder::SetRaveParams(TObject *Project, TDataSet *&DataSet)
{
    TfEdBaseSaleDocument::SetRaveParams(Project, DataSet);
    auto *project = dynamic_cast<TRvProject *>(Project);
    if (!project || !dbgCheck) return;
    try {
        // Hands twelve cells of the check list to the report, each named by its column and then
        // its row: the cell in column 1, row 2 is X12 and the one in column 4, row 4 is X44. The
        // report's fields depend on these names, so a change to the grid's shape has to be made
        // there too.
        for (int col = 1; col <= 4; ++col)
            for (int row = 2; row <= 4; ++row)
                project->SetParam(QStringLiteral("X%1%2").arg(col).arg(row), dbgCheck->Cells(col, row));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.SetRaveParams");
    }
}

// Points the base's sale checks to the invoiced customer and its number, not to the order's
// customer. Other kinds, and a header without the field, get the base's answer.
TField *TfEdServiceOrder::GetCheckSaleField(TCHSaleDocFN Kind)
{
    try {
        const char *name = Kind == chfnContrId ? "InvToContragent_Id"
            : Kind == chfnBulStat              ? "InvCntr_Bulstat"
                                               : nullptr;
        if (TField *f = name && cdsMaster ? cdsMaster->FindField(QString::fromLatin1(name)) : nullptr) return f;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.GetCheckSaleField");
    }
    return TfEdBaseSaleDocument::GetCheckSaleField(Kind);
}

namespace {

// Counts from the array's own lower bound. A place past the end and a value that is no array both
// give null, so post() can read the fourth or fifth element of an answer that may be shorter.
Variant element(const Variant &Array, int Index)
{
    if (!VarIsArray(Array)) return Variant::Null();
    const int at = VarArrayLowBound(Array) + Index;
    return at <= VarArrayHighBound(Array) ? Array[at] : Variant::Null();
}

}   // namespace

// Nothing reaches the server's posting until the checks have passed, and each stop before it
// returns with the order still open. After a successful posting there is no way back: printing and
// the receipt may fail, but the order is reported as posted and the card closes.
void TfEdServiceOrder::post(bool Print)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    if (!CheckItemQTYAvailable()) return;
    int kind = pkWithoutInvoice;
    TField *unitCost = cdsMaster->FindField(QStringLiteral("SrvType_SaleWithUnitCost"));
    if (unitCost && !unitCost->IsNull() && unitCost->AsInteger() != 0) {
        // An order sold at unit cost: its parts go to the lines' sub-details, then it is posted without invoice.
        QString group = text(cdsMaster, "SrvType_GenBusPostGroup_Id");
        if (group.isEmpty()) group = text(cdsMaster, "InvCntr_Gen_Bus_PostingGroup");
        // Starts as a failure, so that a call ended by an exception is treated like one the server
        // refused.
        int moved = -1;
        try {
            moved = DM->GetServerMethods()->ExecuteStoredProcedure(
                QStringLiteral("usp_TransferServiceItemsToSubDetails"),
                VarArrayOf({Variant(LocalData.CompanyID), Variant(text(cdsMaster, "Id")), Variant(group),
                            Variant(text(cdsMaster, "VATBusPostGroup_Id"))}));
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            TELException(errorText(e), "TfEdServiceOrder.post");
        }
        if (moved != 0) {
            MessageDlgEx(
                MessageTextOr(QStringLiteral("err_TranItemsToSubDetails"),
                              QStringLiteral("Артикулите не могат да бъдат прехвърлени в детайлите на редовете!")),
                mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        if (!workFinished()) return;
    } else {
        if (!workFinished()) return;
        kind = AskPostKind();
        // Also catches a cancelled choice. The work status has been saved by then and stays.
        if (kind < pkInvoicePaid || kind > pkWithoutInvoice) return;
        // An invoice needs the sale sub-document it is written as.
        if (kind != pkWithoutInvoice && text(cdsMaster, "DocSubType_Id").isEmpty()) {
            MessageDlgEx(
                MessageTextOr(QStringLiteral("err_EmptySubDocument"), QStringLiteral("Не е въведен подвид документ!")),
                mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
    }
    // Kind 0 is paid: the sale checks of the invoiced customer, then the split of the total over the payment methods
    // (none made: the whole by the order's own method).
    Variant payments = Variant::Null();
    if (kind == pkInvoicePaid) {
        // The order's method says whether it pays in cash (and how its receipt names the payment), in the session's
        // business group as the split reads its methods; the order's own flags only where the method has no row.
        const QString method = text(cdsMaster, "PayMethod_Id");
        const QList<Variant> flags = firstRow(
            QStringLiteral("N_CashBankOperation"), QStringLiteral("DirectPay,PayTypeFisCheck"),
            FilterRows()
                .Where(QStringLiteral("N_CashBankOperation.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("N_CashBankOperation.BusinessGroup_Id"), QStringLiteral("="), LocalData.BGId)
                .And(QStringLiteral("N_CashBankOperation.PaymentMethod_Id"), QStringLiteral("="), method));
        // A row with both columns means the method was found; its first column is read as a strict
        // "1" or not. Without a row the order's own flag is used, as it is for the fiscal type
        // below.
        const int directPay = flags.size() == 2 ? (VarToStr(flags[0]).trimmed() == QLatin1String("1") ? 1 : 0)
                                                : int(number(cdsMaster, "DirectPay"));
        const int fiscalType =
            flags.size() == 2 ? VarToStr(flags[1]).trimmed().toInt() : int(number(cdsMaster, "PayTypeFisCheck"));
        if (!CheckSaleDocument(true, directPay, 1, true, false, true)) return;
        if (!DistributeDocumentPaymant(number(cdsMaster, "TotalVAT_LCY"), method, directPay, payments)) return;
        // No split was made, so one payment is formed for the whole total, in the form PostOrder
        // and DoCashPrint take: method, amount, cash flag and receipt type.
        if (!VarIsArray(payments))
            payments = VarArrayOf({VarArrayOf({Variant(method), Variant(number(cdsMaster, "TotalVAT_LCY")),
                                               Variant(directPay), Variant(fiscalType)})});
    }
    // Set around the server call so that the two post actions return at once if they are clicked
    // again meanwhile.
    m_posting = true;
    Variant created;
    QString why;
    // Read before the posting and kept, since the messages and prints after it must show the order
    // as it was sent.
    const QString orderNo = text(cdsMaster, "DocumentNo");
    const int printCheck = int(number(cdsMaster, "N_Print_Check"));
    const QString subDocument = text(cdsMaster, "DocSubType_Id");
    ::Screen()->SetCursor(crHourGlass);
    const bool done = PostOrder(kind, created, why, payments);
    ::Screen()->SetCursor(crDefault);
    m_posting = false;
    // The card stays open after a failure with the order unposted, and the user sees the server's
    // reason under the general message.
    if (!done) {
        QString msg =
            MessageTextOr(QStringLiteral("err_PostDocument"), QStringLiteral("Грешка при осчетоводяване на документ!"));
        if (!why.isEmpty()) msg += QLatin1Char('\n') + why;
        TELException(msg, "TfEdServiceOrder.post");
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // Only a posted order prints: its own form with the posted order's id from the answer.
    if (Print) {
        // Printing goes by the ids in the answer and not by the card's record, which is the open
        // order and no longer the document to print.
        PrintPostedDocument(created, QStringLiteral("10490"));
        // With payment the invoice follows, on the forms of the order's sale sub-document.
        if (kind == pkInvoicePaid)
            PrintPostedDocument(VarArrayOf({element(created, 0), element(created, 1), element(created, 2),
                                            element(created, 3), Variant(subDocument)}),
                                QStringLiteral("10120"));
    }
    // The receipt of the split's cash payments: the invoice's lines, its number and the payment documents the server
    // made. A receipt that fails does not undo the posting: the order is posted and the failure is said.
    QString failure;
    if (kind == pkInvoicePaid) {
        try {
            // The answer's first element is given as the invoice, the fifth as the payment
            // documents and the fourth as the number. An Abort in here ends the receipt quietly;
            // other errors are kept for the closing message.
            DoCashPrint(VarToStr(element(created, 0)), VarToStr(element(created, 4)), VarToStr(element(created, 3)),
                        payments, printCheck, false);
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            failure = errorText(e).trimmed();
            TELException(failure, "TfEdServiceOrder.post");
        }
    }
    QString told = MessageTextOr(QStringLiteral("msg_ServiceOrderPosted"),
                                 QStringLiteral("Сервизна поръчка %1 е приключена: документ %2."))
                       .replace(QStringLiteral("%1"), orderNo)
                       .replace(QStringLiteral("%2"), VarToStr(element(created, 3)));
    if (!failure.isEmpty())
        told += QLatin1Char('\n') +
            MessageTextOr(QStringLiteral("err_SrvOrderReceiptNotPrinted"),
                          QStringLiteral("Фискалният бон не е отпечатан:")) +
            QLatin1Char(' ') + failure;
    // One message tells both outcomes. It becomes a warning when the receipt failed, but still
    // says first that the order has been posted.
    MessageDlgEx(told, failure.isEmpty() ? mtInformation : mtWarning, MsgButtons({mbOK}), HelpContext());
    // The order is a posted one now: its caller shows the open orders without it, and the card closes.
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
    // Last, after the caller has been refreshed, because nothing of the card may be used once it
    // is closing.
    Close();
}

// ---- Transfers -------------------------------------------------------------------------------------------------------

IBaseIntf *TfEdServiceOrder::openedByMe(TCustomForm **Form, const QSet<TCustomForm *> &Before)
{
    // RequestForm does not hand back the screen it opens, so it is looked for among the open ones,
    // from the last to the first: a screen whose caller is this card and which was not there
    // before. Null means nothing was opened, and callers have to test for it.
    for (int i = ::Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *intf = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i));
            intf && intf->GetFormCaller() == this && !Before.contains(::Screen()->Forms(i))) {
            if (Form) *Form = ::Screen()->Forms(i);
            return intf;
        }
    return nullptr;
}

QSet<TCustomForm *> TfEdServiceOrder::OpenScreens()
{
    // Taken just before RequestForm, so that openedByMe can tell the new screen from ones this
    // card opened earlier and left open.
    QSet<TCustomForm *> forms;
    for (int i = 0; i < ::Screen()->FormCount(); ++i) forms.insert(::Screen()->Forms(i));
    return forms;
}

namespace {

// The transfer card: opened for the needed, the returned and the free parts. Its insert right
// decides in mayMakeTransfers whether the user may start at all.
constexpr int kTransferCard = 10411;
// The dialog for choosing the objects. Its answer is used by position: the store's id and name
// first, then the transit store's id and name.
constexpr int kTransferObjects = 10760;

// The objects' choice closed by its Ok (or Enter): its window is taken off the screen before the transfer is made.
// Without it the closed dialog stayed painted over the card for the seconds a transfer of many items takes, as if its
// Ok had not been taken, and a second click fell on what lay under it.
void showObjectsChoiceGone()
{
    for (int i = 0; i < 3; ++i) Application()->ProcessMessages();
}

// True while a row of the header or lines is being edited, or when posted line changes still wait
// to be sent. The transfers test it because the server works from the saved order, not from what
// the card shows.
bool unsaved(TfEdServiceOrder *Card)
{
    for (TDataSet *ds : {static_cast<TDataSet *>(Card->cdsMaster), static_cast<TDataSet *>(Card->cdsDetail),
                         static_cast<TDataSet *>(Card->cdsDetailSvr)})
        if (editing(ds)) return true;
    return (Card->cdsDetail && Card->cdsDetail->ChangeCount() > 0) ||
        (Card->cdsDetailSvr && Card->cdsDetailSvr->Active() && Card->cdsDetailSvr->ChangeCount() > 0);
}

QString bgName(const QString &Id)
{
    const QList<Variant> row =
        firstRow(QStringLiteral("N_BusinessGroup"), QStringLiteral("Name"),
                 FilterRows()
                     .Where(QStringLiteral("N_BusinessGroup.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                     .And(QStringLiteral("N_BusinessGroup.Id"), QStringLiteral("="), Id));
    return row.isEmpty() ? QString() : VarToStr(row[0]).trimmed();
}

// The dialog's captions are set here for both transfers; the defaults let a caller change single
// captions, as the transfer of free quantities does to name the first object the recipient.
TDialogParams objectDialog(const TDefaultValues &Defaults = {})
{
    TDialogParams params;
    params.HintCaption =
        MessageTextOr(QStringLiteral("c_GenerateTrasferByStore"), QStringLiteral("Генериране на трансфер от склад"));
    params.HintText =
        MessageTextOr(QStringLiteral("c_PleaseChooseObject"), QStringLiteral("Моля, изберете обектите на трансфера."));
    params.BaseSheetCaption = QString();
    params.BorderStyle = bsDialog;
    params.DefValues = Defaults;
    return params;
}

// Whether the session's user may make transfers (the insert right of the transfer card); else it is said, before
// anything opens.
bool mayMakeTransfers(TfEdServiceOrder *Card)
{
    // The system administrator passes without a look at the rights. For others, rights that cannot
    // be read count as not given.
    TRecFormRights rights;
    if (LocalData.UserId.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) == 0 ||
        (ReadFormRightsFromTree(kTransferCard, rights) && rights.InsertRight))
        return true;
    MessageDlgEx(MessageTextOr(QStringLiteral("err_TransferInsertNotAllowed"),
                               QStringLiteral("Текущият потребител няма права за създаване на трансфери (форма с код "
                                              ": 10411).")),
                 mtError, MsgButtons({mbOK}), Card->HelpContext());
    return false;
}

}   // namespace

void TfEdServiceOrder::acTransferNeededQtyExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // The right is checked before the question about saving and before the choice of objects, so
    // the user does no work for a transfer that cannot be made.
    if (!mayMakeTransfers(this)) return;
    if (unsaved(this)) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_SaveBeforePostQuestion"),
                                   QStringLiteral("Запишете документа преди да продължите!")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    try {
        // The parts store that serves the order's business group, and the company's transit store.
        Variant rows;
        const QString table =
            QStringLiteral("C_InventorySetup WITH(NOLOCK) LEFT JOIN N_BusinessGroup WITH(NOLOCK) ON(N_BusinessGroup.id "
                           "= %1)AND(N_BusinessGroup.Comp_Id = C_InventorySetup.Id) LEFT JOIN N_BusinessGroup AS "
                           "SrvStoreBG WITH(NOLOCK) ON(SrvStoreBG.id = N_BusinessGroup.SrvStoreBG_Id)AND(SrvStoreBG."
                           "Comp_Id = C_InventorySetup.Id) LEFT JOIN N_BusinessGroup AS TransitBG WITH(NOLOCK) ON("
                           "TransitBG.id = C_InventorySetup.DefaultTransitBG)AND(TransitBG.Comp_Id = "
                           "C_InventorySetup.Id) ")
                .arg(QuotedStr(text(cdsMaster, "BusinessGroup_Id")));
        // The joins are outer ones, so a company without a parts store or transit store still
        // gives a row, with nulls in those columns.
        const int n = DM->GetServerMethods()->RequestValue(
            0, table, QStringLiteral("SrvStoreBG.Id,SrvStoreBG.Name,DefaultTransitBG,TransitBG.Name"),
            FilterRows().Where(QStringLiteral("C_InventorySetup.Id"), QStringLiteral("="), LocalData.CompanyID), rows,
            true);
        const QList<QList<Variant>> found = n > 0 ? rowsOf(rows) : QList<QList<Variant>>();
        // One complete row with a parts store settles the objects without asking. Otherwise the
        // user chooses them in the dialog, whose answer has the same order of values.
        if (found.size() == 1 && found[0].size() >= 4 && !found[0][0].IsNull() && !found[0][1].IsNull() &&
            !VarToStr(found[0][0]).trimmed().isEmpty()) {
            CallTransferForNeededQtys(VarArrayOf(found[0]));
            return;
        }
        TDialogParams params = objectDialog();
        Variant objects;
        if (RequestForm(kTransferObjects, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                        this, this, &params, &objects) == 1) {
            showObjectsChoiceGone();
            CallTransferForNeededQtys(objects);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.acTransferNeededQtyExecute");
    }
}

// Works out for each part how much is missing, saves that with the lines and lets the server make
// the transfer from it. The two saves frame the work: the first sends the user's changes, the
// second the calculated quantities.
void TfEdServiceOrder::CallTransferForNeededQtys(const Variant &Objects)
{
    // The first and third elements are needed, so an answer of fewer than three is refused.
    if (!VarIsArray(Objects) || VarArrayHighBound(Objects) - VarArrayLowBound(Objects) < 2) return;
    const int low = VarArrayLowBound(Objects);
    const QString source = VarToStr(Objects[low]).trimmed(), transit = VarToStr(Objects[low + 2]).trimmed();
    acSave->Execute();
    if (unsaved(this)) return;
    // Keeps noteSavedPartChange and the correcting transfer after a save out of the way while the
    // quantities are written; without it the card could send parts back while it is asking for
    // more. Set after the first save, so a correction still waiting is made by that one.
    m_inTransfer = true;
    // The handler is taken off for the loop, as these edits are not the user's, and put back
    // before the second save.
    const TDataSetNotifyEvent afterEdit = cdsDetail->AfterEdit;
    cdsDetail->AfterEdit = TDataSetNotifyEvent();
    cdsDetail->DisableControls();
    ::Screen()->SetCursor(crHourGlass);
    bool needed = false;
    QString failure;
    try {
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            if (int(number(cdsDetail, "Type")) != kPartLine || text(cdsDetail, "Code").isEmpty()) continue;
            // Loads the stock figures of the current line into the prtQTY fields used below, so it
            // has to come after each move.
            GetPanelDetailsDetail();
            const double want = number(cdsDetail, "Quantity_Base");
            // Below 0 when the free stock does not cover the line. With 10 in store, 2 invoiced, 3
            // used and 8 wanted the result is -3, so 3 are asked for. With nothing in store, 4
            // used and 8 wanted it is -12, and the request is held to the 8 the line needs.
            const double shortage = prtQTYBGStore - prtQTYInvoiced - prtQTYServiceUsed - want;
            double calculated = 0;
            if (shortage < 0) {
                // Never more than the line needs.
                calculated = -shortage - want <= 0.00001 ? -shortage : want;
                needed = true;
            }
            // Compared with a small tolerance, so unchanged lines are not posted and do not make
            // the order look changed. A line now covered gets 0 in place of an older request.
            if (std::fabs(number(cdsDetail, "_CalculatedQty") - calculated) > 0.000001) {
                cdsDetail->Edit();
                cdsDetail->FieldByName(QStringLiteral("_CalculatedQty"))->SetAsFloat(calculated);
                cdsDetail->Post();
            }
        }
    } catch (const std::exception &e) {
        failure = errorText(e);
        TELException(failure, "TfEdServiceOrder.CallTransferForNeededQtys");
        // The half-written line is given up, so no open edit is left behind when the controls come
        // back.
        if (editing(cdsDetail)) cdsDetail->Cancel();
    }
    cdsDetail->First();
    cdsDetail->EnableControls();
    cdsDetail->AfterEdit = afterEdit;
    ::Screen()->SetCursor(crDefault);
    // Saved only when a quantity really changed. The header is put in edit with it, so the save
    // covers the order as a whole.
    if (failure.isEmpty() && cdsDetail->ChangeCount() > 0) {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        acSave->Execute();
    }
    m_inTransfer = false;
    // After a failure or an incomplete save the server would work with old quantities, so the
    // transfer is not asked for.
    if (!failure.isEmpty() || unsaved(this)) return;
    if (!needed) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_EmptyTransferLines"),
                                   QStringLiteral("Няма редове за трансфер: наличностите покриват поръчката.")),
                     mtInformation, MsgButtons({mbOK}), HelpContext());
        return;
    }
    try {
        // The procedure gets ids and no quantities, which is why they had to be saved before this
        // call.
        const QString sql = QStringLiteral("usp_CallTransferForNeededQty %1, %2,%3,%4,%5,%6")
                                .arg(QuotedStr(LocalData.CompanyID), QuotedStr(source), QuotedStr(transit),
                                     QuotedStr(text(cdsMaster, "BusinessGroup_Id")), QuotedStr(LocalData.UserId),
                                     QuotedStr(text(cdsMaster, "Id")));
        Variant answer;
        const int n = DM->GetServerMethods()->RequestValue(-1, sql, QStringLiteral("Doc_Id,Error,ErrMsg"),
                                                           Variant::Null(), answer, true);
        QList<Variant> row;
        if (n > 0) {
            const QList<QList<Variant>> r = rowsOf(answer);
            if (!r.isEmpty()) row = r.first();
        }
        // No answer or too few columns is reported as a general error; an answer with an error
        // number below carries the server's own text.
        if (n < 0 || row.size() < 3) {
            MessageDlgEx(MessageTextOr(QStringLiteral("inf_OperationError"), QStringLiteral("Грешка при операцията!")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        if (SafeFloatDef(row[1], 0) != 0) {
            MessageDlgEx(MessageTextOr(QStringLiteral("err_CommonError"), QStringLiteral("Грешка!")) +
                             QStringLiteral("\n") + VarToStr(row[2]),
                         mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        const QSet<TCustomForm *> before = OpenScreens();
        RequestForm(kTransferCard, {so_Normal},
                    FilterRows()
                        .Where(QStringLiteral("D_TransferHeader.Id"), QStringLiteral("="), VarToStr(row[0]))
                        .And(QStringLiteral("D_TransferHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
                    Variant::Null(), Variant::Null(), nullptr, {}, this, this);
        TCustomForm *form = nullptr;
        if (IBaseIntf *transfer = openedByMe(&form, before)) {
            transfer->UpdateActionState();
            form->BringToFront();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.CallTransferForNeededQtys");
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
    }
}

// Sends back what the workshop holds above the order's need. True means nothing is left to do, and
// the mark and the codes are cleared. Each false leaves them, so the next successful save tries
// again. It runs after the save because the server compares with the saved order.
bool TfEdServiceOrder::CorrectTransfer()
{
    try {
        const QString table = QStringLiteral("C_InventorySetup WITH(NOLOCK) LEFT JOIN N_BusinessGroup WITH(NOLOCK) ON("
                                             "N_BusinessGroup.id = %1)AND(N_BusinessGroup.Comp_Id = "
                                             "C_InventorySetup.Id) ")
                                  .arg(QuotedStr(text(cdsMaster, "BusinessGroup_Id")));
        Variant rows;
        const int n = DM->GetServerMethods()->RequestValue(
            0, table, QStringLiteral("N_BusinessGroup.SrvStoreBG_Id,DefaultTransitBG,TransferSeries_Id"),
            FilterRows().Where(QStringLiteral("C_InventorySetup.Id"), QStringLiteral("="), LocalData.CompanyID), rows,
            true);
        const QList<QList<Variant>> setup = n > 0 ? rowsOf(rows) : QList<QList<Variant>>();
        // Without a parts store and a transit store the next save tries again.
        if (setup.size() != 1 || setup[0].size() < 2 || VarToStr(setup[0][0]).trimmed().isEmpty() ||
            VarToStr(setup[0][1]).trimmed().isEmpty())
            return false;
        // The series may be missing here; it is tested before the card is opened, and without it
        // the transfer counts as not made.
        const QString store = VarToStr(setup[0][0]).trimmed(), transit = VarToStr(setup[0][1]).trimmed(),
                      series = setup[0].size() > 2 ? VarToStr(setup[0][2]).trimmed() : QString();
        const QString workshop = text(cdsMaster, "BusinessGroup_Id");
        // The way is the reverse of the transfer for needed parts: from the workshop through the
        // transit store to the parts store. The order's id and number go along, so the transfer
        // can be traced to the order.
        const TDefaultValues header{
            {QStringLiteral("Businessgroup_Id"), Variant(workshop), 0, false},
            {QStringLiteral("IntransitBGroup_Id"), Variant(transit), 0, false},
            {QStringLiteral("RecvBGroup_Id"), Variant(store), 0, false},
            {QStringLiteral("ServiceOrder_Id"), Variant(text(cdsMaster, "Id")), 0, false},
            {QStringLiteral("Comment"), Variant(text(cdsMaster, "DocumentNo")), 0, false},
            // Numbered by the transfers' series, as the needed parts' transfer is.
            {QStringLiteral("Series_Id"), series.isEmpty() ? Variant::Null() : Variant(series), 0, false}};
        const QString sql = QStringLiteral("exec dbo.usp_CorrectTransfer%1, %2, %3, %4, %5")
                                .arg(QuotedStr(LocalData.CompanyID), QuotedStr(workshop), QuotedStr(store),
                                     QuotedStr(text(cdsMaster, "Id")), QuotedStr(m_itemsToTransfer.join(u';')));
        Variant answer;
        // A negative answer is a failure and keeps the mark, unlike an answer without rows, which
        // means there is nothing to return.
        if (DM->GetServerMethods()->RequestValue(-1, sql, QStringLiteral("Quantity,Item_id"), Variant::Null(), answer,
                                                 true) < 0)
            return false;
        if (!VarIsArray(answer)) {
            m_correctTransfer = false;
            m_itemsToTransfer.clear();
            return true;
        }
        TDefaultValues lines;
        for (const QList<Variant> &row : rowsOf(answer)) {
            // Rows without a quantity are skipped; if none remains, the case below ends it as
            // done.
            if (row.size() < 2 || row[0].IsNull() || VarToStr(row[0]).trimmed().isEmpty()) continue;
            lines.append({QStringLiteral("Item_Id"), row[1], 1, false});
            lines.append({QStringLiteral("Quantity"), row[0], 1, true});
            // The same quantity is both ordered and marked for shipping, so the returned parts
            // leave in full.
            lines.append({QStringLiteral("QtyToShip"), row[0], 1, true});
        }
        if (lines.isEmpty()) {
            // Nothing the workshop holds above what the order needs.
            m_correctTransfer = false;
            m_itemsToTransfer.clear();
            return true;
        }
        // The transfer is written whole or not at all: without the right, without the transfers' series (no number),
        // or when the card has dropped the receiver or the order or its save numbers nothing, the user is told and
        // the next save of the order tries again.
        if (!mayMakeTransfers(this)) return false;
        IBaseIntf *transfer = nullptr;
        // Without a series no card is opened, and the null that remains leads to the message
        // below.
        if (!series.isEmpty()) {
            const QSet<TCustomForm *> before = OpenScreens();
            RequestForm(kTransferCard, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, header,
                        this, this);
            transfer = openedByMe(nullptr, before);
        }
        bool whole = false;
        if (transfer) {
            transfer->SetCdsValues(lines, true, true, false);
            // Cut loose from this card, so that a later search by openedByMe does not take this
            // transfer for one just opened.
            transfer->SetFormCaller(nullptr);
            auto filled = [transfer](const char *Field) {
                return !VarToStr(transfer->GetFieldValue(0, QString::fromLatin1(Field))).trimmed().isEmpty();
            };
            // The order of the tests counts: the document is saved only if the receiver and the
            // order reached it, and its number is looked at after the save, which is what gives
            // it.
            whole = filled("RecvBGroup_Id") && filled("ServiceOrder_Id") && transfer->SaveDocument() &&
                filled("DocumentNo");
        }
        if (!whole) {
            MessageDlgEx(MessageTextOr(QStringLiteral("err_CorrectTransferNotSaved"),
                                       QStringLiteral("Коригиращият трансфер на поръчка %1 не е записан: проверете "
                                                      "получателя и номера му. Опитът ще бъде повторен при следващото "
                                                      "записване на поръчката."))
                             .replace(QStringLiteral("%1"), text(cdsMaster, "DocumentNo")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            return false;
        }
        m_correctTransfer = false;
        m_itemsToTransfer.clear();
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.CorrectTransfer");
    }
    return false;
}

// Moves everything free in the session's own store to a store the user chooses. Only the
// transfer's right matters; the order on the card is neither read nor changed, so nothing has to
// be saved first.
void TfEdServiceOrder::acGenerateTransferWithFreeQtyExecute(TObject *)
{
    if (!mayMakeTransfers(this)) return;
    try {
        Variant rows;
        const QString table =
            QStringLiteral("fn_GetAllFreeQty(%1,%2)").arg(QuotedStr(LocalData.CompanyID), QuotedStr(LocalData.BGId));
        const int n = DM->GetServerMethods()->RequestValue(0, table, QStringLiteral("Item_Id, FreeQty"),
                                                           Variant::Null(), rows, true);
        const QList<QList<Variant>> free = n > 0 ? rowsOf(rows) : QList<QList<Variant>>();
        // Nothing free ends it before the user is asked for a store. A failed request looks the
        // same here.
        if (free.isEmpty()) {
            MessageDlgEx(MessageTextOr(QStringLiteral("msg_NoFreeQuantityFound"),
                                       QStringLiteral("Няма свободни количества в обекта.")),
                         mtWarning, MsgButtons({mbOK}), HelpContext());
            return;
        }
        TDialogParams params = objectDialog(
            {{QStringLiteral("lSourceObject"),
              Variant(MessageTextOr(QStringLiteral("c_ObjectRecipient"), QStringLiteral("Обект получател"))), 0,
              false}});
        Variant objects;
        // All four values of the answer are used below, so a shorter one is refused just as a
        // cancelled dialog is.
        if (RequestForm(kTransferObjects, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                        this, this, &params, &objects) != 1 ||
            !VarIsArray(objects) || VarArrayHighBound(objects) - VarArrayLowBound(objects) < 3)
            return;
        showObjectsChoiceGone();
        // The transfer of every free quantity takes a while: the hourglass until its card is in front.
        ::Screen()->SetCursor(crHourGlass);
        // Puts the cursor back on every way out of the block, an exception included.
        struct TDefaultCursor {
            ~TDefaultCursor() { ::Screen()->SetCursor(crDefault); }
        } cursorBack;
        const int low = VarArrayLowBound(objects);
        // Here the session's store is the sender and the first chosen object the receiver, while
        // CallTransferForNeededQtys takes that first object as the source.
        const TDefaultValues header{{QStringLiteral("Businessgroup_Id"), Variant(LocalData.BGId), 0, false},
                                    {QStringLiteral("InTransitBGroup_Id"), objects[low + 2], 0, false},
                                    {QStringLiteral("RecvBGroup_Id"), objects[low], 0, false},
                                    {QStringLiteral("bg_Name"),
                                     Variant(LocalData.BGName.isEmpty() ? bgName(LocalData.BGId) : LocalData.BGName), 0,
                                     false},
                                    {QStringLiteral("InTransitBG_Name"), objects[low + 3], 0, false},
                                    {QStringLiteral("RecvBG_Name"), objects[low + 1], 0, false}};
        const QSet<TCustomForm *> before = OpenScreens();
        // The condition 2 = 1 matches no record, so the card opens without an existing transfer
        // and starts from the header's values.
        RequestForm(kTransferCard, {so_Normal},
                    FilterRows().Where(QStringLiteral("2"), QStringLiteral("="), QStringLiteral("1")), Variant::Null(),
                    Variant::Null(), nullptr, header, this, this);
        TDefaultValues lines;
        for (const QList<Variant> &row : free) {
            if (row.size() < 2) continue;
            lines.append({QStringLiteral("Item_Id"), row[0], 1, false});
            lines.append({QStringLiteral("Quantity"), row[1], 1, true});
        }
        TCustomForm *form = nullptr;
        if (IBaseIntf *transfer = openedByMe(&form, before)) {
            // The lines are filled in, but the transfer is not saved here, unlike in
            // CorrectTransfer: it stays in front for the user to look at and save.
            transfer->SetCdsValues(lines, true, true, false);
            // Also keeps openedByMe from finding this transfer again when the card opens another
            // one.
            transfer->SetFormCaller(nullptr);
            form->BringToFront();
            transfer->UpdateActionState();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.acGenerateTransferWithFreeQtyExecute");
    }
}

// ---- Paint mixes -----------------------------------------------------------------------------------------------------

void TfEdServiceOrder::acGetPaintsMIXExecute(TObject *)
{
    // A driver that does not offer the import interface is treated like no driver at all.
    IPaintMIXIntf *mix = DM && DM->PaintMIX ? Supports<IPaintMIXIntf>(DM->PaintMIX) : nullptr;
    if (!mix) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_NoImportSoftwereFound"),
                                   QStringLiteral("Не е настроен софтуер за импорт на бои!")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // The lines are added to a saved order only. "OK" saves and goes on, and a save that does not
    // succeed ends it here, since unsaved() is asked again.
    if (unsaved(this)) {
        if (MessageDlgEx(MessageTextOr(QStringLiteral("err_SaveBeforePostQuestion"),
                                       QStringLiteral("Запишете документа преди да продължите!")),
                         mtConfirmation, MsgButtons({mbOK, mbCancel}), HelpContext()) != mrOk)
            return;
        acSave->Execute();
        if (unsaved(this)) return;
    }
    bool sum = true;
    {
        // The block ends the dialog's life before the import starts; only the choice is carried
        // on.
        TfPaintsSumQty dialog(this);
        if (dialog.ShowModal() != mrOk) return;
        // Unless a new line for each item was asked for, equal items are to be summed.
        sum = !dialog.rbNewLineForEachItem->Checked();
    }
    TClientDataSet *master = cdsMaster, *lines = cdsDetail;
    // Noted before the import runs, so that lines from one that stopped halfway are also dropped
    // when the order is cancelled or closed unsaved.
    m_importedInto = orderNumber();
    const int result = mix->ImportPaintsMIX(master, lines, sum, this);
    // 0: no order number or no file, which the driver has said; no success after it.
    if (result == 0) return;
    // -1 means the import ended with errors; other results apart from 0 are reported as success.
    if (result == -1)
        MessageDlgEx(
            MessageTextOr(QStringLiteral("msg_OperNotCompleted"), QStringLiteral("Операцията приключи с грешки !")),
            mtError, MsgButtons({mbOK}), HelpContext());
    else
        MessageDlgEx(MessageTextOr(QStringLiteral("msg_OperSuccess"), QStringLiteral("Операцията приключи успешно !")),
                     mtInformation, MsgButtons({mbOK}), HelpContext());
}

// ---- Inner orders ----------------------------------------------------------------------------------------------------

void TfEdServiceOrder::acShowInnerOrderExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    try {
        // Keeps the value's own type and gives null for a missing field, so a column absent from
        // the header does not stop the screen from opening.
        auto value = [this](const char *name) {
            TField *f = cdsMaster->FindField(QString::fromLatin1(name));
            return f ? f->Value() : Variant::Null();
        };
        // Starting values for an inner order made from here: it points back to this order and
        // takes over the vehicle. Its customer is the invoiced one, not the order's.
        const TDefaultValues header{
            {QStringLiteral("AppliesToDoc_Id"), value("Id"), 0, false},
            {QStringLiteral("AppliesToDocNo"), value("DocumentNo"), 0, false},
            {QStringLiteral("Contragent_Id"), value("InvToContragent_Id"), 0, false},
            {QStringLiteral("SrvItem_Id"), value("SrvItem_Id"), 0, false},
            {QStringLiteral("SrvItem_Description"), value("N_SrvItem_Description"), 0, false},
            {QStringLiteral("SrvItem_SerialNo"), value("N_SrvItem_SerialNo"), 0, false},
            {QStringLiteral("SrvItem_RegistrationNo"), value("N_SrvItem_RegistrationNo"), 0, false},
            {QStringLiteral("Contragent_Name"), value("InvCntr_Name"), 0, false},
            {QStringLiteral("OrderDate"), value("DocumentDate"), 0, false}};
        RequestForm(11470, {so_Normal}, Variant::Null(),
                    FilterRows().Where(QStringLiteral("D_InnerOrderHeader.AppliesToDoc_Id"), QStringLiteral("="),
                                       text(cdsMaster, "Id")),
                    Variant::Null(), nullptr, header, this, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.acShowInnerOrderExecute");
    }
}

// Opens the sub-lines of the current line, a part or a labour line depending on the page shown.
// The filter uses ids the server must know, which is why unsaved line changes stop it.
void TfEdServiceOrder::acShowSubDetailExecute(TObject *)
{
    try {
        // The current line of the page shown.
        TwwDBGrid *grid = nullptr;
        GetActiveGrid(grid);
        TClientDataSet *lines = cdsDetail;
        // The parts are assumed unless the labour grid is the active one.
        if (grid && LabourLines() && grid == dbgDetailSvr.get()) lines = cdsDetailSvr;
        if (!lines || !lines->Active() || lines->IsEmpty()) return;
        // A line not saved yet has no sub-lines the server knows of: its changes are saved first.
        if (editing(cdsDetail) || cdsDetail->ChangeCount() > 0 || editing(cdsDetailSvr) ||
            (cdsDetailSvr && cdsDetailSvr->Active() && cdsDetailSvr->ChangeCount() > 0)) {
            MessageDlgEx(
                MessageTextOr(QStringLiteral("err_ServiceOrderSubLine"),
                              QStringLiteral("Запишете промените по редовете преди да отворите детайлите им!")),
                mtInformation, MsgButtons({mbOK}), 0);
            return;
        }
        const Variant order = cdsMaster->FieldByName(QStringLiteral("Id"))->Value();
        const Variant line = lines->FieldByName(QStringLiteral("Id"))->Value();
        // The order type's group goes before the customer's, the same choice post() makes when it
        // moves the parts to the sub-lines.
        QString group = text(cdsMaster, "SrvType_GenBusPostGroup_Id");
        if (group.isEmpty()) group = text(cdsMaster, "InvCntr_Gen_Bus_PostingGroup");
        TField *vat = cdsMaster->FindField(QStringLiteral("VATBusPostGroup_Id"));
        const TDefaultValues defaults{
            {QStringLiteral("Master_Id"), order, 0, false},
            {QStringLiteral("MasterLine_Id"), line, 0, false},
            {QStringLiteral("GenBusPostGroup_Id"), group.isEmpty() ? Variant::Null() : Variant(group), 0, false},
            {QStringLiteral("VATBusPostGroup_Id"), vat ? vat->Value() : Variant::Null(), 0, false}};
        // Restricted to both the order and the line. The defaults carry the same two ids, so a
        // sub-line added on that screen falls under the filter that opened it.
        RequestForm(2340, {so_Normal}, Variant::Null(),
                    FilterRows()
                        .Where(QStringLiteral("D_ServiceOrderLineSubDetail.Master_Id"), QStringLiteral("="), order)
                        .And(QStringLiteral("D_ServiceOrderLineSubDetail.MasterLine_Id"), QStringLiteral("="), line),
                    Variant::Null(), nullptr, defaults, this, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.acShowSubDetailExecute");
    }
}

void TfEdServiceOrder::acGetTransferInformationExecute(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        // The order's id is passed as a name and value pair inside a nested array, not as a
        // filter.
        RequestForm(11750, {so_Normal}, Variant::Null(), Variant::Null(),
                    VarArrayOf({VarArrayOf(
                        {Variant(QStringLiteral("Doc_Id")), cdsMaster->FieldByName(QStringLiteral("Id"))->Value()})}),
                    nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.acGetTransferInformationExecute");
    }
}

void TfEdServiceOrder::acShowItemsHistoryExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    try {
        // The filter carries this order's id and company, so the history opens for the order as it
        // was last saved.
        RequestForm(
            kItemsHistory, {so_Normal},
            FilterRows()
                .Where(QStringLiteral("R_DetailsHistory.Master_Id"), QStringLiteral("="), text(cdsMaster, "Id"))
                .And(QStringLiteral("R_DetailsHistory.Comp_Id"), QStringLiteral("="), text(cdsMaster, "Comp_Id")),
            Variant::Null(), Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.acShowItemsHistoryExecute");
    }
}

void TfEdServiceOrder::LinesDscrOnChange(TField *Sender)
{
    leaveGroupWhenCleared(Sender);
}

void TfEdServiceOrder::LinesDscrSvrOnChange(TField *Sender)
{
    leaveGroupWhenCleared(Sender);
}

// Takes a line out of its group when the group's text is emptied; another text leaves the group's
// id alone. An id already null is not written again, so no further change is set off.
void TfEdServiceOrder::leaveGroupWhenCleared(TField *Sender)
{
    try {
        if (!Sender || !Sender->DataSet() || !Sender->AsString().isEmpty()) return;
        TField *group = Sender->DataSet()->FindField(QStringLiteral("LinesDscr_id"));
        if (group && !group->IsNull()) group->Clear();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.LinesDscrOnChange");
    }
}

// Lets the user pick one or more complaint templates, which ProcessSelectedRecords then adds to
// the complaint.
void TfEdServiceOrder::acLoadComplainExecute(TObject *)
{
    if (!cdsMaster->FindField(QStringLiteral("CustomerComplain"))) return;
    // Tells ProcessSelectedRecords that the chosen records are complaint texts and not sale
    // records. It may be cleared after GetSelector returns because the chooser is opened modally
    // and the choice has been handled by then.
    m_complainSelection = true;
    try {
        bool running = false;
        TShowOption options;
        options.Include(so_SelectMulty);
        options.Include(so_ShowModal);
        GetSelector(kComplainTemplates, QStringLiteral("ComplainTemplate"), QStringLiteral("CustomerComplain"),
                    cdsMaster, Variant::Null(), Variant::Null(), true, running, true, options, TDefaultValues(), this,
                    QStringLiteral("<#NoField#>"));
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrder.acLoadComplainExecute"));
    }
    m_complainSelection = false;
    SetFocus();
}

// An advance is paid by the customer who gets the invoice; the order's own customer stands in when
// none is named.
QString TfEdServiceOrder::AdvanceContragentId()
{
    const QString billTo = text(cdsMaster, "InvToContragent_Id");
    return billTo.isEmpty() ? text(cdsMaster, "Contragent_Id") : billTo;
}

bool TfEdServiceOrder::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                              bool inSelectorWithoutClose)
{
    // Advances chosen on an order whose currency factor is 0 would be priced by dividing by it: refused before a
    // line is written (the choice is cleared, the next one starts again).
    if (!m_complainSelection && bAdvanceSelectedRecords && number(cdsMaster, "CurrencyFactor") <= 0) {
        // The mark is taken back so that the next choice is not treated as the rest of this one.
        bAdvanceSelectedRecords = false;
        MessageDlgEx(MessageTextOr(QStringLiteral("err_SrvOrderZeroFactor"),
                                   QStringLiteral("Курсът на валутата на поръчката е 0: поръчката не е записана.")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return false;
    }
    if (!m_complainSelection)
        return TfEdBaseSaleDocument::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
    // From here on the choice is one of complaint templates; the flag's old value is kept for the
    // end.
    const bool inFieldChange = pblInFieldChange;
    bool result = false;
    try {
        // The chosen templates' texts, joined; they follow what the complaint says already.
        QStringList chosen;
        // A template's text is the first field of its record, and records without fields are
        // passed over.
        for (const TRecordLine &record : inSelectedRecords)
            if (!record.isEmpty()) chosen << VarToStr(record.first().FieldValue);
        TField *target = !inSelectedRecords.isEmpty() && !inSelectedRecords.first().isEmpty()
            ? inSelectedRecords.first().first().cdsField
            : nullptr;
        // The field named by the first record is preferred; without one the text goes to the
        // order's complaint.
        if (!target) target = cdsMaster->FindField(QStringLiteral("CustomerComplain"));
        pblInFieldChange = true;
        if (target && !chosen.isEmpty()) {
            TDataSet *owner = target->DataSet();
            if (owner && !editing(owner)) owner->Edit();
            // With "A" already in the complaint and "B" and "C" chosen, the result is "A; B; C".
            // An empty complaint becomes "B; C", without a leading separator.
            const QString joined = chosen.join(QStringLiteral("; "));
            const QString before = target->IsNull() ? QString() : target->AsString();
            target->SetAsString(before.isEmpty() ? joined : before + QStringLiteral("; ") + joined);
        }
        result = true;
    } catch (const std::exception &e) {
        result = false;
        TELException(errorText(e), QStringLiteral("TfEdServiceOrder.ProcessSelectedRecords"));
    }
    pblInFieldChange = inFieldChange;
    return result;
}

// Makes a new advance payment from this order by a copy template. The template has to be the only
// one from this screen to the advance card: with none or several there is no telling which fields
// to copy, so it stops with a message.
void TfEdServiceOrder::acGenerateAdvancePaymentExecute(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        // The company's one copy template from the order screen to the advance payment.
        Variant rows;
        const int found = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="),
                     Variant(kAdvancePaymentCard))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="),
                     Variant(LocalData.CompanyID)),
            rows, true);
        const QList<QList<Variant>> templates = found > 0 ? rowsOf(rows) : QList<QList<Variant>>();
        // Both the reported count and the rows read must be one; otherwise the id stays empty and
        // the message below follows.
        const QString templateId =
            found == 1 && templates.size() == 1 ? VarToStr(templates[0].value(0)).trimmed() : QString();
        if (templateId.isEmpty()) {
            const QString t = MessageTextOr(QStringLiteral("err_NotFountCopyTemplate"),
                                            QStringLiteral("Не е намерен шаблон за копиране!")) +
                QStringLiteral("\n") +
                MessageTextOr(QStringLiteral("err_NoUniqueRecord"), QStringLiteral("Записът не е еднозначен!")) +
                QStringLiteral("\n") +
                MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"),
                              QStringLiteral("Обърнете се към системния администратор."));
            TELException(t, "TfEdServiceOrder.acGenerateAdvancePaymentExecute");
            MessageDlgEx(t, mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        TDefaultValues defaults;
        // The order's number goes into the advance's line, so the payment can be recognised later.
        defaults.append({QStringLiteral("Description2"), Variant(text(cdsMaster, "DocumentNo")), 1, false});
        RequestForm(kAdvancePaymentCard, {so_NewRecord}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr,
                    defaults, this, this);
        TCustomForm *opened = nullptr;
        // Called without the list of screens open before, so the last opened screen with this card
        // as its caller is taken. That works because finished advances and transfers are cut loose
        // from the card.
        IBaseIntf *advance = openedByMe(&opened);
        if (!advance) return;
        // The order copied into the new advance by the template's fields; the advance stays unsaved for the user.
        advance->ProcessCopyData(text(cdsMaster, "Id"), templateId, pblForm_Id, false, true, nullptr);
        advance->SetFormCaller(nullptr);
        opened->BringToFront();
    } catch (const EAbort &) {
        // An Abort is passed on here instead of being logged.
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.acGenerateAdvancePaymentExecute");
    }
}

void TfEdServiceOrder::acAddPackageExecute(TObject *)
{
    SaleScreenCommands::AddPackage(this, kPackageToServiceOrder);
}

// ---- The labour lines' page ------------------------------------------------------------------------------------------

TDataSet *TfEdServiceOrder::LabourLines()
{
    // May be null, so callers test it, or pass it to editing() or the like, before use.
    return cdsDetailSvr.get();
}

SrvOrderLabourLines::TPage TfEdServiceOrder::LabourPage()
{
    // Put together anew at each call, so the shared labour rules get the dataset, grid and VAT
    // totals as they are at that moment.
    return {this, cdsDetailSvr, dbgDetailSvr, VatGroups, "TfEdServiceOrder"};
}

void TfEdServiceOrder::cdsDetailSvrAfterOpen(TDataSet *DataSet)
{
    // Calls the master-detail base directly and so passes over cdsDetailAfterOpen of the sale base
    // and of this class. Their totals and line numbers belong to the parts and would be reset by
    // the opening of the labour page.
    TfBaseEditMasterDetail::cdsDetailAfterOpen(DataSet);
    SrvOrderLabourLines::Opened(LabourPage());
}

void TfEdServiceOrder::cdsDetailSvrAfterInsert(TDataSet *DataSet)
{
    // The test keeps these defaults to the labour page's own dataset.
    if (DataSet == cdsDetailSvr) SrvOrderLabourLines::Inserted(LabourPage());
}

void TfEdServiceOrder::cdsMasterDiagAfterOpen(TDataSet *DataSet)
{
    // The diagnostics' greatest line number, which a new row follows.
    auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
    // Without line numbers there is nothing to follow, and the aggregate could not be evaluated.
    if (!cds || !DataSet->FindField(QStringLiteral("Line_No"))) return;
    // Added once only, as the dataset may be opened again with the aggregate still there.
    if (!cds->Aggregates().Find(QStringLiteral("Agg_Line_No")))
        CreateDynamicAggregate(cds, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
    cds->SetAggregatesActive(true);
}

// Fills a new diagnostic row's keys and number as the card's own writing. A row left without
// description and result is later dropped by acSaveExecute.
void TfEdServiceOrder::cdsMasterDiagAfterInsert(TDataSet *DataSet)
{
    const bool was = pblInFieldChange;
    pblInFieldChange = true;
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
            master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
        int top = 0;
        if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet))
            if (TAggregate *agg = cds->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
                // The greatest number is read from the aggregate: 3 gives 4 for the new row.
                // Without rows the aggregate is null and the first row gets 1.
                const Variant v = agg->Value();
                top = v.IsNull() || v.IsEmpty() ? 0 : int(VarToStr(v).toDouble());
            }
        // Written whether or not the field has a value, unlike the part lines' number, which is
        // given only when it is null.
        if (TField *no = DataSet->FindField(QStringLiteral("Line_No"))) no->SetAsInteger(top + 1);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.cdsMasterDiagAfterInsert");
    }
    pblInFieldChange = was;
}

// Bound for the labour dataset too and also called after a deleted part, so the labour page's step
// has to run whichever dataset was posted. It comes after the base, whose step deals with the
// order's line.
void TfEdServiceOrder::cdsDetailAfterPost(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterPost(DataSet);
    if (cdsDetailSvr) SrvOrderLabourLines::Posted(LabourPage());
}

void TfEdServiceOrder::GetActiveGrid(TwwDBGrid *&dbgAggregate)
{
    // Leaves the choice between the two pages to the shared labour rules; acShowSubDetailExecute
    // uses the answer to find the current line.
    dbgAggregate = SrvOrderLabourLines::ActiveGrid(LabourPage());
}

void TfEdServiceOrder::RefreshGrid()
{
    TfEdBaseSaleDocument::RefreshGrid();
    if (!dbgDetailSvr) return;
    // Hiding and showing makes the labour grid draw itself anew. The state it had is put back, so
    // a grid that was hidden stays hidden.
    const bool shown = dbgDetailSvr->Visible();
    dbgDetailSvr->SetVisible(false);
    dbgDetailSvr->SetVisible(shown);
}

// The new row goes to the grid that has the focus: the diagnostics, the labour page, or otherwise
// the parts through the base. The shortcut Ins leads here, so the same key works in all three.
void TfEdServiceOrder::acAppendDetailExecute(TObject *Sender)
{
    if (dbgMasterDiag && cdsMasterDiag && cdsMasterDiag->Active() &&
        ActiveControl() == static_cast<TWinControl *>(dbgMasterDiag.get())) {
        cdsMasterDiag->Append();
        return;
    }
    if (dbgDetailSvr && cdsDetailSvr && cdsDetailSvr->Active() &&
        ActiveControl() == static_cast<TWinControl *>(dbgDetailSvr.get())) {
        cdsDetailSvr->Append();
        return;
    }
    TfEdBaseSaleDocument::acAppendDetailExecute(Sender);
}

void TfEdServiceOrder::FormActivate(TObject *Sender)
{
    TfEdBaseSaleDocument::FormActivate(Sender);
    // The labour page's footer is brought up to date as well, once its dataset is open.
    if (dbgDetailSvr && cdsDetailSvr && cdsDetailSvr->Active()) UpdateFooter(dbgDetailSvr);
}

// The labour page's rule for a service code. A typed code is filled from the service, priced by
// the lookup and then given its norm hours. A code written by the card keeps its price and takes
// the hours only.
void TfEdServiceOrder::cdsDetailSvr_CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData) return;
    try {
        // Written by the card itself: the price stays, the make and model's norm hours are taken.
        if (pblInFieldChange) {
            takeNormHours(line);
            return;
        }
        const QString code = text(line, "Code");
        if (code.isEmpty()) return;
        // An unknown service is said and the rest is skipped, so no price is looked up for a code
        // that does not exist.
        if (!SrvOrderLabourLines::FillService(LabourPage(), code)) {
            MessageDlgEx(QStringLiteral("Няма услуга с код \"%1\".").arg(code), mtError, MsgButtons({mbOK}),
                         HelpContext());
            return;
        }
        // The header's price basis, then the lookup's price and discount for the invoiced customer.
        SalePriceIncudingVATOnChange(cdsMaster, line, pblInCalcField, pblInFieldChange);
        SaleDetailCodeOnChange(cdsMaster, line, pblInCalcField, pblInFieldChange, kRePrice, PricedForField());
        // Last, so that the norm hours replace the quantity the steps before have left, and the
        // amounts are worked out at the price just found.
        labourNorms(line);
    } catch (const std::exception &e) {
        if (dynamic_cast<const EAbort *>(&e)) throw;
        TELException(errorText(e), "TfEdServiceOrder.cdsDetailSvr_CodeOnChange");
    }
}

// Works out the amounts for a new price or discount, then holds the discount to the line's limit.
// With a limit of 10, a discount of 10 passes and 12 is refused and undone.
void TfEdServiceOrder::cdsDetailSvr_LineDiscountOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line)) return;
    SaleLineDiscOnChange(cdsMaster, line, pblInCalcField);
    TField *max = line->FindField(QStringLiteral("MaxDiscount"));
    // The card's own writes, a line without the field and a user allowed to go over the limit all
    // end here, with the amounts already worked out.
    if (pblInFieldChange || !max || LocalData.AllowOverMaxDiscount) return;
    const double limit = max->IsNull() ? 0.0 : max->AsFloat();
    // A limit of 0 or null means none is set. Both values go through the same rounding before they
    // are compared, so the small remainders of decimal numbers do not decide.
    if (limit == 0 || !(RoundUp(number(line, "LineDiscount"), 4) > RoundUp(limit, 4))) return;
    MessageDlgEx(Format(MessageTextOr(QStringLiteral("err_OverMaxDiscountNotAllowed"),
                                      QStringLiteral("Отстъпката на ред %s надвишава максималната допустима (%s%%).")),
                        {Variant(text(line, "Line_No")), Variant(max->AsString())}),
                 mtError, MsgButtons({mbOK}), HelpContext());
    // The discount typed is undone: a line being typed gets back its looked-up discount (its amounts follow).
    if (line->State() == dsInsert) {
        TField *looked = line->FindField(QStringLiteral("OriginalDiscount"));
        double back = looked && !looked->IsNull() ? looked->AsFloat() : 0.0;
        // The looked-up discount is itself held to the limit: with a limit of 10, a looked-up 15
        // comes back as 10 and a 5 as 5. The write below runs this handler again, and it now
        // passes the test.
        if (RoundUp(back, 4) > RoundUp(limit, 4)) back = limit;
        line->FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(back);
    } else {
        // For a saved line the whole edit is given up, so other fields changed in the same edit go
        // back too.
        line->Cancel();
    }
    // Stops the change that led here by an exception that carries no message of its own, as the
    // user has been told already. Handlers on the way up must pass an Abort on.
    Abort();
}
