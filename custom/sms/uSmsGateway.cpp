/*
 * Sends one SMS by an HTTP GET to the gateway set up for the company and reports the outcome
 * through Failed and Msg. Both senders take the same path: setup reads the settings, usable
 * refuses incomplete ones, get sends the request, and the reply leads either to writeHistory or to
 * an error line. Failed starts as true and is cleared once the reply says OK, so an early return
 * counts as a failure. HasCyrillic and IsMobileNumber are checks for the callers; the senders do
 * not apply them.
 */
#include "custom/sms/uSmsGateway.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/services/HttpService.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace {

const QString kNoSettings = QStringLiteral("Не са въведени настройки за изпращане на СМС!");

// Raises instead of returning null, so callers can use the result directly. In the senders the
// exception ends as "SendError"; in writeHistory it is logged.
TrdmCorvanClient *server()
{
    if (!DM || !DM->GetServerMethods()) throw Exception(QStringLiteral("Няма връзка със сървъра."));
    return DM->GetServerMethods();
}

// Index counts from 0 whatever the array's lower bound is. A row that is no array, or is too
// short, gives Null.
Variant element(const Variant &Row, int Index)
{
    return Row.IsArray() && Index < Row.Count() ? Row[Row.LowBound() + Index] : Variant::Null();
}

// The values of the company's gateway columns; empty when there is no row.
QStringList setup(const QString &Columns, int Count)
{
    Variant row;
    const int found =
        server()->RequestValue(0, QStringLiteral("C_ServiceSetup"), Columns,
                               FilterRows().Where(QStringLiteral("C_ServiceSetup.id"), QStringLiteral("="),
                                                  Variant(QuotedStr(LocalData.CompanyID))),
                               row, false);
    QStringList values;
    // The empty list is what tells usable that the company has no settings row.
    if (found < 1) return values;
    // The list gets Count entries even from a shorter row: a missing column becomes an empty
    // string, which usable refuses.
    for (int i = 0; i < Count; ++i) values << VarToStr(Count == 1 ? row : element(row, i));
    return values;
}

// Shows the message, refuses the call with Msg "-1" and answers false.
bool refuse(const QString &Message, bool &Failed, QString &Msg)
{
    MessageDlgEx(Message, mtError, MsgButtons({mbOK}), 0);
    Failed = true;
    Msg = QStringLiteral("-1");
    return false;
}

// The first value has to be the gateway address, so _SMSURL must stay first in both column lists.
// The size check comes before first(), which must not be called on an empty list. The scheme is
// compared without regard to case, and an address with no scheme is refused too.
bool usable(const QStringList &Values, int Count, bool &Failed, QString &Msg)
{
    if (Values.size() < Count) return refuse(kNoSettings, Failed, Msg);
    for (const QString &v : Values)
        if (v.trimmed().isEmpty()) return refuse(kNoSettings, Failed, Msg);
    // The key goes only where nobody on the way reads it.
    if (QUrl(Values.first().trimmed()).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("Адресът на SMS услугата трябва да започва с https://: ключът за достъп не се "
                                     "изпраща по некриптирана връзка."),
                      Failed, Msg);
    return true;
}

// Encodes one value, not a whole query: "a&b=1" becomes "a%26b%3D1". Passing a finished query
// through it would also encode its separators.
QString encoded(const QString &Value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(Value));
}

// The reply of one GET; raises on a transport failure and on an HTTP error status.
QString get(const QString &Url)
{
    THttpRequest r = ServiceRequest(QString::fromLatin1(tarvessa_sms::ServiceName), Url, 30000);
    r.Url = Url;   // the company's gateway, never a settings' address
    const THttpAnswer a = HttpCall(r);
    if (!a.Ok()) throw Exception(a.ErrorText);
    // Redirects that reach this point, such as 302, count as errors as well. The text is built
    // with ServiceHostText rather than the full address, whose query carries the key or signature,
    // because the exception text is logged.
    if (a.Status < 200 || a.Status > 299)
        throw Exception(QStringLiteral("SMS услугата %1 отговори с грешка %2").arg(ServiceHostText(Url)).arg(a.Status));
    return QString::fromUtf8(a.Body);
}

// The history record of an accepted message; its failure is logged only.
void writeHistory(const QString &ContragentId, const QString &Phone, const QString &Text, const QString &Request,
                  const QString &MessageId, const char *Procedure)
{
    // The gateway has already accepted the message here. An exception leaving this function would
    // reach the sender's catch, which sets Failed again, and the user could then send the same SMS
    // twice.
    try {
        server()->ExecuteStoredProcedure(
            QStringLiteral("usp_AddSMSToCntrCRM_Tarvessa"),
            VarArrayOf({Variant(LocalData.CompanyID), Variant(ContragentId), Variant(Phone), Variant(Text),
                        Variant(LocalData.UserId), Variant(LocalData.BGId), Variant(Request), Variant(MessageId),
                        Variant(0)}));
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QString::fromLatin1(Procedure));
    }
}

// The gateway's answer as a line of the user's report: on one line and at most 200 characters (a gateway that
// answers with a whole web page is not shown whole; the log keeps its beginning).
QString answerLine(const QString &Reply, const char *ProcName)
{
    // The limit applies after runs of whitespace are collapsed. A line of 200 characters is
    // returned whole; one of 5000 is logged up to 2000 characters and shown up to 200 with a note
    // that it was shortened.
    const QString line = Reply.simplified();
    if (line.size() <= 200) return line;
    TELException(
        QStringLiteral("The gateway's answer (%1 characters) begins: %2").arg(Reply.size()).arg(line.left(2000)),
        QString::fromLatin1(ProcName));
    return line.left(200) + QStringLiteral("… (отговорът на услугата е съкратен)");
}

}   // namespace

namespace tarvessa_sms {

bool HasCyrillic(const QString &Text)
{
    // Looks at character codes, not shapes: Cyrillic "А" (0x0410) is found although it looks like
    // Latin "A" (0x0041).
    for (const QChar c : Text)
        if (c.unicode() >= 0x0410 && c.unicode() <= 0x044F) return true;
    return false;
}

// Checks length and prefix, not that the other characters are digits. In TfSendSMSCustom,
// ePhoneChange takes care of that.
bool IsMobileNumber(const QString &Phone)
{
    return Phone.size() == 12 && (Phone.startsWith(QLatin1String("3598")) || Phone.startsWith(QLatin1String("3599")));
}

}   // namespace tarvessa_sms

void SendClientSMSBySMSPay(const QString &Phone, const QString &Text, const QString &ContragentId, bool &Failed,
                           QString &Msg)
{
    Failed = true;
    Msg.clear();
    try {
        // The order of the columns fixes the indexes below: 0 address, 1 key, 2 numbering series.
        const QStringList s = setup(QStringLiteral("_SMSURL,_Service_id,_SMSUserName"), 3);
        if (!usable(s, 3, Failed, Msg)) return;
        const QString url = s.at(0).trimmed(), key = s.at(1).trimmed(), series = s.at(2).trimmed();
        QString number;
        // The number is drawn before the request because it is part of the query. A negative
        // result ends the send with Failed still true.
        if (server()->GetNextSerieNo(series, LocalData.BGId, number) < 0) {
            Msg = MessageTextOr(QStringLiteral("err_GetSMSSerialNo_Tarvessa"),
                                QStringLiteral("Не може да бъде получен номер на SMS!"));
            return;
        }
        bool whole = false;
        // Parsing also normalises the number: "0012" is sent as "12", while "A12" raises and ends
        // as "SendError".
        const qint64 id = number.trimmed().toLongLong(&whole);
        if (!whole) throw Exception(QStringLiteral("Номерът на SMS \"%1\" не е цяло число").arg(number));
        const QString messageId = QString::number(id);
        // "apikey=" is appended directly, so the stored address has to end where a query can
        // begin.
        const QString request = url + QStringLiteral("apikey=") + encoded(key) + QStringLiteral("&msisdn=") +
            encoded(Phone) + QStringLiteral("&text=") + encoded(Text) + QStringLiteral("&id=") + messageId;
        const QString reply = get(request);
        // The first word must match exactly: "OK" and "OK 123" are accepted, "OKAY" and "ok" are
        // not.
        if (reply.section(QLatin1Char(' '), 0, 0) == QLatin1String("OK")) {
            Failed = false;
            Msg = QStringLiteral("OK");
            writeHistory(ContragentId, Phone, Text,
                         url + QStringLiteral("apikey=&msisdn=") + Phone + QStringLiteral("&text=") + Text +
                             QStringLiteral("&id=") + messageId + QStringLiteral("&MessageID=") + messageId,
                         messageId, "SendClientSMSBySMSPay");
        } else {
            Msg = answerLine(reply, "SendClientSMSBySMSPay");
        }
    } catch (const std::exception &e) {
        Failed = true;
        Msg = QStringLiteral("SendError");
        TELException(ErrorMessageOf(e), QStringLiteral("SendClientSMSBySMSPay"));
    }
}

void SendClientSMS(const QString &Phone, const QString &Text, const QString &ContragentId, bool &Failed, QString &Msg)
{
    Failed = true;
    Msg.clear();
    try {
        const QStringList s = setup(QStringLiteral("_SMSURL,_User_id,_Service_id,_SMSUserName,_SMSPass"), 5);
        if (!usable(s, 5, Failed, Msg)) return;
        // Only the address is trimmed. The other values are used as stored, and the same strings
        // go into both the signature and the query.
        const QString url = s.at(0).trimmed(), from = s.at(1), service = s.at(2), user = s.at(3), pass = s.at(4);
        // The digest covers the plain UTF-8 values in this order, while the query carries them
        // percent-encoded. The password enters the digest but is not itself sent.
        const QString signature = QString::fromLatin1(
            QCryptographicHash::hash((service + from + Phone + Text + user + pass).toUtf8(), QCryptographicHash::Md5)
                .toHex());
        const QString request = url + QStringLiteral("Serviceid=") + encoded(service) + QStringLiteral("&gsmfrom=") +
            encoded(from) + QStringLiteral("&gsmto=") + encoded(Phone) + QStringLiteral("&message=") + encoded(Text) +
            QStringLiteral("&username=") + encoded(user) + QStringLiteral("&md5sum=") + signature;
        const QStringList items = get(request).split(QLatin1Char('&'));
        // Reads the reply by position, without looking at the names. "status=OK&id=77" gives "OK"
        // for 0 and "77" for 1. Everything after the first "=" is kept, and a missing item gives
        // an empty string.
        auto value = [&items](int i) {
            return i < items.size() ? items.at(i).section(QLatin1Char('='), 1) : QString();
        };
        if (value(0) == QLatin1String("OK")) {
            Failed = false;
            Msg = QStringLiteral("OK");
            const QString id = value(1);
            writeHistory(ContragentId, Phone, Text,
                         url + QStringLiteral("Serviceid=&gsmfrom=") + from + QStringLiteral("&gsmto=") + Phone +
                             QStringLiteral("&message=") + Text + QStringLiteral("&username=") + user +
                             QStringLiteral("&MessageID=") + id,
                         id, "SendClientSMS");
        } else {
            Msg = answerLine(value(1), "SendClientSMS");
        }
    } catch (const std::exception &e) {
        Failed = true;
        Msg = QStringLiteral("SendError");
        TELException(ErrorMessageOf(e), QStringLiteral("SendClientSMS"));
    }
}
