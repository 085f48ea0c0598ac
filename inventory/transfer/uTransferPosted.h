// The posted documents of stock transfers: the transfer shipments (list 10420, card 10421) and receipts (list
// 10430, card 10431) the transfer's postings write; read-only, with the document chain of the posted-document base.
// Both answer the chain's [side, kind] with [1, 0].
//
// The shipment card hands the shipment to a courier (its "Документ" menu, "Speedy" and "Econt"): it opens the
// couriers' waybill request and tracing screens, prints a Speedy waybill or label (the courier's PDF, kept in a file
// of the user's own for as long as it is shown) or an Econt one (the courier's address), and annuls a waybill in the
// books (usp_AnnulBillOfLading, kind 1) and at the courier in one transaction of the session: the books' change is
// committed only once the courier has taken the annulment, and every path ends the transaction exactly once. The
// couriers' addresses and logins are their setups' (C_SpeedySetup, C_EcontSetup) of the shipment's business group.
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "base/formbases/BaseEditPostedDocument.h"

#include <QtCore/QString>

class TMenuItem;

class STOCKVANE_API TfEdTransferShipment : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    ~TfEdTransferShipment() override;
    CORVAN_DECLARED(TAction, acSpeedyRequest);
    CORVAN_DECLARED(TAction, acPrintBillOfLading);
    CORVAN_DECLARED(TAction, acPrintBillOfLadingLabel);
    CORVAN_DECLARED(TAction, acTraceBOL);
    CORVAN_DECLARED(TAction, acAnnulBillOfLading);
    CORVAN_DECLARED(TAction, acEcontRequest);
    CORVAN_DECLARED(TAction, acPrintEcontBillOfLading);
    CORVAN_DECLARED(TAction, acPrintEcontBillOfLadingLabel);
    CORVAN_DECLARED(TAction, acTraceEcontBOL);
    CORVAN_DECLARED(TAction, acAnnulEcontBillOfLading);
    CORVAN_DECLARED(TMenuItem, miSpeedy);
    CORVAN_DECLARED(TMenuItem, miEcont);

    // The courier's login: the session id the service gave (empty: none yet) and the client id.
    struct TSpeedySession {
        QString sessionId;
        QString clientId;
    } pblSession;
    // The Speedy service's address and login, read once from the setup and kept for the life of the screen.
    QString pblServiceURL, pblServiceUserName, pblServicePassword;

    virtual void PopUpButtonClick(TObject *Sender) { TfBaseEditPostedDocument::PopUpButtonClick(Sender); }
    void GetDocumentInfo(Variant &Info) override;
    void FormShow(TObject *Sender) override;
    void CustomUpdateActionState() override;

    // "Проверка на стока": the serial-number check (4230) of the shipment.
    virtual void miAddSerialsNoClick(TObject *Sender);
    // Enables the courier commands the shipment's waybill allows (none, a Speedy or an Econt waybill).
    virtual void pmDocumentChange(TObject *Sender);
    virtual void acSpeedyRequestExecute(TObject *Sender);
    virtual void acEcontRequestExecute(TObject *Sender);
    virtual void acTraceBOLExecute(TObject *Sender);
    virtual void acTraceEcontBOLExecute(TObject *Sender);
    virtual void acPrintBillOfLadingExecute(TObject *Sender);
    virtual void acPrintBillOfLadingLabelExecute(TObject *Sender);
    virtual void acPrintEcontBillOfLadingExecute(TObject *Sender);
    virtual void acPrintEcontBillOfLadingLabelExecute(TObject *Sender);
    virtual void acAnnulBillOfLadingExecute(TObject *Sender);
    virtual void acAnnulEcontBillOfLadingExecute(TObject *Sender);

    // True when a usable Speedy session exists: the setup read when a value is missing (err_GetSpeedySettings
    // without it), the held session checked twice, else a new login. A fault of the service raises.
    bool CreateReloadSession();
    // Writes Bytes unchanged into FileName (created or overwritten).
    static void ByteArrayToFIle(const QByteArray &Bytes, const QString &FileName);

private:
    QString waybill() const;
    // The courier setup row of the shipment's business group: true when address, user name and password are set.
    bool readSetup(const QString &Table, QString &Url, QString &User, QString &Password) const;
    // The courier's PDF of the ids (type 10 waybill, 20 labels), shown in the courier window, its file removed.
    void showSpeedyPdf(int Type, const QVariantList &Ids);
    void showEcontPage(const QString &Address);
    // The books' annulment inside the open transaction: true when the procedure answered Result 1; else the
    // refusal has been said. Raises for a failure of the call.
    bool annulInBooks(QString &Refusal);
};

class STOCKVANE_API TfEdTransferReceipt : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    ~TfEdTransferReceipt() override;
    virtual void PopUpButtonClick(TObject *Sender) { TfBaseEditPostedDocument::PopUpButtonClick(Sender); }
    void GetDocumentInfo(Variant &Info) override;
    // "Проверка на стока": the serial-number check (4230) of the receipt.
    virtual void miAddSerialsNoClick(TObject *Sender);
};

class STOCKVANE_API TfBrTransferShipment : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;
    ~TfBrTransferShipment() override;
    void GetDocumentInfo(Variant &Info) override;
    // "Проверка на стока": the serial-number check (4230) of the current posted document.
    virtual void miAddSerialsNoClick(TObject *Sender);
};

class STOCKVANE_API TfBrTransferReceipt : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;
    ~TfBrTransferReceipt() override;
    void GetDocumentInfo(Variant &Info) override;
    // "Проверка на стока": the serial-number check (4230) of the current posted document.
    virtual void miAddSerialsNoClick(TObject *Sender);
};
