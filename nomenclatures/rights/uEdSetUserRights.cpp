/*
 * Offers a grid of objects and a set of right drop-downs, and turns the marked rows into selection
 * lines for the owner. RightBox ties a field name to its drop-down and is used twice: FormCreate
 * fills the boxes through it, and acSelectExecute asks it whether an entry takes its value from a
 * box or from the grid row. The position of an item in a box is the code that is sent, so both
 * methods depend on the same item order.
 */
#include "nomenclatures/rights/uEdSetUserRights.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

CORVAN_DIALOG(TfEdSetUserRights, "the object chooser the rights of a group open by the selector of a row's object",
              R"~(
set self Caption="Избор на обекти" Width=900 Height=520
set pTabHolder Height=84
set TabSheet1 Caption="Права"
object lbReadRight: TLabel in TabSheet1 Caption="Четене" Left=8 Top=2 Width=90 Height=15
object cbReadRight: TComboBox in TabSheet1 Left=8 Top=18 Width=90 Height=23 TabOrder=0
object lbEditRight: TLabel in TabSheet1 Caption="Редакция" Left=102 Top=2 Width=90 Height=15
object cbEditRight: TComboBox in TabSheet1 Left=102 Top=18 Width=90 Height=23 TabOrder=1
object lbInsertRight: TLabel in TabSheet1 Caption="Добавяне" Left=196 Top=2 Width=90 Height=15
object cbInsertRight: TComboBox in TabSheet1 Left=196 Top=18 Width=90 Height=23 TabOrder=2
object lbDeleteRight: TLabel in TabSheet1 Caption="Изтриване" Left=290 Top=2 Width=90 Height=15
object cbDeleteRight: TComboBox in TabSheet1 Left=290 Top=18 Width=90 Height=23 TabOrder=3
object lbFinishRight: TLabel in TabSheet1 Caption="Приключване" Left=384 Top=2 Width=90 Height=15
object cbFinishRight: TComboBox in TabSheet1 Left=384 Top=18 Width=90 Height=23 TabOrder=4
object lbPrintRight: TLabel in TabSheet1 Caption="Принтиране" Left=478 Top=2 Width=90 Height=15
object cbPrintRight: TComboBox in TabSheet1 Left=478 Top=18 Width=90 Height=23 TabOrder=5
object lbExportRight: TLabel in TabSheet1 Caption="Export" Left=572 Top=2 Width=90 Height=15
object cbExportRight: TComboBox in TabSheet1 Left=572 Top=18 Width=90 Height=23 TabOrder=6
object lbEditPropsRight: TLabel in TabSheet1 Caption="Ред. на рекв." Left=666 Top=2 Width=90 Height=15 Hint="Редакция на реквизити" ShowHint=true
object cbEditPropsRight: TComboBox in TabSheet1 Left=666 Top=18 Width=90 Height=23 TabOrder=7 Hint="Редакция на реквизити" ShowHint=true
object lbAnnulRight: TLabel in TabSheet1 Caption="Анулиране" Left=760 Top=2 Width=90 Height=15
object cbAnnulRight: TComboBox in TabSheet1 Left=760 Top=18 Width=90 Height=23 TabOrder=8
set dbgMaster ReadOnly=true MultiSelect=true
)~");

TfEdSetUserRights::~TfEdSetUserRights() = default;

namespace {
// The order must match the boxes array in RightBox, which pairs the two by index; a new right
// needs an entry in both and a higher loop limit there.
const char *const kRightFields[] = {"ReadRight",  "EditRight",   "InsertRight",    "DeleteRight", "FinishRight",
                                    "PrintRight", "ExportRight", "EditPropsRight", "AnnulRight"};
}

// Case and surrounding blanks do not matter: " editright" matches index 1 and gives cbEditRight.
TComboBox *TfEdSetUserRights::RightBox(const QString &FieldName) const
{
    TComboBox *const boxes[] = {cbReadRight,  cbEditRight,   cbInsertRight,    cbDeleteRight, cbFinishRight,
                                cbPrintRight, cbExportRight, cbEditPropsRight, cbAnnulRight};
    for (int i = 0; i < 9; ++i)
        if (FieldName.trimmed().compare(QLatin1String(kRightFields[i]), Qt::CaseInsensitive) == 0) return boxes[i];
    return nullptr;
}

void TfEdSetUserRights::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    for (const char *name : kRightFields) {
        TComboBox *box = RightBox(QString::fromLatin1(name));
        box->Items()->Clear();
        // The order of these three items is fixed by the codes: "Не" is third, so choosing it
        // sends 2. Inserting or sorting items would change the meaning of what is sent.
        box->Items()->Add(QString());
        box->Items()->Add(QStringLiteral("Да"));
        box->Items()->Add(QStringLiteral("Не"));
        box->SetItemIndex(0);
    }
}

void TfEdSetUserRights::CustomUpdateActionState()
{
    // The inherited update runs first, so that its own decision about deleting cannot override the
    // one below.
    TfBaseEditGridFilter::CustomUpdateActionState();
    if (acDeleteRecord) acDeleteRecord->SetEnabled(false);
}

void TfEdSetUserRights::acSelectExecute(TObject *)
{
    try {
        if (!cdsMaster || !cdsMaster->Active() || !dbgMaster) return;
        // With nothing marked, the current row is marked and taken as the selection; an empty grid
        // leaves the count at 0 and the method ends.
        if (dbgMaster->SelectedCount() == 0 && !cdsMaster->IsEmpty()) dbgMaster->SelectRecord();
        const int marked = dbgMaster->SelectedCount();
        if (marked == 0) return;
        if (pblSelectedRecords.isEmpty()) pblSelectedRecords.append(TRecordLine());
        // The first line serves as the pattern of wanted fields. The list is cut or extended to
        // one line per marked row: one line and three marked rows give three lines.
        const TRecordLine templ = pblSelectedRecords.first();
        while (pblSelectedRecords.size() > marked) pblSelectedRecords.removeLast();
        while (pblSelectedRecords.size() < marked) pblSelectedRecords.append(templ);
        // Lines left over from before may hold other fields or values, so all but the first are
        // set back to the pattern.
        for (int i = 1; i < marked; ++i) pblSelectedRecords[i] = templ;
        // Collected before the cursor moves, so the loop that follows does not depend on the
        // grid's selection while it changes the current row.
        QList<TBookmark> marks;
        for (int i = 0; i < marked; ++i) marks << dbgMaster->SelectedBookmark(i);
        for (int i = 0; i < marked; ++i) {
            if (cdsMaster->BookmarkValid(marks[i])) cdsMaster->GotoBookmark(marks[i]);
            for (TFieldSet &fs : pblSelectedRecords[i]) {
                // A right is taken from its box even if the grid row has a field of that name; a
                // box without a choice counts as 0.
                if (TComboBox *box = RightBox(fs.FieldName)) {
                    fs.FieldValue = Variant(box->ItemIndex() < 0 ? 0 : box->ItemIndex());
                    continue;
                }
                // An entry the dataset does not know becomes Null, so no value of the pattern
                // survives in it.
                TField *f = cdsMaster->FindField(fs.FieldName.trimmed());
                fs.FieldValue = f ? f->Value() : Variant::Null();
            }
        }
        // An owner that does not offer IBaseIntf is passed over, and the form still closes.
        if (auto *base = Supports<IBaseIntf>(Owner()))
            base->ProcessSelectedRecords(pblSelectedRecords, pblShowOption, pblSelectWithoutClose);
        if (!pblSelectWithoutClose) {
            // A modal form is ended by its modal result, whereas a form shown otherwise has to be
            // closed explicitly.
            if (!Modal()) Close();
            SetModalResult(mrOk);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdSetUserRights.acSelectExecute"));
    }
}
