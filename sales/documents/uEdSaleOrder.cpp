/*
 * Runs the sale order card: the layout of its screen, the rules that run as its fields change, and
 * the operations that ship, return, reject or invoice it. A typed value goes through a handler
 * bound in AttachDynamicEvents to the shared sale calculations, and three flags (a calculation
 * running, a field filled by code, a copy under way) make many of those handlers step aside. An
 * operation ends in CallSaleOrderBuffer: the order is saved, the quantity to take is written on
 * its lines, it is saved again, and handOver opens the next screen and copies the order into it.
 * The second save has to come before the copy, because the lines are picked by their stored
 * quantity. Loading an ECOD file fills the same datasets, so the same handlers fill and price its
 * lines.
 */
#include "sales/documents/uEdSaleOrder.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/uCorvanUtilsQuantities.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "sales/documents/SaleScreenCommands.h"
#include "sales/documents/uSaleCallculations.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtXml/QDomDocument>

#include <algorithm>

// The screen is built from this text: objects, then the "on" lines tying events to handler names,
// then the tabs and fields. A handler named in an "on" line is also listed in the SCREEN_HANDLER
// block at the end, so a new command needs its action, its menu item, its "on" line and its entry
// there. The menu items carry no handlers of their own but run through their Action.
CORVAN_SCREEN(
    TfEdSaleOrder, R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
set acAvalByBG ShortCut=F12
set acReCalcDocument ShortCut=F9
set acAddAdvancePayment Visible=true
set miAttachFile Visible=false
object acShipment: TAction in AcListBase Caption="Експедиране"
object acReturn: TAction in AcListBase Caption="Връщане"
object acReject: TAction in AcListBase Caption="Отказване"
object acInvoice: TAction in AcListBase Caption="Фактуриране"
object acShipAndInvoice: TAction in AcListBase Caption="acShipAndInvoice"
object acReturnAndReject: TAction in AcListBase Caption="Връщане и Отказване"
object acGenerateAdvancePayment: TAction in AcListBase Caption="acGenerateAdvancePayment"
object acUnLockOrder: TAction in AcListBase Caption="Повторно отваряне на поръчка"
object acLoadOrderECOD: TAction in AcListBase Caption="Зареди ECOD поръчка"
object acAddPackage: TAction in AcListBase Caption="acAddPackage"
object acShowPurchOrder: TAction in AcListBase Caption="Поръчки за доставка"
object acSetCurrencyFactor: TAction in AcListBase Caption="$" Hint="Валутен курс на документа"
object pmFunction: TPopupMenu
object miShipment: TMenuItem in pmFunction Action=acShipment
object miReturn: TMenuItem in pmFunction Action=acReturn
object miReject: TMenuItem in pmFunction Action=acReject
object miInvoice: TMenuItem in pmFunction Action=acInvoice
object miShipAndInvoice: TMenuItem in pmFunction Action=acShipAndInvoice Caption="Експед. и фактура"
object miReturnAndReject: TMenuItem in pmFunction Action=acReturnAndReject
object miGenerateAdvancePayment: TMenuItem in pmDocument Action=acGenerateAdvancePayment \
    Caption="Генериране на авансово плащане"
object miUnLockOrder: TMenuItem in pmDocument Action=acUnLockOrder
object miLoadOrderECOD: TMenuItem in pmDocument Action=acLoadOrderECOD
object miAddPackage: TMenuItem in pmDocument Action=acAddPackage Caption="Добави пакет"
object miShowPurchOrder: TMenuItem in pmLine Action=acShowPurchOrder
object btnFunction: TAdvGlowButton in pMainHolder Caption="Функции" Align=alRight Width=90 PopupMenu=pmFunction
on btnFunction.OnClick btnFunctionClick
on acShipment.OnExecute acShipmentExecute
on acReturn.OnExecute acReturnExecute
on acReject.OnExecute acRejectExecute
on acInvoice.OnExecute acInvoiceExecute
on acShipAndInvoice.OnExecute acShipAndInvoiceExecute
on acReturnAndReject.OnExecute acReturnAndRejectExecute
on acGenerateAdvancePayment.OnExecute acGenerateAdvancePaymentExecute
on acUnLockOrder.OnExecute acUnLockOrderExecute
on acLoadOrderECOD.OnExecute acLoadOrderECODExecute
on acAddPackage.OnExecute acAddPackageExecute
on acShowPurchOrder.OnExecute acShowPurchOrderExecute
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Поръчка"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field DocStatus "Статус" combo
field N_Contragent_Code "Код на контрагент" selector
field N_Contragent_Name "Име на контрагент" edit Width=320
field ContragentOrderNo "Поръчка на клиента №" edit
field OrderDate "Дата на поръчка" date
field RequestedDeliveryDate "Желана дата на доставка" date
object btnCurrencyFactor: TButton in tsMainData Action=acSetCurrencyFactor Left=530 Top=10 Width=28 Height=24
tab pcMaster tsPayment "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue_LCY "Стойност без ДДС" number
field TotalVAT_LCY "Стойност с ДДС" number
object btnCurrencyFactor2: TButton in tsPayment Action=acSetCurrencyFactor Left=530 Top=10 Width=28 Height=24
tab pcMaster tsMore "Допълнително"
field Series_Id "Серия" edit
field User_Id "Потребител на поръчката" edit
field Source "Източник" combo
field AutoOrderStartDate "Заключена на" edit
field DeliveryAddress_ID "Адрес за доставка" edit
field LedgerSubjectType "Описание ДДС дневник" combo Hint="Описание ДДС дневник" ShowHint=true
field Comment "Забележка" memo
field C_Datetime "Последна промяна" edit
)~",
    {SCREEN_HANDLER(TfEdSaleOrder, btnFunctionClick), SCREEN_HANDLER(TfEdSaleOrder, PopUpButtonClick),
     SCREEN_HANDLER(TfEdSaleOrder, acShipmentExecute), SCREEN_HANDLER(TfEdSaleOrder, acReturnExecute),
     SCREEN_HANDLER(TfEdSaleOrder, acRejectExecute), SCREEN_HANDLER(TfEdSaleOrder, acInvoiceExecute),
     SCREEN_HANDLER(TfEdSaleOrder, acShipAndInvoiceExecute), SCREEN_HANDLER(TfEdSaleOrder, acReturnAndRejectExecute),
     SCREEN_HANDLER(TfEdSaleOrder, acGenerateAdvancePaymentExecute),
     SCREEN_HANDLER(TfEdSaleOrder, acUnLockOrderExecute), SCREEN_HANDLER(TfEdSaleOrder, acLoadOrderECODExecute),
     SCREEN_HANDLER(TfEdSaleOrder, acAddPackageExecute), SCREEN_HANDLER(TfEdSaleOrder, acShowPurchOrderExecute),
     SCREEN_HANDLER(TfEdSaleOrder, acSetCurrencyFactorExecute)});

namespace {

// The order buffer, which posts an order's operations; the sale document card, which invoices an order while the
// buffer takes no order; the advance-payment invoice; the purchase orders' lines.
constexpr int kOrderBufferFormId = 10551;
constexpr int kSaleDocumentFormId = 10111;
constexpr int kAdvancePaymentFormId = 11051;
constexpr int kPurchOrderLinesFormId = 3270;

// Edit and insert both count as being typed; the handlers and saveOrder rely on a new record being
// treated like a changed one.
bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

bool editing(TDataSet *DataSet)
{
    return DataSet && editing(DataSet->State());
}

// A missing dataset, a missing field and a Null value all read as 0, so a caller cannot tell "no
// such field" from "nothing done yet". The status and quantity tests below count on this: a Null
// ShippedQty means nothing was shipped.
double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Reads as empty under the same conditions and trims the value, so an id padded with blanks
// compares equal and a blank one passes for empty in the isEmpty tests.
QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// The text of the key: the server's, else the client's built-in one, else the fallback.
QString message(const char *key, const QString &fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? fallback : builtIn);
}

// The platform's Exception holds its text as a QString, which is read directly; other exceptions
// only offer what(), taken here as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Turns a server answer into plain rows. The bounds come from the array itself, so it need not
// start at 0. An answer that is no array gives no rows, and a row that is a single value becomes a
// row of one column. Callers read columns with value(i), which yields an empty Variant for a
// column that is not there instead of failing.
QList<QList<Variant>> rowsOf(const Variant &answer)
{
    QList<QList<Variant>> out;
    if (!VarIsArray(answer)) return out;
    for (int i = VarArrayLowBound(answer); i <= VarArrayHighBound(answer); ++i) {
        const Variant row = answer[i];
        QList<Variant> values;
        if (VarIsArray(row))
            for (int j = VarArrayLowBound(row); j <= VarArrayHighBound(row); ++j) values << row[j];
        else
            values << row;
        out << values;
    }
    return out;
}

QString missingTemplateText()
{
    return message("err_NotFountCopyTemplate", QStringLiteral("Не е намерен шаблон за копиране.")) +
        QStringLiteral("\r\n") +
        message("err_NoUniqueRecord", QStringLiteral("Не е намерен запис в базата или е намерен повече от един!")) +
        QStringLiteral("\r\n") +
        message("inf_CallSystemAdministrator",
                QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на проблема!"));
}

// Saves what is pending (nothing pending: nothing to save); true when the order is stored as shown.
bool saveOrder(TfEdSaleOrder *Screen)
{
    // Pending means a record still being typed or changes not yet sent, in one of the datasets the
    // screen uses. With nothing pending the function returns before pblSuccessSave is read, so the
    // outcome of some earlier save is not mistaken for this one.
    bool pending = false;
    for (const TCDSOptions &used : Screen->pblUsedCDS)
        if (TClientDataSet *ds = used.CDS; ds && ds->Active() && (editing(ds) || ds->ChangeCount() > 0)) pending = true;
    if (!pending) return true;
    // This runs the card's own save, which posts the typed line first and sets pblSuccessSave to
    // false when that line is refused. CallSaleOrderBuffer and acUnLockOrderExecute stop on a
    // false result.
    Screen->acSaveExecute(Screen->acSave.get());
    return Screen->pblSuccessSave;
}

bool confirmed(TfEdSaleOrder *Screen, const char *key, const QString &fallback)
{
    return MessageDlgEx(message(key, fallback), mtConfirmation, MsgButtons({mbOK, mbCancel}), Screen->HelpContext()) ==
        mrOk;
}

// A global location number or an EAN: digits only (anything else finds nothing and goes to no statement).
bool digitsOnly(const QString &s)
{
    // Empty is refused here, so a caller for whom the number is optional has to allow the empty
    // text itself, as LoadECOD does for the buyer and the delivery point.
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

// A child element's text; empty when there is no such child.
QString childText(const QDomElement &parent, const char *name)
{
    // A null parent is fine too: Qt answers a lookup on a null element with another null element,
    // whose text is empty. That lets LoadECOD ask for Buyer and then ILN in one go without testing
    // whether Buyer exists.
    return parent.firstChildElement(QString::fromLatin1(name)).text().trimmed();
}

// A date of the file (yyyy-mm-dd), Null when empty; anything else is refused naming it.
Variant fileDate(const QString &s)
{
    if (s.isEmpty()) return Variant::Null();
    const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    // The check catches both a wrong form and an impossible day: "05.02.2024" and "2024-02-30" are
    // refused, "2024-02-05" passes. The exception ends the load in LoadECOD, where its text is
    // shown to the user.
    if (!d.isValid())
        throw Exception(Format(message("err_ECODBadDate",
                                       QStringLiteral("Датата \"%s\" във файла не е във вида "
                                                      "гггг-мм-дд.")),
                               {Variant(s)}));
    return Variant(EncodeDate(d.year(), d.month(), d.day()));
}

}   // namespace

// ---- The operations' quantities --------------------------------------------------------------------------------

double TfEdSaleOrder::CalculatedQuantity(unsigned char Operation, int Type, double Quantity, double Shipped,
                                         double Invoiced, double Rejected, double Free, double Stock)
{
    // What is still open on the line: ordered 10, shipped 4, rejected 1 leaves 5. It can turn
    // negative when more was shipped and rejected than ordered; the last line of the method deals
    // with that.
    const double rest = Quantity - Shipped - Rejected;
    // Type 1 is an item line. Lines of another type have no stock to move, so the pure shipping
    // operations take 0 of them.
    const bool item = Type == 1;
    double q = 0;
    switch (Operation) {
    case opShipAll:
        q = item ? rest : 0;
        break;
    case opReturn:
        // A return can take back what went out but was not invoiced: shipped 8 and invoiced 3
        // gives 5. What is already invoiced stays out of it.
        q = Shipped - Invoiced;
        break;
    case opReject:
        q = rest;
        break;
    case opInvoice:
    case opReturnAndReject:
        // An item is counted from what was shipped: ordered 10, shipped 6, invoiced 2 gives 4.
        // Another line is counted from the order itself, since it need not have been shipped:
        // ordered 10, invoiced 2, rejected 1 gives 7.
        q = item ? Shipped - Invoiced : Quantity - Invoiced - Rejected;
        break;
    case opShipAndInvoiceAll:
        q = rest;
        break;
    case opShipStock:
        // The stock caps the shipment: with 5 open and 3 in stock the line takes 3, with 8 in
        // stock it takes 5.
        q = item ? std::min(rest, Stock) : 0;
        break;
    case opShipAndInvoiceStock:
        // A line that is no item has no stock figure to be capped by, so its whole open quantity
        // goes on the invoice together with the items that can be shipped.
        q = item ? std::min(rest, Stock) : rest;
        break;
    case opShipFree:
        q = item ? std::min(rest, Free) : 0;
        break;
    case opShipAndInvoiceFree:
        q = std::min(rest, Free);
        break;
    default:
        q = 0;
    }
    // A negative result, from an overshipped line or a negative stock, becomes 0. A line with 0 is
    // then left out of the copy, because handOver asks for lines with CalculatedQTY above 0.
    return std::max(q, 0.0);
}

// The stock and free variants differ from the plain operation only in how the quantity is worked
// out, and that is already written in CalculatedQTY when the code is handed on. So opShipFree goes
// out as opShipAll and opShipAndInvoiceStock as opShipAndInvoiceAll. Return and reject is handed
// on as 5, and the remaining codes go unchanged.
unsigned char TfEdSaleOrder::HandedOperation(unsigned char Operation)
{
    switch (Operation) {
    case opShipAndInvoiceStock:
    case opShipAndInvoiceFree:
        return opShipAndInvoiceAll;
    case opShipStock:
    case opShipFree:
        return opShipAll;
    case opReturnAndReject:
        return 5;
    default:
        return Operation;
    }
}

// ---- Opening, closing, new records ---------------------------------------------------------------------------------

void TfEdSaleOrder::FormCreate(TObject *Sender)
{
    TfEdBaseSaleDocument::FormCreate(Sender);
    prvCalledBuffer = false;
    // The panels are added only to an empty bar, so they are not doubled when there are some
    // already. The order of the items matters as well as their Tags: ContragentFieldOnChange
    // writes the credit to panel 0 by position 1, so an item put in front of it would receive the
    // credit instead.
    if (!ibFloat || ibFloat->PanelCount() > 0) return;
    // The side panel: the customer (panel 0) and the item of the current line (panel 1); items carry their Tags.
    static constexpr SaleScreenCommands::TPanelItem kCustomer[] = {{"Карта", 0, false, true},
                                                                   {"Разполагаем кредит", 1, false, false},
                                                                   {"Просрочени задълж.", 3, false, false},
                                                                   {"История", 2, false, true},
                                                                   {"Аванс.плащ.(без ДДС)", 4, false, false}};
    SaleScreenCommands::AddSidePanels(ibFloat, kCustomer, SaleScreenCommands::kItemPanel);
}

void TfEdSaleOrder::FormShow(TObject *Sender)
{
    TfEdBaseSaleDocument::FormShow(Sender);
    // An open order, status 0 or Null, shows its status in the normal window colour; with another
    // status the colour is left as the base set it. The dataset must be active, since a closed one
    // would also read as 0.
    if (const TFieldLine *line = FieldLine(QStringLiteral("DocStatus"));
        line && cdsMaster->Active() && int(number(cdsMaster, "DocStatus")) == 0)
        if (auto *combo = dynamic_cast<TControl *>(line->Editor)) combo->SetColor(clWindow);
    // The ledger subject types the order may name, in the combo bound to its LedgerSubjectType.
    if (const TFieldLine *subject = FieldLine(QStringLiteral("LedgerSubjectType")))
        SaleScreenCommands::FillLedgerSubjectTypes(dynamic_cast<TCustomComboBox *>(subject->Editor), cdsMaster);
}

void TfEdSaleOrder::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Handed on: the caller goes to the screen that took the order, so the order's caller is not brought back.
    if (prvCalledBuffer) SetFormCaller(nullptr);
    TfEdBaseSaleDocument::FormClose(Sender, Action);
}

// Source 0 is what cdsMasterAfterInsert gives an order typed on this card, and a Null source reads
// as 0 too, so in both cases the user box is locked. It is set again at each scroll because the
// card can move from one order to another.
void TfEdSaleOrder::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsMasterAfterScroll(DataSet);
    // The order's user is changed only on an order that came from elsewhere.
    if (const TFieldLine *line = FieldLine(QStringLiteral("User_Id")))
        if (auto *edit = dynamic_cast<TControl *>(line->Editor))
            edit->SetEnabled(DataSet->Active() && int(number(DataSet, "Source")) != 0);
}

// Fills a new order after the base has done its part. Except for DocumentType, a value goes only
// into a field that is still Null, so what the base or the opening defaults have set stays. A
// failure is logged and the new record stays open with what it had received by then.
void TfEdSaleOrder::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsMasterAfterInsert(DataSet);
    m_lastLineNo = 0;
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        // An order (DocumentType 1), open, typed here, in the local currency, with line discounts.
        for (const auto &[name, value] : {std::pair<const char *, int>{"DocumentType", 1},
                                          {"DocStatus", 0},
                                          {"Source", 0},
                                          {"CurrencyFactor", 1},
                                          {"AllowLineDiscount", 1},
                                          {"PriceIncludingVAT", 0}})
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetAsInteger(value);
        // Set once more without the Null test: whatever value was there before, a record made on
        // this card is an order.
        if (TField *type = DataSet->FindField(QStringLiteral("DocumentType"))) type->SetAsInteger(1);
        if (TField *user = DataSet->FindField(QStringLiteral("User_Id")); user && user->IsNull())
            user->SetAsString(LocalData.UserId);
        // The company's order sub-type (N_SubDocument kind 4 of the sale side) and its series; a sub-type given
        // (the one chosen for an offer made into an order) brings its own series.
        TField *subType = DataSet->FindField(QStringLiteral("DocSubType_Id"));
        // A sub-type that is already given needs only its series, and the query below is then
        // skipped because the field is not Null. Without one, the company's own sub-type is looked
        // up together with its series.
        if (subType && !subType->IsNull()) takeSubTypeSeries(DataSet);
        if (subType && subType->IsNull() && DM && DM->GetServerMethods()) {
            Variant rows;
            const Variant filter =
                FilterRows()
                    .Where(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                    .And(QStringLiteral("N_SubDocument.SaleOrPurchase"), QStringLiteral("="), 0)
                    .And(QStringLiteral("N_SubDocument.DocumentType"), QStringLiteral("="), 4);
            // One matching sub-type is enough. If the company has several, the first row of the
            // answer is used, and the filter asks for no particular order.
            if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_SubDocument"), QStringLiteral("Id,Series_Id"),
                                                     filter, rows, true) > 0) {
                const QList<QList<Variant>> r = rowsOf(rows);
                if (!r.isEmpty()) {
                    // With the flag raised, SubDocTypeFieldOnChange returns at once, so writing
                    // the sub-type here does not set off the rules meant for a user's choice. The
                    // previous value is put back instead of false, because the insert may itself
                    // run inside an outer fill.
                    const bool filling = pblInFieldChange;
                    pblInFieldChange = true;
                    subType->SetValue(r[0].value(0));
                    if (TField *series = DataSet->FindField(QStringLiteral("Series_Id")); series && series->IsNull())
                        series->SetValue(r[0].value(1));
                    pblInFieldChange = filling;
                }
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrder.cdsMasterAfterInsert"));
    }
}

void TfEdSaleOrder::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterOpen(DataSet);
    m_lastLineNo = 0;
    if (DataSet != cdsDetail || DataSet->IsEmpty()) return;
    const TBookmark at = DataSet->GetBookmark();
    DataSet->DisableControls();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        m_lastLineNo = qMax(m_lastLineNo, int(number(DataSet, "Line_No")));
    DataSet->GotoBookmark(at);
    DataSet->EnableControls();
}

// Gives a new line its keys and defaults, again only where the field is Null. Master_Id is read
// from the header, so the header must have its Id by now; cdsMasterAfterInsert sees to that for a
// new order.
void TfEdSaleOrder::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterInsert(DataSet);
    if (DataSet != cdsDetail) return;
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
        master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
    if (TField *no = DataSet->FindField(QStringLiteral("Line_No")); no && no->IsNull())
        no->SetAsInteger(++m_lastLineNo);
    // Type 1, an item, is the default for a typed line. LoadECOD sets the type itself and uses 0
    // for an article it cannot find.
    if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull()) type->SetAsInteger(1);
}

void TfEdSaleOrder::acSaveExecute(TObject *Sender)
{
    // The line being typed is posted first, so that the totals sent count it; one that cannot be posted stops the
    // save with everything kept.
    if (editing(cdsDetail)) {
        try {
            cdsDetail->Post();
        } catch (const std::exception &e) {
            // The base save is not reached on this path, so the flag has to be set here. Otherwise
            // saveOrder would read the outcome of an earlier save and let the operation go on with
            // an unposted line.
            pblSuccessSave = false;
            // EAbort is the platform's silent exception: the action just stops, with no log entry
            // and no message box. Other errors get both.
            if (!dynamic_cast<const EAbort *>(&e)) {
                TELException(errorText(e), QStringLiteral("TfEdSaleOrder.acSaveExecute"));
                MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
            }
            return;
        }
    }
    TfEdBaseSaleDocument::acSaveExecute(Sender);
}

// An order is not posted itself, so both post commands are emptied here. Its operations go through
// CallSaleOrderBuffer, which hands the order to another screen.
void TfEdSaleOrder::acPostDocumentExecute(TObject *) {}

void TfEdSaleOrder::acPostAndPrintDocumentExecute(TObject *) {}

// ---- Field bindings --------------------------------------------------------------------------------------------

void TfEdSaleOrder::AttachDynamicEvents(TDataSet *DS)
{
    // Binding the fields again ends a reopening that was under way, so the permission to edit a
    // locked order does not carry over to newly attached data.
    pblStatusChange = false;
    TfEdBaseSaleDocument::AttachDynamicEvents(DS);
    SaleScreenCommands::TOwnHandlers own;
    own.PayTerm = TFieldNotifyEvent(this, &TfEdSaleOrder::PayTermOnChange);
    own.Contragent = TFieldNotifyEvent(this, &TfEdSaleOrder::ContragentFieldOnChange);
    own.SubDocType = TFieldNotifyEvent(this, &TfEdSaleOrder::SubDocTypeFieldOnChange);
    own.BusinessGroup = TFieldNotifyEvent(this, &TfEdSaleOrder::BusinessGroupOnChange);
    own.Currency = TFieldNotifyEvent(this, &TfEdSaleOrder::CurrencyOnChange);
    own.PriceIncludingVAT = TFieldNotifyEvent(this, &TfEdSaleOrder::PriceIncudingVATOnChange);
    own.Quantity = TFieldNotifyEvent(this, &TfEdSaleOrder::QuantityOnChange);
    own.Measure = TFieldNotifyEvent(this, &TfEdSaleOrder::MeasureOnChange);
    own.Code = TFieldNotifyEvent(this, &TfEdSaleOrder::CodeOnChange);
    own.LineDiscount = TFieldNotifyEvent(this, &TfEdSaleOrder::LineDiscountOnChange);
    own.LineDiscountAmount = TFieldNotifyEvent(this, &TfEdSaleOrder::LineDiscountAmountOnChange);
    own.QtyPerUnitOfMeasure = TFieldNotifyEvent(this, &TfEdSaleOrder::QtyPerUnitOfMeasureOnChange);
    // The shared binding comes first and receives m_before, the map of the handlers the fields had
    // before. The lambdas below use the same map, so both agree on what counts as the original
    // handler.
    SaleScreenCommands::BindFields(this, DS, own, m_before);
    try {
        auto bindChange = [this, DS](const char *name, void (TfEdSaleOrder::*handler)(TField *)) {
            TField *f = DS->FindField(QString::fromLatin1(name));
            if (!f) return;
            // The original handler is remembered once per field. On a second attach, f->OnChange
            // already holds our own wrapper; storing that as "before" would chain the wrapper to
            // itself and run the handler twice, then three times, and so on.
            if (!m_before.contains(f)) m_before.insert(f, f->OnChange);
            const TFieldNotifyEvent before = m_before.value(f);
            f->OnChange = TFieldNotifyEvent([this, before, handler](TField *Sender) {
                if (before) before(Sender);
                (this->*handler)(Sender);
            });
        };
        // Unlike bindChange, this replaces the field's OnValidate and does not call what was there
        // before.
        auto bindValidate = [this, DS](const char *name, void (TfEdSaleOrder::*handler)(TField *)) {
            if (TField *f = DS->FindField(QString::fromLatin1(name)))
                f->OnValidate = TFieldNotifyEvent([this, handler](TField *Sender) { (this->*handler)(Sender); });
        };
        if (DS == cdsMaster) {
            bindChange("DocStatus", &TfEdSaleOrder::DocStatusOnChange);
        } else if (DS == cdsDetail) {
            // Validation runs before the new value is accepted and the change event after it. So a
            // quantity to ship or to invoice is first checked against the line and only then
            // converted to the base measure. Datasets other than the header and the lines get just
            // the shared bindings.
            bindValidate("Quantity", &TfEdSaleOrder::ValidateQuantity);
            bindValidate("QtyToShip", &TfEdSaleOrder::ValidateQtyToShip);
            bindValidate("QtyToInvoice", &TfEdSaleOrder::ValidateQtyToInvoice);
            bindChange("QtyToShip", &TfEdSaleOrder::QtyToShipOnChange);
            bindChange("QtyToInvoice", &TfEdSaleOrder::QtyToInvoiceOnChange);
            bindChange("ShippedQty", &TfEdSaleOrder::ShippedQtyOnChange);
            bindChange("InvoicedQty", &TfEdSaleOrder::InvoicedQtyOnChange);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrder.AttachDynamicEvents"));
    }
}

// Takes over a new customer: shows the credit, asks whether to re-price the lines, refreshes the
// panel and applies the customer's terms. It does nothing during a calculation or a copy, or when
// the customer was cleared.
void TfEdSaleOrder::ContragentFieldOnChange(TField *)
{
    if (pblInCalcField || pblInCopyData || !cdsMaster->Active() || text(cdsMaster, "Contragent_Id").isEmpty()) return;
    pblInCalcField = true;
    try {
        // The customer's credit (item 1 of the customer's panel): the server's first figure, 0.00 without one.
        QString credit = QStringLiteral("0.00");
        if (DM && DM->GetServerMethods()) {
            Variant out;
            if (DM->GetServerMethods()->GetContragentParams(VarArrayOf({Variant(text(cdsMaster, "Contragent_Id"))}),
                                                            out) >= 0 &&
                VarIsArray(out) && out.Count() > 0)
                credit = FormatFloat(QStringLiteral("0.00"), SafeFloatDef(out[VarArrayLowBound(out)], 0));
        }
        if (ibFloat && ibFloat->PanelCount() > 0 && ibFloat->Panels(0)->ItemCount() > 1)
            ibFloat->Panels(0)->Items(1)->SetTextValue(credit);
        bool rePrice = true;
        // The question is asked only when there are lines to lose prices on; without lines the
        // terms are simply applied. "No" keeps the new customer and the old prices, since rePrice
        // is only passed on to ContragentOnChange.
        if (cdsDetail->Active() && !cdsDetail->IsEmpty())
            rePrice = MessageDlgEx(message("queChangeContragent",
                                           QStringLiteral("При промяна на контрагент ще загубите данните въведени за "
                                                          "цени и отстъпки!\n\rЖелаете да смените цени и отстъпки?")),
                                   mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
        GetPanelDetailsMaster();
        // The flag protected the question and the panel refresh. It is lowered before the shared
        // rule is called, because that rule is handed the flag too and must not start with it
        // already raised.
        pblInCalcField = false;
        ContragentOnChange(cdsMaster, cdsDetail, pblInCalcField, true, rePrice);
    } catch (...) {
        // Without lowering the flag here, an error would leave it raised, and later customer
        // changes would return at the first test of this method.
        pblInCalcField = false;
        throw;
    }
    pblInCalcField = false;
}

// A copy brings its own figures, so the quantity and measure rules stay quiet while it runs;
// ProcessCopyData recalculates the whole order once afterwards.
void TfEdSaleOrder::QuantityOnChange(TField *)
{
    if (pblInCopyData) return;
    SaleQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, true, QStringLiteral("Contragent_Id"));
}

void TfEdSaleOrder::MeasureOnChange(TField *)
{
    if (pblInCopyData) return;
    SaleMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, true, QStringLiteral("Contragent_Id"));
}

// Fills and prices the line from its code. The test on pblInFieldChange is what lets LoadECOD keep
// an unknown EAN in Code without an item being looked for. The line must be in edit or insert, so
// a value set outside typing has no effect here. During a data import the side panel is not asked
// again for each line.
void TfEdSaleOrder::CodeOnChange(TField *Sender)
{
    if (pblInFieldChange || pblInCopyData || !Sender || !editing(Sender->DataSet())) return;
    SaleDetailCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, true,
                           QStringLiteral("Contragent_Id"));
    if (!pblShowOption.Contains(so_ImportData)) GetPanelDetails();
}

void TfEdSaleOrder::SubDocTypeFieldOnChange(TField *)
{
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleSubDocTypeOnChange(cdsMaster, cdsDetail, pblInCalcField, true, true);
}

void TfEdSaleOrder::PayTermOnChange(TField *)
{
    // Where the header has no DueDate there is nothing for the payment term to work out.
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active() || !cdsMaster->FindField(QStringLiteral("DueDate")))
        return;
    SalePayTermOnChange(cdsMaster);
}

void TfEdSaleOrder::BusinessGroupOnChange(TField *)
{
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleBusinessGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdSaleOrder::CurrencyOnChange(TField *)
{
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleCurrencyOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdSaleOrder::PriceIncudingVATOnChange(TField *)
{
    SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
}

// The discount rule applies to a line being typed. It stops when code fills the fields or when the
// line is not in edit; the copy flag is not tested here, unlike in the two handlers below.
void TfEdSaleOrder::LineDiscountOnChange(TField *Sender)
{
    if (pblInFieldChange || !Sender || !editing(Sender->DataSet())) return;
    TfEdBaseSaleDocument::LineDiscountOnChange(Sender);
}

void TfEdSaleOrder::LineDiscountAmountOnChange(TField *Sender)
{
    if (pblInFieldChange || pblInCopyData || !Sender || !editing(Sender->DataSet())) return;
    SaleLineDiscAmntOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdSaleOrder::QtyPerUnitOfMeasureOnChange(TField *Sender)
{
    if (pblInFieldChange || pblInCopyData || !Sender || !editing(Sender->DataSet())) return;
    SaleQtyPerUnitOfMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

// Locking the order, status 1, records the moment in AutoOrderStartDate. Other statuses are
// ignored, so reopening the order to 0 leaves the old stamp in place until the next lock
// overwrites it.
void TfEdSaleOrder::DocStatusOnChange(TField *Sender)
{
    if (!Sender || Sender->IsNull() || Sender->AsInteger() != 1) return;
    if (!editing(cdsMaster)) cdsMaster->Edit();
    if (TField *stamp = cdsMaster->FindField(QStringLiteral("AutoOrderStartDate"))) stamp->SetAsDateTime(Now());
}

// Keeps the quantity to ship in step while the line is untouched: typing 10 sets QtyToShip to 10.
// Once 4 are shipped, a change from 10 to 12 leaves QtyToShip as it was, because the user may have
// planned it. Both checks follow, since a changed order quantity can make either the planned
// shipment or the planned invoice too large.
void TfEdSaleOrder::ValidateQuantity(TField *Sender)
{
    TDataSet *line = Sender->DataSet();
    // A line nothing was done with yet ships what it orders.
    if (number(line, "InvoicedQty") == 0 && number(line, "ShippedQty") == 0 && number(line, "ReturnedQty") == 0 &&
        number(line, "RejectedQty") == 0)
        if (TField *toShip = line->FindField(QStringLiteral("QtyToShip"))) {
            if (!editing(line)) line->Edit();
            // This assignment runs the validation and change handlers of QtyToShip itself, so its
            // base quantity follows without being set here.
            toShip->SetValue(Sender->Value());
        }
    SaleValidateQuantityShipped(cdsMaster, line, pblInCalcField);
    SaleValidateQuantityInvoiced(cdsMaster, line, pblInCalcField);
}

void TfEdSaleOrder::ValidateQtyToShip(TField *Sender)
{
    SaleValidateQuantityShipped(cdsMaster, Sender->DataSet(), pblInCalcField);
}

void TfEdSaleOrder::ValidateQtyToInvoice(TField *Sender)
{
    SaleValidateQuantityInvoiced(cdsMaster, Sender->DataSet(), pblInCalcField);
}

// This handler and the three after it differ only in the field they are bound to; CalcBaseQuantity
// learns from Sender which quantity changed. The calculation flag is passed along with it.
void TfEdSaleOrder::QtyToShipOnChange(TField *Sender)
{
    CalcBaseQuantity(Sender, pblInCalcField);
}

void TfEdSaleOrder::QtyToInvoiceOnChange(TField *Sender)
{
    CalcBaseQuantity(Sender, pblInCalcField);
}

void TfEdSaleOrder::ShippedQtyOnChange(TField *Sender)
{
    CalcBaseQuantity(Sender, pblInCalcField);
}

void TfEdSaleOrder::InvoicedQtyOnChange(TField *Sender)
{
    CalcBaseQuantity(Sender, pblInCalcField);
}

// ---- Shared commands -------------------------------------------------------------------------------------------

int TfEdSaleOrder::SetSelectorAction(TField *Sender)
{
    // The base decides first, and a negative answer already means the selector must not open, so
    // the customer is not asked about in that case.
    const int result = TfEdBaseSaleDocument::SetSelectorAction(Sender);
    try {
        if (result < 0 || !Sender || Sender->DataSet() != cdsMaster || pblInCopyData) return result;
        const QString name = Sender->FieldName();
        // The customer can be chosen through the id or through the code field, so both names
        // count. Field names are compared without regard to case.
        if (name.compare(QLatin1String("Contragent_Id"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) != 0)
            return result;
        // A first line still being typed leaves the dataset empty but already holds data, so the
        // question is asked for it as well.
        if (!cdsDetail->Active() || (cdsDetail->IsEmpty() && !editing(cdsDetail))) return result;
        // Here "No" returns -1 and stops the choice of a customer altogether. That differs from
        // the same question in ContragentFieldOnChange, where the customer has already changed and
        // "No" only spares the prices.
        if (MessageDlgEx(message("queChangeContragent",
                                 QStringLiteral("При промяна на контрагент ще загубите данните въведени за цени и "
                                                "отстъпки!\n\rЖелаете да смените цени и отстъпки?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return -1;
    } catch (const EAbort &) {
        // An abort must reach the caller, or the action it was meant to stop would go on. Other
        // errors are logged, and the base's answer is returned.
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrder.SetSelectorAction"));
    }
    return result;
}

void TfEdSaleOrder::GetPrintDocument(Variant &Result)
{
    TfEdBaseSaleDocument::GetPrintDocument(Result);
    SaleScreenCommands::GetPrintDocument(cdsMaster, Result);
}

bool TfEdSaleOrder::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // A question about inserting alone does not depend on the status: a new order may be started
    // while a locked one is shown.
    if (!CheckEdit && !CheckDelete) return CheckInsert;
    TField *status = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("DocStatus")) : nullptr;
    // The status the order has on the server: a lock being typed is saved with the rest of the order.
    const Variant value = status && cdsMaster->State() == dsEdit ? status->OldValue()
        : status                                                 ? status->Value()
                                                                 : Variant::Null();
    // Open means status 0, Null, or a reopening under way; a dataset without the field, or a value
    // that is no number, counts as locked. For example, a user who changes the status from 0 to 1
    // may still save, because the old value 0 is tested. After the save the value is 1 and the
    // order is closed to changes.
    const bool open = status && (value.IsNull() || VarToIntDef(value, -1) == 0 || pblStatusChange);
    // The grid follows the same answer. This is a side effect of asking, so the grid's state is
    // brought up to date whenever editing or deleting is checked.
    if (dbgDetail) dbgDetail->SetReadOnly(!open);
    return open && TfEdBaseSaleDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}

void TfEdSaleOrder::CalcLinesDisc()
{
    SaleScreenCommands::CalcLinesDisc(this);
}

bool TfEdSaleOrder::DoRecalcDocument()
{
    // The group totals are spread over their lines first, because the recalculation after it works
    // from the lines as they then stand.
    CalcLinesDisc();
    return TfEdBaseSaleDocument::DoRecalcDocument();
}

bool TfEdSaleOrder::ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                                    bool AlwaysAppend, Variant *DetailFilter)
{
    const bool copied =
        TfEdBaseSaleDocument::ProcessCopyData(SrcDocId, TemplateId, SrcFormId, OnlyLines, AlwaysAppend, DetailFilter);
    // The field handlers keep quiet during a copy, so what they would have done is made up for
    // here: the series of the copied sub-type and the totals of the order. A copy that failed gets
    // neither.
    if (copied) {
        takeSubTypeSeries(cdsMaster);
        DoRecalcDocument();
    }
    return copied;
}

void TfEdSaleOrder::takeSubTypeSeries(TDataSet *DataSet)
{
    TField *series = DataSet ? DataSet->FindField(QStringLiteral("Series_Id")) : nullptr;
    const QString subType = text(DataSet, "DocSubType_Id");
    // Works only for a header that has a sub-type and no series yet, so a series that was chosen
    // or copied is not replaced. It is called for a new order and after a copy.
    if (!series || !series->IsNull() || subType.isEmpty() || !DM || !DM->GetServerMethods()) return;
    try {
        Variant value;
        if (DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("N_SubDocument"), QStringLiteral("Series_Id"),
                FilterRows()
                    .Where(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                    .And(QStringLiteral("N_SubDocument.Id"), QStringLiteral("="), subType),
                value, false) <= 0)
            return;
        // The value may come wrapped in one or more arrays, so the first element is taken until a
        // plain value is left: [["S1"]] becomes ["S1"] and then "S1". An empty array ends the loop
        // as well and is read as no series.
        while (VarIsArray(value) && VarArrayHighBound(value) >= VarArrayLowBound(value))
            value = Variant(value[VarArrayLowBound(value)]);
        const QString id = VarIsArray(value) ? QString() : VarToStr(value).trimmed();
        if (id.isEmpty()) return;
        const bool filling = pblInFieldChange;
        pblInFieldChange = true;
        // A record in browse state must be put in edit before it can be written. A new record is
        // already in insert state and is left so.
        if (DataSet->State() == dsBrowse) DataSet->Edit();
        series->SetAsString(id);
        pblInFieldChange = filling;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrder.takeSubTypeSeries"));
    }
}

void TfEdSaleOrder::GetPanelDetailsMaster()
{
    // The base fills the customer's panel first; the advance payment is then shown on top of it.
    TfEdBaseSaleDocument::GetPanelDetailsMaster();
    SaleScreenCommands::ShowContragentAdvancePayment(this);
}

void TfEdSaleOrder::acSetCurrencyFactorExecute(TObject *)
{
    SaleScreenCommands::SetCurrencyFactor(this);
}

void TfEdSaleOrder::acAddPackageExecute(TObject *)
{
    SaleScreenCommands::AddPackage(this);
}

void TfEdSaleOrder::btnFunctionClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// ---- Delete, reopen, purchase orders --------------------------------------------------------------------------------

void TfEdSaleOrder::acDeleteRecordExecute(TObject *Sender)
{
    // -1 stands for a status not known: no answer, or not exactly one row. The status is read from
    // the server and not from the screen, because another user may have locked the order since it
    // was opened here. Only status 1 refuses the deletion; the other cases go on to the base's
    // command.
    int status = -1;
    try {
        Variant rows;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("D_SaleHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_SaleHeader.Id"), QStringLiteral("="), text(cdsMaster, "Id"));
        if (DM && DM->GetServerMethods() &&
            DM->GetServerMethods()->RequestValue(0, QStringLiteral("D_SaleHeader"), QStringLiteral("DocStatus"), filter,
                                                 rows, true) == 1) {
            const QList<QList<Variant>> r = rowsOf(rows);
            if (r.size() == 1) status = VarToIntDef(r[0].value(0), -1);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrder.acDeleteRecordExecute"));
    }
    if (status == 1) {
        MessageDlgEx(message("msg_SaleOrderDocStatus",
                             QStringLiteral("Поръчката е заключена и не може да бъде "
                                            "изтрита!")),
                     mtWarning, MsgButtons({mbOK}), HelpContext());
        // The refresh brings in the lock that the screen may not have shown yet.
        acRefresh->Execute();
        return;
    }
    TfEdBaseSaleDocument::acDeleteRecordExecute(Sender);
}

void TfEdSaleOrder::acUnLockOrderExecute(TObject *)
{
    // Reopening needs the right to edit properties, not just the right to edit orders. This
    // refusal is thrown before the try block, so it goes to the caller and not to the message at
    // the end of the method.
    if (!pblFormRights.EditPropsRight) {
        QString t = message("err_EditPropsRightNotAllowed",
                            QStringLiteral("Текущият потребител няма права за редакция на реквизити за форма с код : "
                                           "%s."));
        t.replace(QLatin1String("%s"), QString::number(pblForm_Id));
        throw Exception(t + QStringLiteral("\r\n") +
                        message("inf_CallSystemAdministrator",
                                QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на "
                                               "проблема!")));
    }
    // While this flag is raised, CheckDataModification treats a locked order as open; without it
    // neither the edit nor the save would be allowed. It is lowered after success and after a
    // caught failure, so the exception to the lock lasts for this one save.
    pblStatusChange = true;
    try {
        if (TField *status = cdsMaster->FindField(QStringLiteral("DocStatus"))) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            status->SetAsInteger(0);
            // A save that did not succeed is turned into an exception, so it ends in the same log
            // entry and message as other failures, and no success is reported.
            if (!saveOrder(this)) throw Exception(QStringLiteral("Поръчката не е записана."));
            MessageDlgEx(message("msg_OperSuccess", QStringLiteral("Операцията приключи успешно !")), mtInformation,
                         MsgButtons({mbOK}), HelpContext());
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrder.acUnLockOrderExecute"));
        MessageDlgEx(message("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !")), mtInformation,
                     MsgButtons({mbOK}), HelpContext());
    }
    pblStatusChange = false;
    UpdateActionState();
}

void TfEdSaleOrder::acShowPurchOrderExecute(TObject *)
{
    // The list is limited to purchase order lines made for this order's number and for the item of
    // the current line, so the result depends on which line the cursor is on.
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("dv_PurchOrderDetail.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("dv_PurchOrderDetail.DetailDocumentNo"), QStringLiteral("="),
                 text(cdsMaster, "DocumentNo"))
            .And(QStringLiteral("dv_PurchOrderDetail.Item_Id"), QStringLiteral("="), text(cdsDetail, "Code"));
    RequestForm(kPurchOrderLinesFormId, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr,
                TDefaultValues(), this, this);
}

// ---- Operations -------------------------------------------------------------------------------------------------

void TfEdSaleOrder::acShipmentExecute(TObject *)
{
    const int option = DoShowSelectOptionsForm(this,
                                               message("str_ShipOptions",
                                                       QStringLiteral("Свободни количества,Налични количества,"
                                                                      "Количества по поръчка")),
                                               0, message("str_Shipment", QStringLiteral("Експедиране")));
    // The place in this array must match the order of the comma-separated choices above: 0 free
    // quantities, 1 quantities in stock, 2 quantities as ordered. An answer outside 0 to 2 starts
    // nothing. Changing the text of str_ShipOptions means changing this order with it.
    const unsigned char codes[] = {opShipFree, opShipStock, opShipAll};
    if (option >= 0 && option < 3) CallSaleOrderBuffer(codes[option]);
}

void TfEdSaleOrder::acReturnExecute(TObject *)
{
    if (confirmed(this, "que_ConfirmReturnOrder", QStringLiteral("Сигурни ли сте, че желаете да върнете поръчката?")))
        CallSaleOrderBuffer(opReturn);
}

void TfEdSaleOrder::acRejectExecute(TObject *)
{
    if (confirmed(this, "que_ConfirmRejectOrder", QStringLiteral("Сигурни ли сте, че желаете да откажете поръчката?")))
        CallSaleOrderBuffer(opReject);
}

void TfEdSaleOrder::acInvoiceExecute(TObject *)
{
    if (confirmed(this, "que_ConfirmInvoiceOrder",
                  QStringLiteral("Сигурни ли сте, че желаете да фактурирате поръчката?")))
        CallSaleOrderBuffer(opInvoice);
}

void TfEdSaleOrder::acReturnAndRejectExecute(TObject *)
{
    if (confirmed(this, "que_ConfirmReturnAndRejectOrder",
                  QStringLiteral("Сигурни ли сте, че желаете да върнете и откажете поръчката?")))
        CallSaleOrderBuffer(opReturnAndReject);
}

void TfEdSaleOrder::acShipAndInvoiceExecute(TObject *)
{
    // The confirmation comes first and the choice of quantities second; a refusal ends the command
    // before the choice is shown.
    if (!confirmed(this, "que_ConfirmShipInvoiceOrder",
                   QStringLiteral("Сигурни ли сте, че желаете да експедирате и фактурирате поръчката?")))
        return;
    const int option = DoShowSelectOptionsForm(this,
                                               message("str_ShipOptions",
                                                       QStringLiteral("Свободни количества,Налични количества,"
                                                                      "Количества по поръчка")),
                                               0, message("str_Shipment", QStringLiteral("Експедиране")));
    // The same three choices as for a plain shipment, in the same order, but with the codes that
    // also invoice.
    const unsigned char codes[] = {opShipAndInvoiceFree, opShipAndInvoiceStock, opShipAndInvoiceAll};
    if (option >= 0 && option < 3) CallSaleOrderBuffer(codes[option]);
}

// Asks the stock of the order's items in one query and returns it by item code. The walk moves the
// cursor of the lines and does not put it back; the caller has disabled the controls and starts
// again from the first line.
QHash<QString, double> TfEdSaleOrder::itemStock()
{
    QHash<QString, double> stock;
    QStringList codes;
    for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next())
        if (int(number(cdsDetail, "Type")) == 1 && !text(cdsDetail, "Code").isEmpty())
            codes << QuotedStr(text(cdsDetail, "Code"));
    if (codes.isEmpty() || !DM || !DM->GetServerMethods()) return stock;
    // An item that stands on several lines is asked for once. The codes are quoted with QuotedStr
    // as they are collected, because they become part of the text of an IN list.
    codes.removeDuplicates();
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("G_LItemEntry_0.sLevel"), QStringLiteral("="), 3)
            .And(QStringLiteral("G_LItemEntry_0.fComp_id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("G_LItemEntry_0.fBusinessGroup_Id"), QStringLiteral("="), LocalData.BGId)
            .And(QStringLiteral("G_LItemEntry_0.fItem_Id"), QStringLiteral("IN"),
                 QStringLiteral("(") + codes.join(QLatin1Char(',')) + QStringLiteral(")"));
    Variant rows;
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("G_LItemEntry_0"),
                                             QStringLiteral("RTrim(fItem_Id) fItem_Id,sQuantity"), filter, rows,
                                             true) <= 0)
        return stock;
    for (const QList<Variant> &r : rowsOf(rows)) {
        // The keys are trimmed and in upper case, and CallSaleOrderBuffer looks them up the same
        // way. A code "ab1 " on one side and "AB1" on the other still meet. If the item appears in
        // several rows, the first one counts.
        const QString code = VarToStr(r.value(0)).trimmed().toUpper();
        if (!stock.contains(code)) stock.insert(code, SafeFloatDef(r.value(1), 0));
    }
    return stock;
}

// Runs one operation on the order from start to end: save, work out the quantities, save again,
// find a template, hand over and close. Each step that fails stops the rest and leaves the card
// open. The operation itself is posted by the screen that takes over, not here.
void TfEdSaleOrder::CallSaleOrderBuffer(unsigned char Operation)
{
    try {
        // The order has to be stored before anything is worked out, and a refused save ends the
        // operation here with the typed data still on the card.
        if (!saveOrder(this)) return;
        // The quantities the operation takes, line by line, quietly.
        const TNotifyEvent masterState = dsMaster->OnStateChange, lineState = dsDetail->OnStateChange;
        const TDataSetNotifyEvent afterEdit = cdsDetail->AfterEdit;
        // The event handlers are taken off so that putting each line in edit and posting it does
        // not set off the screen's reactions. They were copied just before, and restore puts them
        // back on the normal path and on the error path alike.
        dsMaster->OnStateChange = TNotifyEvent();
        dsDetail->OnStateChange = TNotifyEvent();
        cdsDetail->AfterEdit = TDataSetNotifyEvent();
        ::Screen()->SetCursor(crHourGlass);
        cdsDetail->DisableControls();
        auto restore = [&] {
            dsMaster->OnStateChange = masterState;
            dsDetail->OnStateChange = lineState;
            cdsDetail->AfterEdit = afterEdit;
            cdsDetail->EnableControls();
            ::Screen()->SetCursor(crDefault);
        };
        try {
            // The server is asked for stock only when the operation is limited by it; the other
            // operations get an empty table. An item missing from the table counts as 0 in stock,
            // so nothing of it is taken.
            const QHash<QString, double> stock =
                Operation == opShipStock || Operation == opShipAndInvoiceStock ? itemStock() : QHash<QString, double>();
            for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                const double q = CalculatedQuantity(
                    Operation, int(number(cdsDetail, "Type")), number(cdsDetail, "Quantity"),
                    number(cdsDetail, "ShippedQty"), number(cdsDetail, "InvoicedQty"), number(cdsDetail, "RejectedQty"),
                    number(cdsDetail, "FreeQty"), stock.value(text(cdsDetail, "Code").toUpper(), 0.0));
                cdsDetail->Edit();
                cdsDetail->FieldByName(QStringLiteral("CalculatedQTY"))->SetAsFloat(q);
                cdsDetail->Post();
            }
        } catch (...) {
            restore();
            throw;
        }
        restore();
        const unsigned char handed = HandedOperation(Operation);
        // This second save is needed for the handover: the lines are filtered by the CalculatedQTY
        // stored on the server, so unsaved quantities would not be seen and the previous
        // operation's would be used.
        if (!saveOrder(this)) return;

        // The buffer takes the order by its template; while it has none, an invoicing goes to a new sale document.
        int target = kOrderBufferFormId;
        // Asked quietly, because a second template may still be tried. The message about a missing
        // template is shown once, after both attempts.
        QString templateId = copyTemplate(kOrderBufferFormId, true);
        // Tested on the handed code, so the stock and free variants of shipping with invoice count
        // as invoicing too. A plain shipment, return or rejection has no such second way and ends
        // with the message.
        const bool invoices = handed == opInvoice || handed == opShipAndInvoiceAll;
        if (templateId.isEmpty() && invoices) {
            target = kSaleDocumentFormId;
            templateId = copyTemplate(kSaleDocumentFormId, true);
        }
        if (templateId.isEmpty()) {
            const QString t = missingTemplateText();
            MessageDlgEx(t, mtError, MsgButtons({mbOK}), HelpContext());
            TELException(t, QStringLiteral("TfEdSaleOrder.CallSaleOrderBuffer"));
            return;
        }
        TCustomForm *opened = nullptr;
        // The buffer is opened normally and learns the operation through a default value; the sale
        // document is opened on a new record and needs no operation code. Both belong to the
        // Application and not to this card, because the card closes below and would take a form it
        // owns with it.
        if (target == kOrderBufferFormId) {
            TDefaultValues defaults;
            defaults.append({QStringLiteral("Operation"), Variant(int(handed))});
            opened = handOver(target, templateId, {so_Normal}, defaults, Application(), GetFormCaller());
        } else {
            opened = handOver(target, templateId, {so_NewRecord}, TDefaultValues(), Application(), GetFormCaller());
        }
        // No screen opened, so the order stays open. Its calculated quantities are already saved
        // but are worked out afresh by the next operation.
        if (!opened) return;
        // The flag must be set before Close, because FormClose reads it to drop the order's
        // caller. That caller has already been given to the new screen, which is brought to the
        // front last, when the closing is done.
        prvCalledBuffer = true;
        Close();
        opened->BringToFront();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrder.CallSaleOrderBuffer"));
        MessageDlgEx(message("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !")) +
                         QLatin1Char(' ') + errorText(e),
                     mtError, MsgButtons({mbOK}), HelpContext());
    }
}

QString TfEdSaleOrder::copyTemplate(int TargetFormId, bool Quiet)
{
    if (!DM || !DM->GetServerMethods()) return QString();
    Variant found;
    const int n = DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
        FilterRows()
            .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
            .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="), Variant(TargetFormId))
            .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
        found, true);
    // Exactly one template must match the source form, the target form and the company. With none
    // or with two the result is empty, because there would be no telling which one to use. Quiet
    // leaves the message to the caller.
    const QList<QList<Variant>> rows = n == 1 ? rowsOf(found) : QList<QList<Variant>>();
    const QString id = rows.size() == 1 ? VarToStr(rows[0].value(0)).trimmed() : QString();
    if (id.isEmpty() && !Quiet) {
        const QString t = missingTemplateText();
        MessageDlgEx(t, mtError, MsgButtons({mbOK}), HelpContext());
        TELException(t, QStringLiteral("TfEdSaleOrder.copyTemplate"));
    }
    return id;
}

// Opens the target screen, finds it, copies the order into it and gives it its next caller.
// Returns null when no screen opened, and in that case nothing was copied.
TCustomForm *TfEdSaleOrder::handOver(int TargetFormId, const QString &TemplateId, const TShowOption &Options,
                                     const TDefaultValues &Defaults, TComponent *Owner, TCustomForm *NextCaller)
{
    const QString orderId = text(cdsMaster, "Id");
    RequestForm(TargetFormId, Options, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, Defaults, Owner,
                this);
    TCustomForm *opened = nullptr;
    // RequestForm's result is not used here; the new screen is recognised by having this card as
    // its caller. The search runs from the end of the form list, so if an earlier screen was also
    // opened from this order, the later entry is found first.
    for (int i = ::Screen()->FormCount() - 1; i >= 0 && !opened; --i)
        if (auto *b = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i)); b && b->GetFormCaller() == this)
            opened = ::Screen()->Forms(i);
    auto *b = dynamic_cast<IBaseIntf *>(opened);
    if (!b) return nullptr;
    // The buffer and the sale document take only the lines the operation takes something of.
    Variant lines = FilterRows()
                        .Where(QStringLiteral("D_SaleLine.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                        .And(QStringLiteral("D_SaleLine.Master_Id"), QStringLiteral("="), orderId)
                        .And(QStringLiteral("D_SaleLine.CalculatedQTY"), QStringLiteral(">"), 0);
    // The line filter goes only to the two targets of an operation. An advance payment is made
    // without working out quantities, so filtering by CalculatedQTY would pick lines by figures
    // left from an earlier operation.
    b->ProcessCopyData(orderId, TemplateId, pblForm_Id, false, true,
                       TargetFormId == kSaleDocumentFormId || TargetFormId == kOrderBufferFormId ? &lines : nullptr);
    // The caller is replaced only now, because the search above depends on it being this card. The
    // operations pass on the order's own caller, as the order closes; the advance payment passes
    // none.
    b->SetFormCaller(NextCaller);
    b->UpdateActionState();
    return opened;
}

void TfEdSaleOrder::acGenerateAdvancePaymentExecute(TObject *)
{
    try {
        // Not quiet: copyTemplate itself shows and logs the message, so an empty result just ends
        // the command.
        const QString templateId = copyTemplate(kAdvancePaymentFormId, false);
        if (templateId.isEmpty()) return;
        TDefaultValues defaults;
        TDefaultValue line;
        // The order's number is sent along as the default for Description2 in the dataset with
        // index 1, which ties the advance payment to the order in readable form.
        line.CdsIndex = 1;
        line.FieldName = QStringLiteral("Description2");
        line.Value = Variant(text(cdsMaster, "DocumentNo"));
        defaults.append(line);
        // Here the order stays open and owns the new screen, unlike in CallSaleOrderBuffer, where
        // the order closes after the handover.
        if (TCustomForm *opened = handOver(kAdvancePaymentFormId, templateId, {so_NewRecord}, defaults, this, nullptr))
            opened->BringToFront();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrder.acGenerateAdvancePaymentExecute"));
    }
}

// ---- ECOD order files --------------------------------------------------------------------------------------------

void TfEdSaleOrder::acLoadOrderECODExecute(TObject *)
{
    // A file name already set on the card is used without asking; the dialog is shown only when
    // there is none, and cancelling it ends the command.
    QString file = ECODFileName;
    if (file.isEmpty()) {
        TFileDialogRequest request;
        request.DefaultExt = QStringLiteral("xml");
        request.Filter = QStringLiteral("XML Files (*.xml)|*.xml");
        request.Title = QStringLiteral("Въведете име на файл");
        if (!UIService()->OpenFileDialog(request)) return;
        file = request.FileName;
    }
    QFile f(file);
    QByteArray content;
    // A file that cannot be opened leaves the content empty, which LoadECOD reports as a file
    // without order data, so no separate message is needed here.
    if (f.open(QIODevice::ReadOnly)) content = f.readAll();
    LoadECOD(content);
}

// Reads an order file into the card: the header fields, the customer when the order has none, then
// one line per entry. Returns true when the lines were all taken, even if some quantities had to
// be read as 0. The result is not saved here; it stays on the card for the user to check and save.
bool TfEdSaleOrder::LoadECOD(const QByteArray &Content)
{
    ECODBadQuantities.clear();
    bool ok = false;
    try {
        QDomDocument doc;
        if (Content.trimmed().isEmpty() || !doc.setContent(Content) || doc.documentElement().isNull()) {
            // Nothing of the order is touched: what was typed stays, and the card stays open.
            MessageDlgEx(
                message("err_ECODLoadXMLDataFromFile", QStringLiteral("Файлът не съдържа данни за ECOD поръчка!")),
                mtError, MsgButtons({mbOK}), HelpContext());
            return false;
        }
        if (!editing(cdsMaster)) acEditRecord->Execute();
        // If the edit command did not bring the order into edit, for instance because it is
        // locked, the load stops here. The abort is caught at the end of this method, so the user
        // gets the failure message and the result is false.
        if (!editing(cdsMaster)) Abort();
        // The file may have Document-Order as its root or one level below it. If it is in neither
        // place the element is null, the header is then null too, and the missing header is
        // reported.
        QDomElement order = doc.documentElement();
        if (order.tagName() != QLatin1String("Document-Order"))
            order = order.firstChildElement(QStringLiteral("Document-Order"));
        const QDomElement header = order.firstChildElement(QStringLiteral("Order-Header"));
        if (header.isNull())
            throw Exception(message("err_ECODLoadXMLHeaderInfo",
                                    QStringLiteral("Във файла липсва заглавна част на поръчката (Order-Header)!")));
        // Both dates are read before the first field is written, so a bad date leaves the header
        // as it was.
        const Variant orderDate = fileDate(childText(header, "OrderDate"));
        const Variant deliveryDate = fileDate(childText(header, "ExpectedDeliveryDate"));
        cdsMaster->FieldByName(QStringLiteral("ContragentOrderNo"))->SetAsString(childText(header, "OrderNumber"));
        cdsMaster->FieldByName(QStringLiteral("OrderDate"))->SetValue(orderDate);
        cdsMaster->FieldByName(QStringLiteral("RequestedDeliveryDate"))->SetValue(deliveryDate);
        cdsMaster->FieldByName(QStringLiteral("Comment"))->SetAsString(childText(header, "Remarks"));

        // A customer already on the order is kept; the file's parties are then not looked at and
        // may even be missing.
        if (text(cdsMaster, "Contragent_Id").isEmpty()) {
            const QDomElement parties = order.firstChildElement(QStringLiteral("Order-Parties"));
            if (parties.isNull())
                throw Exception(message("err_ECODLoadXMLPartiesInfo",
                                        QStringLiteral("Във файла липсват участниците в поръчката (Order-Parties)!")));
            const QString buyer = childText(parties.firstChildElement(QStringLiteral("Buyer")), "ILN");
            const QString point = childText(parties.firstChildElement(QStringLiteral("DeliveryPoint")), "ILN");
            // Either number may be absent, but one that is present must be all digits, since both
            // are put into the text of the call. With a buyer such as "12-34" the lookup is
            // skipped, and the load ends with the message that no customer was found.
            if ((buyer.isEmpty() || digitsOnly(buyer)) && (point.isEmpty() || digitsOnly(point)) && DM &&
                DM->GetServerMethods()) {
                Variant rows;
                const QString call = QStringLiteral("fn_GetCntrByGlobalLocationNo(%1,%2,%3)")
                                         .arg(QuotedStr(LocalData.CompanyID), QuotedStr(buyer), QuotedStr(point));
                if (DM->GetServerMethods()->RequestValue(0, call, QStringLiteral("Contragent_Id,DeliveryAddress_Id"),
                                                         Variant::Null(), rows, true) == 1) {
                    const QList<QList<Variant>> r = rowsOf(rows);
                    if (r.size() == 1) {
                        const QString contragent = VarToStr(r[0].value(0)).trimmed();
                        const QString address = VarToStr(r[0].value(1)).trimmed();
                        // Setting the customer runs ContragentFieldOnChange with its terms and
                        // prices. The delivery address is written after it, so the address found
                        // for the file's delivery point is the last one set.
                        if (!contragent.isEmpty())
                            cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(contragent);
                        if (!address.isEmpty())
                            cdsMaster->FieldByName(QStringLiteral("DeliveryAddress_ID"))->SetAsString(address);
                    }
                }
            }
        }
        // Without a customer the lines could not be priced or matched to the buyer's codes, so the
        // load ends before the first line. The header fields already taken from the file stay in
        // the unsaved order.
        if (text(cdsMaster, "Contragent_Id").isEmpty()) {
            MessageDlgEx(message("err_NoContragentByEcode",
                                 QStringLiteral("Не е намерен контрагент по глобалния "
                                                "номер на местоположение от файла!")),
                         mtWarning, MsgButtons({mbOK}), HelpContext());
            return false;
        }
        // The contragent's code, as the lines' lookup names the buyer's own codes by it.
        QString contragentCode = text(cdsMaster, "N_Contragent_Code");
        // The code field on the card may still be empty after the id was set, so the code is then
        // read from the server. If that gives nothing either, the items are looked up with an
        // empty code.
        if (contragentCode.isEmpty() && DM && DM->GetServerMethods()) {
            Variant code;
            if (DM->GetServerMethods()->RequestValue(
                    0, QStringLiteral("N_Contragent"), QStringLiteral("Code"),
                    FilterRows()
                        .Where(QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                        .And(QStringLiteral("N_Contragent.Id"), QStringLiteral("="), text(cdsMaster, "Contragent_Id")),
                    code, false) > 0)
                contragentCode = VarToStr(VarIsArray(code) ? code[VarArrayLowBound(code)] : code).trimmed();
        }

        const QDomElement lines = order.firstChildElement(QStringLiteral("Order-Lines"));
        if (lines.isNull())
            throw Exception(message("err_ECODLoadXMLLinesInfo",
                                    QStringLiteral("Във файла липсват редове на поръчката (Order-Lines)!")));
        for (QDomElement l = lines.firstChildElement(); !l.isNull(); l = l.nextSiblingElement()) {
            const QDomElement item = l.firstChildElement(QStringLiteral("Line-Item"));
            const QString ean = childText(item, "EAN");
            const QString qtyText = childText(item, "OrderedQuantity");
            const QString buyerCode = childText(item, "BuyerItemCode");
            bool isNumber = false;
            // A decimal comma is accepted: "12,5" becomes 12.5. The comma is then a decimal sign
            // throughout, so "1,250" is read as 1.25 and not as 1250.
            double qty = QLocale::c().toDouble(QString(qtyText).replace(QLatin1Char(','), QLatin1Char('.')), &isNumber);
            if (!isNumber) {
                qty = 0;
                // The line is still loaded, with quantity 0, and the pair is noted for the warning
                // at the end. The form EAN, colon, blank, quoted text is taken apart again there,
                // so the two places must change together.
                ECODBadQuantities << QStringLiteral("%1: \"%2\"").arg(ean, qtyText);
            }
            QString itemId;
            if (digitsOnly(ean) && DM && DM->GetServerMethods()) {
                Variant rows;
                const QString call =
                    QStringLiteral("fn_GetItemByEAN(%1,%2,%3)")
                        .arg(QuotedStr(LocalData.CompanyID), QuotedStr(ean), QuotedStr(contragentCode));
                // The item counts as found only when the EAN leads to exactly one row. Otherwise
                // the line takes the second branch below and is kept as text.
                if (DM->GetServerMethods()->RequestValue(0, call, QStringLiteral("Item_Id"), Variant::Null(), rows,
                                                         true) == 1) {
                    const QList<QList<Variant>> r = rowsOf(rows);
                    if (r.size() == 1) itemId = VarToStr(r[0].value(0)).trimmed();
                }
            }
            if (!itemId.isEmpty()) {
                // Raised before the code is set and lowered at the end of the method, after an
                // error too. The two early returns above come before this point.
                pblSelectorWithoutLike = true;
                cdsDetail->Append();
                // The order of these three matters: the type says the code is an item, the code
                // fills and prices the line through CodeOnChange, and the quantity then works on a
                // line that knows its item.
                cdsDetail->FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
                cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(itemId);
                cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(qty);
            } else {
                // An article that was not found is not dropped. It becomes a line of type 0 that
                // keeps the EAN in Code, the quantity, and the buyer's code in Description2, so
                // the user can see what was ordered and put the right item in.
                cdsDetail->Append();
                cdsDetail->FieldByName(QStringLiteral("Type"))->SetAsInteger(0);
                const bool filling = pblInFieldChange;
                // With the flag raised, CodeOnChange does not treat the EAN as an item code. It is
                // put back before the quantity is written, and also on an error, since a flag left
                // raised would silence the field handlers for the rest of the session on this
                // card.
                pblInFieldChange = true;
                try {
                    cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(ean);
                } catch (...) {
                    pblInFieldChange = filling;
                    throw;
                }
                pblInFieldChange = filling;
                cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(qty);
                cdsDetail->FieldByName(QStringLiteral("Description2"))->SetAsString(buyerCode);
            }
            cdsDetail->Post();
        }
        ok = true;
        // A quantity that was no number is named with its line (it was taken as 0).
        if (!ECODBadQuantities.isEmpty()) {
            QStringList lines;
            for (const QString &b : ECODBadQuantities) {
                // Takes the noted text apart again. For 123: "2x" the separator is at 3, so the
                // left part is 123; skipping three characters (colon, blank, quote) and dropping
                // the last one leaves 2x.
                const int at = b.indexOf(QStringLiteral(": "));
                lines << Format(message("err_ECODBadQuantity",
                                        QStringLiteral("Редът с EAN %s има количество, което не е число: \"%s\".")),
                                {Variant(b.left(at)), Variant(b.mid(at + 3).chopped(1))});
            }
            MessageDlgEx(lines.join(QStringLiteral("\r\n")), mtWarning, MsgButtons({mbOK}), HelpContext());
        }
        // Shown even after the warning about quantities, because the lines themselves were loaded.
        MessageDlgEx(message("msg_OperSuccess", QStringLiteral("Операцията приключи успешно !")), mtInformation,
                     MsgButtons({mbOK}), HelpContext());
    } catch (const std::exception &e) {
        // Lines posted before the error stay on the card, unsaved, and the false result tells the
        // caller that the load is not complete.
        TELException(errorText(e), QStringLiteral("TfEdSaleOrder.acLoadOrderECODExecute"));
        MessageDlgEx(message("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !")) +
                         QLatin1Char(' ') + errorText(e),
                     mtError, MsgButtons({mbOK}), HelpContext());
    }
    pblSelectorWithoutLike = false;
    return ok;
}
