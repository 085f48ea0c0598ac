/*
 * Lists the rights groups and opens the rights of the current one, either from the action or from
 * a double click that ends in the same handler.
 */
#include "nomenclatures/rights/uBrUserRights.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"

CORVAN_SCREEN(TfBrUserRights, R"~(
set self Caption="Групи права" Width=640 Height=420
object acPermission: TAction in AcListBase Caption="Права" ShortCut=Ctrl+Enter
on acPermission.OnExecute acPermissionExecute
)~",
              {SCREEN_HANDLER(TfBrUserRights, acPermissionExecute)});

TfBrUserRights::~TfBrUserRights() = default;

void TfBrUserRights::acPermissionExecute(TObject *)
{
    // Without a master dataset, an ID field or a row there is no group to open, so the command
    // quietly does nothing.
    TField *id = cdsMaster ? cdsMaster->FindField(QStringLiteral("ID")) : nullptr;
    if (!id || cdsMaster->IsEmpty()) return;
    const Variant group = id->Value();
    const Variant restrict = VarArrayOf(
        {VarArrayOf({Variant(QStringLiteral("Master_Id")), Variant(QStringLiteral("=")), group, Variant(QString())})});
    RequestForm(pblForm_Id + 1, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr,
                {TDefaultValue{QStringLiteral("Master_Id"), group}}, this, this);
}

void TfBrUserRights::dbgMasterDblClick(TObject *Sender)
{
    TfBaseEditGridMed::dbgMasterDblClick(Sender);
    // A list opened for choosing ends after the base handling; the rights screen must not open on
    // top of a selection.
    if (pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty})) return;
    acPermissionExecute(Sender);
}
