// TfSelectForm: the screens that have saved settings of one kind (filters and sort orders, grid layouts, window
// sizes) in the user's settings document, listed by caption with a tick each; "Ok" clears that kind of settings
// of the ticked screens, "Отказ" clears nothing. The client settings dialog opens it with its three "Изтрий"
// buttons.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/Forms.h"

class TButton;
class TCheckListBox;
class TGroupBox;
class TPanel;

class STEMWERK_API TfSelectForm : public TForm {
public:
    explicit TfSelectForm(TComponent *AOwner);
    ~TfSelectForm() override;

    // 1 saved filters and sort orders, 2 grid layouts, 3 window sizes; set before FillListBox.
    int buttonId = 0;

    TGroupBox *gbForms = nullptr;
    TCheckListBox *lbxForms = nullptr;
    TButton *btnSelectAll = nullptr;
    TButton *btnUnselectAll = nullptr;
    TButton *btnInvert = nullptr;
    TPanel *pButtons = nullptr;
    TButton *btnOk = nullptr;
    TButton *btnCancel = nullptr;

    // Lists the screens of the settings document that have settings of the kind buttonId, by caption; the item's
    // id holder carries the FormID.
    void FillListBox();
    // The FormIDs of the ticked entries, in list order.
    QList<int> CheckedFormIds() const;

    void FormShow(TObject *Sender);
    void btnSelectAllClick(TObject *Sender);
    void btnUnselectAllClick(TObject *Sender);
    void btnInvertClick(TObject *Sender);
    void btnOkClick(TObject *Sender);

private:
    void clearList();
};
