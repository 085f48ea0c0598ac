// Lookup selectors: a field (or an edit control) of a screen tied to another screen from which a value is chosen.
//
// A selector description (element 16 of a field's description row) holds one or more items separated by "$";
// the parts of an item are separated by ";" (both splits follow the delimited-text rule: blanks separate too
// unless the part is in double quotes):
//
//     condition ; FormID ; source fields ; target fields ; filter ; restrict filter [; option words]
//
// e.g. `;412;Id,Code,Name;Item_Id,ItemCode,ItemName;N_Item.Code,LIKE,<#Field(ItemCode)#>,;;`. The condition,
// filter and restrict filter are compact filter strings whose values may be placeholders (forms/BaseUtils.h).
// An item with fewer than six parts ends the reading; the items read before it stay.
//
// TSelector::Execute picks the first item whose condition holds for the current record, resolves its filters
// and runs GetSelector: a field change counts the matching records first (one match fills the targets at once,
// none opens the lookup screen for a new record, several open it to choose); a button, key or drop-down always
// opens the lookup screen in selection mode. The chosen record comes back to the screen's
// ProcessSelectedRecords as a selection list whose field sets name the source field and the target field.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseTypes.h"
#include "platform/rtl/Object.h"

#include <QtCore/QList>
#include <QtCore/QString>

class TComponent;
class TDataSet;
class TField;
class TRTFEdit;

// One alternative of a selector.
struct STEMWERK_API TSelectorItem {
    Variant Condition = Variant::Null();   // filter list; Null applies always
    int FormID = -1;                       // the lookup screen; -1 when the description gave no number
    QString SrcFields;                     // ","-separated fields of the lookup screen's data
    QString TrgFields;                     // ","-separated fields of the target dataset, in the same order
    QString Filter;                        // compact filter string the lookup starts with
    QString RestrictFilter;                // compact filter string always applied to the lookup
    TShowOption ShowOption;                // how the lookup screen is opened
};
using TSelectorItemArray = QList<TSelectorItem>;

// Reads a selector description. With WithOptions the seventh part's option words ("so_SelectMulty",
// "so_ReusableArticles", "so_ShowModal", "so_LockMainPanel"; any other word replaces what was collected by
// [so_SelectSingle]) give ShowOption, [so_SelectSingle] when none; without, only the first six parts are read and
// ShowOption stays empty.
STEMWERK_API TSelectorItemArray getSelectorItemsByDescription(const QString &Descr, bool WithOptions = true);

class STEMWERK_API TSelector : public TObject {
public:
    // FormOwner: the screen that receives the chosen records and owns the lookup screen. Owner: what the
    // selector belongs to (a selector edit, the edit beside a selector button, a rich-text edit, or a field).
    TSelector(TComponent *FormOwner, TComponent *Owner, const QString &SelectorDescr, TDataSet *inTrgDataSet,
              const QString &inFieldName = QString());
    ~TSelector() override;
    QString ClassName() const override { return QStringLiteral("TSelector"); }

    // Opens the lookup (or, for a field change, counts first) with the applying item; inFilter, when not empty,
    // replaces the item's own filter.
    void Execute(TObject *Sender, const QString &inFilter = QString());
    // Execute for a value written by the program rather than typed: every item's filter matches exactly ("LIKE"
    // read as "="); one match fills the targets, none or several open the lookup screen.
    void ExecuteExact(TObject *Sender);
    // Fills the targets from the first matching record without showing anything (lcFindExactField: every "LIKE"
    // of the filter read as "=").
    void Fill(TObject *Sender, bool lcFindExactField);
    // The control variant of Execute: the chosen values go into the owning control.
    void FillControl(TObject *Sender);
    // The first item whose condition holds for the current record of TargetDataSet; -1 for none.
    int GetIndex();
    // The fields of TargetDataSet that the items' conditions refer to through "<#Field(" placeholders.
    QList<TField *> GetDependantFields();
    // Registers this selector with the screen for each of them, and remembers the applying item.
    void SetDependantFields();
    // Run when a dependent field changed: when another item applies now, the target fields of the old and the
    // new item are reset to their default values (or Null), except fields that themselves drive a selector.
    void ModifySelectorFieldsIfChanged(TField *Sender);
    TField *GetSelectorFieldByControl();
    TField *GetSelectorFieldByControlOrName();
    bool GetReadOnlyByControl();
    const QString &Description() const { return prSelectorDescr; }
    bool IsRTFSelector() const { return prIsRTFSelector; }

    TSelectorItemArray items;
    TComponent *pblOwner = nullptr;
    TComponent *pblFormOwner = nullptr;
    QString SelectorDescr;
    int oldSelectorIndex = -1;
    TDataSet *TargetDataSet = nullptr;
    QString TableRelation;
    QString Options;
    bool isReadOnly = false;
    TField *pblField = nullptr;

private:
    bool CheckCondition(const Variant &Condition, TDataSet *DataSet, TObject *Sender);
    QString GetFieldsToClear(int Index1, int Index2);
    void SetDependantSelectorField(TField *Field);

    bool prIsRTFSelector = false;
    QString prSelectorDescr;
    QString prSelectorFieldName;
};

// Opens (or, unless ShowAlways, first counts on the server) the lookup screen FormId for the target fields of
// TrgDataSet; see the header comment. The result: 1 when one match was handed to the caller, else the result of
// RequestForm, 2 when FormId is unknown. Failures are logged under "GetSelector" and raised.
STEMWERK_API int GetSelector(int FormId, const QString &SrcFields, const QString &TrgFields, TDataSet *TrgDataSet,
                             const Variant &Filter, const Variant &RestrictFilter, bool Reserved, bool &InSelector,
                             bool ShowAlways, const TShowOption &ShowOptions, TDefaultValues DefValues,
                             TComponent *CallerForm, const QString &CallerFieldName, const Variant *Params = nullptr);
// The same with controls as the targets (one per field, in order); SelectedRecords receives the list when a
// record was chosen or matched. Failures are logged under "GetControlSelector" and raised.
STEMWERK_API int GetControlSelector(int FormId, const QString &Fields, const Variant &Filter,
                                    const Variant &RestrictFilter, bool Reserved, const QList<TComponent *> &Controls,
                                    bool &InSelector, TSelectionList &SelectedRecords, bool ShowAlways,
                                    const TShowOption &ShowOptions, const TDefaultValues &DefValues, TComponent *Form,
                                    const Variant *Params = nullptr);
// Fills the target fields when exactly one record matches; shows nothing. Always 0. Failures are logged under
// "CorvanUtils.FillSelectorFields" and raised.
STEMWERK_API int FillSelectorFields(int FormId, const QString &SrcFields, const QString &TrgFields,
                                    TDataSet *TrgDataSet, const Variant &Filter, const Variant &RestrictFilter,
                                    bool &InSelector, TComponent *Comp);

// The selector of a rich-text editor made by the screens (nullptr for one made otherwise). Its lookup is the
// rich-text editor screen 4610 (TfRTFEditorSelector, base/office/urtfEditorSelector.h), opened modally with the
// field's text as its default value "RTF"; its OK writes the edited text back into the field (source "RTF" unless
// the description names other sources). A field the screen keeps read-only opens it without OK.
STEMWERK_API TSelector *SelectorOfRTFEdit(TRTFEdit *Edit);
