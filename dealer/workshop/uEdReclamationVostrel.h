// The dealer edition's customer complaint card (FormID 860371, from its list 860370): who complained, about which
// vehicle and document, what the customer asks for, what was done, the solution, the customer's satisfaction, an
// unjustified claim and when the customer was informed of the outcome. "Документ" drops down the attached files
// (kind 99) and "Информиране на клиента", which the server stamps once with its own clock
// (usp_InformCntrReclamationVostrel): a complaint informed meanwhile by another user keeps its first date and the
// user is told.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "dealer/DealrixExport.h"
#include "platform/rtl/Events.h"

#include <QtCore/QHash>

class TButton;
class TField;
class TPopupMenu;

// The kind of record (DocumentType) of a complaint's attached files.
inline constexpr int kReclamationAttachmentType = 99;

class DEALRIX_API TfEdReclamationVostrel : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdReclamationVostrel() override;

    CORVAN_DECLARED(TButton, btnDocument);
    CORVAN_DECLARED(TPopupMenu, pmDocument);

    void FormCreate(TObject *Sender) override;
    // The base's step; then, on the complaint only, the comment and the unjustified claim get their handlers.
    void AttachDynamicEvents(TDataSet *DS) override;
    // A new complaint takes the edition's complaint series of the company (C_VostrelDMSSetup.ReclamationSeries_Id).
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    // "Документ" drops down its menu.
    virtual void btnDocumentClick(TObject *Sender);
    // A complaint being edited or never saved: err_SaveFirst_VKLD. Informed already (as read now from the server
    // too): err_CntrWasInformedVostrel, the first date kept. Otherwise the server sets the date, the card is read
    // again and inf_OperationSuccess is said; a refusal says inf_OperationError (or the server's reason).
    virtual void acInformCntrExecute(TObject *Sender);
    // A comment typed: its user and the workstation's time. A cleared comment keeps both.
    virtual void CommentOnChange(TField *Sender);
    // An unjustified claim (1): its user recorded (the complaint put into edit). Any other value changes nothing else.
    virtual void UnjustifiedClaimOnChange(TField *Sender);

private:
    QHash<TField *, TFieldNotifyEvent> m_chained;
};
