// A small translucent pop-up beside a button of a screen: computed totals need every record, and "Изтегли всички"
// asks the screen to fetch them (OK, the button is then hidden); "Затвори" or Escape closes it. No screen of the
// system opens it yet.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/Forms.h"

class TLabel;
class TPanel;
class TShape;

class STEMWERK_API TfShowLightQuery : public TForm {
public:
    explicit TfShowLightQuery(TComponent *AOwner);
    ~TfShowLightQuery() override;

    TShape *Shape1 = nullptr;
    TLabel *Label1 = nullptr;
    TPanel *pFetchAll = nullptr;   // the component named "TfShowLightQuery": "Изтегли всички"
    TPanel *Panel2 = nullptr;      // "Затвори"

    // Nothing shown and 0 for a hidden button. Otherwise placed right of the button with its bottom edge on the
    // button's bottom (the button's corner taken to the screen through the pop-up's owner form), shown modally,
    // the button hidden when it closed with OK; the modal result.
    int Execute(TControl *CallingBtn);

    virtual void FormShow(TObject *Sender);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void TfShowLightQueryClick(TObject *Sender);
    virtual void Panel2Click(TObject *Sender);
    virtual void PanelMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void PanelMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};
