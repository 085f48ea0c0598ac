// TfBaseEditGridFilter (unit uBaseEditGridFilter): the grid edit screen with filter controls above the grid (on
// TabSheet1 of the pager pcFilterOptions in the panel pTabHolder). A descendant places its controls (TComboBox,
// TwwDBComboBox, TEdit), describes each in prFilterControls after the inherited FormCreate, and builds the rows of
// the filter from their values in BuildTabFilter. The base keeps the controls and the server query in step:
//   - a changed control (OnChange) re-queries the server with those rows joined into the screen's filter;
//   - a filter the screen receives from outside is shown back in the controls (CheckPblFilter);
//   - a lookup control opens the lookup screen of its source (DoExecuteControlSelector); the chosen record's key
//     becomes the control's value, its display field the text shown;
//   - removing the filter empties the controls whose fields it held.
// The filtering happens on the server; no client-side filter is used. A scanned barcode becomes a line of the grid
// (BarcodeCallBack, BaseGridBarcode.cpp).
#pragma once

#include "base/formbases/BaseEditGrid.h"

#include <QtCore/QVector>

class TAdvPanel;
class TWinControl;

// One filter control of a TfBaseEditGridFilter screen.
struct FilterControlInfo {
    // A TComboBox, TwwDBComboBox or TEdit; other kinds are ignored by every step.
    TWinControl *fControl = nullptr;
    // The cdsMaster field the control filters.
    QString fField;
    // A lookup control: the field of the looked-up record the control shows; empty for a plain control.
    QString fDisplayField;
    // A lookup control: the FormID whose catalogue query gives the display text (usually its lookup screen).
    int fDisplayFieldSourceFormId = 0;
    // The filter value: the key of a lookup control, the item index of a plain combo box, the text otherwise.
    Variant fValue = Variant::Null();
    // The value before the current edit.
    Variant fOldValue = Variant::Null();
    // What the control showed before the current edit or selection.
    Variant fOldDiplayValue = Variant::Null();
};

class STEMWERK_API TfBaseEditGridFilter : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;

    CORVAN_DECLARED(TAdvPanel, pTabHolder);
    CORVAN_DECLARED(TAdvOfficePager, pcFilterOptions);
    CORVAN_DECLARED(TTabSheet, TabSheet1);

    // Handlers.
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void cdsMasterAfterGetRecords(TObject *Sender, Variant &OwnerData) override;
    void acRemoveFilterExecute(TObject *Sender) override;
    void acTableFilterExecute(TObject *Sender) override;
    void acFieldFilterExecute(TObject *Sender) override;
    // Remembers the entered control's value as its old value.
    virtual void OnEnter(TObject *Sender);
    // A hook for descendants' forms.
    virtual void OnExit(TObject *Sender) {}
    virtual void SelBtnClick(TObject *Sender) {}

    // Virtual operations added here, in this order.
    // Builds the controls' filter rows into Filter; the base leaves it unchanged and answers Null.
    virtual Variant BuildTabFilter(Variant &Filter);
    // Shows the screen's filters in the controls.
    virtual void CheckPblFilter();
    // Takes the value of the changed control (Sender) and requests the data again.
    virtual void OnChange(TObject *Sender);
    // Opens the lookup screen FormId for the filter control Sender over the fields "<display field>,<srcField>"
    // (then ",<addFields>"); the choice comes back through ProcessSelectedRecords.
    virtual void DoExecuteControlSelector(int FormId, const QString &srcField, TObject *Sender, const Variant &Filter,
                                          const Variant &RestrictFilter, const TDefaultValues &DefVals,
                                          const QString &addFields);

    // Overrides of the base screen.
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    void SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter) override;

    // A control's value: a TwwDBComboBox's text, a TComboBox's item index, a TEdit's text; Null for others.
    Variant GetValueFromControl(TWinControl *Control);
    // Puts Value into the control (Null empties it); false for a control of another kind.
    bool SetValueToControl(TWinControl *Control, const Variant &Value);
    // Filter := Filter joined with Value (GetAllFilter).
    void AddToFilter(Variant &Filter, const Variant &Value);

protected:
    // Rows joined into pblFilter and pblRestrictFilter at every re-query (Null: none).
    Variant addPblFilter = Variant::Null();
    Variant addRestrictFilter = Variant::Null();
    // True while CheckPblFilter loads the controls: OnChange then only stores the values.
    bool inCheckPblFilter = false;
    // The screen's filter before the controls' rows were joined to it at the last re-query, and the filter that
    // re-query left: while the screen's filter is still that one, the next choice starts again from the filter
    // before, so a new choice replaces the one before instead of being joined to it.
    Variant prFilterBeforeControls = Variant::Null();
    Variant prFilterOfControls = Variant::Null();
    bool prControlsFiltered = false;
    // True: a lookup opens without asking to save pending changes first.
    bool prIsQueryToSaveBeforeToDoTrue = false;
    // The filter controls, in the descendant's order.
    QVector<FilterControlInfo> prFilterControls;

    // The catalogue's default filter of the screen, as rows (Null when it has none).
    Variant defaultCatalogueFilter();
    // Matches one filter row to the first control whose field's origin it names and shows its value there.
    void matchFilterRow(const Variant &Row);

private:
    bool pblExecutedFisrtsAfterOpen = false;
};
