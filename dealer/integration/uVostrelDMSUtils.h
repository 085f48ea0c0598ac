// The dealer edition's free routines of its outside exchanges: the vehicle-data request over the car maker's A2A
// gateway and the list of its criteria, the promotion points sent to the importer, and the upload of a service
// offer to the WEQ web site. All run on the UI thread; the A2A exchange keeps the event loop turning while it
// waits, so the window is never frozen (a read has a time-out, section DMS key A2AReadTimeoutMs).
#pragma once

#include "dealer/DealrixExport.h"
#include "base/forms/BaseTypes.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <functional>
#include <memory>

class TCustomForm;
class TStringList;

namespace vostrel {

// Ini section of the workstation's outside-interface settings and its keys.
DEALRIX_API extern const QString kDmsSection;            // "DMS"
DEALRIX_API extern const int kDefaultA2AReadTimeoutMs;   // 30000

// The edition's fixed user identifier at the gateway.
DEALRIX_API extern const QString kA2AUserId;

enum class TQXTVariant {
    Standard,    // MQ_Request version 6.0.8, langue EN
    Reception,   // the workshop reception's: 6.0.5, GB, the 2013 time stamps
};

// The request text of one vehicle-data question (ASCII; the VIN and the dealer id are written as they stand).
DEALRIX_API QString BuildQXTRequest(const QString &Vin, const QString &DealerId,
                                    TQXTVariant Variant = TQXTVariant::Standard);

// The outcome of one A2A exchange, before anything is shown.
struct DEALRIX_API TA2AExchange {
    bool Connected = false;
    QByteArray Head;   // read up to and with the envelope start tag's end ("\">"), or what came before failing
    QByteArray Body;   // read after it up to and with "</A2A>"
    bool HeadComplete = false;
    bool BodyComplete = false;
    bool Refused = false;       // the connection was refused
    bool NoFirstData = false;   // no byte of the answer came within the first wait
    bool Stopped = false;       // the user's exit or cancel ended the exchange
    bool TooLong = false;       // the answer went past what the client reads (kA2AMaxHead, kA2AMaxAnswer)
    QString Failure;            // the socket's failure or the time-out, for the log
};

// The most the client reads of an answer: the envelope's start tag, and the whole answer.
inline constexpr qsizetype kA2AMaxHead = 64 * 1024;
inline constexpr qsizetype kA2AMaxAnswer = 32 * 1024 * 1024;

// One exchange: connects to Host:Port, sends Request, reads the two parts. The connection is waited for TimeoutMs,
// the answer's first bytes FirstDataMs when that is above 0, and the whole answer TimeoutMs in all, however the
// gateway spreads its bytes; an answer longer than kA2AMaxAnswer (a start tag longer than kA2AMaxHead) is not read
// further. The event loop runs meanwhile; the exchange ends at once when the application is told to end or
// Stopped (when given) answers true. HeadOnly stops after the envelope start tag.
DEALRIX_API TA2AExchange RunA2AExchange(const QString &Host, const QString &Port, const QByteArray &Request,
                                        int TimeoutMs, int FirstDataMs = 0, bool HeadOnly = false,
                                        const std::function<bool()> &Stopped = {});

// The read time-out of the A2A exchanges from section DMS (A2AReadTimeoutMs, 1..600000 ms, else 30000).
DEALRIX_API int A2AReadTimeoutMs(const TStringList &Dms);

// GetQXTXml: one vehicle-data exchange with the gateway of section DMS; the answer document without the A2A
// envelope, or null after telling the user ("Грешка при свързване с A2A сървър!" or err_VINNotFound).
DEALRIX_API std::unique_ptr<QDomDocument> GetQXTXml(const QString &Vin, TQXTVariant Variant = TQXTVariant::Standard);

// The default values of the criteria of an answer: four per criterion (codeObjet starting a record, codeCritere,
// libelle, Critere), in document order. Raises on an answer without the criteria's path.
DEALRIX_API TDefaultValues CriteriaDefaultValues(const QDomDocument &Doc);

// GetCriteriaInfo: opens the criteria list 860900 with the answer's criteria (nothing when it holds none);
// failures are logged under "uVostrelDMSUtils.GetCriteriaInfo".
DEALRIX_API void GetCriteriaInfo(const QDomDocument &Doc, TCustomForm *Owner);

// The importer API's AddBonusPointsEntry as the promotion points call it: the account, then the record's values;
// answers the API's result and sets Message. Raises on a transport failure or a fault.
struct DEALRIX_API TBonusPointsEntry {
    QString Url, UserName, Password;
    QString PromoCard, DocumentNo;
    Variant DocumentDate;
    QString Points, ItemTotalWithVAT, ServiceTotalWithVAT;   // decimal texts, "0" for Null
    QString PromoOffer;
};
using TAddBonusPointsEntry = std::function<int(const TBonusPointsEntry &Entry, QString &Message)>;
// The call through the importer's API client (a new client per call, bound to the entry's address): the outcome
// of AddBonusPointsEntry and its messageResult.
DEALRIX_API int ImporterAddBonusPointsEntry(const TBonusPointsEntry &Entry, QString &Message);

// AddPromoPointsEntryVKLD: sends the points records of a posted document (kind 0 sale invoice, 1 service order)
// to the importer through Call. 0: nothing to send or no connection; -1: refused or failed; else the last
// result. Answer collects the API's messages, one per line (CR LF).
DEALRIX_API int AddPromoPointsEntryVKLD(const QString &DocumentId, int DocumentKind, QString &Answer,
                                        const TAddBonusPointsEntry &Call);

// The WEQ web-site upload of a service offer: logs in with the user's site credentials and posts one
// ServiceOrder document. Refusals before the upload raise with their text; upload failures are shown as
// "Error encountered during POST: " + text and give false. The HTTP calls take WeqTimeoutMs from section DMS
// (WEQTimeoutMs, default 30000).
DEALRIX_API bool SendServieOrderToWEQWebSite(const QString &OfferId, const QString &MainServiceOrderId, bool Header,
                                             bool Lines, bool CarInspections, bool FirstInspections, bool Markers);

// The ServiceOrder document as it is posted (without sending it): for tests and for the upload.
DEALRIX_API QString BuildWEQServiceOrderXml(const QString &OfferId, const QString &MainServiceOrderId, bool Header,
                                            bool Lines, bool CarInspections, bool FirstInspections, bool Markers,
                                            const QString &LoginComp, const QString &LoginBG, const QString &LoginUser);

}   // namespace vostrel
