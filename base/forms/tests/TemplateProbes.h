// The template probe screens of the template, copy and barcode tests, over their own server rows
// (TemplateProbe/server, loaded with SetPackageServerDirs): declared here, declared as screens and registered in
// OperationTemplatesTest.cpp (one source of the executable).
//
//   TfTemplateProbe      (FormID 49930) an edit screen over T_TemplateProbe (a number, a name, a whole number, a
//                        decimal, a date, a yes/no flag, money and a note left out of templates) with the grid of
//                        its lines (dataset 1), which reload when the master moves, and a plain edit (edFind); its
//                        templates are the edit base's: all records of the master.
//   TfTemplateProbeCard  (FormID 49933) the same as a card with lines: its templates hold the current master and
//                        all lines (each dataset under its own index), or only the lines.
//   TfTemplateProbeList  (FormID 49931) the list of the probe documents (Id, Comp_Id, DocumentNo, Name); it chooses
//                        a document for an owner.
#pragma once

#include "base/forms/BaseEdit.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TfTemplateProbe : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    CORVAN_DECLARED(TIncClientDataSet, cdsLines);
    CORVAN_DECLARED(TwwDBGrid, grdLines);
    CORVAN_DECLARED(TEdit, edFind);
    virtual void cdsMasterAfterScroll(TDataSet *);
};

class TfTemplateProbeCard : public TfTemplateProbe {
public:
    using TfTemplateProbe::TfTemplateProbe;
    void SaveOperationTemplateDataSets(const QString &TemplateId, bool OnlyLines) override;
    void LoadOperationTemplateDataSets(const QString &TemplateId) override;
};

class TfTemplateProbeList : public TfBase {
public:
    using TfBase::TfBase;
    CORVAN_DECLARED(TwwDBGrid, grdMaster);
};

// Registers the test's classes beside those the class list holds (another fixture may have emptied it); the count
// before, for DropFormClassesFrom at the end, which takes out only what was added.
template <class... T> int RegisterTemplateProbes()
{
    InitFormClassList();
    const int before = FormClassCount();
    (RegisterFormClass<T>(), ...);
    return before;
}
