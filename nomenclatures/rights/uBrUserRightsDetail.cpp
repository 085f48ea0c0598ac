#include "nomenclatures/rights/uBrUserRightsDetail.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

CORVAN_DIALOG(TfBrUserRightsDetail, "the rights of a group the rights groups list opens by its \"Права\" command", R"~(
set self Caption="Права на група" Width=900 Height=480
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции >" Align=alLeft Width=110
object pmFunctions: TPopupMenu
object acSubDetailRights: TAction in AcListBase Caption="Права - поддетайли"
object miSubDetailRights: TMenuItem in pmFunctions Action=acSubDetailRights
on acSubDetailRights.OnExecute acSubDetailRightsExecute
on btnFunctions.OnClick btnFunctionsClick
)~",
              {SCREEN_HANDLER(TfBrUserRightsDetail, btnFunctionsClick),
               SCREEN_HANDLER(TfBrUserRightsDetail, acSubDetailRightsExecute)});

TfBrUserRightsDetail::~TfBrUserRightsDetail() = default;

namespace {

const char *const kRights[] = {"ReadRight",  "EditRight",   "InsertRight",    "DeleteRight", "FinishRight",
                               "PrintRight", "ExportRight", "EditPropsRight", "AnnulRight"};

Variant filterRow(const char *field, const char *op, const Variant &value, const char *logic)
{
    return VarArrayOf({Variant(QString::fromLatin1(field)), Variant(QString::fromLatin1(op)), value,
                       Variant(QString::fromLatin1(logic))});
}

}   // namespace

void TfBrUserRightsDetail::btnFunctionsClick(TObject *)
{
    const TPoint at = btnFunctions->ClientToScreen(TPoint{0, btnFunctions->Height()});
    pmFunctions->Popup(at.X, at.Y);
}

void TfBrUserRightsDetail::acSaveExecute(TObject *Sender)
{
    if (cdsMaster && cdsMaster->Active()) {
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            bool none = cdsMaster->FieldByName(QStringLiteral("SecurityFilter"))->AsString().trimmed().isEmpty();
            for (const char *right : kRights)
                none = none && cdsMaster->FieldByName(QString::fromLatin1(right))->AsInteger() == 0;
            if (none)
                cdsMaster->Delete();   // the row after it becomes current
            else
                cdsMaster->Next();
        }
    }
    TfBaseEditGridMed::acSaveExecute(Sender);
}

void TfBrUserRightsDetail::acSubDetailRightsExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    if (cdsMaster->FieldByName(QStringLiteral("ObjectType"))->AsInteger() != 0) {
        MessageDlgEx(DM->GetMessageText(QStringLiteral("err_ObjectNotForm")), mtError, MsgButtons({mbOK}), 0);
        return;
    }
    try {
        const Variant object = cdsMaster->FieldByName(QStringLiteral("Object_Id"))->Value();
        Variant rows;
        const Variant filter = VarArrayOf({filterRow("S_QueryList.Form_Id", "=", object, "AND"),
                                           filterRow("S_QueryList.ds_index", ">", Variant(0), "AND"),
                                           filterRow("S_QueryList.ds_index", "<", Variant(100), "")});
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_QueryList"),
                                                 QStringLiteral("Id, Description, Ds_index"), filter, rows, true) < 1)
            throw Exception(DM->GetMessageText(QStringLiteral("err_GetFieldFieldDiscription")));
        const Variant restrict = VarArrayOf(
            {filterRow("N_UserRightsDetail.Id", "=", cdsMaster->FieldByName(QStringLiteral("Id"))->Value(), "AND"),
             filterRow("N_UserRightsDetail.Comp_Id", "=", Variant(LocalData.CompanyID), "")});
        RequestForm(11370, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr,
                    {TDefaultValue{QStringLiteral("DataSubDetails"),
                                   cdsMaster->FieldByName(QStringLiteral("DataSubDetails"))->Value()},
                     TDefaultValue{QStringLiteral("CDSRows"), rows}},
                    this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fBrUserRightsDetail.acSubDetailRightsExecute"));
    }
}
