// The client of the customer firm's ERP web service TremoluxWS (unit TremoluxWS), an ASP.NET web service: the
// customer edition hands its posted sale invoices and credit memos, posted purchase invoices and credit memos,
// their void notices, and its transfer shipments and receipts to the firm's ERP through it.
//
// The service's own description is not at hand, so the table (TremoluxWSService) is written from the four
// operations the system calls and the types they carry: SendSalesDocumentToNAV (SalesDocument with its
// SalesDocumentLine lines), SendPurchaseDocumentToNAV (PurchaseDocument, PurchaseDocumentLine),
// SendTransferToNAV (TransferOrder, TransferOrderLine) and SendVoidDocumentToNAV (VoidDocument), each answered by
// a CommonResponse (Success, ErrorText, ID) in <operation>Result. Wire form: SOAP 1.1, document/literal wrapped,
// every element at any depth in the namespace kTremoluxWSNamespace; SOAPAction = namespace + operation (no "/"
// between them). The service's eight look-ups have no caller and are not in the table.
//
// Messages are QVariantMaps in element order of the table: an optional string element is sent only when the map
// holds it (an empty text goes as an empty element), the required int, bool, decimal and dateTime elements always
// (the builders below set them all). The builders fill a message from the sending screen's header record and
// line records as the firm's ERP wants each value; the send commands, their checks and the "sent" flags they
// record stay with the screens.
//
// Settings key prefix "TremoluxWS": TremoluxWSTimeoutMs bounds a call (30 s by default).
#pragma once

#include "custom/BespokanExport.h"
#include "custom/partners/PartnerSoap.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

struct TSoapService;
class TDataSet;
class TrdmCorvanClient;

inline const QString kTremoluxWSNamespace = QStringLiteral("http://tempuri.org/");
// The built-in endpoint when a caller gives no address (plain HTTP, port 5050): the firm's host is not known here,
// a host of the local network stands in for it.
inline const QString kTremoluxWSDefaultUrl = QStringLiteral("http://navws.tremolux.local:5050/TremoluxWS.asmx");

BESPOKAN_API const TSoapService &TremoluxWSService();

// The answer of a send. Success alone says whether the ERP took the message; ErrorText is its explanation (Present
// false: the answer carried no result element at all, which is no success either).
struct BESPOKAN_API TNavAnswer {
    bool Present = false;
    bool Success = false;
    QString ErrorText;
    int ID = 0;
};

class BESPOKAN_API TTremoluxWSSoap {
public:
    explicit TTremoluxWSSoap(const QString &Url) : m_url(Url) {}
    QString Url() const { return m_url; }

    // Each raises EPartnerServiceError on every failure of the call (the caller then marks nothing as sent).
    TNavAnswer SendSalesDocumentToNAV(const QVariantMap &document);
    TNavAnswer SendPurchaseDocumentToNAV(const QVariantMap &document);
    TNavAnswer SendTransferToNAV(const QVariantMap &document);
    TNavAnswer SendVoidDocumentToNAV(const QVariantMap &document);
    // The operation by name (one of the four).
    TNavAnswer Send(const QString &operation, const QVariantMap &document);

private:
    QString m_url;
};

// A client bound to Addr; an empty Addr is the built-in endpoint (with "?wsdl" when UseWSDL).
BESPOKAN_API TTremoluxWSSoap GetTremoluxWSSoap(bool UseWSDL, const QString &Addr);

// ---- the messages ----

enum class TNavDocKind { SaleInvoice, SaleCrMemo, PurchInvoice, PurchCrMemo };

// What the sending screen looks up for the builders.
struct BESPOKAN_API TNavContext {
    QString NoFiscalSubDoc;         // the text of message key c_SubDocToNoPrintFiscForNAV_Tarvessa
    QString NoFiscalCrMemoSubDoc;   // the text of message key c_SubDocCrMemoToNoPrintFiscForNAV_Tarvessa
    int PrecisionPrice = 2;         // LocalData.PrecisionPrice
    int PrecisionAmount = 2;        // LocalData.PrecisionAmount
    // Credit memos: the invoice line a credit memo line (the current record of Lines) returns; 0 for none.
    // GetCrMemoToInvLineNo is the screens' answer; unset, every line goes with 0.
    std::function<int(TDataSet &Header, TDataSet &Lines)> ToInvoiceLineNo;
};

// A message and the operation that sends it.
struct BESPOKAN_API TNavMessage {
    QString Operation;
    QVariantMap Document;
};

// The message of a posted sale or purchase document: the document itself (SalesDocument or PurchaseDocument, every
// line record of Lines from the first to the last a line element), or, when the header's Annul is 1, its void
// notice (VoidDocument). Header is read at its current record; Lines is walked and left at its end.
BESPOKAN_API TNavMessage NavDocumentMessage(TNavDocKind Kind, TDataSet &Header, TDataSet &Lines,
                                            const TNavContext &Context);
// The void notice of a posted sale or purchase document.
BESPOKAN_API QVariantMap NavVoidDocument(TNavDocKind Kind, TDataSet &Header, const TNavContext &Context);
// The transfer message of a transfer shipment (Receipt false) or receipt.
BESPOKAN_API TNavMessage NavTransferMessage(bool Receipt, TDataSet &Header, TDataSet &Lines);

// The net unit price of a line: with PriceIncludingVAT the price without its VAT at the price precision, else the
// price at the amount precision, both rounded half away from zero (RoundUp).
BESPOKAN_API double NavNetUnitPrice(double Price, bool PriceIncludingVAT, double VATPercent, int PrecisionPrice,
                                    int PrecisionAmount);
// A number as the shortest decimal text with a dot (no exponent), as the decimal elements carry it.
BESPOKAN_API QString NavDecimal(double Value);

// The invoice line a credit memo line returns, asked of the server (fn_GetCrMemoToInvLineNo_Tarvessa with the
// company, the applies-to document, the line's type and code, 0 sale / 1 purchase, the line's id): the first row's
// Line_no as an integer; 0 when no row comes back or it is no integer. Server: the session's server methods
// (*DM->GetServerMethods() on a screen).
BESPOKAN_API int GetCrMemoToInvLineNo(TrdmCorvanClient &Server, const QString &Company, const QString &AppliesToDocId,
                                      const QString &Type, const QString &Code, bool Purchase, const QString &LineId);
