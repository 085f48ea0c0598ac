// TfBaseEditDocument (unit uBaseEditDocument): the base of every document screen: a header in cdsMaster and its
// lines in cdsDetail, on the master-detail card. It adds to that card:
// - the first steps of posting (acPostDocumentExecute) and of posting with printing (acPostAndPrintDocumentExecute):
//   the finish right (and the print right), unsaved data saved, the confirmation and the zero-total question. The
//   posting itself is the descendant's, after the inherited step returned;
// - the server's edit lock on the document while its header is edited (CheckOutDocument when the header enters a
//   write state, the holder named in a question when another user has it; CheckInDocument on cancel and on every
//   save that leaves the header out of editing);
// - saving only after a successful document recalculation (DoRecalcDocument);
// - document lines entered by a scanned barcode, weight barcodes and the summing of repeated scans;
// - copying of header and lines, the focus on the item column of a new line, the hooks of a side panel and of
//   amounts in words.
#pragma once

#include "base/forms/BaseEditMasterDetail.h"

class TAdvGlowButton;
class TPopupMenu;
class TMenuItem;
class TVATTotals;

class STEMWERK_API TfBaseEditDocument : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfBaseEditDocument() override;

    CORVAN_DECLARED(TAdvGlowButton, btnDocument);
    CORVAN_DECLARED(TAdvGlowButton, btnLine);
    CORVAN_DECLARED(TPopupMenu, pmDocument);
    CORVAN_DECLARED(TPopupMenu, pmLine);
    CORVAN_DECLARED(TMenuItem, acLoadCopyTemplate1);
    CORVAN_DECLARED(TMenuItem, miAttachFile);
    CORVAN_DECLARED(TMenuItem, separator1);
    CORVAN_DECLARED(TMenuItem, miLoadOperationTemplate);
    CORVAN_DECLARED(TMenuItem, miSaveOperationTemplate);
    CORVAN_DECLARED(TAction, acTestPosting);

    void FormCreate(TObject *Sender) override;
    void FormDestroy(TObject *Sender) override;
    void CustomUpdateActionState() override;
    // The posting prologues: they raise the refusal (no finish right, no print right, a save that did not clear the
    // unsaved data) or abort silently (a declined question); a descendant calls them first and posts afterwards.
    virtual void acPostDocumentExecute(TObject *Sender);
    virtual void acPostAndPrintDocumentExecute(TObject *Sender);
    // Saves only when DoRecalcDocument succeeds; releases the edit lock when the header is out of editing after.
    void acSaveExecute(TObject *Sender) override;
    // Cancels, then releases the edit lock.
    void acCancelExecute(TObject *Sender) override;
    // The root step, then the edit lock when the header entered a write state.
    void dsMasterStateChange(TObject *Sender) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    // Copying a document copies its header and all its lines.
    void SetCopyInfo(TCopyInfoSet &lcCopyInfo) override;
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;

    // Refreshes a side panel of details; empty here (the floating-panel base fills it).
    virtual void GetPanelDetails() {}
    // Puts the focus on the item column ("Code") of a new line when the lines grid has the focus.
    virtual void SetNewLineFieldFocus();
    // The amount in Bulgarian words in the header's currency (Currency_Id), else the local currency.
    virtual QString SpellNumberVehicle(double ValueToSpell);

protected:
    // The document's totals per VAT group, with the local amount precision; descendants fill it in their
    // recalculation.
    TVATTotals *VatGroups = nullptr;
    // The line field a scanned item fills ("Code" unless a descendant changes it after the inherited FormCreate).
    QString sBarcodeItemFieldName;
    // The common prologue of the two post actions.
    void postPrologue(bool AndPrint);
    // The edit lock is released for the header's current ID.
    void checkInDocument();
};
