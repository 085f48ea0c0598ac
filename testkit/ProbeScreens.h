// Probe screens for tests of the edit base against the real application server (header only: it declares and
// registers the classes, so include it in exactly one source of an executable, which links the base package; a
// fixture that empties the class list registers them again with ScreenServerTest::registerProbes). Their server
// rows (catalogue, queries, field descriptions, menu nodes, rights and demo records) are the test's own:
// base/forms/tests/EditProbe/server, loaded with SetPackageServerDirs.
//
//   TfEditProbeScreen (FormID 49920) an edit screen over T_EditProbe: a key made by the client, a code (unique in
//                     the company) and a required name, a document number of a numbering series (DocNo,
//                     Series_Id), a lookup field (Lookup_Id filled with LookupName from the lookup list), an amount
//                     that a copy takes along and a note that it does not, and the grid of its lines
//                     (T_EditProbeLine, dataset 1), which reload when the master moves, as a document screen's
//                     lines do.
//   TfLookupProbeList (FormID 49921) the list a lookup field chooses from (T_ProbeLookup: Id, Name).
//   TfEditProbeList   (FormID 49923) the list of the T_EditProbe records (Code, Name); Ctrl+Enter or a double click
//                     opens the current record's card (49920, so_Card); it chooses records for an owner.
#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/ui/DBGrids.h"

class TfEditProbeScreen : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    CORVAN_DECLARED(TIncClientDataSet, cdsLines);
    CORVAN_DECLARED(TwwDBGrid, grdLines);
    void cdsMasterAfterScroll(TDataSet *) { acGetDetailsExecute(this); }
};

class TfLookupProbeList : public TfBase {
public:
    using TfBase::TfBase;
    CORVAN_DECLARED(TwwDBGrid, grdMaster);
};

class TfEditProbeList : public TfBase {
public:
    using TfBase::TfBase;
    CORVAN_DECLARED(TwwDBGrid, grdMaster);
};

CORVAN_SCREEN(TfEditProbeScreen, R"~(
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
field Amount "Сума" number
field Note "Бележка" edit
)~",
              {SCREEN_HANDLER(TfEditProbeScreen, cdsMasterAfterScroll)});

CORVAN_SCREEN(TfLookupProbeList, R"~(
object grdMaster: TwwDBGrid DataSource=dsMaster Align=alClient ReadOnly=true
)~");

CORVAN_SCREEN(TfEditProbeList, R"~(
set self Caption="Проба на списък"
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster ReadOnly=true PopupMenu=pupGrid
command acOpenCard "Карта на пробата" form=49920 options=so_Card needs=record \
    filter="T_EditProbe.Id,=,<#Field(Id)#>," ShortCut=Ctrl+Enter
on grdMaster.OnDblClick acOpenCardExecute
)~");
