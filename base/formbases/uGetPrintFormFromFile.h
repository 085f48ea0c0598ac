// TfGetPrintFormFromFile (unit uGetPrintFormFromFile): the small dialog "Нова печатна форма" of the print-form
// list, in which the user picks the file of a print form (the path's drop-down opens the file dialog) and types
// its description. The caller makes it, shows it modally, reads edFilePath and edDescription after OK and frees it;
// closing only hides it.
#pragma once

#include "base/forms/BaseCommon.h"

class TAdvGlowButton;
class TAdvPanel;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TOpenDialog;

class STEMWERK_API TfGetPrintFormFromFile : public TfBaseCommon {
public:
    using TfBaseCommon::TfBaseCommon;
    void AfterConstruction() override;

    CORVAN_DECLARED(TAdvPanel, pGetPrintFormFromFile);
    CORVAN_DECLARED(TGroupBox, gbTxtFormi);
    CORVAN_DECLARED(TLabel, Label1);
    CORVAN_DECLARED(TLabel, Label2);
    CORVAN_DECLARED(TComboBox, edFilePath);
    CORVAN_DECLARED(TEdit, edDescription);
    CORVAN_DECLARED(TAdvGlowButton, btnOK);
    CORVAN_DECLARED(TAdvGlowButton, btnCancel);
    TOpenDialog *OpenDlg = nullptr;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    // Runs OpenDlg; a chosen file's full name becomes the path, a cancelled one leaves the path as it was.
    virtual void edFilePathDropDown(TObject *Sender);
};
