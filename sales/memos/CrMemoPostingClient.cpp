/*
 * Client side of posting a sale credit memo: the questions and messages around one server call.
 * AskApplyOption yields the choice that Post takes as Apply, while InvoiceAnnulled and
 * TellInvoiceAnnulled let a caller stop before posting. The functions keep no state between calls
 * and reach the server through DM, testing it first. Message texts are looked up by name, with a
 * built-in text as the fallback.
 */
#include "sales/memos/CrMemoPostingClient.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"

namespace CrMemoPosting {

namespace {

// A missing dataset or field reads as an empty string, so callers need no checks of their own.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}

}   // namespace

// The list position is turned round into a flag: position 0 gives 1, position 1 gives 0, and a
// negative position gives -1. Test for -1 before using the result as a boolean, since it would
// count as true.
int AskApplyOption(TComponent *Owner)
{
    const int choice = DoShowSelectOptionsForm(
        Owner,
        MessageTextOr(QStringLiteral("str_SaleCrMemoOptions"),
                      QStringLiteral("Осчетоводяване с приложение към фактурата,Осчетоводяване без приложение към "
                                     "фактурата")),
        0, MessageTextOr(QStringLiteral("str_FormTitle"), QStringLiteral("Изберете")));
    if (choice < 0) return -1;
    return choice == 0 ? 1 : 0;
}

// False also covers an empty id, no server and a failed request, so it does not prove that the
// invoice stands.
bool InvoiceAnnulled(const QString &InvoiceId)
{
    if (InvoiceId.trimmed().isEmpty() || !DM || !DM->GetServerMethods()) return false;
    Variant annulled;
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("D_SaleInvoiceHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("D_SaleInvoiceHeader.Id"), QStringLiteral("="), InvoiceId);
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("D_SaleInvoiceHeader"), QStringLiteral("Annulled"),
                                             filter, annulled, false) != 1)
        return false;
    // The value may come back alone or as an array, whose first element is then used.
    const Variant v = VarIsArray(annulled) ? annulled[VarArrayLowBound(annulled)] : annulled;
    return VarToStr(v).trimmed() == QLatin1String("1");
}

void TellInvoiceAnnulled(const QString &InvoiceNo)
{
    QString msg =
        MessageTextOr(QStringLiteral("err_CantCreateCrMemoAnnulDoc"),
                      QStringLiteral("Не може да се осчетоводи кредитно известие към анулиран документ (%1)."));
    msg.replace(QStringLiteral("%1"), InvoiceNo);
    MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 1);
}

bool Post(TDataSet *Header, bool Apply, Variant &Result, const QString &ProcName)
{
    // Reset first, so no early return leaves a caller with an old result.
    Result = Variant::Null();
    if (!DM || !DM->GetServerMethods()) return false;
    const QString id = text(Header, "Id"), docNo = text(Header, "DocumentNo");
    // Shared ending of both failure paths: it logs and shows the same message, and clears Result
    // in case the call filled it before failing.
    auto refuse = [&](const QString &reason) {
        QString msg = MessageTextOr(QStringLiteral("err_PostingDocument"),
                                    QStringLiteral("Грешка при осчетоводяване на документ!"));
        if (!docNo.isEmpty()) msg += QLatin1Char(' ') + docNo;
        if (!reason.isEmpty()) msg += QLatin1Char('\n') + reason;
        TELException(msg, ProcName);
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
        Result = Variant::Null();
        return false;
    };
    int answer = -1;
    try {
        answer = DM->GetServerMethods()->PostSaleCrMemo(id, Result, Apply);
    } catch (const EAbort &) {
        // EAbort is the silent exception, so it passes on without a log entry or message.
        throw;
    } catch (const std::exception &e) {
        // The library's own exceptions carry their text as a QString; others are read from what()
        // as UTF-8.
        const QString why = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                                : QString::fromUtf8(e.what());
        return refuse(why.trimmed());
    }
    // A negative answer brings no reason, so the message ends with the document number.
    if (answer < 0) return refuse(QString());
    return true;
}

}   // namespace CrMemoPosting
