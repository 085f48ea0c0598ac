/*
 * Reads the company's mail settings, sends one customer mail with them and records it in the
 * customer's history. ReadMailSetup fills the TMailSetup that SendCustomerMail takes; the latter
 * does not look at Complete, so that test belongs to the caller. The remaining helpers read data
 * set fields tolerantly and let the window repaint during long work.
 */
#include "custom/sms/BulkMessages.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

namespace tarvessa_bulk {

namespace {
Variant element(const Variant &Row, int Index)
{
    return Row.IsArray() && Index < Row.Count() ? Row[Row.LowBound() + Index] : Variant::Null();
}
}   // namespace

TMailSetup ReadMailSetup(bool WithClosing)
{
    TMailSetup s;
    if (!DM || !DM->GetServerMethods()) return s;
    Variant row;
    const int found = DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("C_ServiceSetup"),
        WithClosing ? QStringLiteral("_Host,_EUserName,_EPass,_UnsolicitedMailText")
                    : QStringLiteral("_Host,_EUserName,_EPass"),
        FilterRows().Where(QStringLiteral("C_ServiceSetup.id"), QStringLiteral("="),
                           Variant(QuotedStr(LocalData.CompanyID))),
        row, false);
    if (found < 1) return s;
    s.Host = VarToStr(element(row, 0)).trimmed();
    s.User = VarToStr(element(row, 1)).trimmed();
    // Kept exactly as stored, while host and user are trimmed, so that blanks alone count as
    // missing there.
    s.Password = VarToStr(element(row, 2));
    if (WithClosing) s.Closing = VarToStr(element(row, 3));
    // The closing text is no condition: a setup without one is still complete.
    s.Complete = !s.Host.isEmpty() && !s.User.isEmpty() && !s.Password.isEmpty();
    return s;
}

bool SendCustomerMail(const TMailSetup &Setup, const QString &Subject, const QString &Body, const QString &To,
                      const QString &ContragentId)
{
    QString host = Setup.Host;
    uint16_t port = 25;
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    // "mail.example:587" is split into host and port 587. With a suffix that is no number, is 0 or
    // exceeds 65535, the host stays whole and the port 25.
    if (colon > 0) {
        bool ok = false;
        const uint n = host.mid(colon + 1).toUInt(&ok);
        if (ok && n > 0 && n < 65536) {
            port = uint16_t(n);
            host = host.left(colon);
        }
    }
    const bool sent = SendMail(
        host, Setup.User, Setup.Password, Subject, Body, {To.trimmed()}, {}, port,
        [](QChar &HeaderEncoding, QString &CharSet) {
            HeaderEncoding = QLatin1Char('B');
            CharSet = QStringLiteral("windows-1251");
        },
        QStringLiteral("text/plain; charset=\"Windows-1251\""), true);
    if (sent) {
        // The mail is already out, so a failed history record is only logged; answering false
        // would report a sent mail as unsent.
        try {
            // The values go by position, and the closing 1 is the kind that the six-value form
            // requires.
            DM->GetServerMethods()->ExecuteStoredProcedure(
                QStringLiteral("usp_AddSMSToCntrCRM_Tarvessa"),
                VarArrayOf({Variant(LocalData.CompanyID), Variant(ContragentId), Variant(Body),
                            Variant(LocalData.UserId), Variant(LocalData.BGId), Variant(1)}));
        } catch (const std::exception &e) {
            TELException(ErrorMessageOf(e), QStringLiteral("SendCustomerMail"));
        }
    }
    return sent;
}

void KeepResponsive()
{
    // Clicks and keys wait in the queue, but timers and other events still run their handlers
    // here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A missing data set or field gives the same empty text as an empty field.
QString FieldText(TDataSet *DataSet, const char *Field)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(Field)) : nullptr;
    return f ? f->AsString() : QString();
}

bool IsOne(TDataSet *DataSet, const char *Field)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(Field)) : nullptr;
    return f && !f->IsNull() && f->AsString().trimmed() == QLatin1String("1");
}

}   // namespace tarvessa_bulk
