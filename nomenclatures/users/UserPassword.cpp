/*
 * Keeps other users off the SYSADMIN record and runs the password dialog for the master's current
 * record. ChangePassword calls CheckSysAdmin before anything else, so a refusal is thrown before
 * the dialog opens or the screen refreshes.
 */
#include "nomenclatures/users/UserPassword.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"

namespace users {

QString ErrorText(const std::exception &E)
{
    if (const auto *x = dynamic_cast<const Exception *>(&E)) return x->Message();
    return QString::fromUtf8(E.what());
}

bool IsForeignSysAdmin(const QString &UserId)
{
    static const QString sysAdmin = QStringLiteral("SYSADMIN");
    // Both ids are also trimmed, so " sysadmin " counts as SYSADMIN; SYSADMIN on his own record
    // gives false.
    return UserId.trimmed().toUpper() == sysAdmin && LocalData.UserId.trimmed().toUpper() != sysAdmin;
}

QString EditSysAdminText()
{
    return MessageTextOr(QStringLiteral("err_EditSysAdmin"),
                         QStringLiteral("Не може да редактирате системния администратор!"));
}

void CheckSysAdmin(TDataSet *Master)
{
    // A null or closed master, or one without an Id field, passes without an exception.
    if (!Master || !Master->Active()) return;
    TField *id = Master->FindField(QStringLiteral("Id"));
    if (id && IsForeignSysAdmin(id->AsString())) throw Exception(EditSysAdminText());
}

void ChangePassword(TfBase *Screen, TDataSet *Master)
{
    CheckSysAdmin(Master);
    TField *id = Master ? Master->FindField(QStringLiteral("Id")) : nullptr;
    // The user's Id goes to the dialog in result, handed over by pointer; it is null when there is
    // no Id field.
    Variant result = id ? Variant(id->AsString()) : Variant::Null();
    TDialogParams params;
    params.BorderStyle = bsDialog;
    TDefaultValue digest;
    digest.FieldName = QStringLiteral("LoginPass");
    TField *pass = Master ? Master->FindField(QStringLiteral("LoginPass")) : nullptr;
    digest.Value = pass ? pass->Value() : Variant::Null();
    params.DefValues.append(digest);
    try {
        RequestForm(10860, {so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, Screen,
                    Screen, &params, &result);
    } catch (...) {
        // An exception would skip the refresh at the end, so it is done here too before the same
        // exception goes on to the caller.
        Screen->acRefreshExecute(Screen);
        throw;
    }
    Screen->acRefreshExecute(Screen);
}

}   // namespace users
