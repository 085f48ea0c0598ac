// The base screen's save shortcuts, select without close, the small accessors other screens use and the
// first-letter search of the fixed-list combo boxes in grid columns.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"

#include "base/connection/DataModule.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"

namespace {
using base_helpers::errorText;
}

void TfBase::SaveAndClose()
{
    try {
        UpdateActionState();   // the save action follows every dataset of the screen, also changed lines alone
        acSave->Execute();
        if (pblSuccessSave) acClose->Execute();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.SaveAndClose");
    }
}

void TfBase::SaveAndNew()
{
    try {
        UpdateActionState();   // the save action follows every dataset of the screen, also changed lines alone
        acSave->Execute();
        if (pblSuccessSave) acInsertRecord->Execute();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.SaveAndNew");
    }
}

// Hands the chosen records to the calling screen and stays open for the next choice (Ctrl+Q of a list opened
// for multiple selection).
void TfBase::acSelectWithoutCloseExecute(TObject *)
{
    if (!pblShowOption.Contains(so_SelectMulty) || !Supports<IBaseIntf>(Owner())) return;
    pblSelectWithoutClose = true;
    try {
        acSelect->Execute();
    } catch (...) {
        pblSelectWithoutClose = false;
        throw;
    }
    pblSelectWithoutClose = false;
    TWinControl *active = ActiveControl();
    if (TCustomForm *main = Application()->MainForm())
        if (auto *intf = Supports<IMainFormIntf>(main))
            intf->ShowToastMessage(this,
                                   MessageTextOr(QStringLiteral("inf_DataWasTransferedToPrevForm"),
                                                 QStringLiteral("Данните са прехвърлени в предната форма.")),
                                   -1);
    if (active && active != ActiveControl() && active->CanFocus()) SetActiveControl(active);
    // The next hand-over starts again from one record whose values are unassigned.
    while (pblSelectedRecords.size() > 1) pblSelectedRecords.removeLast();
    if (!pblSelectedRecords.isEmpty())
        for (TFieldSet &fs : pblSelectedRecords.first()) fs.FieldValue = Variant();
}

// Screens that load detail lines on demand bind their own handler of this name.
void TfBase::acGetDetailLinesExecute(TObject *) {}

TCustomForm *TfBase::GetActiveSelectorForm()
{
    if (!ActiveSelectorForm) return nullptr;
    auto *intf = Supports<IBaseIntf>(ActiveSelectorForm);
    return intf && intf->CanBringActSelectorForm() ? ActiveSelectorForm : nullptr;
}

void TfBase::SetFormPosition(int X, int Y)
{
    SetTop(Y);
    SetLeft(X);
}

// First-letter search: the next item after the current one whose first character is the key (case ignored),
// else from the first item up to the current one; the dataset goes into edit through its data source first.
void TfBase::wwDBComboBoxKeyPress(TObject *Sender, QChar &Key)
{
    auto *box = dynamic_cast<TwwDBComboBox *>(Sender);
    if (!box || box->Items()->Count() == 0 || Key.isNull()) return;
    const QChar key = Key.toUpper();
    const int count = box->Items()->Count();
    const int current = box->ItemIndex();
    auto matches = [&](int i) {
        const QString text = box->Items()->Strings(i);
        return !text.isEmpty() && text.at(0).toUpper() == key;
    };
    int found = -1;
    for (int i = current + 1; i < count && found < 0; ++i)
        if (matches(i)) found = i;
    for (int i = 0; current >= 0 && i <= current && found < 0; ++i)
        if (matches(i)) found = i;
    if (found < 0) return;
    TDataSource *source = box->DataSource();
    if (TDataSet *ds = source ? source->DataSet() : nullptr) {
        const TDataSetState s = ds->State();
        if (s != dsEdit && s != dsInsert && s != dsSetKey && s != dsCalcFields && s != dsFilter && s != dsNewValue &&
            s != dsInternalCalc)
            source->Edit();
    }
    box->SelectItem(found);
}
