// TfBrSelectPrintForm (unit uBrSelectPrintForm): the list of the system's print forms, on the grid edit base. The
// catalogue entry's query decides which print-form table it lists: the graphic forms (report definitions, files
// "*.rav") when the origin of the master's Id names the graphic table, else the text forms ("*.txt"). The menu of
// its "Функции" button adds a form from a file, replaces the content of the current one from a file and saves the
// current one to a file byte for byte. Added and replaced forms are posted into cdsMaster and reach the server with
// the screen's save.
#pragma once

#include "base/formbases/BaseEditGrid.h"

class TAdvGlowButton;
class TfGetPrintFormFromFile;
class TMenuItem;
class TPopupMenu;

class STEMWERK_API TfBrSelectPrintForm : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfBrSelectPrintForm() override;

    CORVAN_DECLARED(TAdvGlowButton, btnAddPrintForm);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TMenuItem, miAddPF);
    CORVAN_DECLARED(TMenuItem, miReplacePF);
    CORVAN_DECLARED(TMenuItem, miSaveToFile);
    CORVAN_DECLARED(TAction, acAddPrintForm);
    CORVAN_DECLARED(TAction, acEditPrintForm);
    CORVAN_DECLARED(TAction, acSavePFToFile);

    // Every change is allowed whatever the checks ask (the user's rights are tested by the record commands).
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;
    // Adds a print form from a file.
    void acInsertRecordExecute(TObject *Sender) override;
    // The edit base's save; records the database numbered (a new graphic form) are read back with their numbers.
    void acSaveExecute(TObject *Sender) override;
    // Runs acEditPrintForm.
    void acEditRecordExecute(TObject *Sender) override;
    // Replaces the content and the description of the current print form from a file.
    virtual void acEditPrintFormExecute(TObject *Sender);
    // Writes the current record's PrintForm into a file the user names.
    virtual void acSavePFToFileExecute(TObject *Sender);
    // Drops the "Функции" menu down.
    virtual void btnAddPrintFormClick(TObject *Sender);

    // Whether the list holds graphic print forms (else text forms), from the origin of the master's Id.
    bool IsGraphicList() const;
    // The content field of the listed kind and the description field of the list.
    QString ContentField() const;
    QString DescriptionField() const;

protected:
    // Shows the dialog with the caption; false for any answer but OK. Reads the chosen file whole into Content
    // before anything changes (a file that cannot be read is said and ends the command).
    bool askForFile(TfGetPrintFormFromFile *Dialog, const QString &Caption, QByteArray &Content);
    // Writes the dialog's file and description into the record being edited or inserted and posts it.
    void storeForm(TfGetPrintFormFromFile *Dialog, const QByteArray &Content);
};
