/*
 * Keeps a list of proposed shipments for open order lines and turns it into one order buffer per
 * customer. The proposal comes from a stored procedure, and acAddFromStoreExecute can raise it by
 * sharing free stock through ShareFreeStock. acMakeOrderBuferExecute saves the list, gets the
 * customers from CustomersToShip, opens a single hidden buffer screen and reuses it for each
 * customer: fill, save and, if the user agrees, post. The quantity passed along is QtyToShip, and
 * shipsNow decides which rows take part. The ids of the saved buffers are collected in
 * MadeBuffers.
 */
#include "sales/orders/uEdSaleOrdShipSuggestion.h"
#include "sales/orders/uEdSaleOrderBufer.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <QtCore/QHash>
#include <memory>

// Menu items reach their code through the actions, and the actions through handler names given as
// text; each of those names must also be in the SCREEN_HANDLER list.
CORVAN_SCREEN(TfEdSaleOrdShipSuggestion, R"~(
set self Caption="Предложение за експедиция" Width=1240 Height=600
object pTabHolder: TAdvPanel Align=alTop Height=76 Caption=""
object pcFilterOptions: TAdvOfficePager in pTabHolder Align=alClient
tab pcFilterOptions TabSheet1 "Общи данни"
object acGenerateSuggestion: TAction in AcListBase Caption="Генериране на предложение"
object acAddFromStore: TAction in AcListBase Caption="Изписване на налични количества"
object acMakeOrderBufer: TAction in AcListBase Caption="Изпълни поръчка"
on acGenerateSuggestion.OnExecute acGenerateSuggestionExecute
on acAddFromStore.OnExecute acAddFromStoreExecute
on acMakeOrderBufer.OnExecute acMakeOrderBuferExecute
object pmFunctions: TPopupMenu
object miGenerateSuggestion: TMenuItem in pmFunctions Action=acGenerateSuggestion
object miAddFromStore: TMenuItem in pmFunctions Action=acAddFromStore
object miMakeOrderBufer: TMenuItem in pmFunctions Action=acMakeOrderBufer
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunctions
on btnFunctions.OnClick btnFunctionsClick
)~",
              {SCREEN_HANDLER(TfEdSaleOrdShipSuggestion, acGenerateSuggestionExecute),
               SCREEN_HANDLER(TfEdSaleOrdShipSuggestion, acAddFromStoreExecute),
               SCREEN_HANDLER(TfEdSaleOrdShipSuggestion, acMakeOrderBuferExecute),
               SCREEN_HANDLER(TfEdSaleOrdShipSuggestion, btnFunctionsClick)});

namespace {

// The first two constants are the screen numbers given to RequestForm; the third is the Operation
// value with which the buffer screen is opened.
constexpr int kSubDocumentChoice = 10770;
constexpr int kOrderBuffer = 10551;
constexpr int kShipAndInvoice = 4;

// The built-in text, when there is one, replaces the caller's fallback before MessageTextOr gets
// it.
QString message(const char *key, const QString &fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? fallback : builtIn);
}

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A missing column or an empty value counts as 0.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// A missing column or an empty value gives an empty string. Trimming lets codes padded with spaces
// compare equal, which the grouping by customer and item relies on.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Only a pressed Yes counts as consent; any other result of the dialog is a no.
bool yes(const char *key, const QString &fallback, TMsgDlgType type)
{
    return MessageDlgEx(message(key, fallback), type, MsgButtons({mbYes, mbNo}), 0) == mrYes;
}

void say(const char *key, const QString &fallback, TMsgDlgType type)
{
    MessageDlgEx(message(key, fallback), type, MsgButtons({mbOK}), 0);
}

// One value of the company's table (empty when there is none).
QString lookUp(const QString &table, const QString &field, const Variant &filter)
{
    // Without a connection the answer is empty, just as for a value that was not found, so callers
    // test only for an empty string.
    if (!DM || !DM->GetServerMethods()) return QString();
    Variant value;
    if (DM->GetServerMethods()->RequestValue(0, table, field, filter, value, false) <= 0) return QString();
    // The value may arrive wrapped in arrays, so the first element is taken until a plain value is
    // left: an array holding an array with 7 gives "7". An empty array stops the loop and ends as
    // an empty string.
    while (VarIsArray(value) && VarArrayHighBound(value) >= VarArrayLowBound(value))
        value = Variant(value[VarArrayLowBound(value)]);
    return VarIsArray(value) || value.IsNull() ? QString() : VarToStr(value).trimmed();
}

// A row that goes into its customer's buffer: open, with a quantity to ship above zero (a number, not its whole part).
bool shipsNow(TDataSet *ds)
{
    // CustomersToShip and the row loop of acMakeOrderBuferExecute both use this test, so customers
    // and their lines are picked by the same rule. A row with 0.5 to ship passes; a closed one
    // does not, whatever its quantity.
    return number(ds, "QtyToShip") > 0 && int(number(ds, "Closed")) == 0;
}

}   // namespace

TfEdSaleOrdShipSuggestion::~TfEdSaleOrdShipSuggestion() = default;

void TfEdSaleOrdShipSuggestion::FormShow(TObject *Sender)
{
    // The inherited FormShow goes first, so the widths below are set after whatever it does to the
    // grid.
    TfBaseEditGrid::FormShow(Sender);
    // The codes and the date kept narrow (characters), so that the quantities the user corrects are in sight.
    if (dbgMaster)
        for (const auto &[field, width] :
             {std::pair{"N_Contragent_Code", 8}, std::pair{"N_Contragent_Name", 20},
              std::pair{"D_SaleHeader_DocumentNo", 11}, std::pair{"D_SaleHeader_DocumentDate", 10},
              std::pair{"Item_Id", 8}, std::pair{"Description2", 10}, std::pair{"Closed", 6}})
            dbgMaster->SetColumnWidth(QString::fromLatin1(field), width);
}

// A refusal by the inherited check stands. Otherwise rows may be corrected or deleted, while a
// question about inserting alone is answered with false, as the rows come from the generated
// proposal.
bool TfEdSaleOrdShipSuggestion::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    if (!TfBaseEditGrid::CheckDataModification(CheckEdit, CheckDelete, CheckInsert)) return false;
    return CheckEdit || CheckDelete;
}

void TfEdSaleOrdShipSuggestion::btnFunctionsClick(TObject *)
{
    // The menu opens at the button's lower left corner, converted to screen coordinates.
    const TPoint p = btnFunctions->ClientToScreen(TPoint{0, btnFunctions->Height()});
    pmFunctions->Popup(p.X, p.Y);
}

void TfEdSaleOrdShipSuggestion::acGenerateSuggestionExecute(TObject *)
{
    // The warning appears only when there are rows to lose; an empty or closed list is generated
    // without asking.
    if (cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() &&
        !yes("que_SaleOrderSuggestionGenerateAttention",
             QStringLiteral("Текущото предложение ще бъде заменено с ново. Желаете ли да продължите?"), mtWarning))
        return;
    ::Screen()->SetCursor(crHourGlass);
    // Starts as a failure, so a missing connection ends in the error message just like an
    // exception does. Only a result of 0 from the procedure counts as success.
    int result = -1;
    try {
        if (DM && DM->GetServerMethods())
            result = DM->GetServerMethods()->ExecuteStoredProcedure(QStringLiteral("usp_GetSaleOrderSuggestion"),
                                                                    VarArrayOf({Variant(LocalData.CompanyID)}));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrdShipSuggestion.acGenerateSuggestionExecute"));
        result = -1;
    }
    ::Screen()->SetCursor(crDefault);
    if (result == 0) {
        // The procedure works on the server, so the grid shows the new proposal only after a
        // refresh.
        acRefresh->Execute();
        say("msg_OperSuccess", QStringLiteral("Операцията приключи успешно !"), mtInformation);
    } else {
        say("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !"), mtError);
    }
}

// Raises QtyToShip row by row until an item's free quantity is used up, so earlier rows are served
// first. Free is passed by value, and the caller's table stays unchanged. Its amounts must not be
// negative, because a negative one would lower the proposal.
void ShareFreeStock(QList<TSuggestionRow> &Rows, QHash<QString, double> Free)
{
    for (TSuggestionRow &row : Rows) {
        // A reference into the table, so the subtraction below counts for the next rows of the
        // item. An item missing from the table is added with 0 and gets nothing.
        double &q = Free[row.Item];
        if (q == 0) continue;
        // What is ordered but neither shipped nor already proposed: 8 ordered, 2 shipped and 1
        // proposed leave 5.
        const double rest = row.Quantity - row.ShippedQty - row.QtyToShip;
        if (rest <= 0) continue;
        // With 7 free, a row lacking 5 takes 5, and the next row of the same item, lacking 4, gets
        // the remaining 2.
        const double taken = q > rest ? rest : q;
        row.QtyToShip += taken;
        q -= taken;
    }
}

void TfEdSaleOrdShipSuggestion::acAddFromStoreExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    if (!yes("que_SaleOrderSuggestionAddFromStore",
             QStringLiteral("Наличните количества в склада ще бъдат разпределени по редовете. Желаете ли да "
                            "продължите?"),
             mtInformation))
        return;
    ::Screen()->SetCursor(crHourGlass);
    // Keeps the grid still while the cursor runs over the rows. Both ways out, success and
    // failure, enable the controls again before a message is shown.
    cdsMaster->DisableControls();
    try {
        // Each item's free quantity in the user's business group, read once.
        QStringList items;
        QHash<QString, double> free;
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            const QString item = text(cdsMaster, "Item_Id");
            // Rows without an item are passed over, and an item that has been looked up already is
            // not requested again, so the server gets one request per distinct item.
            if (item.isEmpty() || free.contains(item)) continue;
            Variant value;
            double q = 0;
            if (DM && DM->GetServerMethods() &&
                DM->GetServerMethods()->RequestValue(
                    0, QStringLiteral("G_LItemEntry_0"), QStringLiteral("sQuantity"),
                    FilterRows()
                        .Where(QStringLiteral("G_LItemEntry_0.sQuantity"), QStringLiteral(">"), 0)
                        .And(QStringLiteral("G_LItemEntry_0.SLevel"), QStringLiteral("="), 3)
                        .And(QStringLiteral("G_LItemEntry_0.fComp_Id"), QStringLiteral("="), LocalData.CompanyID)
                        .And(QStringLiteral("G_LItemEntry_0.fBusinessGroup_Id"), QStringLiteral("="), LocalData.BGId)
                        .And(QStringLiteral("G_LItemEntry_0.fItem_Id"), QStringLiteral("="), item),
                    value, false) > 0) {
                // The amount may come as an array, of which the first element is used. Together
                // with the "greater than zero" filter this keeps the table free of negative
                // amounts.
                const Variant v = VarIsArray(value) ? value[VarArrayLowBound(value)] : value;
                q = v.IsNull() ? 0 : VarToStr(v).toDouble();
            }
            // An item without a match is stored as 0, which also prevents a second request for it.
            free.insert(item, q);
        }
        // Handed out in row order; a row whose proposal grew is written back.
        QList<TSuggestionRow> rows;
        // The rows are copied in cursor order, and the write-back below pairs them by position, so
        // both walks have to see the same order.
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next())
            rows.append({text(cdsMaster, "Item_Id"), number(cdsMaster, "Quantity"), number(cdsMaster, "ShippedQty"),
                         number(cdsMaster, "QtyToShip")});
        ShareFreeStock(rows, free);
        int at = 0;
        for (cdsMaster->First(); !cdsMaster->Eof() && at < rows.size(); cdsMaster->Next(), ++at) {
            // ShareFreeStock leaves the value of unserved rows untouched, so this comparison is
            // exact and only rows that gained something are edited.
            if (rows[at].QtyToShip == number(cdsMaster, "QtyToShip")) continue;
            cdsMaster->Edit();
            cdsMaster->FieldByName(QStringLiteral("QtyToShip"))->SetAsFloat(rows[at].QtyToShip);
            cdsMaster->Post();
        }
        cdsMaster->First();
        // Controls and cursor are restored before the message, so the user sees the new quantities
        // behind it.
        cdsMaster->EnableControls();
        ::Screen()->SetCursor(crDefault);
        say("msg_OperSuccess", QStringLiteral("Операцията приключи успешно !"), mtInformation);
    } catch (const std::exception &e) {
        cdsMaster->EnableControls();
        ::Screen()->SetCursor(crDefault);
        TELException(errorText(e), QStringLiteral("TfEdSaleOrdShipSuggestion.acAddFromStoreExecute"));
        say("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !"), mtError);
    }
}

// Walks the whole list and keeps each customer once, in the order of first appearance. The walk
// moves the cursor of cdsMaster.
QStringList TfEdSaleOrdShipSuggestion::CustomersToShip()
{
    QStringList customers;
    if (!cdsMaster || !cdsMaster->Active()) return customers;
    for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
        const QString customer = text(cdsMaster, "N_Contragent_Code");
        // Rows without a customer code are left out, since no buffer could be made for them.
        if (shipsNow(cdsMaster) && !customer.isEmpty() && !customers.contains(customer)) customers << customer;
    }
    // The cursor ends on the first row; acMakeOrderBuferExecute later reads Comp_Id from the
    // current row.
    cdsMaster->First();
    return customers;
}

void TfEdSaleOrdShipSuggestion::acMakeOrderBuferExecute(TObject *)
{
    // Cleared before the question, so after a cancelled run the list is empty and does not show
    // the ids of an earlier one.
    MadeBuffers.clear();
    if (!yes("que_SaleOrderSuggestionMakeOrderBufer",
             QStringLiteral("За всеки клиент ще бъде създаден буфер за експедиране и фактуриране. Желаете ли да "
                            "продължите?"),
             mtWarning))
        return;
    // The user's corrections are saved before any buffer is built; a failed save ends the run
    // here, with nothing created.
    if (!SaveDocument()) return;
    TCustomForm *bufferForm = nullptr;
    try {
        // The customers are fixed before the loop, because the list is refreshed after each
        // buffer.
        const QStringList customers = CustomersToShip();
        if (customers.isEmpty()) {
            say("err_NoPostQuantity", QStringLiteral("Няма количество за осчетоводяване!"), mtError);
            acRefresh->Execute();
            return;
        }
        // Asked once for the whole run and given to each posting, unlike the question about
        // posting, which comes up for each buffer.
        const bool print = MessageDlgEx(message("que_WantToPrint", QStringLiteral("Желаете ли да отпечатате?")),
                                        mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
        TDialogParams params;
        params.HintCaption = message("c_GenerateSaleByOrder", QStringLiteral("Генериране на продажби по поръчки"));
        params.HintText =
            message("msg_SelectDocSubType", QStringLiteral("Изберете подвид на документа, който ще бъде създаден."));
        params.BaseSheetCaption.clear();
        params.BorderStyle = bsDialog;
        params.CustomParam = 10;
        Variant answer;
        const int chosen = RequestForm(kSubDocumentChoice, {so_Normal}, Variant::Null(), Variant::Null(),
                                       Variant::Null(), nullptr, {}, this, this, &params, &answer);
        // A cancelled choice, or one without an answer array, ends the run before the buffer
        // screen is opened.
        if (chosen != mrOk || !VarIsArray(answer)) {
            acRefresh->Execute();
            return;
        }
        // The sub-type's code is the second element of the answer; an empty one is replaced by 101
        // on the next line.
        QString subType = VarToStr(answer[VarArrayLowBound(answer) + 1]).trimmed();
        if (subType.isEmpty()) subType = QStringLiteral("101");

        TDefaultValues opening;
        opening.append({QStringLiteral("Operation"), Variant(kShipAndInvoice)});
        // The screen is opened without being shown, and the code below fills it as a user would.
        // The filter takes the company from the current row of the list.
        RequestForm(kOrderBuffer, {so_DoNotShow, so_PostDocument}, Variant::Null(),
                    FilterRows().Where(QStringLiteral("D_SaleOrderBufHeader.Comp_Id"), QStringLiteral("= "),
                                       QuotedStr(text(cdsMaster, "Comp_Id"))),
                    Variant::Null(), nullptr, opening, this, this);
        Application()->ProcessMessages();
        // The new screen is found through the list of open forms, from the last one back, as the
        // one whose caller is this form.
        IBaseIntf *buffer = nullptr;
        for (int i = ::Screen()->FormCount() - 1; i >= 0 && !buffer; --i)
            if (auto *b = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i)); b && b->GetFormCaller() == this) {
                buffer = b;
                bufferForm = ::Screen()->Forms(i);
            }
        if (!buffer) throw Exception(QStringLiteral("The order buffer screen did not open"));
        // The form is watched through a weak reference, because it may be gone by the time it
        // should be closed after the loop.
        TWeak<TCustomForm> keep(bufferForm);

        bool refused = false;
        for (const QString &customer : customers) {
            TDefaultValues values;
            values.append({QStringLiteral("N_Contragent_Code"), Variant(customer), 0, false});
            values.append({QStringLiteral("N_SubDocument_Code"), Variant(subType), 0, false});
            auto rows = std::make_unique<TClientDataSet>();
            // A clone has its own cursor over the same data, so collecting a customer's lines does
            // not move the grid's row. It is made anew for each customer and therefore sees the
            // list as last refreshed.
            rows->CloneCursor(cdsMaster, true);
            QString firstOrder, firstOrderNo;
            Variant firstOrderDate = Variant::Null();
            for (rows->First(); !rows->Eof(); rows->Next()) {
                if (text(rows.get(), "N_Contragent_Code") != customer || !shipsNow(rows.get())) continue;
                // The customer's first shipping row supplies the order id, number and date for the
                // buffer's header, even when the lines come from several orders.
                if (firstOrder.isEmpty()) {
                    firstOrder = text(rows.get(), "Order_Id");
                    firstOrderNo = text(rows.get(), "D_SaleHeader_DocumentNo");
                    if (TField *d = rows->FindField(QStringLiteral("D_SaleHeader_DocumentDate")); d && !d->IsNull())
                        firstOrderDate = Variant(d->AsDateTime());
                }
                // Each shipping row adds the same group of values in the same order. They carry 1
                // as their third member, while the customer and the sub-type, given once per
                // buffer, carry 0.
                values.append({QStringLiteral("OrderLine_Id"), Variant(text(rows.get(), "SaleLine_Id")), 1, false});
                values.append({QStringLiteral("Code"), Variant(text(rows.get(), "Item_Id")), 1, true});
                values.append({QStringLiteral("Quantity"), Variant(number(rows.get(), "QtyToShip")), 1, true});
                values.append({QStringLiteral("Description2"), Variant(text(rows.get(), "Description2")), 1, true});
                // Each line keeps its own order's number in SerialNo and that order's date in
                // ExpiryDate, so lines from different orders can be told apart within one buffer.
                values.append(
                    {QStringLiteral("SerialNo"), Variant(text(rows.get(), "D_SaleHeader_DocumentNo")), 1, true});
                TField *date = rows->FindField(QStringLiteral("D_SaleHeader_DocumentDate"));
                values.append({QStringLiteral("ExpiryDate"),
                               date && !date->IsNull() ? Variant(date->AsDateTime()) : Variant::Null(), 1, true});
                values.append({QStringLiteral("PriceIncludingVAT"),
                               Variant(int(number(rows.get(), "PriceIncludingVAT"))), 1, true});
            }
            // The flag is on only while the values are set and is switched off right after, so it
            // does not affect later use of the screen.
            buffer->SetSelectorWithoutLikeFlag(true);
            buffer->SetCdsValues(values, true, true, false);
            buffer->SetSelectorWithoutLikeFlag(false);
            // The lines are priced as their order lines are; the header takes the chosen sub-type (by its id, the
            // card has no selector of its code) and the payment method of the customer's first order.
            auto *card = dynamic_cast<TfEdSaleOrderBufer *>(bufferForm);
            if (card) {
                // Called after SetCdsValues, because the lines have to be in the buffer before
                // they can take over the terms of their order lines.
                card->TakeOrderLinesTerms();
                const QString subTypeId =
                    lookUp(QStringLiteral("N_SubDocument"), QStringLiteral("Id"),
                           FilterRows()
                               .Where(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                               .And(QStringLiteral("N_SubDocument.SaleOrPurchase"), QStringLiteral("="), 0)
                               .And(QStringLiteral("N_SubDocument.Code"), QStringLiteral("="), subType));
                const QString payMethod =
                    lookUp(QStringLiteral("D_SaleHeader"), QStringLiteral("PayMethod_Id"),
                           FilterRows()
                               .Where(QStringLiteral("D_SaleHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                               .And(QStringLiteral("D_SaleHeader.Id"), QStringLiteral("="), firstOrder));
                TDataSet *header = card->cdsMaster;
                // The header may have left the edit state by now, and its fields can be set only
                // in edit or insert.
                if (header->State() != dsEdit && header->State() != dsInsert) header->Edit();
                // As with the other header fields here, a missing column or an empty lookup result
                // leaves the present value alone instead of clearing it.
                if (TField *f = header->FindField(QStringLiteral("DocSubType_Id")); f && !subTypeId.isEmpty())
                    f->SetAsString(subTypeId);
                if (TField *f = header->FindField(QStringLiteral("PayMethod_Id")); f && !payMethod.isEmpty())
                    f->SetAsString(payMethod);
                // The order the buffer carries out, by its id, number and date (the number itself is drawn from
                // the buffers' series when the buffer is saved).
                if (TField *f = header->FindField(QStringLiteral("Order_Id")); f && !firstOrder.isEmpty())
                    f->SetAsString(firstOrder);
                if (TField *f = header->FindField(QStringLiteral("ToOrderNo")); f && !firstOrderNo.isEmpty())
                    f->SetAsString(firstOrderNo);
                if (TField *f = header->FindField(QStringLiteral("OrderDate")); f && !firstOrderDate.IsNull())
                    f->SetValue(firstOrderDate);
            }
            // From here on the screen can no longer be found by its caller, so the loop keeps
            // using the pointers taken before it.
            buffer->SetFormCaller(nullptr);
            // A failed save raises an exception, which ends the run: the remaining customers get
            // no buffer, while those saved earlier remain.
            if (!buffer->SaveDocument())
                throw Exception(QStringLiteral("The buffer of %1 was not saved").arg(customer));
            // The id is read after the save and before the posting, so a buffer whose posting is
            // refused or declined is listed as well.
            if (auto *ds = dynamic_cast<TDataSet *>(bufferForm->FindComponent(QStringLiteral("cdsMaster"))))
                MadeBuffers << text(ds, "Id");
            if (MessageDlgEx(message("que_WantToPostCreatedDocuments",
                                     QStringLiteral("Желаете ли да осчетоводите създадените документи?")),
                             mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes) {
                buffer->PostDocument(print);
                // A posting the server or the card refused (its reason already said by the card) ends the run: the
                // buffer stays saved, unposted, and no success is said.
                if (!card || !VarIsArray(card->LastPosting)) {
                    refused = true;
                    break;
                }
            }
            // Reloads the list after each customer, so the next clone starts from current
            // quantities. A refused posting leaves the loop before this point, which is why that
            // branch refreshes by itself.
            acRefresh->Execute();
        }
        // The one buffer screen served all customers and is closed only now, after a refused
        // posting too.
        if (TCustomForm *f = keep.get()) f->Close();
        Application()->ProcessMessages();
        if (refused) {
            say("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !"), mtError);
            acRefresh->Execute();
            return;
        }
        say("msg_OperSuccess", QStringLiteral("Операцията приключи успешно !"), mtInformation);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrdShipSuggestion.acMakeOrderBuferExecute"));
        say("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !"), mtError);
    }
    // Reached after success and after an exception, so the list also shows the effect of buffers
    // made before a failure.
    acRefresh->Execute();
}
