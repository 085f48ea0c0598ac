// The after-sale client calls (FormID 860175): one row per client to call after a sale. Opening a call that is not
// finished (a double click, "Отвори") shows the dialog "Обаждане за щастлив клиент": "&Ok" records the comment with
// the server's time as the call's date, "&Приключи" records it and closes the call, "&Cancel" sends nothing; the list
// is read again after the dialog whatever was chosen. A finished call opens nothing and nothing changes it any
// more: of two users finishing one call at once only the first is recorded, the second is told the call cannot be
// changed.
#pragma once

#include "base/formbases/BaseBrowse.h"
#include "dealer/DealrixExport.h"
#include "platform/ui/Forms.h"

class TButton;
class TLabel;
class TMemo;

// The result of the dialog's "&Приключи", distinct from OK and Cancel.
inline constexpr TModalResult mrFinishCall = 100;

class DEALRIX_API TfEditSaleClientContactVostrel : public TForm {
public:
    explicit TfEditSaleClientContactVostrel(TComponent *AOwner);
    TMemo *mComment = nullptr;
    TLabel *lbInfo = nullptr;
    TButton *btnCancel = nullptr;
    TButton *btnOk = nullptr;
    TButton *btnFinish = nullptr;
};

class DEALRIX_API TfEdSaleClientContactVostrel : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
    ~TfEdSaleClientContactVostrel() override;
    CORVAN_DECLARED(TAction, acEditSaleComment);
    void dbgMasterDblClick(TObject *Sender) override;
    virtual void acEditSaleCommentExecute(TObject *Sender);

    // Records the call Id (its comment and the server's time; with Finish closed as well). True when the server
    // changed it.
    static bool RecordCall(const QString &Id, const QString &Comment, bool Finish);
};
