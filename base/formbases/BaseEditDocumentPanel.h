// TfBaseEditDocumentPanel (unit uBaseEditDocumentPanel): the document screen with a collapsible side panel on its
// right edge, "Бързи връзки" (quick links: pFloat with the inspector bar ibFloat, resized by sFloat). Descendants
// fill it with figures of the current header (GetPanelDetailsMaster, at once when the header changes) and of the
// current line (GetPanelDetailsDetail, 500 ms after the user stops moving through the lines, so that scrolling
// through many lines costs one refresh). Labels owned by pFloat are links: underlined under the mouse. Whether the
// panel is collapsed, and its width, are kept per user and screen ("FloatPanel": -1 collapsed, else the width in
// the scaling base's pixels) while the option to keep window sizes is on; the panel opens as wide as its items'
// captions and their figures need (as the screen's captions and fonts are once it is shown), or wider when the stored
// width is.
#pragma once

#include "base/formbases/BaseEditDocument.h"

class TAdvPanel;
class TInspectorBar;
class TSplitter;
class TTimer;

class STEMWERK_API TfBaseEditDocumentPanel : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;

    CORVAN_DECLARED(TAdvPanel, pFloat);
    CORVAN_DECLARED(TSplitter, sFloat);
    CORVAN_DECLARED(TMenuItem, Separator2);
    // The inspector bar of the quick links inside pFloat, made with the screen.
    TInspectorBar *ibFloat = nullptr;
    // The delay of the line part's refresh, made with the screen (500 ms, disabled until the first line move).
    TTimer *tmrGetPanelDetailsDelay = nullptr;

    // The settings key of the panel.
    static const char *const kFloatPanelKey;

    // Handlers.
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    void cdsDetailAfterScroll(TDataSet *DataSet) override;
    void acRefreshExecute(TObject *Sender) override;
    virtual void tmrGetPanelDetailsDelayTimer(TObject *Sender);
    // Toggles the collapsed state of pFloat.
    virtual void pFloatCaptionClick(TObject *Sender);
    // The hover look of the link labels.
    void ShortCutLabelOnEnter(TObject *Sender);
    void ShortCutLabelOnLeave(TObject *Sender);

    // Both parts of the panel, except while the screen is being filled by an import.
    void GetPanelDetails() override;
    // Virtual operations added here, in this order: the header part (empty here), the line part (here it only
    // stops the delay; a descendant calls it first and fills its items) and the emptying of every item (integer
    // items 0, float items "0.00", text items empty; others keep their value).
    virtual void GetPanelDetailsMaster() {}
    virtual void GetPanelDetailsDetail();
    virtual void ClearPanel();
    // The emptying of the items of one panel of the bar (by its position); nothing for a panel the bar lacks.
    void ClearPanelItems(int Panel);

    void GetFormSettings() override;
    void SaveFormSetings() override;

private:
    // The panel's captions' column as wide as its captions; the panel as wide as they and a figure need, or the
    // user's stored width when that is wider.
    void fitFloatPanel();
};
