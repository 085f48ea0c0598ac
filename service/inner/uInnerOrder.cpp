/*
 * Lays out the inner order lists and cards and carries the work of the two cards. On the editable
 * card, a change of the header's state asks the server for an edit lock, and cancel or a finished
 * save gives it back. The send command gathers detail lines into a value list, fills an unseen
 * service order card with it, saves that card, then flags the lines by id and saves the inner
 * order through the same save action. The posted card turns its editing off at the actions, the
 * datasets and the modification check. Server calls need DM to be set.
 */
#include "service/inner/uInnerOrder.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

CORVAN_SCREEN(TfBrInnerOrder, R"~(
set self Caption="Вътрешни поръчки"
)~");

// The method names after "on" are repeated in the SCREEN_HANDLER list at the end, so renaming a
// handler means changing both places. The functions menu is not attached to its button here;
// btnFunctionsClick opens it.
CORVAN_DIALOG(TfEdInnerOrder, "the inner order card: its list (11470) opens it", R"~(
object acAddToSrvOrder: TAction in AcListBase Caption="Маркирани редове в сер. поръчка"
object btnFunctions: TButton in pMainHolder Caption="Функции" Align=alLeft Width=110
object pmFuncitons: TPopupMenu
object miAddToSrvOrder: TMenuItem in pmFuncitons Action=acAddToSrvOrder
on acAddToSrvOrder.OnExecute acAddToSrvOrderExecute
on btnFunctions.OnClick btnFunctionsClick
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field DocumentNo "Номер" edit
field DocSubType_Code "Подвид" edit
field DocSubType_Name "Име на подвид" edit Beside=1 Width=200
field AppliesToDocNo "Сервизна поръчка" edit
field OrderDate "Дата на поръчка" date Beside=1
field Contragent_Name "Контрагент" edit Width=320
field SrvItem_Id "Сервизно изделие" edit
field SrvItem_Description "Описание на изделието" edit Width=320
field SrvItem_SerialNo "Номер на рама (VIN)" edit
field SrvItem_RegistrationNo "Рег. номер" edit
field DocumentDate "Дата" date
field DocStatus "Състояние" combo
field Priority "Приоритет" combo
field ServiceOrderType_Id "Вид поръчка" edit
field DamageNo "Щета No" edit
field SrvItem_EngineNo "Двигател" edit
field MakeDescr "Марка" edit
field ModelDescr "Модел" edit
tab pcMaster tsAdditionalData "Други данни"
field C_Businessgroup_Id "Бизнес група" edit
field C_User_Id "Потребител" edit
field User_Id "Код потербител" edit
field C_Datetime "Последна промяна" date
field Comment "Забележка" memo Width=420 Height=60
field ProcessDate "Дата на обработка" date
field OrderDate2 "Дата на заявка" date
field PurchaseDate "Дата на покупка" date
)~",
              {SCREEN_HANDLER(TfEdInnerOrder, acAddToSrvOrderExecute),
               SCREEN_HANDLER(TfEdInnerOrder, btnFunctionsClick)});

CORVAN_SCREEN(TfBrPostInnerOrder, R"~(
set self Caption="Вътрешни поръчки на приключени поръчки"
)~");

CORVAN_DIALOG(TfEdPostInnerOrder, "the posted inner order card: its list (11480) opens it", R"~(
object pmDocument: TPopupMenu
object miAnnulDocument: TMenuItem in pmDocument Action=acAnnulDocument
object btnDocument: TAdvGlowButton in pMainHolder Caption="Документ" Align=alRight Width=90 PopupMenu=pmDocument
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field DocSubType_Code "Подвид" edit
field DocSubType_Name "Име на подвид" edit
field AppliesToDocNo "Сервизна поръчка" edit
field OrderDate "Дата на поръчка" date
field Contragent_Name "Контрагент" edit Width=320
field SrvItem_Id "Сервизно изделие" edit
field SrvItem_Description "Описание на изделието" edit Width=320
field SrvItem_SerialNo "Номер на рама (VIN)" edit
field SrvItem_RegistrationNo "Рег. номер" edit
field MakeDescr "Марка" edit
field ModelDescr "Модел" edit
field ServiceOrderType_Id "Вид поръчка" edit
field DocStatus "Състояние" combo
field DamageNo "Щета No" edit
tab pcMaster tsAdditionalData "Други данни"
field C_Businessgroup_Id "Бизнес група" edit
field User_Id "Код потербител" edit
field Comment "Забележка" memo Width=420 Height=60
field C_User_Id "Потребител" edit
field C_Datetime "Последна промяна" date
)~");

namespace {

// The service order's card, into which the lines go.
constexpr int kServiceOrderCard = 10481;

// A missing dataset, a missing field, a null and a value of blanks all come back as the empty
// string, so callers test isEmpty() and need no checks of their own.
QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// A missing dataset or field and a null count as 0, which lets a line whose flag was never set
// pass as not marked or not sent. Callers that want a whole number cast the result, which cuts off
// any fraction.
double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The platform's Exception carries its text as a QString; other standard exceptions are read as
// UTF-8 from what().
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

}   // namespace

TfBrInnerOrder::~TfBrInnerOrder() = default;
TfEdInnerOrder::~TfEdInnerOrder() = default;

// Numbers the new line once the base has done its own work on it. A failure is logged and not
// passed on, so the insert stands and the line keeps whatever number it had.
void TfEdInnerOrder::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsDetailAfterInsert(DataSet);
    if (DataSet != cdsDetail) return;
    // The earlier value is kept and put back at the end instead of plain false, so an insert made
    // while the flag is already up does not lower it for the outer code.
    const bool filling = pblInFieldChange;
    pblInFieldChange = true;
    try {
        // The next number after the highest of the order's lines.
        int last = 0;
        if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet)) {
            // The clone has a cursor of its own: walking cdsDetail itself would move it off the
            // line being inserted.
            TClientDataSet *clone = new TClientDataSet(nullptr);
            clone->CloneCursor(cds, false, false);
            for (clone->First(); !clone->Eof(); clone->Next()) last = qMax(last, int(number(clone, "Line_No")));
            delete clone;
        }
        if (TField *no = DataSet->FindField(QStringLiteral("Line_No"))) no->SetAsInteger(last + 1);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdInnerOrder.cdsDetailAfterInsert");
    }
    pblInFieldChange = filling;
}

namespace {
// Wider than editing(): key, filter and calculation states count too. The lock is taken and kept
// by this test, while posting and entering edit go by editing().
bool writing(TDataSetState State)
{
    return State == dsEdit || State == dsInsert || State == dsSetKey || State == dsCalcFields || State == dsFilter ||
        State == dsNewValue || State == dsInternalCalc;
}
}   // namespace

// Runs on each state change of the header, so it leaves early for states that do not write. An
// order without an ID yet has nothing to lock and is edited without asking the server.
void TfEdInnerOrder::dsMasterStateChange(TObject *Sender)
{
    TfBaseEditMasterDetail::dsMasterStateChange(Sender);
    if (!dsMaster || !cdsMaster || !writing(dsMaster->State()) || !DM) return;
    const QString id = text(cdsMaster, "ID");
    if (id.isEmpty()) return;
    QString holder;
    int locked = 0;
    try {
        TrdmCorvanClient *server = DM->GetServerMethods();
        if (!server) return;
        locked = server->CheckOutDocument(id, 0, holder);
    } catch (const std::exception &e) {
        // A lock the server could not be asked for does not stop the edit: the failure is logged.
        TELException(errorText(e), "TfEdInnerOrder.dsMasterStateChange");
        return;
    }
    // Of the server's answers, -2 alone leads to the question, with holder as the name shown in
    // it; any other answer lets the edit go on silently.
    if (locked != -2) return;
    QString question =
        MessageTextOr(QStringLiteral("que_DocumentIsOpenForm"),
                      QStringLiteral("Документа е отворен за редакция от %s!\r\nЖелаете ли да продължите?"));
    question.replace(QStringLiteral("%s"), holder);
    if (MessageDlgEx(question, mtWarning, MsgButtons({mbOK, mbCancel}), HelpContext()) != mrOk && acCancel)
        acCancel->Execute();
}

// A failed release is logged and swallowed, so it cannot break the cancel or save that has already
// run. With the header closed there is no ID to release and nothing is sent.
void TfEdInnerOrder::checkIn()
{
    if (!DM || !cdsMaster || !cdsMaster->Active()) return;
    try {
        if (TrdmCorvanClient *server = DM->GetServerMethods()) server->CheckInDocument(text(cdsMaster, "ID"));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdInnerOrder.CheckInDocument");
    }
}

void TfEdInnerOrder::acCancelExecute(TObject *Sender)
{
    TfBaseEditMasterDetail::acCancelExecute(Sender);
    checkIn();
}

// If the header is still in a writing state after the base's save, the edit goes on and the lock
// must stay; releasing it here would let another user in halfway.
void TfEdInnerOrder::acSaveExecute(TObject *Sender)
{
    TfBaseEditMasterDetail::acSaveExecute(Sender);
    if (dsMaster && !writing(dsMaster->State())) checkIn();
}

void TfEdInnerOrder::btnFunctionsClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    // The menu opens at the button's lower left corner: a button 25 high whose corner is at screen
    // point (100, 200) gives (100, 225). A sender that is not a control gives the screen's origin.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmFuncitons->Popup(at.X, at.Y);
}

bool TfEdInnerOrder::ConfirmSend()
{
    return MessageDlgEx(MessageTextOr(QStringLiteral("que_AddInnerOrderItemToSrvOrder"),
                                      QStringLiteral("Да се добавят ли маркираните редове в сервизната поръчка?")),
                        mtWarning, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
}

// The checks come before the service order is touched, and each one that fails ends the command.
// The lines are flagged after the order's save has succeeded, so a failed run leaves them to be
// picked up again next time.
void TfEdInnerOrder::acAddToSrvOrderExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // A line being typed counts.
    if (editing(cdsDetail)) cdsDetail->Post();
    if (!ConfirmSend()) return;
    const QString order = text(cdsMaster, "AppliesToDoc_Id");
    if (order.isEmpty()) {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("err_SrvOrderNotSelected"), QStringLiteral("Не е избрана сервизна поръчка!")),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    Variant found;
    // The same company and id condition serves twice: to check that the order exists and to choose
    // the record its card opens on.
    const Variant mine =
        FilterRows()
            .Where(QStringLiteral("D_ServiceOrderHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("D_ServiceOrderHeader.Id"), QStringLiteral("="), order);
    if (!DM ||
        DM->GetServerMethods()->RequestValue(0, QStringLiteral("D_ServiceOrderHeader"), QStringLiteral("Id"), mine,
                                             found, false) <= 0) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_ServiceOrderNotFound"),
                                   QStringLiteral("Сервизната поръчка не е намерена."))
                         .replace(QStringLiteral("%1"), text(cdsMaster, "AppliesToDocNo")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // The marked lines not sent yet that name a part, in line order.
    TDefaultValues values;
    QStringList sent;
    // The loop moves the dataset's own cursor, so bound controls are held still meanwhile and the
    // bookmark brings the user back to the line they were on.
    cdsDetail->DisableControls();
    const TBookmark here = cdsDetail->GetBookmark();
    for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
        if (int(number(cdsDetail, "Marked")) != 1 || int(number(cdsDetail, "AddToSrvOrder")) != 0) continue;
        const QString code = text(cdsDetail, "Code");
        // A line without a code is not added to sent either, so it keeps its mark and stays
        // unsent.
        if (code.isEmpty()) continue;
        values.append({QStringLiteral("Code"), Variant(code), 1, false});
        values.append({QStringLiteral("Quantity"), Variant(number(cdsDetail, "Quantity")), 1, true});
        sent << text(cdsDetail, "Id");
    }
    cdsDetail->GotoBookmark(here);
    cdsDetail->EnableControls();
    try {
        if (!sent.isEmpty()) {
            // The card is opened with this form as its caller, which is how the search below
            // recognises it among the open screens. With no lines gathered, no card is opened.
            RequestForm(kServiceOrderCard, {so_DoNotShow, so_PostDocument}, Variant::Null(), mine, Variant::Null(),
                        nullptr, {}, this, this);
            TCustomForm *form = nullptr;
            IBaseIntf *target = nullptr;
            // The search stops at the first match and keeps the same object in two forms: the
            // interface for filling and saving, the form for closing.
            for (int i = 0; i < ::Screen()->FormCount() && !target; ++i)
                if (auto *intf = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i));
                    intf && intf->GetFormCaller() == this) {
                    target = intf;
                    form = ::Screen()->Forms(i);
                }
            if (!target) throw Exception(QStringLiteral("the service order %1 did not open").arg(order));
            target->SetSelectorWithoutLikeFlag(true);
            target->SetCdsValues(values, false, false, false);
            // From here the card no longer answers to a search by this caller, so a later run
            // cannot mistake it for its own.
            target->SetFormCaller(nullptr);
            const bool saved = target->SaveDocument();
            // A refused save is undone and the card closed before the exception is raised, so
            // neither outcome of SaveDocument leaves the unseen card open.
            if (!saved) target->CancelChanges();
            target->SetSelectorWithoutLikeFlag(false);
            form->Close();
            Application()->ProcessMessages();
            if (!saved)
                throw Exception(MessageTextOr(QStringLiteral("msg_OperNotCompleted"),
                                              QStringLiteral("Операцията приключи с грешки !")));
            // The lines went in: each is sent once.
            for (const QString &id : sent)
                if (cdsDetail->Locate(QStringLiteral("Id"), Variant(id))) {
                    if (!editing(cdsDetail)) cdsDetail->Edit();
                    cdsDetail->FieldByName(QStringLiteral("AddToSrvOrder"))->SetAsInteger(1);
                    cdsDetail->Post();
                }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdInnerOrder.acAddToSrvOrderExecute");
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
        // Leaving here keeps a failed run from reaching the success message and the save of the
        // inner order.
        return;
    }
    MessageDlgEx(MessageTextOr(QStringLiteral("msg_OperSuccess"), QStringLiteral("Операцията приключи успешно !")),
                 mtInformation, MsgButtons({mbOK}), HelpContext());
    // The header is put into edit so that the save has an open edit to finish. That state change
    // also goes through dsMasterStateChange, so the lock is asked for here and given back by
    // acSaveExecute.
    if (!editing(cdsMaster)) cdsMaster->Edit();
    acSaveExecute(this);
}

TfBrPostInnerOrder::~TfBrPostInnerOrder() = default;
TfEdPostInnerOrder::~TfEdPostInnerOrder() = default;

// The base is not called here or in the next two, so running these actions from code has no effect
// either, whatever their enabled state.
void TfEdPostInnerOrder::acInsertRecordExecute(TObject *) {}

void TfEdPostInnerOrder::acDeleteRecordExecute(TObject *) {}

void TfEdPostInnerOrder::acEditRecordExecute(TObject *) {}

// The base goes first because it sets the actions by its own rules; switching them off before it
// could be undone by that call.
void TfEdPostInnerOrder::CustomUpdateActionState()
{
    TfBaseEditMasterDetail::CustomUpdateActionState();
    for (TAction *a : {acEditRecord.get(), acDeleteRecord.get(), acInsertRecord.get()})
        if (a) a->SetEnabled(false);
}

// The datasets turn read only after the base has finished showing the form, so its own work on
// them comes first. Entries without a dataset are skipped.
void TfEdPostInnerOrder::FormShow(TObject *Sender)
{
    TfBaseEditMasterDetail::FormShow(Sender);
    for (const TCDSOptions &o : pblUsedCDS)
        if (o.CDS) o.CDS->SetReadOnly(true);
}

// The answer is false for edit, delete and insert alike, without looking at the record or calling
// the base.
bool TfEdPostInnerOrder::CheckDataModification(bool, bool, bool)
{
    return false;
}
