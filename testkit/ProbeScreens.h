// Probe screens for tests of the edit base against the real application server (header only; include it in one
// test file of an executable, which links the base package, and register the classes with
// ScreenServerTest::registerProbes). Their server rows (catalogue, queries, field descriptions, menu nodes, rights and
// demo records) are the test's own: base/forms/tests/EditProbe/server, loaded with SetPackageServerDirs.
//
//   TfEditProbeScreen (FormID 49920) an edit screen over T_EditProbe: a code and a name, a document number of a
//                     numbering series (DocNo, Series_Id), a lookup field (Lookup_Id filled with LookupName from
//                     the lookup list), and the grid of its lines (T_EditProbeLine, dataset 1), which reload when
//                     the master moves, as a document screen's lines do.
//   TfLookupProbeList (FormID 49921) the list a lookup field chooses from (T_ProbeLookup: Id, Name).
#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/ScreenDecl.h"
#include "platform/ui/DBGrids.h"

class TfEditProbeScreen : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    void cdsMasterAfterScroll(TDataSet *) { acGetDetailsExecute(this); }
    TIncClientDataSet *cdsLines() const
    {
        return dynamic_cast<TIncClientDataSet *>(FindComponent(QStringLiteral("cdsLines")));
    }
    TwwDBGrid *grdLines() const { return dynamic_cast<TwwDBGrid *>(FindComponent(QStringLiteral("grdLines"))); }
};

class TfLookupProbeList : public TfBase {
public:
    using TfBase::TfBase;
    TwwDBGrid *grdMaster() const { return dynamic_cast<TwwDBGrid *>(FindComponent(QStringLiteral("grdMaster"))); }
};

static const TScreenDeclaration EditProbeScreenDecl(typeid(TfEditProbeScreen), R"~(
object pnlClient: TPanel Align=alClient
object cdsLines: TIncClientDataSet
object dsLines: TDataSource DataSet=cdsLines
object grdLines: TwwDBGrid in pnlClient DataSource=dsLines Align=alBottom Height=120
on cdsMaster.AfterScroll cdsMasterAfterScroll
dataset cdsMaster
field Code "Код" edit
field Name "Име" edit
field DocNo "Номер" edit
field Lookup_Id "Избор" selector
field LookupName "Избрано" edit
)~",
                                                    {SCREEN_HANDLER(TfEditProbeScreen, cdsMasterAfterScroll)});

static const TScreenDeclaration LookupProbeListDecl(typeid(TfLookupProbeList), R"~(
object grdMaster: TwwDBGrid DataSource=dsMaster Align=alClient ReadOnly=true
)~");
