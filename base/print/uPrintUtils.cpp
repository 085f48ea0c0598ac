/*
 * Ties server data and stored print forms to the report engine: a connection is found by name
 * among the data module's components and pointed at a dataset, which the reports then read through
 * it. Failures take two paths: the connection helpers catch them, pass the text to TELException
 * and answer nullptr or -1, while OpenPrintForm and OpenPrintProject raise, so their callers must
 * expect an exception. The last two functions keep a screen's print form in the user's settings
 * XML.
 */
#include "base/print/uPrintUtils.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RvProject.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <memory>

namespace {
// Exception carries its text as a QString, which is taken as it is; the what() text of other
// exceptions is read as UTF-8.
QString errorOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

Variant row4(const QString &Field, const QString &Op, const Variant &Value, const QString &Join)
{
    return VarArrayOf({Variant(Field), Variant(Op), Value, Variant(Join)});
}

// The module's connection of that name; the module's own four are made with its report project.
TRvDataSetConnection *moduleConnection(const QString &ConName)
{
    // Called for its effect only: without it, looking up one of the module's own four connections
    // before the project exists would find nothing, and CreateRaveConToCDS would make a second
    // one.
    DM->RvProject();
    return dynamic_cast<TRvDataSetConnection *>(DM->FindComponent(ConName));
}
}   // namespace

TIncClientDataSet *CreateRaveConToCDS(const QString &ConName, int SQL_ID, const Variant &Filter)
{
    try {
        TRvDataSetConnection *con = moduleConnection(ConName);
        if (!con) {
            // Made before the query runs, so the connection stays with the module when the dataset
            // fails, and the next call with this name finds and reuses it.
            con = new TRvDataSetConnection(DM);
            con->SetName(ConName);
        }
        TIncClientDataSet *ds = DM->CreateCDS(SQL_ID, Filter, Variant::Null(), true, -1);
        if (!ds) throw Exception(QStringLiteral("The dataset of query %1 could not be made").arg(SQL_ID));
        con->SetDataSet(ds);
        return ds;
    } catch (const std::exception &e) {
        TELException(errorOf(e), "CreateRaveConToCDS");
    }
    return nullptr;
}

int ConnectRaveConToCDS(const QString &ConName, TDataSet *DataSet)
{
    try {
        TRvDataSetConnection *con = moduleConnection(ConName);
        if (!con) throw Exception(QStringLiteral("The data module has no data connection \"%1\"").arg(ConName));
        con->SetDataSet(DataSet);
        return 0;
    } catch (const std::exception &e) {
        TELException(errorOf(e), "ConnectRaveConToCDS");
    }
    return -1;
}

int DisposePFDataCon(const QString &ConName, TComponent *Owner)
{
    try {
        if (!Owner) return 0;
        for (int i = 0; i < Owner->ComponentCount(); ++i)
            if (auto *c = dynamic_cast<TRvDataSetConnection *>(Owner->Components(i)); c && c->Name() == ConName) {
                // Freeing a component shortens the list being walked, so the loop must end here.
                FreeComponentNow(c);
                break;
            }
        return 0;
    } catch (const std::exception &e) {
        TELException(errorOf(e), "DisposePFDataCon");
    }
    return -1;
}

TIncClientDataSet *OpenPrintForm(const QString &PF_Id, int FormId, const QString &SubDoc_Id, bool Labels)
{
    const Variant company(QuotedStr(LocalData.CompanyID));
    const QString and_ = QStringLiteral("AND"), eq = QStringLiteral("=");
    // Each row is field, operator, value and the word joining it to the next row; the last row's
    // join is empty. A given PF_Id leaves FormId, SubDoc_Id and Labels without effect.
    const Variant filter = !PF_Id.isEmpty()
        ? VarArrayOf({row4(QStringLiteral("S_AppPrintForms.PrintForm_Id"), eq, Variant(PF_Id), and_),
                      row4(QStringLiteral("S_AppPrintForms.Comp_id"), eq, company, QString())})
        : VarArrayOf({row4(QStringLiteral("S_AppPrintForms.Form_Id"), eq, Variant(FormId), and_),
                      row4(QStringLiteral("S_AppPrintForms.Comp_id"), eq, company, and_),
                      row4(QStringLiteral("S_AppPrintForms.PF_Type"), eq, Variant(0), and_),
                      row4(QStringLiteral("S_AppPrintForms.DefaultPF"), eq, Variant(1), and_),
                      row4(QStringLiteral("S_AppPrintForms.isLabelForm"), eq, Variant(Labels ? 1 : 0), QString())});
    std::unique_ptr<TIncClientDataSet> ds(DM->CreateCDS(155, filter, Variant::Null(), true, -1));
    if (!ds || !ds->Active()) throw Exception(QStringLiteral("The print forms could not be read from the server"));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString sub = ds->FieldByName(QStringLiteral("SubDoc_Id"))->AsString();
        // A row without a sub-type fits any request, so server order decides: for SubDoc_Id "7"
        // and rows "3", "", "7" the second is answered. With an empty SubDoc_Id only rows without
        // a sub-type fit. Release hands the dataset to the caller; on a raise the unique_ptr frees
        // it.
        if (!PF_Id.isEmpty() || sub.isEmpty() || (!SubDoc_Id.isEmpty() && sub == SubDoc_Id)) return ds.release();
    }
    if (PF_Id.isEmpty())
        throw Exception(MessageTextOr(QStringLiteral("err_NotFountDefPf"),
                                      QStringLiteral("Не е дефинирана подразбрана форма за печат.")));
    throw Exception(QStringLiteral("There is no print form %1").arg(PF_Id));
}

void OpenPrintProject(TRvProject *Project, const QByteArray &Definition, const QString &Name)
{
    if (!Project->LoadFromBytes(Definition, Name)) throw Exception(Project->LastError());
    if (!Project->Open()) throw Exception(QStringLiteral("The print form %1 could not be opened").arg(Name));
}

void ShowPrintRunError(const QString &Message)
{
    MessageDlgEx(MessageTextOr(QStringLiteral("err_CommonError"), QStringLiteral("Грешка: ")) + QStringLiteral("\r\n") +
                     Message,
                 mtError, MsgButtons({mbOK}), 0);
}

void ShowPrintFormLoadError()
{
    // A busy cursor set for the print run would otherwise stay on while the message waits for the
    // user.
    Screen()->SetCursor(crDefault);
    MessageDlgEx(
        MessageTextOr(QStringLiteral("err_LoadPrintForm"), QStringLiteral("Грешка при зареждане на принт формата!")),
        mtError, MsgButtons({mbOK}), 0);
}

QString RememberedPrintForm(const QString &Node)
{
    if (!DM || !DM->xmlSettings()) return QString();
    TStringList list;
    GetNodeFromXml(DM->xmlSettings(), Node, list, false);
    return list.Values(QStringLiteral("DefaultPF"));
}

void RememberPrintForm(const QString &Node, const QString &PrintFormId)
{
    // An empty id is ignored, so the form remembered before is kept.
    if (!DM || !DM->xmlSettings() || PrintFormId.isEmpty()) return;
    TStringList list;
    list.Add(QStringLiteral("DefaultPF=") + PrintFormId);
    SaveNodeToXml(DM->xmlSettings(), Node, list, false);
}
