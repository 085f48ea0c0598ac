// The payment of a document: the split of its amount over the payment methods of a combined method
// (DistributeDocumentPaymant) and the fiscal receipt of its cash payments (DoCashPrint: the cash dialog, the
// receipt on the printer that serves each payment method, the server told of every receipt printed).
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/CashDialogs.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/SessionState.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {
using base_helpers::errorText;
using base_helpers::messageText;

TrdmCorvanClient *serverMethods()
{
    if (!DM || !DM->GetServerMethods()) throw Exception(QStringLiteral("There is no connection to the server"));
    return DM->GetServerMethods();
}

// Element k of a payment row (an array), Unassigned when it has none.
Variant element(const Variant &row, int k)
{
    return VarIsArray(row) && k < row.Count() ? row[row.LowBound() + k] : Variant();
}

// The rows of a payment list; none for a list that is no array.
QList<Variant> rowsOf(const Variant &payments)
{
    QList<Variant> rows;
    if (VarIsArray(payments))
        for (int i = payments.LowBound(); i <= payments.HighBound(); ++i) rows << payments[i];
    return rows;
}

// The direct-pay flag compared as text with "1"; a missing value counts as "0".
bool directPay(const Variant &row)
{
    const Variant v = element(row, 2);
    return !VarIsNullOrEmpty(v) && VarToStr(v).trimmed() == QLatin1String("1");
}

double amountOf(const Variant &row)
{
    const Variant v = element(row, 1);
    if (VarIsNullOrEmpty(v)) return 0;
    double d = 0;
    return TryStrToFloat(VarToStr(v), d) ? d : v.ToDouble();
}

// The first cell of an answer of RequestValue (a row, or rows of one field each).
Variant firstCell(const Variant &answer)
{
    Variant v = answer;
    while (VarIsArray(v) && v.Count() > 0) v = v[v.LowBound()];
    return VarIsArray(v) ? Variant::Null() : v;
}

int intOr0(const Variant &v)
{
    bool ok = false;
    const int n = VarToStr(v).trimmed().toInt(&ok);
    return ok ? n : 0;
}
}   // namespace

TCashDialogs &CashDialogs()
{
    static TCashDialogs dialogs;
    return dialogs;
}

bool TfBase::DistributeDocumentPaymant(double TotalVat_LCY, const QString &PayMethod, int, Variant &Payments)
{
    Payments = Variant::Null();
    const QString call = QStringLiteral("fn_GetMultyCashBankOperations(%1,%2,%3)")
                             .arg(QuotedStr(LocalData.CompanyID), QuotedStr(PayMethod), QuotedStr(LocalData.BGId));
    Variant methods;
    const int found = serverMethods()->RequestValue(
        0, call, QStringLiteral("PaymentMethod_Id,DirectPay,PayTypeFisCheck"), Variant::Null(), methods, true);
    if (found < 0)
        throw Exception(QStringLiteral("The server could not list the payment methods of \"%1\"").arg(PayMethod));
    const QList<Variant> rows = found > 0 ? rowsOf(methods) : QList<Variant>();
    if (rows.isEmpty()) return true;
    TVariantArray items;
    for (const Variant &row : rows)
        items << VarArrayOf({element(row, 0), Variant(QStringLiteral("0")), element(row, 1), element(row, 2)});
    if (!CashDialogs().Distribute) throw Exception(QStringLiteral("The payment dialog is not available"));
    return CashDialogs().Distribute(this, VarArrayOf(items), TotalVat_LCY, Payments);
}

bool TfBase::DoCashPrint(const QString &DocId, const QString &PaymentDocIds, const QString &DocumentNo,
                         const Variant &Payments, int PrintMode, bool IsInvoice)
{
    const QList<Variant> rows = rowsOf(Payments);
    // 1, 2. The automatic-print setting of every method (the largest counts) and the cash among the payments.
    int autoPrint = 0;
    double cash = 0;
    bool hasCash = false;
    for (const Variant &row : rows) {
        const QString call =
            QStringLiteral("fn_GetAutoPrintFisCheck(%1,%2,%3)")
                .arg(QuotedStr(LocalData.CompanyID), QuotedStr(LocalData.BGId), QuotedStr(VarToStr(element(row, 0))));
        Variant answer;
        const int found =
            serverMethods()->RequestValue(0, call, QStringLiteral("AutoPrintFisCheck"), Variant::Null(), answer, true);
        if (found != 1)
            throw Exception(messageText("err_GetAutoPrintFisCheck",
                                        QStringLiteral("Грешка при извличане на настройка за метод на плащане")));
        autoPrint = std::max(autoPrint, intOr0(firstCell(answer)));
        const double amount = amountOf(row);
        if (directPay(row) && amount > 0) {
            cash += amount;
            hasCash = true;
        }
    }
    // 3, 4. The cash dialog; without cash there is no receipt.
    if (hasCash && LocalData.ShowChangeForm) {
        if (!CashDialogs().ShowChange) throw Exception(QStringLiteral("The cash dialog is not available"));
        CashDialogs().ShowChange(this, cash);
    }
    if (!hasCash) return false;
    // 5. Printing on request asks first, and only for a method that asks for it.
    if (PrintMode != 1) {
        if (autoPrint != 2) return false;
        if (MessageDlgEx(messageText("que_PrintFiscalCheck", QStringLiteral("Желаете ли да отпечатате фискален бон? ")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return false;
    }
    // 6. One receipt for every cash row, on the printer that serves its method.
    const QStringList paymentIds = PaymentDocIds.split(QLatin1Char(';'));
    QString number = DocumentNo;
    int j = 0;
    for (const Variant &row : rows) {
        if (!directPay(row)) continue;
        const QString method = QuotedStr(VarToStr(element(row, 0)));
        int printer = 1;
        for (int n = 1; n <= 3; ++n)
            if (LocalData.FiscalPrinters[n - 1].FPMethods.contains(method)) {
                printer = n;
                break;
            }
        // The receipt's lines come from the document also when it is paid in parts: the server shares the row's
        // amount among the document's VAT groups, so every receipt keeps them and adds up to what is paid.
        const QString receiptDoc = DocId;
        if (number.isEmpty()) {
            const Variant filter =
                VarArrayOf({FilterRow(QStringLiteral("Id"), QStringLiteral("="), Variant(DocId), QStringLiteral("AND")),
                            FilterRow(QStringLiteral("Comp_id"), QStringLiteral("="), Variant(LocalData.CompanyID))});
            Variant found;
            if (serverMethods()->RequestValue(0, QStringLiteral("D_SaleInvoiceHeader"), QStringLiteral("DocumentNo"),
                                              filter, found, false) == 1)
                number = VarToStr(firstCell(found));
        }
        auto *driver = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[printer - 1].FPComp);
        if (!driver) continue;
        const double amount = amountOf(row);
        Variant items;
        try {
            if (serverMethods()->RequestFiscalPrinterData(receiptDoc, amount, items) < 0) continue;
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("TfBase.DoCashPrint"));
            continue;
        }
        const Variant common = VarArrayOf({Variant(number), Variant(amount), Variant::Null(), element(row, 3)});
        const int printed = driver->PrintFiscalCheck(common, items, printer);
        if (printed >= 0) {
            if (IsInvoice)
                serverMethods()->InvoiceFiscalCheckPrinted(QuotedStr(DocId));
            else
                serverMethods()->FiscalCheckPrinted(QuotedStr(paymentIds.value(j)));
        }
        ++j;
    }
    return true;
}
