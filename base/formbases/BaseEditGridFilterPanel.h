// TfBaseEditGridFilterPanel (unit uBaseEditGridFilterPanel): the filter grid with a collapsible side panel,
// "Бързи връзки" (quick links, pFloat with the inspector bar ibFloat), beside the grid. Descendants fill the panel
// with details and links of the current row in GetPanelDetails, which runs after every scroll, refresh and opening
// of an empty dataset. Whether the panel is collapsed, and its width, are kept per user and screen ("FloatPanel":
// -1 collapsed, else the width in the scaling base's pixels) while the option to keep window sizes is on.
//
// TfBaseEditGridFilterMultyQuery (unit uBaseEditGridFilterMultyQuery) shows in its one grid, one at a time, the
// data of different server queries: any dataset index of any screen of the catalogue, each under its own filter,
// switched with ReloadQuery. Columns, indexes, aggregates and the saved column layout follow the query in use; the
// filter actions stay off.
#pragma once

#include "base/formbases/BaseEditGridFilter.h"

class TSplitter;
class TInspectorBar;

class STEMWERK_API TfBaseEditGridFilterPanel : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;

    CORVAN_DECLARED(TAdvPanel, pFloat);
    CORVAN_DECLARED(TSplitter, sFloat);
    // The inspector bar of the quick links inside pFloat, made with the screen.
    TInspectorBar *ibFloat = nullptr;

    // The settings key of the panel.
    static const char *const kFloatPanelKey;

    // Handlers.
    void FormCreate(TObject *Sender) override;
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void acRefreshExecute(TObject *Sender) override;
    // Toggles the collapsed state of pFloat.
    virtual void pFloatCaptionClick(TObject *Sender);

    // Virtual operation added here: fills pFloat for the current row; empty in the base.
    virtual void GetPanelDetails() {}

    // Overrides of the base screen.
    void GetFormSettings() override;
    void SaveFormSetings() override;
};

class STEMWERK_API TfBaseEditGridFilterMultyQuery : public TfBaseEditGridFilterPanel {
public:
    using TfBaseEditGridFilterPanel::TfBaseEditGridFilterPanel;

    // Handlers.
    void FormCreate(TObject *Sender) override;
    void cdsMasterAfterGetRecords(TObject *Sender, Variant &OwnerData) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    // Stores the layout of the query being closed.
    virtual void cdsMasterBeforeClose(TDataSet *DataSet);
    // Removes the grid's columns, the master's indexes and aggregates and the closed query's field selectors.
    virtual void cdsMasterAfterClose(TDataSet *DataSet);
    // Gives every quick-link panel's captions 85 % of the bar's width, at most the width less 30.
    virtual void pFloatResize(TObject *Sender);

    // Virtual operations added here, in this order.
    // Shows dataset DSIndex of screen FormId under Filter in the grid. A query the server cannot build leaves the
    // grid closed and empty; failures are logged only.
    virtual void ReloadQuery(int FormId, const Variant &Filter, int DSIndex);
    // Runs before the new query opens, for descendants to reset the formatting of the quick links; empty here.
    virtual void ClearPanelItemsFormat() {}

    // Overrides of the base screen.
    void CustomUpdateActionState() override;
    void DoSaveGridView(TwwDBGrid *Grid) override;
    void DoLoadGridView(TwwDBGrid *Grid) override;
    // The filter controls are never loaded from the screen's filters.
    void CheckPblFilter() override {}

    int UsedFormId() const { return pblUsedFormId; }
    int UsedCDSIndex() const { return pblUsedCDSIndex; }

protected:
    // The FormID and dataset index of the query the grid shows; -1 until the first ReloadQuery.
    int pblUsedFormId = -1;
    int pblUsedCDSIndex = 0;
};
