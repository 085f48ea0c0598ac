// TfEdAnnulDocument (unit uEdAnnulDocument): the modal dialog "Анулиране на документ" in which the user gives the
// date and the reason of an annulment. The caller creates it with itself as owner, presets eAnnulDate and
// eAnnulReason, shows it modally and, on OK (the OK button or Enter), reads both and annuls the document through
// its own server method; it frees the dialog afterwards.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/Forms.h"

class TAdvPanel;
class TAdvOfficePager;
class TTabSheet;
class TLabel;
class TDateTimePicker;
class TEdit;
class TAdvGlowButton;

class STEMWERK_API TfEdAnnulDocument : public TForm {
public:
    explicit TfEdAnnulDocument(TComponent *AOwner);

    TAdvPanel *pMain = nullptr;
    TAdvOfficePager *pcAnnul = nullptr;
    TTabSheet *tsMainData = nullptr;
    TLabel *Label21 = nullptr;
    TLabel *Label1 = nullptr;
    TDateTimePicker *eAnnulDate = nullptr;
    TLabel *Label6 = nullptr;
    TEdit *eAnnulReason = nullptr;
    TAdvGlowButton *btnOK = nullptr;
    TAdvGlowButton *btnCancel = nullptr;

    // Localises the captions; the reason box takes the focus.
    virtual void FormShow(TObject *Sender);
    // Enter confirms.
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    // OK with an empty reason says that a reason is needed and keeps the dialog open.
    virtual void FormCloseQuery(TObject *Sender, bool &CanClose);
};
