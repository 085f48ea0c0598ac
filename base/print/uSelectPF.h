// The print-form choice dialogs.
//
// TfSelectPF: the screen's print forms and web reports in one list (each item carries a TIdStore the dialog owns:
// id the print form's number or the web report's code, Code "0" for a print form and "1" for a web report, or
// whatever second value the caller keeps there; print forms show picture 0, web reports picture 1), whether to
// preview, the printer, the number of copies and, for labels, one label per quantity (hidden unless the caller
// shows it). When shown it lists the report printers and selects the current one; choosing another makes it the
// current report printer at once. OK or a double click in the list confirm.
//
// TfSelectWR: one web report out of a sorted list (items carry TIdStore objects the dialog owns).
//
// Both are created by their caller with the calling screen as owner (or none), filled, shown modally, read and
// freed by the caller.
#pragma once

#include "base/forms/ChoiceDialog.h"

class TCheckBox;
class TComboBox;
class TGroupBox;
class TIdStore;
class TImageList;
class TImageListBox;
class TLabel;
class TListBox;
class TRadioButton;
class TSpinEdit;
class IReportPrinters;

// The printer service the print dialogs list: the report engine's installed one (ReportPrinters()).
STEMWERK_API IReportPrinters *PrintDialogPrinters();

// The report printer chosen last in this run: the printer service's default until a choice is made, and again
// when the service no longer knows the chosen one. Printing takes it where no printer is named.
STEMWERK_API QString CurrentReportPrinter();
STEMWERK_API void SetCurrentReportPrinter(const QString &Printer);

class STEMWERK_API TfSelectPF : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TGroupBox, gbPrintForms);
    CORVAN_DECLARED(TImageListBox, lbPrintForms);
    CORVAN_DECLARED(TCheckBox, chbPreview);
    CORVAN_DECLARED(TGroupBox, gbSettings);
    CORVAN_DECLARED(TLabel, lblPrinter);
    CORVAN_DECLARED(TComboBox, cbxSelectPrinter);
    CORVAN_DECLARED(TRadioButton, rbPrintExactQty);
    CORVAN_DECLARED(TSpinEdit, seNumberOfCopies);
    CORVAN_DECLARED(TRadioButton, rbPrintLblForEachQty);
    // The pictures of the list: 0 a print form, 1 a web report.
    TImageList *ilPrintForms = nullptr;

    // Filling: an item with its text, its TIdStore (id and second value) and its picture; answers its place.
    int AddItem(const QString &Text, const QString &Id, const QString &Code, int ImageIndex);
    int AddPrintForm(const QString &Text, const QString &PrintFormId) { return AddItem(Text, PrintFormId, "0", 0); }
    int AddWebReport(const QString &Text, const QString &WebCode) { return AddItem(Text, WebCode, "1", 1); }
    // Sorts the items by their text (without regard to case); the chosen item stays chosen.
    void SortItems();
    // Chooses the first item whose id is Id; false (the choice unchanged) when there is none.
    bool SelectById(const QString &Id);

    // Reading the choice: the chosen item's place (-1: none) and its TIdStore (nullptr: none).
    int SelectedIndex() const;
    TIdStore *SelectedItem() const;
    TIdStore *Item(int Index) const;
    int Count() const;
    // Copies (1 to 1000), the printer chosen in the combo (empty: none), the preview box.
    int Copies() const;
    QString SelectedPrinter() const;
    bool Preview() const;
    void SetPreview(bool On);
    // Label printing: one label per quantity instead of the number of copies.
    void ShowPrintForEachQuantity(bool Show);
    bool PrintForEachQuantity() const;

    void FormShow(TObject *Sender) override;
    void FormDestroy(TObject *Sender) override;
    virtual void lbPrintFormsDblClick(TObject *Sender);
    virtual void cbxSelectPrinterChange(TObject *Sender);
    virtual void seNumberOfCopiesChange(TObject *Sender);
    // Fills the printer combo with the report printers and selects the current one.
    void FillPrinters();
};

class STEMWERK_API TfSelectWR : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TGroupBox, gbPrintForms);
    CORVAN_DECLARED(TListBox, lbPrintForms);

    // Adds a web report (kept in text order); answers its place.
    int AddItem(const QString &Text, const QString &Code);
    int SelectedIndex() const;
    TIdStore *SelectedItem() const;
    TIdStore *Item(int Index) const;
    int Count() const;

    void FormDestroy(TObject *Sender) override;
    virtual void lbPrintFormsDblClick(TObject *Sender);
};
