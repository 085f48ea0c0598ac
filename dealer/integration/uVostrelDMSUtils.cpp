/*
 * Exchanges data with two outside services: an A2A gateway over a plain TCP socket and the
 * importer's API for bonus points. GetQXTXml builds a request, passes it through RunA2AExchange,
 * checks the two status codes and returns the inner XML document, which GetCriteriaInfo can turn
 * into the default values of a form. AddPromoPointsEntryVKLD reads the partner connection and the
 * invoice's rows from the server and hands each row to a callback of the shape of
 * ImporterAddBonusPointsEntry. Settings are read afresh from the ini section for each gateway
 * request, and failures are mostly logged or shown here, leaving the caller a null or a number.
 */
#include "dealer/integration/uVostrelDMSUtils.h"

#include "base/connection/DataModule.h"
#include "dealer/importer/VostrelDMSAPI.h"
#include "platform/rtl/DateUtils.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

namespace vostrel {

const QString kDmsSection = QStringLiteral("DMS");
const int kDefaultA2AReadTimeoutMs = 30000;
const QString kA2AUserId = QStringLiteral("q318426");

namespace {

// The leading space lets calls be chained straight after a tag name. Both places are filled by one
// arg() call, so a value that itself holds "%1" is not replaced again.
QString attr(const char *name, const QString &value)
{
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value);
}

QString exceptionText(const std::exception &e)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}

QString dmsValue(const TStringList &Dms, const char *key)
{
    return Dms.Values(QLatin1String(key));
}

// A failed read ends in an empty list rather than a raise: the address is then empty, and
// RunA2AExchange answers with a Failure without opening a socket.
void readDms(TStringList &Dms)
{
    try {
        GetSectionFromIni(CorvanClientINIFileName, kDmsSection, Dms);
    } catch (const std::exception &e) {
        TELException(exceptionText(e), QStringLiteral("uVostrelDMSUtils.ReadDMSSettings"));
        Dms.Clear();
    }
}

// The head ends at the first quotation mark followed by ">", which is the last attribute of the
// envelope's start tag. The body ends with the envelope's end tag.
const QByteArray kHeadEnd = QByteArrayLiteral("\">");
const QByteArray kBodyEnd = QByteArrayLiteral("</A2A>");

}   // namespace

// The envelope wraps a complete XML document, declaration and DOCTYPE included, so the whole text
// is not one well-formed document and is put together as a string. The number goes in twice, as
// the envelope's key and as Clef. The variants differ only in the fixed timestamps, the version
// and the language.
QString BuildQXTRequest(const QString &Vin, const QString &DealerId, TQXTVariant Variant)
{
    const bool reception = Variant == TQXTVariant::Reception;
    QString r = QStringLiteral("<A2A") + attr("returnCode", QStringLiteral("0000")) +
        attr("cache", QStringLiteral("yes")) + attr("country", QStringLiteral("BG")) + attr("userId", kA2AUserId) +
        attr("service", QStringLiteral("b24")) + attr("application", QStringLiteral("dms")) +
        attr("requester", QStringLiteral("007")) + attr("key", Vin) + attr("dealerId", DealerId) + QStringLiteral(">");
    r += QStringLiteral("<?xml") + attr("version", QStringLiteral("1.0")) + attr("encoding", QStringLiteral("UTF-8")) +
        attr("standalone", QStringLiteral("no")) + QStringLiteral(" ?>");
    r += QStringLiteral("<!DOCTYPE Request SYSTEM \"request.dtd\">");
    r += QStringLiteral("<Request") +
        attr("timestamp",
             reception ? QStringLiteral("2013-09-12 16:00:00.000") : QStringLiteral("2003-07-24 16:00:00.000")) +
        QStringLiteral(">");
    r += QStringLiteral("<MQ_Request") + attr("option", QStringLiteral("vin")) +
        attr("version", reception ? QStringLiteral("6.0.5") : QStringLiteral("6.0.8")) +
        attr("langue", reception ? QStringLiteral("GB") : QStringLiteral("EN")) + QStringLiteral(">");
    r += QStringLiteral("<Clef>") + Vin + QStringLiteral("</Clef>");
    r += QStringLiteral("<CodeFormatCriteres>OF</CodeFormatCriteres>");
    r += QStringLiteral("<EtatPrecedent><Status>0</Status><Doc>OK</Doc><Timestamp>") +
        (reception ? QStringLiteral("2013-09-12 01:00:00.100") : QStringLiteral("2002-01-01 01:00:00.100")) +
        QStringLiteral("</Timestamp>");
    r += QStringLiteral("</EtatPrecedent></MQ_Request></Request></A2A>");
    return r;
}

int A2AReadTimeoutMs(const TStringList &Dms)
{
    bool ok = false;
    const int v = dmsValue(Dms, "A2AReadTimeoutMs").trimmed().toInt(&ok);
    // Anything outside 1 to 600000 falls back to the default: "5000" gives 5000, while "0", "abc",
    // "700000" and a missing key give 30000.
    return ok && v >= 1 && v <= 600000 ? v : kDefaultA2AReadTimeoutMs;
}

// Runs in up to three phases, each with a fresh deadline: connecting (TimeoutMs), the first answer
// bytes (FirstDataMs, skipped when 0) and the whole answer (TimeoutMs again). With 30000 and no
// first-data phase a call can thus take about 60 seconds. The local event loop goes on handling
// the program's other events meanwhile, so callers must expect their windows to react during the
// call. Nothing is raised for a network error; the result's flags and Failure tell what happened.
TA2AExchange RunA2AExchange(const QString &Host, const QString &Port, const QByteArray &Request, int TimeoutMs,
                            int FirstDataMs, bool HeadOnly, const std::function<bool()> &Stopped)
{
    TA2AExchange x;
    bool portOk = false;
    const uint port = Port.trimmed().toUInt(&portOk);
    // The upper bound matters because of the cast to quint16 below: 70000 would silently become
    // port 4464.
    if (Host.trimmed().isEmpty() || !portOk || port == 0 || port > 65535) {
        x.Failure = QStringLiteral("no gateway address");
        return x;
    }
    QTcpSocket sock;
    QEventLoop loop;
    QTimer limit, poll;
    limit.setSingleShot(true);
    bool timedOut = false, stopped = false;
    // The user's exit (the application told to end) or the caller's cancel.
    auto stopAsked = [&] { return Application()->Terminated() || (Stopped && Stopped()); };
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // The wait looks at the user's exit and cancel a few times a second.
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (stopAsked()) {
            stopped = true;
            loop.quit();
        }
    });
    // The four signals only wake the loop and carry no verdict; after each wake the code looks at
    // the socket's state and bytes again.
    QObject::connect(&sock, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&sock, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&sock, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&sock, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    // Waits for the next event of the socket with the event loop running, until the deadline at most.
    QDeadlineTimer deadline(TimeoutMs);
    // One call may return for any event, so callers loop on their own condition. They test it
    // before waiting too, because a quit that arrives while the loop is not running is not
    // remembered. Once stopped or timedOut is set, further calls return at once.
    auto wait = [&] {
        if (stopAsked()) stopped = true;
        if (stopped || timedOut) return;
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            timedOut = true;
            return;
        }
        // The single-shot timer carries what is left of the phase, not the full time-out, so many
        // small wakes cannot stretch it.
        limit.start(int(qMin<qint64>(left, 600000)));
        poll.start();
        loop.exec();
        limit.stop();
        poll.stop();
    };
    auto stoppedFailure = [&] { return QStringLiteral("stopped by the user"); };
    sock.connectToHost(Host.trimmed(), quint16(port));
    // A failed attempt returns the socket to the unconnected state, which ends this loop as surely
    // as a connection does.
    while (sock.state() != QAbstractSocket::ConnectedState && sock.state() != QAbstractSocket::UnconnectedState &&
           !timedOut && !stopped)
        wait();
    if (sock.state() != QAbstractSocket::ConnectedState || stopped) {
        x.Stopped = stopped;
        x.Failure = stopped ? stoppedFailure() : timedOut ? QStringLiteral("connection time-out") : sock.errorString();
        x.Refused = sock.error() == QAbstractSocket::ConnectionRefusedError;
        sock.abort();
        return x;
    }
    x.Connected = true;
    // This only queues the bytes; they go out as the event loop runs in the waits below.
    sock.write(Request);
    QByteArray buffer;
    if (FirstDataMs > 0) {
        deadline.setRemainingTime(FirstDataMs);
        while (sock.bytesAvailable() == 0 && sock.state() == QAbstractSocket::ConnectedState && !timedOut && !stopped)
            wait();
        // Bytes that have come count even if the gateway has closed or the time has just run out,
        // so the test is on the bytes and not on timedOut.
        if (sock.bytesAvailable() == 0 || stopped) {
            x.Stopped = stopped;
            x.NoFirstData = !stopped;
            x.Failure = stopped ? stoppedFailure()
                : timedOut      ? QStringLiteral("no answer in time")
                                : QStringLiteral("the gateway closed the connection");
            sock.abort();
            return x;
        }
        // The first bytes may have arrived together with the time-out; left set, the flag would
        // make each later wait return at once.
        timedOut = false;
    }
    // The whole answer comes within the read time-out: a gateway that sends a byte now and then does not keep the
    // client waiting longer.
    deadline.setRemainingTime(TimeoutMs);
    // Reads until buffer holds Sep; what stands up to and with it is the part, the rest stays in buffer. An answer
    // longer than Limit is not read further.
    bool tooLong = false;
    auto readUpTo = [&](const QByteArray &Sep, QByteArray &Part, qsizetype Limit) -> bool {
        for (;;) {
            // Reads no more than Limit plus one separator in total, which bounds the memory used
            // whatever the gateway sends. With a Limit of 10 and a two-byte Sep at most 12 bytes
            // are held, and a Sep beginning at index 10 is still found. qMax covers bytes left
            // over from the head that already exceed the amount.
            buffer += sock.read(qMax<qint64>(0, Limit + Sep.size() - buffer.size()));
            const int at = int(buffer.indexOf(Sep));
            // Searched before the connection is looked at, so an answer whose end arrives together
            // with the close is still complete.
            if (at >= 0 && at <= Limit) {
                Part = buffer.left(at + Sep.size());
                buffer.remove(0, at + Sep.size());
                return true;
            }
            if (buffer.size() > Limit) {
                tooLong = true;
                Part = buffer.left(Limit);
                buffer.clear();
                return false;
            }
            // An answer cut short is still handed over in Part; the false result marks it as
            // incomplete.
            if (timedOut || stopped || sock.state() != QAbstractSocket::ConnectedState) {
                buffer += sock.read(qMax<qint64>(0, Limit - buffer.size()));
                Part = buffer;
                buffer.clear();
                return false;
            }
            // Reached only when the read above emptied the socket: had bytes been left behind,
            // buffer would be over Limit. The next wake therefore means new data or an end.
            wait();
        }
    };
    // What arrived behind the head stays in the shared buffer and becomes the start of the body.
    x.HeadComplete = readUpTo(kHeadEnd, x.Head, kA2AMaxHead);
    if (x.HeadComplete && !HeadOnly) x.BodyComplete = readUpTo(kBodyEnd, x.Body, kA2AMaxAnswer);
    x.Stopped = stopped;
    x.TooLong = tooLong;
    if (!x.HeadComplete || (!HeadOnly && !x.BodyComplete))
        x.Failure = stopped ? stoppedFailure()
            : tooLong       ? QStringLiteral("the answer is longer than the client reads")
            : timedOut      ? QStringLiteral("read time-out")
                            : QStringLiteral("the gateway closed the connection");
    sock.abort();
    return x;
}

// Returns null after each failure, with a message already shown, so callers need not report it
// again. The technical reason of a failed exchange goes to the log, while the user sees the
// general connection message.
std::unique_ptr<QDomDocument> GetQXTXml(const QString &Vin, TQXTVariant Variant)
{
    const QString connectError = QStringLiteral("Грешка при свързване с A2A сървър!");
    TStringList dms;
    readDms(dms);
    const QString request = BuildQXTRequest(Vin, dmsValue(dms, "Dealer_Id"), Variant);
    const TA2AExchange x = RunA2AExchange(dmsValue(dms, "A2AServerIp"), dmsValue(dms, "A2AServerPort"),
                                          StringToWin1251(request), A2AReadTimeoutMs(dms));
    if (!x.Failure.isEmpty())
        TELException(QStringLiteral("A2A: %1").arg(x.Failure), QStringLiteral("uVostrelDMSUtils.GetQXTXml"));
    // Compared on the raw bytes, so only this exact spelling of the attribute passes. The head is
    // judged before the body: a refusal is reported as such whatever became of the rest.
    if (!x.HeadComplete || x.Head.isEmpty() || !x.Head.contains("returnCode=\"0000\"")) {
        MessageDlgEx(connectError, mtError, MsgButtons({mbOK}), 0);
        return nullptr;
    }
    if (!x.BodyComplete) {
        MessageDlgEx(connectError, mtError, MsgButtons({mbOK}), 0);
        return nullptr;
    }
    if (!x.Body.contains("status=\"0000\"")) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_VINNotFound"), QString()), mtError, MsgButtons({mbOK}), 0);
        return nullptr;
    }
    // The start tag went away with the head, so its end tag must go too; the parser would
    // otherwise meet an end tag that nothing opened.
    const QByteArray xml = x.Body.left(x.Body.size() - kBodyEnd.size());
    auto doc = std::make_unique<QDomDocument>();
    QString error;
    int line = 0, column = 0;
    if (!doc->setContent(xml, &error, &line, &column)) {
        const QString msg = QStringLiteral("A2A: %1 (%2:%3)").arg(error).arg(line).arg(column);
        TELException(msg, QStringLiteral("uVostrelDMSUtils.GetQXTXml"));
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
        return nullptr;
    }
    return doc;
}

// Walks Response, MQ_Response, Donnees and TousLesCriteres, and raises with the name of the first
// one absent. Each child element then adds four entries in a fixed order, so two criteria give
// eight. A missing attribute becomes an empty string, which keeps the groups whole.
TDefaultValues CriteriaDefaultValues(const QDomDocument &Doc)
{
    QDomElement e = Doc.documentElement();
    if (e.tagName() != QLatin1String("Response")) throw Exception(QStringLiteral("The answer has no Response"));
    for (const char *name : {"MQ_Response", "Donnees", "TousLesCriteres"}) {
        e = e.firstChildElement(QLatin1String(name));
        if (e.isNull()) throw Exception(QStringLiteral("The answer has no %1").arg(QLatin1String(name)));
    }
    TDefaultValues values;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        values.append({QStringLiteral("codeObjet"), Variant(c.attribute(QStringLiteral("codeObjet"))), 0, false});
        values.append({QStringLiteral("codeCritere"), Variant(c.attribute(QStringLiteral("codeCritere"))), 0, true});
        values.append({QStringLiteral("libelle"), Variant(c.attribute(QStringLiteral("libelle"))), 0, true});
        values.append({QStringLiteral("Critere"), Variant(c.text()), 0, true});
    }
    return values;
}

// Without criteria no form is opened, and an error is logged but not shown.
void GetCriteriaInfo(const QDomDocument &Doc, TCustomForm *Owner)
{
    try {
        const TDefaultValues values = CriteriaDefaultValues(Doc);
        if (values.isEmpty()) return;
        // The condition reads 1 = 2, which holds for no record; the criteria travel in values
        // instead.
        const Variant filter = VarArrayOf({VarArrayOf({Variant(QStringLiteral("1")), Variant(QStringLiteral("=")),
                                                       Variant(QStringLiteral("2")), Variant(QString())})});
        RequestForm(860900, TShowOption{so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr, values, Owner,
                    nullptr);
    } catch (const std::exception &e) {
        TELException(exceptionText(e), QStringLiteral("uVostrelDMSUtils.GetCriteriaInfo"));
    }
}

namespace {

// A missing number is sent as "0", whereas plainText turns a missing text into an empty one.
QString decimalText(const Variant &v)
{
    if (v.IsNull() || VarIsEmpty(v)) return QStringLiteral("0");
    return FloatToStr(v.ToDouble());
}

QString plainText(const Variant &v)
{
    return v.IsNull() || VarIsEmpty(v) ? QString() : VarToStr(v);
}

// The server's date text ("yyyymmdd", optionally " hh:nn:ss") as a date-time; any other value as it came.
Variant serverDate(const Variant &v)
{
    if (v.IsNull() || VarIsEmpty(v) || !VarIsStr(v)) return v;
    const QString s = VarToStr(v).trimmed();
    // The length picks the format: "20240315" has 8 characters and gives midnight, "20240315
    // 10:20:30" is longer and is read with its time. Something like "2024-03-15" fits neither and
    // raises, which ends AddPromoPointsEntryVKLD with -1.
    const QDateTime dt =
        QDateTime::fromString(s, s.size() > 8 ? QStringLiteral("yyyyMMdd hh:mm:ss") : QStringLiteral("yyyyMMdd"));
    if (!dt.isValid()) throw Exception(QStringLiteral("Невалидна дата на документ: \"%1\"").arg(s));
    return Variant(QDateTimeToDateTime(dt));
}

// Doubles each apostrophe, as SQL text literals need: a'b becomes 'a''b'. The values go into the
// text of a function call, where a single apostrophe would end the literal early.
QString quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

}   // namespace

int ImporterAddBonusPointsEntry(const TBonusPointsEntry &Entry, QString &Message)
{
    const VostrelDMSAPI::TCorvanAPI api = VostrelDMSAPI::GetICorvanAPI(false, Entry.Url);
    QVariantMap inputs{{QStringLiteral("username"), Entry.UserName},
                       {QStringLiteral("password"), Entry.Password},
                       {QStringLiteral("promocardId"), Entry.PromoCard},
                       {QStringLiteral("documentNo"), Entry.DocumentNo},
                       {QStringLiteral("Points"), Entry.Points},
                       {QStringLiteral("itemTotalValue_VAT"), Entry.ItemTotalWithVAT},
                       {QStringLiteral("serviceTotalValue_VAT"), Entry.ServiceTotalWithVAT}};
    // An empty offer leaves the key out altogether, while a missing date below keeps its key with
    // an empty value.
    if (!Entry.PromoOffer.isEmpty()) inputs.insert(QStringLiteral("offerId"), Entry.PromoOffer);
    inputs.insert(QStringLiteral("documentDate"),
                  Entry.DocumentDate.IsNull() || VarIsEmpty(Entry.DocumentDate)
                      ? QVariant()
                      : QVariant(DateTimeToQDateTime(VarToDateTime(Entry.DocumentDate))));
    const VostrelDMSAPI::TImporterAnswer answer = api.Call(QStringLiteral("AddBonusPointsEntry"), inputs);
    Message = answer.Text(QStringLiteral("messageResult"));
    return answer.Outcome();
}

// Returns 0 when nothing was sent (no connection or no rows), -1 after a refusal or an error,
// otherwise the outcome of the last row. Rows go out one at a time and the first outcome below 1
// stops the run; rows accepted before it are not taken back. If the second of three is refused,
// Answer holds only that refusal and the third is not sent.
int AddPromoPointsEntryVKLD(const QString &DocumentId, int DocumentKind, QString &Answer,
                            const TAddBonusPointsEntry &Call)
{
    Answer.clear();
    int result = 0;
    TrdmCorvanClient *srv = DM->GetServerMethods();
    Variant conn;
    const Variant connFilter = VarArrayOf(
        {VarArrayOf({Variant(QStringLiteral("N_PartnerConnectionList.Comp_id")), Variant(QStringLiteral("=")),
                     Variant(LocalData.CompanyID), Variant(QStringLiteral("AND"))}),
         VarArrayOf({Variant(QStringLiteral("N_PartnerConnectionList.BusinessGroup_Id")), Variant(QStringLiteral("=")),
                     Variant(LocalData.BGId), Variant(QString())})});
    int found = -1;
    try {
        // The join picks the connection to the partner named in the company's setup. The order of
        // the fields fixes conn[0] to conn[2] as used below.
        found = srv->RequestValue(0,
                                  QStringLiteral("N_PartnerConnectionList WITH(NOLOCK) INNER JOIN C_VostrelDMSSetup R "
                                                 "WITH(NOLOCK) ON R.Id = N_PartnerConnectionList.Comp_Id AND "
                                                 "N_PartnerConnectionList.Contragent_id = R.VehRequestCntr_Id"),
                                  QStringLiteral("URLAddress,UserName,Password"), connFilter, conn, false);
    } catch (const std::exception &e) {
        TELException(exceptionText(e), QStringLiteral("uVostrelDMSUtils.AddPromoPointsEntryVKLD"));
        found = -1;
    }
    // A failed query arrives here as -1, so the user gets the same message as for a connection
    // that is not set up.
    if (found <= 0 || !VarIsArray(conn)) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_GetPartnerConnList"), QString()), mtError, MsgButtons({mbOK}),
                     0);
        return 0;
    }
    try {
        Variant rows;
        // The kind is an integer and goes in without quotes; the two ids are text and need them.
        const QString fn = QStringLiteral("fn_GetPromoPointRecordsFromInvoice_VKLD (%1, %2,%3)")
                               .arg(quoted(LocalData.CompanyID), quoted(DocumentId))
                               .arg(DocumentKind);
        const int n = srv->RequestValue(
            0, fn,
            QStringLiteral("ItemTotalValue,LaborTotalValue,PromoOffer_Id,Points,DocumentNo,DocumentDate,PromoCard"),
            Variant::Null(), rows, true);
        if (n <= 0 || rows.IsNull() || !VarIsArray(rows)) return 0;
        for (int i = VarArrayLowBound(rows, 1); i <= VarArrayHighBound(rows, 1); ++i) {
            const Variant row = rows[i];
            TBonusPointsEntry entry;
            entry.Url = plainText(conn[0]);
            entry.UserName = plainText(conn[1]);
            entry.Password = plainText(conn[2]);
            // The indexes follow the field list of the request above, from ItemTotalValue at 0 to
            // PromoCard at 6; a change to one must be made in the other.
            entry.ItemTotalWithVAT = decimalText(row[0]);
            entry.ServiceTotalWithVAT = decimalText(row[1]);
            entry.PromoOffer = plainText(row[2]);
            entry.Points = decimalText(row[3]);
            entry.DocumentNo = plainText(row[4]);
            entry.DocumentDate = serverDate(row[5]);
            entry.PromoCard = plainText(row[6]);
            QString message;
            const int r = Call(entry, message);
            if (r < 1) {
                // Replaces the messages gathered so far, so the caller sees the refusal alone.
                Answer = message;
                return -1;
            }
            if (!Answer.isEmpty()) Answer += QStringLiteral("\r\n");
            Answer += message;
            result = r;
        }
    } catch (const std::exception &e) {
        // Answer keeps the messages of the rows accepted before the error; the error itself is
        // only in the log.
        TELException(exceptionText(e), QStringLiteral("uVostrelDMSUtils.AddPromoPointsEntryVKLD"));
        return -1;
    }
    return result;
}

}   // namespace vostrel
