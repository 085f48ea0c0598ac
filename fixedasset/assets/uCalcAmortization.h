// TfCalcAmortization (unit uCalcAmortization): the modal dialog "Начисляване амортизация" of the fixed-asset card.
// It shows the asset, the book and the day of the asset's last depreciation in it (read-only) and asks the posting
// day (a date picker, today at first). OK (the button, or Enter on the form itself: the form does not preview its
// controls' keys) confirms; "Отказ" cancels. The card creates it, fills it, shows it and frees it.
#pragma once

#include "fixedasset/DurabelExport.h"
#include "platform/ui/Forms.h"

class TAdvPanel;
class TAdvOfficePager;
class TTabSheet;
class TLabel;
class TDateTimePicker;
class TEdit;
class TAdvGlowButton;

class DURABEL_API TfCalcAmortization : public TForm {
public:
    explicit TfCalcAmortization(TComponent *AOwner);

    TAdvOfficePager *pcMain = nullptr;
    TTabSheet *tsData = nullptr;
    TEdit *edFixedAsset = nullptr;
    TEdit *edBook = nullptr;
    TEdit *edLastDateAmortiz = nullptr;
    TDateTimePicker *edPostDate = nullptr;
    TAdvGlowButton *btnOk = nullptr;
    TAdvGlowButton *btnCancel = nullptr;
    TAdvGlowButton *btnHelp = nullptr;

    virtual void FormShow(TObject *Sender);
    // Enter on the form confirms.
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
};
