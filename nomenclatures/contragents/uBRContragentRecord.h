// The contragents' entries (FormID 380): the signed amounts of their documents with what is left of each
// (dv_ContragentEntry). From an entry the "Запис" menu opens its detail (700) and the open entries of the opposite
// sign it can be applied against (1180); "Функции" starts a payment from it (830, or 1040 for an entry of no sale or
// purchase) through the copy template between the two screens. TfBrCntrRecordMakeConn (FormID 416) lists the open
// entries and applies each against the open entries of the opposite sign in one pass (ApplyCntrEntries).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseBrowse.h"

class TAdvGlowButton;
class TPopupMenu;

class LEXICOR_API TfBrContragentRecord : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
    CORVAN_DECLARED(TAction, acApplyCntrEntries);
    CORVAN_DECLARED(TAction, acGeneratePayment);
    CORVAN_DECLARED(TPopupMenu, pmEntry);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);

    void FormShow(TObject *Sender) override;
    void dbgMasterColEnter(TObject *Sender) override;
    virtual void dbgMasterColExit(TObject *Sender);
    virtual void btnMenuClick(TObject *Sender);
    virtual void acApplyCntrEntriesExecute(TObject *Sender);
    virtual void acGeneratePaymentExecute(TObject *Sender);
    virtual void acGeneratePaymentUpdate(TObject *Sender);

    // The restricting rows of the open entries of the opposite sign the current entry can be applied against.
    Variant ApplyRestriction() const;
};

class LEXICOR_API TfBrCntrRecordMakeConn : public TfBrContragentRecord {
public:
    using TfBrContragentRecord::TfBrContragentRecord;
    CORVAN_DECLARED(TAction, acApplyAllPosibleCntrEntries);
    virtual void acApplyAllPosibleCntrEntriesExecute(TObject *Sender);
};
