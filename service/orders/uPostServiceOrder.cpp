/*
 * Builds two screens over posted service orders: a list that can copy the current order into a new
 * one, and a card for a single order. The screen texts declare controls and bind events to
 * handlers by name, and the methods add what depends on data. The card works from the current
 * cdsMaster record, with parts in cdsDetail and labour in cdsDetailSvr; GetActiveGrid decides
 * which of the two a refresh or a line command concerns. Its commands check that an order is
 * loaded and hand its Id to another form or to the server. A completed sale generation and a
 * finished annulment dialog both close the card.
 */
#include "service/orders/uPostServiceOrder.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/DBGrids.h"
#include "platform/data/DataSource.h"
#include "base/forms/ScreenDecl.h"
#include "service/orders/VehicleCheckList.h"

#include <memory>

namespace {
// The sale invoice card a posted order is sold by, and the history of an order's items and services.
constexpr int kSaleCard = 10111;
constexpr int kItemsHistory = 11460;
}   // namespace

// An "on" line binds an event to a handler by its name as text, so a renamed method has to change
// in three places: the "on" line, the SCREEN_HANDLER entry and the class.
CORVAN_SCREEN(TfBrPostSrvItemOrder, R"~(
set self Caption="Приключени сервизни поръчки"
object btnFuncions: TButton in pButtons Caption="Функции" Align=alRight Width=90
object pmFunction: TPopupMenu
object acGenerateNewServiceOrder: TAction in AcListBase Caption="Копирай в нова сервизна поръчка"
object miGenerateNewServiceOrder: TMenuItem in pmFunction Action=acGenerateNewServiceOrder
on btnFuncions.OnClick btnFuncionsClick
on acGenerateNewServiceOrder.OnExecute acGenerateNewServiceOrderExecute
)~",
              {SCREEN_HANDLER(TfBrPostSrvItemOrder, btnFuncionsClick),
               SCREEN_HANDLER(TfBrPostSrvItemOrder, acGenerateNewServiceOrderExecute)});

// The labour dataset cdsDetailSvr is bound to handlers named for cdsDetail, so a change in one of
// those handlers reaches the labour lines too. Objects are declared before the lines that refer to
// them: cdsDetailSvr comes before dsDetailSvr, and that before dbgDetailSvr. The field lines place
// their editors on the tab or section opened last above them, so moving a field line moves the
// field on the card.
CORVAN_DIALOG(TfEdPostSrvItemOrder, "the posted service order card: its list (10490) opens it", R"~(
set miSaveOperationTemplate Visible=false Enabled=false
object acShowInnerOrder: TAction in AcListBase Caption="Вътрешни поръчки"
object miShowInnerOrder: TMenuItem in pmDocument Action=acShowInnerOrder
on acShowInnerOrder.OnExecute acShowInnerOrderExecute
object acAnnul: TAction in AcListBase Caption="Анулиране" Hint="miAnnulDocument"
object miAnnul: TMenuItem in pmDocument Action=acAnnul
on acAnnul.OnExecute acAnnulExecute
object acGenerateSale: TAction in AcListBase Caption="Генериране на продажба"
object miGenerateSale: TMenuItem in pmDocument Action=acGenerateSale
on acGenerateSale.OnExecute miGenerateSaleClick
object acShowItemsHistory: TAction in AcListBase Caption="История на артикули и услуги"
object miDetailsHistory: TMenuItem in pmDocument Action=acShowItemsHistory
on acShowItemsHistory.OnExecute acShowItemsHistoryExecute
object acDetailLines: TAction in AcListBase Caption="Детайли на ред от сервизна поръчка" ShortCut=Ctrl+D
object miDetailLines: TMenuItem in pmLine Action=acDetailLines
on acDetailLines.OnExecute miDetailLinesClick
set pDetailPanel Caption="Артикули"
tab pDetailHolder pDetailSvrPanel "Услуги"
object cdsDetailSvr: TIncClientDataSet
object dsDetailSvr: TDataSource DataSet=cdsDetailSvr
object dbgDetailSvr: TwwDBGrid in pDetailSvrPanel Align=alClient DataSource=dsDetailSvr ReadOnly=true \
    PopupMenu=pupGrid Tag=2
on dsDetailSvr.OnStateChange dsDetailStateChange
on cdsDetailSvr.AfterOpen cdsDetailAfterOpen
on cdsDetailSvr.AfterEdit cdsDetailAfterEdit
on cdsDetailSvr.AfterDelete cdsDetailAfterDelete
object cdsMasterDiag: TIncClientDataSet
object dsMasterDiag: TDataSource DataSet=cdsMasterDiag
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Приключена поръчка"
field DocumentNo "Номер" edit
field OrderNo "Номер на поръчката" edit
field DocumentDate "Дата" date
field ServiceOrderType_Id "Вид поръчка" edit
field PostKind "Начин на приключване" combo
field Cntr_Code "Код на контрагент" edit
field Cntr_Name "Име на контрагент" edit Width=320
field Cntr_Bulstat "ЕИК" edit
field Annul "Анулирана" check
section "Състояние"
field DamageNo "Номер на щета" edit
field ServiceOrderStatus "Статус на поръчката" number
field SparePartsStatus "Статус на частите" number
field Symphtom_Id "Симптом" edit
field Fault_Id "Неизправност" edit
field Resolution_Id "Решение" edit
field Priority "Приоритет" number
field WorkStatus "Статус на работата" number
tab pcMaster tsServiceItem "Сервизно изделие"
field SrvItem_Id "Сервизно изделие" edit
field N_SrvItem_Description "Описание" edit Width=320
field N_SrvItem_SerialNo "VIN" edit
field N_SrvItem_RegistrationNo "Рег. номер" edit
field CounterValue "Километраж" number
field N_Make_MakeDescr "Марка" edit
field N_Model_ModelDescr "Модел" edit
field N_Model_SubModelDescr "Подмодел" edit
field CustomerComplain "Оплакване на клиента" memo
field Comment "Забележка" memo
field RecommendedRepair "Препоръчан ремонт" memo
tab pcMaster tsCheckAndDiagnostics "Преглед и диагностика"
object dbgCheck: TAdvStringGrid in tsCheckAndDiagnostics Left=8 Top=8 Width=420 Height=180
object dbgMasterDiag: TwwDBGrid in tsCheckAndDiagnostics Left=8 Top=196 Width=640 Height=98 \
    DataSource=dsMasterDiag ReadOnly=true PopupMenu=pupGrid Tag=3
tab pcMaster tsSale "Продажба"
field N_SubDocument_Code "Подвид" edit
field N_SubDocument_Name "Име на подвид" edit
field Inv_Code "Фактура на (код)" edit
field Inv_Name "Фактура на" edit Width=320
field Receiver "Получател" edit Width=320
field Inv_Bulstat "ЕИК на получателя" edit
field PriceIncludingVAT "Цени с ДДС" check
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field LedgerSubjectType "Описание ДДС дневник" combo
field DeliveryAddress_Id "Адрес за доставка" edit
field DueDate "Падеж" date
field PostingDate "Дата на приключване" date
field PayMethod_Id "Начин на плащане" edit
field BankAccount_Id "Банкова сметка" edit
field TotalValue "Стойност без ДДС" number
field VATValue "ДДС" number
field TotalVAT "Стойност с ДДС" number
field Currency_Id "Валута" edit
field Invoice_Id "Фактура" edit
field Receipts "Плащания" edit
tab pcMaster tsAddData "Други данни"
field AbsoluteNo "Абсолютен номер" number
field BusinessGroup_Id "Обект" edit
field User_Id "Потребител" edit
field PostUser_Id "Приключил" edit
field SalesPerson_Id "Търговец" edit
field InnerComment "Вътрешен коментар" memo
field DefaultResponseTime "Време за реакция (ч)" number
field Location "Местоположение" edit
section "Работа"
field OrderDate "Дата на поръчката" date
field OrderTime "Час на поръчката" edit
field StartDate "Начална дата" date
field StartTime "Начален час" edit
field FinishDate "Крайна дата" date
field FinishTime "Краен час" edit
section "Анулиране"
field AnnulDescription "Причина за анулиране" edit Width=320
field AnnulDate "Дата на анулиране" date
field AnnulUser_Id "Анулирал" edit
)~",
              {SCREEN_HANDLER(TfEdPostSrvItemOrder, FormShow), SCREEN_HANDLER(TfEdPostSrvItemOrder, acAnnulExecute),
               SCREEN_HANDLER(TfEdPostSrvItemOrder, acShowInnerOrderExecute),
               SCREEN_HANDLER(TfEdPostSrvItemOrder, miDetailLinesClick),
               SCREEN_HANDLER(TfEdPostSrvItemOrder, miGenerateSaleClick),
               SCREEN_HANDLER(TfEdPostSrvItemOrder, acShowItemsHistoryExecute),
               SCREEN_HANDLER(TfEdPostSrvItemOrder, PopUpButtonClick),
               SCREEN_HANDLER(TfEdPostSrvItemOrder, FormActivate), SCREEN_HANDLER(TfEdPostSrvItemOrder, FormClose)});

// Defaulted here and not in the header, where TPopupMenu is only a forward declaration; this file
// includes its full type.
TfBrPostSrvItemOrder::~TfBrPostSrvItemOrder() = default;

void TfBrPostSrvItemOrder::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}

void TfBrPostSrvItemOrder::btnFuncionsClick(TObject *Sender)
{
    // The menu opens at the control that sent the click. A Sender that is no control, or null,
    // gives a null cast and the menu opens at the screen's origin.
    auto *button = dynamic_cast<TControl *>(Sender);
    // The point is in the button's own coordinates before the conversion: with a height of 25 it
    // is (0, 25), the lower left corner, so the menu drops from the button's bottom edge.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmFunction->Popup(at.X, at.Y);
}

// Copies on the server and then opens the copy. The order of steps matters: the record is checked
// before the question, the question comes before the server call, and the card opens only after
// the answer 0.
void TfBrPostSrvItemOrder::acGenerateNewServiceOrderExecute(TObject *)
{
    try {
        // With no current order there is no Id to copy, so the command ends before asking
        // anything.
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        if (MessageDlgEx(MessageTextOr(QStringLiteral("que_GenerateNewServiceOrder"),
                                       QStringLiteral("Да се копира ли поръчката в нова сервизна поръчка?")),
                         mtConfirmation, MsgButtons({mbOK, mbCancel}), 0) != mrOk)
            return;
        // The new order's Id is made on this side and passed to the procedure, so the card can be
        // opened by it below without reading anything back from the server.
        const QString id = CreateUniqueID();
        const int answer = DM->GetServerMethods()->ExecuteStoredProcedure(
            QStringLiteral("usp_CopyInvoicedSrvOrderToNewSrvOder"),
            VarArrayOf({Variant(LocalData.CompanyID), Variant(LocalData.BGId),
                        cdsMaster->FieldByName(QStringLiteral("Id"))->Value(), Variant(LocalData.UserId),
                        Variant(id)}));
        // Any answer other than 0 counts as a refusal. The return keeps the card from opening on
        // an Id for which no copy was reported.
        if (answer != 0) {
            MessageDlgEx(MessageTextOr(QStringLiteral("err_CopySrvLinesDescriptins"),
                                       QStringLiteral("Групите на редовете не могат да бъдат копирани!")),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        }
        // The filter holds the Id made above, so the card opens on the new copy and not on the
        // posted order it came from.
        RequestForm(10481, {so_Normal},
                    FilterRows().Where(QStringLiteral("D_ServiceOrderHeader.Id"), QStringLiteral("="), Variant(id)));
    } catch (const std::exception &e) {
        TELException(CommandFailureText(e), "TfBrPostSrvItemOrder.acGenerateNewServiceOrderExecute");
    }
}

TfEdPostSrvItemOrder::~TfEdPostSrvItemOrder() = default;

void TfEdPostSrvItemOrder::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}

// The base shows the form first; the layouts, the active page, the check list and the combo's
// choices are then set on top of it. Grids and panels are tested for null before use.
void TfEdPostSrvItemOrder::FormShow(TObject *Sender)
{
    TfBaseEditPostedDocument::FormShow(Sender);
    prvAttachDocumentType = 9;
    if (dbgDetailSvr) DoLoadGridView(dbgDetailSvr);
    if (dbgMasterDiag) {
        DoLoadGridView(dbgMasterDiag);
        // Set after the saved layout is loaded, so the diagnostics grid ends at 98, the same
        // height the screen text gives it. A change of height has to be made in both places.
        dbgMasterDiag->SetHeight(98);
    }
    // The parts first.
    if (pDetailHolder && pDetailPanel) pDetailHolder->SetActivePage(pDetailPanel);
    // The check list is not bound to a data source, so its cells have to be filled by code here
    // and again after each refresh of the card.
    LoadCheckList();
    // The screen text declares this combo without choices; they are filled here. If the card has
    // no such field line, the step is skipped.
    if (const TFieldLine *subject = FieldLine(QStringLiteral("LedgerSubjectType")))
        FillLedgerSubjectTypes(dynamic_cast<TCustomComboBox *>(subject->Editor));
}

void TfEdPostSrvItemOrder::FormActivate(TObject *Sender)
{
    TfBaseEditPostedDocument::FormActivate(Sender);
    // Brings the labour grid's footer up to date each time the card becomes active, after the base
    // has done its own activation.
    if (dbgDetailSvr) UpdateFooter(dbgDetailSvr);
}

// The counterpart of FormShow: the labour and diagnostics layouts loaded there are saved here. A
// further grid with its own layout needs a line in both methods.
void TfEdPostSrvItemOrder::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The labour's and the diagnostics' layouts before the base lets the screen go.
    if (dbgDetailSvr) DoSaveGridView(dbgDetailSvr);
    if (dbgMasterDiag) DoSaveGridView(dbgMasterDiag);
    TfBaseEditPostedDocument::FormClose(Sender, Action);
}

// Gives the grid of the page the user is looking at. RefreshGrid and miDetailLinesClick both rely
// on it, so a third detail page would have to be added here and in the dataset choice of
// miDetailLinesClick.
void TfEdPostSrvItemOrder::GetActiveGrid(TwwDBGrid *&dbgAggregate)
{
    // Parts are the default: labour is chosen only when the page holder and the labour panel both
    // exist and that panel is the active page.
    const bool parts = !pDetailHolder || !pDetailSvrPanel || pDetailHolder->ActivePage() != pDetailSvrPanel.get();
    dbgAggregate = parts ? dbgDetail.get() : dbgDetailSvr.get();
}

void TfEdPostSrvItemOrder::RefreshGrid()
{
    TfBaseEditPostedDocument::RefreshGrid();
    TwwDBGrid *grid = nullptr;
    GetActiveGrid(grid);
    // The parts grid is left to the base call above; only the labour grid needs the extra step
    // below. The null test comes first because GetActiveGrid hands on whatever grid pointer the
    // card holds.
    if (!grid || grid == dbgDetail.get()) return;
    // The visibility is remembered and put back, not simply set to true, so a grid that was hidden
    // before the refresh stays hidden. Hiding it keeps the intermediate state off the screen while
    // it is notified.
    const bool shown = grid->Visible();
    grid->SetVisible(false);
    grid->NotifyChanged(pcData);
    grid->SetVisible(shown);
}

void TfEdPostSrvItemOrder::acRefreshExecute(TObject *Sender)
{
    // The base refresh has to come first, because LoadCheckList reads CheckData from the current
    // cdsMaster record and would otherwise fill the sheet from the old values.
    TfBaseEditPostedDocument::acRefreshExecute(Sender);
    LoadCheckList();
}

// Fills the sheet in two passes: VehicleCheckList writes the labels and the order's values, then
// this method overwrites the texts of rows 1, 5 and 6. The second pass must stay after the first,
// or LoadGrid could replace these texts.
void TfEdPostSrvItemOrder::LoadCheckList()
{
    TAdvStringGrid *grid = dbgCheck;
    if (!grid || !cdsMaster->Active()) return;
    // Read only: the labels of the sheet and the order's values, nothing typed.
    grid->SetOptions(grid->Options() & ~TGridOptions(goEditing));
    // Marks the time in which code and not the user changes the cells. It is lowered at the end of
    // the method, so an early return added in between would have to lower it too.
    prvLoadingCheckData = true;
    QString why;
    TField *data = cdsMaster->FindField(QStringLiteral("CheckData"));
    // A missing or null CheckData becomes an empty text, which still goes through LoadGrid to get
    // the labels. When LoadGrid fails, the reason is logged and the method carries on, so the
    // fixed texts below are written either way.
    if (!VehicleCheckList::LoadGrid(grid, data && !data->IsNull() ? data->AsString() : QString(), &why))
        TELException(why, "TfEdPostSrvItemOrder.LoadCheckFromXML");
    // The posted card's labels are Bulgarian; the eight cylinders are one text in the first cell of their row.
    const char *const head[] = {"пх", "средни", "пх", "средни"};
    const char *const answers[] = {"Да", "Не", "<1V", ">1Hz"};
    // Grid columns run from 1 to 4 and the arrays from 0 to 3, hence col - 1. For column 3, row 1
    // gets "пх", row 5 gets "<1V" and row 6 is emptied. Both arrays must keep four entries for
    // this loop.
    for (int col = 1; col <= 4; ++col) {
        grid->SetCells(col, 1, QString::fromUtf8(head[col - 1]));
        grid->SetCells(col, 5, QString::fromUtf8(answers[col - 1]));
        grid->SetCells(col, 6, QString());
    }
    // Has to follow the loop, which empties row 6 in columns 1 to 4 and would wipe this text out
    // again.
    grid->SetCells(1, 6, QString::fromUtf8("1ц. 2ц. 3ц. 4ц. 5ц. 6ц. 7ц. 8ц."));
    prvLoadingCheckData = false;
}

// Finds the copy template first, since without one there is nothing to fill an invoice with and no
// form should open. Then it opens the sale card with default values, has it copy the order's data,
// detaches it from this card and closes this card.
void TfEdPostSrvItemOrder::miGenerateSaleClick(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        // The one copy template of this screen to the sale invoice.
        Variant rows;
        // The template is looked up by three conditions together: this screen as the source, the
        // sale card as the target, and the current company.
        const int found = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="), Variant(kSaleCard))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="),
                     Variant(LocalData.CompanyID)),
            rows, true);
        QString templateId;
        // Equal bounds mean exactly one row: 0 to 0 passes, while 0 to 1 means two templates and
        // leaves templateId empty, so an ambiguous choice is never made silently.
        if (found == 1 && VarIsArray(rows) && VarArrayHighBound(rows) == VarArrayLowBound(rows)) {
            const Variant &row = rows[VarArrayLowBound(rows)];
            // A row may come as an array of columns or as a plain value. Only Id was asked for, so
            // the first column is the one taken.
            templateId = (VarIsArray(row) ? VarToStr(row[VarArrayLowBound(row)]) : VarToStr(row)).trimmed();
        }
        // No template, several templates and a blank Id all end here, which is why the one message
        // names both a missing template and a record that is not unique.
        if (templateId.isEmpty()) {
            const QString t = MessageTextOr(QStringLiteral("err_NotFountCopyTemplate"),
                                            QStringLiteral("Не е намерен шаблон за копиране!")) +
                QStringLiteral("\n") +
                MessageTextOr(QStringLiteral("err_NoUniqueRecord"), QStringLiteral("Записът не е еднозначен!")) +
                QStringLiteral("\n") +
                MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"),
                              QStringLiteral("Обърнете се към системния администратор."));
            MessageDlgEx(t, mtError, MsgButtons({mbOK}), HelpContext());
            TELException(t, "TfEdPostSrvItemOrder.miGenerateSaleClick");
            return;
        }
        const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        // These values link the new invoice to the order: AppliesToDoc_Id takes the order's Id and
        // ContragentOrderNo its document number. They are passed when the form is requested, ahead
        // of the template copy.
        TDefaultValues defaults;
        defaults.append({QStringLiteral("DocumentType"), Variant(2), 0, false});
        defaults.append({QStringLiteral("User_Id"), Variant(LocalData.UserId), 0, false});
        defaults.append({QStringLiteral("AppliesToDoc_Id"), Variant(id), 0, false});
        defaults.append({QStringLiteral("AppliesToDocType"), Variant(4), 0, false});
        defaults.append({QStringLiteral("ContragentOrderNo"),
                         cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->Value(), 0, false});
        RequestForm(kSaleCard, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults,
                    nullptr, this);
        TCustomForm *opened = nullptr;
        IBaseIntf *sale = nullptr;
        for (int i = 0; i < ::Screen()->FormCount() && !sale; ++i)
            if (auto *intf = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i)); intf && intf->GetFormCaller() == this) {
                sale = intf;
                opened = ::Screen()->Forms(i);
            }
        if (sale) {
            // The new invoice copies this order's data by the template's mapping.
            sale->ProcessCopyData(id, templateId, pblForm_Id, false, true, nullptr);
            // The caller is cleared because this card closes next, and the invoice stays open
            // without pointing back to it.
            sale->SetFormCaller(nullptr);
        }
        Close();
        // Done after Close, since closing a window can activate another one; the invoice is then
        // the window left in front.
        if (opened) opened->BringToFront();
    } catch (const EAbort &) {
        // An abort passes on unlogged, as it is a deliberate stop and not a failure. The branch
        // must stay above the general one to be reached first.
        throw;
    } catch (const std::exception &e) {
        TELException(FailureText(e), "TfEdPostSrvItemOrder.miGenerateSaleClick");
    }
}

void TfEdPostSrvItemOrder::acShowItemsHistoryExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    try {
        // The company comes from the order itself and not from LocalData, so the history is
        // restricted to the company the order belongs to.
        RequestForm(kItemsHistory, {so_Normal},
                    FilterRows()
                        .Where(QStringLiteral("R_DetailsHistory.Master_Id"), QStringLiteral("="),
                               cdsMaster->FieldByName(QStringLiteral("Id"))->AsString())
                        .And(QStringLiteral("R_DetailsHistory.Comp_Id"), QStringLiteral("="),
                             cdsMaster->FieldByName(QStringLiteral("Comp_Id"))->AsString()),
                    Variant::Null(), Variant::Null(), nullptr, {}, this, this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(FailureText(e), "TfEdPostSrvItemOrder.acShowItemsHistoryExecute");
    }
}

void TfEdPostSrvItemOrder::CustomUpdateActionState()
{
    TfBaseEditPostedDocument::CustomUpdateActionState();
    // Set after the base has updated its actions, so the annul action ends with this answer. It
    // controls only the menu; acAnnulExecute checks the right and the Annul field again for
    // itself.
    if (acAnnul) acAnnul->SetEnabled(AnnulAllowed(QStringLiteral("Annul")));
}

void TfEdPostSrvItemOrder::acAnnulExecute(TObject *)
{
    // The annul right first: its refusal is the base's and is not caught here.
    if (!pblFormRights.AnnulRight)
        throw Exception(RightMessage(
            QStringLiteral("err_AnnullNotAllowed"),
            QStringLiteral(
                "Текущият потребител няма права за анулиране на документи от текущия тип за форма с код : %s")));
    // These two returns come before the dialog is made, so with no order, or one already annulled,
    // the card stays open.
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // An annulled order: nothing further, the card stays open.
    if (TField *annul = cdsMaster->FindField(QStringLiteral("Annul")); annul && annul->AsInteger() != 0) return;
    TField *posting = cdsMaster->FindField(QStringLiteral("PostingDate"));
    // The dialog proposes the order's own posting date; today's date is used only when that field
    // is missing or null. An order posted on 3 March and annulled on 10 March is offered 3 March.
    const TDateTime postingDate = posting && !posting->IsNull() ? posting->AsDateTime() : Date();
    try {
        // Once the dialog is made the card closes, whatever is answered.
        std::unique_ptr<TfEdAnnulDocument> dialog(new TfEdAnnulDocument(this));
        dialog->eAnnulDate->SetDate(postingDate);
        dialog->eAnnulReason->SetText(QString());
        if (dialog->ShowModal() == mrOk) {
            // Trimmed before the test, so a reason of nothing but spaces counts as empty and gets
            // the error message instead of the confirmation.
            const QString reason = dialog->eAnnulReason->Text().trimmed();
            if (reason.isEmpty())
                MessageDlgEx(MessageTextOr(QStringLiteral("err_EmptyAnnulReason"),
                                           QStringLiteral("Въведете основание за анулирането!")),
                             mtError, MsgButtons({mbOK}), HelpContext());
            else if (MessageDlgEx(MessageTextOr(QStringLiteral("que_AnnulDocument"),
                                                QStringLiteral("Желаете ли да анулирате документа?")),
                                  mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}), HelpContext()) == mrYes) {
                ::Screen()->SetCursor(crHourGlass);
                // Only an annulment reported as done refreshes anything: first this card, then the
                // screen that opened it, if that supports IBaseIntf.
                if (AnnulCurrent(reason, dialog->eAnnulDate->Date())) {
                    acRefresh->Execute();
                    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr)
                        caller->Refresh();
                }
            }
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // A failure is logged and an abort is swallowed by the branch above. Both then continue to
        // the lines below, so the hourglass cursor is put back in either case.
        TELException(FailureText(e), "TfEdPostSrvItemOrder.acAnnulDocumentExecute");
    }
    ::Screen()->SetCursor(crDefault);
    // Reached whether the annulment was done, refused, cancelled or left without a reason. To try
    // again, the user has to open the order anew.
    Close();
}

// Makes the server call and gathers the answer and its reason, then leaves the verdict and the
// message to AnnulAnswered. An exception is turned into a reason and handled like a refusal; only
// an abort goes on to acAnnulExecute, which ends quietly on it.
bool TfEdPostSrvItemOrder::AnnulCurrent(const QString &Reason, TDateTime AnnulDate)
{
    const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    QString why;
    // Starts as a failure, so when the call throws before giving an answer, the -1 still stands
    // and the annulment is not taken as done.
    int answer = -1;
    try {
        answer = DM->GetServerMethods()->AnnulServiceOrder(id, Reason, AnnulDate);
        // The reason is asked for only after a negative answer, and directly after the call it
        // belongs to.
        if (answer < 0) why = DM->GetServerMethods()->ReasonOf(QStringLiteral("AnnulServiceOrder"));
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        why = FailureText(e);
    }
    return AnnulAnswered(answer, why, "TfEdPostSrvItemOrder.acAnnulExecute");
}

void TfEdPostSrvItemOrder::acShowInnerOrderExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    try {
        // The order's inner orders, posted with it: an ordinary filter, no values for a new one.
        RequestForm(11480, {so_Normal},
                    FilterRows().Where(QStringLiteral("D_InnerOrderHeader.AppliesToDoc_Id"), QStringLiteral("="),
                                       cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()),
                    Variant::Null(), Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(FailureText(e), "TfEdPostSrvItemOrder.acShowInnerOrderExecute");
    }
}

void TfEdPostSrvItemOrder::miDetailLinesClick(TObject *)
{
    try {
        // The current line of the page shown: a part on "Артикули", else a labour line.
        TwwDBGrid *grid = nullptr;
        GetActiveGrid(grid);
        // Must match the choice made by GetActiveGrid: labour lines for the labour grid, part
        // lines for any other. The casts bring both pointers to the common TDataSet type.
        TDataSet *lines = grid == dbgDetailSvr.get() ? static_cast<TDataSet *>(cdsDetailSvr.get())
                                                     : static_cast<TDataSet *>(cdsDetail.get());
        // Tests the lines of the shown page, not both sets: with the labour page open and no
        // labour lines, the command does nothing even if the order has parts.
        if (!cdsMaster->Active() || cdsMaster->IsEmpty() || !lines || !lines->Active() || lines->IsEmpty()) return;
        // The filter goes in the second filter argument with Null in the first, the other way
        // round from acShowInnerOrderExecute. It needs both Ids, the order's from cdsMaster and
        // the line's from the chosen dataset.
        RequestForm(2370, {so_Normal}, Variant::Null(),
                    FilterRows()
                        .Where(QStringLiteral("D_ServiceOrderLineSubDetail.Master_Id"), QStringLiteral("="),
                               cdsMaster->FieldByName(QStringLiteral("Id"))->Value())
                        .And(QStringLiteral("D_ServiceOrderLineSubDetail.MasterLine_Id"), QStringLiteral("="),
                             lines->FieldByName(QStringLiteral("Id"))->Value()),
                    Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(FailureText(e), "TfEdPostSrvItemOrder.miDetailLinesClick");
    }
}
