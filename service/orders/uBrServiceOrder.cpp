/*
 * Posts workshop orders straight from their list and gives the list's printing and sale checks
 * this document's data. Both post actions run the base handler and then postOrders, which finishes
 * the current order, asks for a posting kind, collects the order ids and calls postOne for each.
 * postOne works on the current record of cdsMaster, so an order has to be located before the call,
 * and again after a refresh. Its questions and checks come before the server call; prints and
 * receipt come after it, because they use the array the server hands back. Both actions share
 * m_posting, which keeps a second run from starting inside the first.
 */
#include "service/orders/uBrServiceOrder.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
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
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "service/orders/VehicleCheckList.h"

#include <cmath>

// The button opens pmPost, and its two items run the post actions whose Execute methods are
// overridden below. A method named in the screen text has to stand in the handler list too, as
// btnPostClick does.
CORVAN_SCREEN(TfBrServiceOrder, R"~(
set self Caption="Сервизни поръчки"
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alRight \
    Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
)~",
              {SCREEN_HANDLER(TfBrServiceOrder, btnPostClick), SCREEN_HANDLER(TfBrServiceOrder, acPostDocumentExecute),
               SCREEN_HANDLER(TfBrServiceOrder, acPostAndPrintDocumentExecute)});

namespace {

// The posting kinds of a service order (the server's srv_PostServiceOrder).
constexpr int kWithSale = 0;
constexpr int kWithoutInvoice = 2;
constexpr int kPartLine = 1;

// A missing dataset, a missing field and a null value all come back as an empty string, so callers
// test one case with isEmpty and cannot tell the three apart.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Works like text, with 0.0 for a missing dataset, a missing field or null. Flags read through it
// are therefore off when the list does not carry their field.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Index counts from the array's low bound, whatever that is. With bounds 0 to 3, Index 4 gives at
// = 4, which is above 3, so the result is Null instead of a read past the end.
Variant element(const Variant &Array, int Index)
{
    if (!VarIsArray(Array)) return Variant::Null();
    const int at = VarArrayLowBound(Array) + Index;
    return at <= VarArrayHighBound(Array) ? Array[at] : Variant::Null();
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Reads the reply as one flat row and copies its values in the order of Fields. An empty list
// stands for no row, a failed request or a reply that is no array, so callers test the size before
// they index.
QList<Variant> firstRow(const QString &Table, const QString &Fields, const Variant &Filter)
{
    Variant row;
    if (DM->GetServerMethods()->RequestValue(0, Table, Fields, Filter, row, false) <= 0 || !VarIsArray(row)) return {};
    QList<Variant> out;
    for (int i = VarArrayLowBound(row); i <= VarArrayHighBound(row); ++i) out << row[i];
    return out;
}

}   // namespace

TfBrServiceOrder::~TfBrServiceOrder() = default;

void TfBrServiceOrder::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}

void TfBrServiceOrder::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfBrServiceOrder::acPostDocumentExecute(TObject *Sender)
{
    // The test stands before the base handler so that its questions are not asked again while a
    // run is still open. postOrders is reached when the base handler returns normally; an
    // exception from it leaves this method first.
    if (m_posting) return;
    TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    postOrders(false);
}

void TfBrServiceOrder::acPostAndPrintDocumentExecute(TObject *Sender)
{
    if (m_posting) return;
    TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
    postOrders(true);
}

// Runs one posting command from start to end. Exceptions caught here still lead to the common
// tail, which clears m_posting, refreshes the list and restores the cursor.
void TfBrServiceOrder::postOrders(bool AndPrint)
{
    const char *proc =
        AndPrint ? "TfBrServiceOrder.acPostAndPrintDocumentExecute" : "TfBrServiceOrder.acPostDocumentExecute";
    // Leaves before m_posting is set, so there is nothing to undo on this path.
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    m_posting = true;
    try {
        // The current order is finished (work status 3) and saved at once, whether a posting follows or not.
        TField *status = cdsMaster->FindField(QStringLiteral("WorkStatus"));
        // An order already at status 3 is neither saved nor refreshed here. A null status counts
        // as unfinished.
        if (status && (status->IsNull() || status->AsInteger() != 3)) {
            cdsMaster->Edit();
            status->SetAsInteger(3);
            cdsMaster->Post();
            // The argument -1 sets no limit on the number of errors, while postOne passes 0 for
            // its date change and checks the result.
            cdsMaster->ApplyUpdates(-1);
            acRefreshExecute(this);
        }
        ::Screen()->SetCursor(crHourGlass);
        // The result is used as the posting kind itself, so the position of a caption in the comma
        // list is its meaning: first 0, second 1, third 2. A text stored under
        // str_ServiceOrderPostKinds has to keep that order and may not use a comma inside a
        // caption.
        const int kind = DoShowSelectOptionsForm(
            this,
            MessageTextOr(QStringLiteral("str_ServiceOrderPostKinds"),
                          QStringLiteral("Приключване с фактура и плащане,Приключване с фактура по сметка на "
                                         "клиента,Приключване без фактура (частите по себестойност)")),
            0, MessageTextOr(QStringLiteral("str_Oschetovodqvane"), QStringLiteral("Осчетоводяване")));
        // An answer outside 0 to 2, such as -1, posts nothing. The status change above has been
        // sent by then and is not taken back.
        if (kind >= kWithSale && kind <= kWithoutInvoice) {
            // The orders by their ids, in the order they were marked: a refresh on the way loses the marks.
            QStringList ids;
            // This goes to postOne as well, where it switches on the stock check and decides how
            // an order without a sub-document type ends.
            const bool marked = dbgMaster && dbgMaster->SelectedCount() > 0;
            if (marked) {
                for (int i = 0; i < dbgMaster->SelectedCount(); ++i) {
                    // text reads the current record, so the cursor has to be moved to each marked
                    // row before its id is taken.
                    cdsMaster->GotoBookmark(dbgMaster->SelectedBookmark(i));
                    ids << text(cdsMaster, "Id");
                }
            } else {
                ids << text(cdsMaster, "Id");
            }
            for (const QString &id : ids) {
                // postOne may refresh the list and move the cursor, so each order is looked up
                // afresh. An id that is no longer in the list is passed over and the next one is
                // tried.
                if (!cdsMaster->Locate(QStringLiteral("Id"), Variant(id))) continue;
                // False ends the run: with three ids and false on the second, the third is not
                // tried, and the first stays as it was handled.
                if (!postOne(kind, AndPrint, marked)) break;
            }
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // An error that reaches this point ends the loop, unlike a refusal by the server, which
        // postOne reports itself before the next order.
        TELException(errorText(e), proc);
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
    }
    m_posting = false;
    // The refresh has its own try block, so when it fails the error is logged and the cursor is
    // still set back.
    try {
        acRefreshExecute(this);
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
    ::Screen()->SetCursor(crDefault);
}

// Handles the order that is current in cdsMaster. True means that the run may go on, not that the
// order was posted: skipped and refused orders return true as well.
bool TfBrServiceOrder::postOne(int Kind, bool AndPrint, bool Marked)
{
    // Both values are copied now because the refresh below can change the current record. The id
    // finds the order again, and the number names it in messages.
    const QString id = text(cdsMaster, "Id");
    const QString orderNo = text(cdsMaster, "DocumentNo");
    ::Screen()->SetCursor(crDefault);
    if (text(cdsMaster, "DocSubType_Id").isEmpty()) {
        MessageDlgEx(Format(MessageTextOr(QStringLiteral("err_EmptySubDocumentForDocNo"),
                                          QStringLiteral("Не е въведен подвид документ за документ No: %s!")),
                            {Variant(orderNo)}),
                     mtError, MsgButtons({mbOK}), HelpContext());
        // Among marked orders the run goes on with the next one. For a single order the result is
        // false, which ends a loop that has no further id anyway.
        return Marked;
    }
    // An order dated another day is offered today's date (document and posting date), saved at once.
    TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate"));
    // floor cuts off the time of day, so the days are compared: 45000.75 and 45000.0 both give
    // 45000 and count as the same date. A null date is treated as different.
    if (date && (date->IsNull() || std::floor(double(date->AsDateTime())) != std::floor(double(Date())))) {
        const QString asked =
            MessageTextOr(QStringLiteral("que_BrSetCurrentDate_1"), QStringLiteral("Датата на документ ")) + orderNo +
            MessageTextOr(QStringLiteral("que_BrSetCurrentDate_2"),
                          QStringLiteral(" е различна от текущата.\n\rЖелаете ли да зададете текуща дата на "
                                         "документа?"));
        // Any answer but yes keeps the order's date, and posting goes on with it.
        if (MessageDlgEx(asked, mtInformation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes) {
            cdsMaster->Edit();
            date->SetAsDateTime(Date());
            if (TField *posting = cdsMaster->FindField(QStringLiteral("PostingDate"))) posting->SetAsDateTime(Date());
            cdsMaster->Post();
            // A non-zero error count means the new date was not saved, so this order is skipped
            // and the run continues.
            if (cdsMaster->ApplyUpdates(0) != 0) return true;
            acRefreshExecute(this);
            // The order stays the current one after the refresh.
            cdsMaster->Locate(QStringLiteral("Id"), Variant(id));
        }
    }
    // A refusal here skips this order alone. The check loads the order's lines, so it needs the
    // right record to be current, which the Locate above restores.
    if (Marked && !CheckItemQTYAvailable()) return true;

    Variant payments = Variant::Null();
    const double total = number(cdsMaster, "TotalVat_LCY");
    const QString method = text(cdsMaster, "PayMethod_Id");
    // Whether the order's method pays in cash (and how its receipt names it), in the session's business group as the
    // split reads its methods; the order's own flags where the method has no row there.
    const QList<Variant> flags = Kind == kWithSale
        ? firstRow(QStringLiteral("N_CashBankOperation"), QStringLiteral("DirectPay,PayTypeFisCheck"),
                   FilterRows()
                       .Where(QStringLiteral("N_CashBankOperation.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                       .And(QStringLiteral("N_CashBankOperation.BusinessGroup_Id"), QStringLiteral("="), LocalData.BGId)
                       .And(QStringLiteral("N_CashBankOperation.PaymentMethod_Id"), QStringLiteral("="), method))
        : QList<Variant>();
    // Two values mean that the row was found. DirectPay then becomes 1 for the text "1" and 0 for
    // anything else, null included.
    const int directPay = flags.size() == 2 ? (VarToStr(flags[0]).trimmed() == QLatin1String("1") ? 1 : 0)
                                            : int(number(cdsMaster, "DirectPay"));
    const int fiscalType =
        flags.size() == 2 ? VarToStr(flags[1]).trimmed().toInt() : int(number(cdsMaster, "PayTypeFisCheck"));
    // The steps run from the cheapest to the most involved: the question about a zero total, the
    // sale checks, then the payment split. The first two skip just this order when they fail.
    if (Kind == kWithSale) {
        if (total == 0.0 &&
            MessageDlgEx(MessageTextOr(QStringLiteral("que_DocWithZeroTotalValue"),
                                       QStringLiteral("Документа е с нулева стойност! Желаете ли да продължите?")),
                         mtInformation, MsgButtons({mbOK, mbCancel}), HelpContext(), mbCancel) != mrOk)
            return true;
        if (!CheckSaleDocument(true, directPay, 1, true, false, true)) return true;
        // A false result ends the whole run, so the list is refreshed first and the remaining
        // marked orders are left alone.
        if (!DistributeDocumentPaymant(total, method, directPay, payments)) {
            acRefreshExecute(this);
            return false;
        }
        // When the split succeeds but leaves no array, the whole total goes to the order's own
        // method. A total of 120 with directPay 1 gives one inner row: method, 120, 1, fiscalType.
        // The outer array is needed because payments is a list of such rows.
        if (!VarIsArray(payments))
            payments =
                VarArrayOf({VarArrayOf({Variant(method), Variant(total), Variant(directPay), Variant(fiscalType)})});
    }
    // Taken before the server call, together with the sub-document type, while the order is known
    // to be the current record.
    const int printCheck = int(number(cdsMaster, "N_Print_Check"));
    const QString subDocument = text(cdsMaster, "DocSubType_Id");
    Variant created;
    // Starting at -1 lets an exception in the call end in the same branch as a refusal by the
    // server, with why holding the exception's text.
    int answer = -1;
    QString why;
    ::Screen()->SetCursor(crHourGlass);
    try {
        answer = DM->GetServerMethods()->PostServiceOrder(id, Kind, created, payments);
        if (answer < 0) why = DM->GetServerMethods()->ReasonOf(QStringLiteral("PostServiceOrder"));
    } catch (const EAbort &) {
        // Goes up to postOrders, which ends the run without a message.
        throw;
    } catch (const std::exception &e) {
        why = errorText(e).trimmed();
    }
    ::Screen()->SetCursor(crDefault);
    if (answer < 0) {
        // The server's refusal skips the order (the other marked ones are still posted); the user is told which
        // order stays open and why.
        QString msg = orderNo + QStringLiteral(": ") +
            MessageTextOr(QStringLiteral("err_PostDocument"), QStringLiteral("Грешка при осчетоводяване на документ!"));
        if (!why.isEmpty()) msg += QLatin1Char('\n') + why;
        TELException(msg, "TfBrServiceOrder.PostServiceOrder");
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
        return true;
    }
    // The first form takes the server's array as it is. The invoice form gets a new one: the first
    // four values of created, and the order's sub-document type in fifth place.
    if (AndPrint) {
        PrintPostedDocument(created, QStringLiteral("10490"));
        if (Kind == kWithSale && LocalData.SelectPrintForm)
            PrintPostedDocument(VarArrayOf({element(created, 0), element(created, 1), element(created, 2),
                                            element(created, 3), Variant(subDocument)}),
                                QStringLiteral("10120"));
    }
    if (Kind == kWithSale) {
        // The order is already posted here, so an error must not reach postOrders, where it would
        // stop the remaining orders. An abort is passed over without a message.
        try {
            DoCashPrint(VarToStr(element(created, 0)), VarToStr(element(created, 4)), VarToStr(element(created, 3)),
                        payments, printCheck, false);
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            // The order stays posted: the receipt's failure is said.
            TELException(errorText(e), "TfBrServiceOrder.DoCashPrint");
            MessageDlgEx(MessageTextOr(QStringLiteral("err_SrvOrderReceiptNotPrinted"),
                                       QStringLiteral("Фискалният бон не е отпечатан:")) +
                             QLatin1Char(' ') + errorText(e).trimmed(),
                         mtWarning, MsgButtons({mbOK}), HelpContext());
        }
    }
    return true;
}

// Returns whether posting may go on. The lines are loaded first, then the setting decides whether
// they are compared at all, and item codes that fall short are gathered into one message.
bool TfBrServiceOrder::CheckItemQTYAvailable()
{
    bool result = true;
    ::Screen()->SetCursor(crHourGlass);
    // Keeps the grid from following the walk through the lines. It pairs with EnableControls near
    // the end, which is also reached after a caught error, so no early return belongs between the
    // two.
    if (cdsDetails) cdsDetails->DisableControls();
    try {
        acGetDetailsExecute(this);
        const QList<Variant> setup =
            firstRow(QStringLiteral("C_ServiceSetup"), QStringLiteral("PostSrvOrderUnderAvailQty"),
                     FilterRows().Where(QStringLiteral("C_ServiceSetup.Id"), QStringLiteral("="), LocalData.CompanyID));
        // A company without a setup row gets 0, which means no check.
        const int setting = setup.isEmpty() ? 0 : int(SafeFloatDef(setup[0], 0));
        if (setting >= 1 && cdsDetails && cdsDetails->Active()) {
            QString shortage;
            for (cdsDetails->First(); !cdsDetails->Eof(); cdsDetails->Next()) {
                if (int(number(cdsDetails, "Type")) != kPartLine) continue;
                const QString code = text(cdsDetails, "Code");
                // The stock of the user's store (the list has no card's store per line).
                const QList<Variant> stock = firstRow(
                    QStringLiteral("G_LItemEntry_0"), QStringLiteral("sQuantity"),
                    FilterRows()
                        .Where(QStringLiteral("G_LItemEntry_0.SLevel"), QStringLiteral("="), 3)
                        .And(QStringLiteral("G_LItemEntry_0.fComp_Id"), QStringLiteral("="), LocalData.CompanyID)
                        .And(QStringLiteral("G_LItemEntry_0.fItem_Id"), QStringLiteral("="), code)
                        .And(QStringLiteral("G_LItemEntry_0.fBusinessGroup_Id"), QStringLiteral("="), LocalData.BGId));
                // No stock row counts as 0, so any positive quantity is short. With 3 available
                // and 5 on the line the code is added; with 5 and 5 it is not.
                const double available = stock.isEmpty() ? 0.0 : SafeFloatDef(stock[0], 0);
                if (available < number(cdsDetails, "Quantity")) shortage += code + QStringLiteral("\r\n");
            }
            if (!shortage.isEmpty()) {
                // A message text with %s gets the codes put in that place; one without it, like
                // both fallbacks here, gets them appended on a new line.
                auto said = [&shortage](const char *key, const char *fallback) {
                    const QString t = MessageTextOr(QString::fromLatin1(key), QString::fromUtf8(fallback));
                    return t.contains(QLatin1String("%s")) ? Format(t, {Variant(shortage)})
                                                           : t + QStringLiteral("\n") + shortage.trimmed();
                };
                ::Screen()->SetCursor(crDefault);
                // Setting 1 lets the user decide, and only yes continues. Setting 2 shows the
                // error and refuses, and a higher value such as 3 refuses without a message.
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
        TELException(errorText(e), "TfBrServiceOrder.CheckItemQTYAvailable");
        // A check that could not be completed counts as a refusal, so the order is skipped rather
        // than posted unchecked.
        result = false;
    }
    if (cdsDetails) cdsDetails->EnableControls();
    ::Screen()->SetCursor(crDefault);
    return result;
}

QString TfBrServiceOrder::GetPrintDocumentType(const QString &FormId)
{
    return FormId == QLatin1String("10120") ? QStringLiteral("2") : QStringLiteral("5");
}

void TfBrServiceOrder::GetPrintDocument(Variant &Result)
{
    // The base result goes in first and stays in place when the list is empty, the request finds
    // no rows or an error is logged.
    TfBaseBrowseCardDocument::GetPrintDocument(Result);
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        Variant rows;
        if (DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("S_PrintDocuments"), QStringLiteral("PF_Id, Form_id, Copies, PF_Type, Doc_Type"),
                FilterRows()
                    .Where(QStringLiteral("S_PrintDocuments.SaleOrPurchase"), QStringLiteral("="), 2)
                    .And(QStringLiteral("S_PrintDocuments.SubDoc_Id"), QStringLiteral("="),
                         text(cdsMaster, "DocSubType_Id"))
                    .And(QStringLiteral("S_PrintDocuments.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
                rows, true) > 0)
            Result = rows;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrServiceOrder.GetPrintDocument");
    }
}

// Names a field for two kinds. For other kinds, or when the list lacks the field, the base's
// choice is used.
TField *TfBrServiceOrder::GetCheckSaleField(TCHSaleDocFN Kind)
{
    try {
        const char *name = Kind == chfnContrId ? "InvToContragent_Id"
            : Kind == chfnBulStat              ? "InvCntr_Bulstat"
                                               : nullptr;
        if (TField *f = name && cdsMaster ? cdsMaster->FindField(QString::fromLatin1(name)) : nullptr) return f;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrServiceOrder.GetCheckSaleField");
    }
    return TfBaseBrowseCardDocument::GetCheckSaleField(Kind);
}

void TfBrServiceOrder::SetRaveParams(TObject *Project, TDataSet *&DataSet)
{
    // The base fills its parameters first, so they are set even when the order has no check data
    // or Project is not a TRvProject.
    TfBaseBrowseCardDocument::SetRaveParams(Project, DataSet);
    auto *project = dynamic_cast<TRvProject *>(Project);
    if (!project || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    try {
        const QString xml = text(cdsMaster, "CheckData");
        if (xml.isEmpty()) return;
        QList<QStringList> rows;
        QString why;
        // A failure is logged without leaving, so rows that were read all the same still go to the
        // report.
        if (!VehicleCheckList::ValuesOf(xml, rows, &why)) TELException(why, "TfBrServiceOrder.SetRaveParams");
        // The column counts from 1 and the row from 2: the first value of the first row becomes
        // X12, and the second value of the fourth row becomes X25. The report's parameter names
        // depend on these offsets.
        for (int i = 0; i < rows.size(); ++i)
            for (int j = 0; j < rows[i].size(); ++j)
                project->SetParam(QStringLiteral("X%1%2").arg(j + 1).arg(i + 2), rows[i][j]);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrServiceOrder.SetRaveParams");
    }
}
