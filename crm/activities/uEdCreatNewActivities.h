// TfEdCreatNewActivities (unit uEdCreatNewActivities): the dialog "Създаване на нова дейност" in which the activity
// card's "Създай напомняне" asks for a reminder activity: its day, start and end time, the reminder's lead time,
// the activity type and a text. The card creates it owned by itself, fills it, shows it modally and on OK (the OK
// button or Enter) has the server create the activity (usp_CreateNewActivities); it frees the dialog afterwards.
#pragma once

#include "crm/ClientelaExport.h"
#include "platform/ui/Forms.h"

class TAdvPanel;
class TAdvOfficePager;
class TTabSheet;
class TDateTimePicker;
class TComboBox;
class TMemo;
class TAdvGlowButton;

class CLIENTELA_API TfEdCreatNewActivities : public TForm {
public:
    explicit TfEdCreatNewActivities(TComponent *AOwner);

    TAdvPanel *pMain = nullptr;
    TAdvOfficePager *pcMain = nullptr;
    TTabSheet *tsMainData = nullptr;
    TDateTimePicker *eStartDate = nullptr;
    TDateTimePicker *eEndDate = nullptr;   // kept hidden: the end is on the start's day
    TDateTimePicker *dbeSTime = nullptr;
    TDateTimePicker *dbeETime = nullptr;
    TComboBox *cbxRemind = nullptr;
    TComboBox *cbActivityType = nullptr;
    TMemo *MemoText = nullptr;
    TAdvGlowButton *btnOK = nullptr;
    TAdvGlowButton *btnCancel = nullptr;

    virtual void FormShow(TObject *Sender);
    // Enter confirms.
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);

    // The server's start and end texts: the start's day "yyyymmdd", a blank and the time of each picker.
    QString StartText() const;
    QString EndText() const;
};
