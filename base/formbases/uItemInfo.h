// The item information window: the stock figures of one item line that asks for more than the free stock, with the
// link "Заяви интерес" that records the customer's demand for the missing quantity in R_RequestedItems (once per
// window). The caller creates it with its screen as owner, fills the edits (SetFloatValue for the quantities),
// optionally presets pblContrId or locks the link with pblLockRequestItem, shows it modally and frees it.
//
// The link lights up (blue, bold, underlined, hand cursor) while the mouse is over it and requests are allowed; the
// label's own mouse-enter and mouse-leave events are kept in FSaveWndProc and get what the link does not take.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/ui/Forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TImage;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;

class STEMWERK_API TfItemInfo : public TForm, public TScreenDeclared {
public:
    explicit TfItemInfo(TComponent *AOwner);
    ~TfItemInfo() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pItemInfo);
    CORVAN_DECLARED(TPageControl, PageControl1);
    CORVAN_DECLARED(TTabSheet, tsItemInfo);
    CORVAN_DECLARED(TEdit, dbeItem);
    CORVAN_DECLARED(TEdit, dbeDescription);
    CORVAN_DECLARED(TEdit, dbeBGroup);
    CORVAN_DECLARED(TEdit, dbeBlocked);
    CORVAN_DECLARED(TEdit, edtSale);
    CORVAN_DECLARED(TEdit, dbeCurrent);
    CORVAN_DECLARED(TEdit, dbeDivide);
    CORVAN_DECLARED(TEdit, dbeStore);
    CORVAN_DECLARED(TCheckBox, cbxReuseble);
    CORVAN_DECLARED(TLabel, lblReusable);
    CORVAN_DECLARED(TLabel, lbTopInfo);
    CORVAN_DECLARED(TLabel, lblRequestInterest);
    CORVAN_DECLARED(TImage, Image1);
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnHelp);

    QString pblContrId;                // the customer of the request; a caller may preset it
    bool pblLockRequestItem = false;   // a request was recorded, or the caller forbids requests: the link is inert

    // Records the request of the current values in R_RequestedItems; True when the server took the row (the link
    // is then locked). False at once while locked.
    bool DoRequestInterest();

    // A quantity edit's value: two decimals, "." as the separator; and back (0 for an empty or unreadable text).
    static void SetFloatValue(TEdit *Edit, double Value);
    static double FloatValue(const TEdit *Edit);

    // The figures of the line that asks for more than the free stock.
    struct TFigures {
        QString Item, Description, BGroup;
        double Store = 0, Blocked = 0, Sale = 0, Current = 0, Free = 0;
        bool Reusable = false;
        bool ReusableShownOnly = false;   // the interchangeable mark shown only for such an item, not ticked
    };
    // Shows the window modally over the owner's screen with the figures, and frees it.
    static void ShowFigures(TComponent *Owner, const TFigures &Figures);

    virtual void FormCreate(TObject *Sender);
    virtual void FormShow(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void btnOkClick(TObject *Sender);
    virtual void dbeCurrentChange(TObject *Sender);
    virtual void lblRequestInterestClick(TObject *Sender);

    // The mouse messages of the link label.
    enum TLabelMessage { lmMouseEnter, lmMouseLeave };
    virtual void lblRequestInterestWND(TObject *Sender, TLabelMessage Message);

    // The colour of the lit link.
    static constexpr TColor LinkColor = TColor(0x00FF8000);

private:
    // The label's own handlers of the two messages, replaced by the link's while the window lives.
    struct TSavedLabelEvents {
        TNotifyEvent MouseEnter;
        TNotifyEvent MouseLeave;
    };
    TSavedLabelEvents FSaveWndProc;
    QString prvInterestComment;
    QString prvItem_Id;
    QString prvItem_Description;
    double prvQuantity = 0;

    void lblRequestInterestMouseEnter(TObject *Sender);
    void lblRequestInterestMouseLeave(TObject *Sender);
    // The owner's current Contragent_Id when the owner is a screen whose first dataset has that field.
    bool ownerContragent(QString &Value) const;
};
