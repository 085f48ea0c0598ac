/*
 * Gives grid screens a side panel that follows the current record, and a further base whose
 * screens can swap the query behind the grid while open. Scrolling, opening an empty dataset and
 * refreshing all end in GetPanelDetails, while the panel's width or collapsed state travels with
 * the form settings. A query switch goes through ReloadQuery, which closes the dataset, changes
 * the provider, requests the new data and reopens. The close and open handlers do part of that
 * work, so the order matters: pblUsedFormId and pblUsedCDSIndex must name the old query until the
 * close is finished and the new one from then on.
 */
#include "base/formbases/BaseEditGridFilterPanel.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/Packages.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"

#include <cmath>

// The quick-links panel at the right of the grid, with its splitter.
static const TScreenDeclaration EditGridFilterPanelDeclaration(typeid(TfBaseEditGridFilterPanel), R"~(
object pFloat: TAdvPanel Align=alRight Width=240 Caption="Бързи връзки"
object sFloat: TSplitter Align=alRight Width=4
)~",
                                                               {
#define H(m) SCREEN_HANDLER(TfBaseEditGridFilterPanel, m)
                                                                   H(FormCreate),
                                                                   H(cdsMasterAfterScroll),
                                                                   H(cdsMasterAfterOpen),
                                                                   H(acRefreshExecute),
                                                                   H(pFloatCaptionClick),
#undef H
                                                               });

// The close events matter to ReloadQuery: its Close relies on them to save the old query's grid
// layout and then drop the columns, indexes and aggregates tied to the old fields.
static const TScreenDeclaration EditGridFilterMultyQueryDeclaration(typeid(TfBaseEditGridFilterMultyQuery), R"~(
on cdsMaster.BeforeClose cdsMasterBeforeClose
on cdsMaster.AfterClose cdsMasterAfterClose
on pFloat.OnResize pFloatResize
)~",
                                                                    {
#define H(m) SCREEN_HANDLER(TfBaseEditGridFilterMultyQuery, m)
                                                                        H(FormCreate),
                                                                        H(cdsMasterAfterGetRecords),
                                                                        H(cdsMasterAfterOpen),
                                                                        H(cdsMasterBeforeClose),
                                                                        H(cdsMasterAfterClose),
                                                                        H(pFloatResize),
#undef H
                                                                    });

namespace {
using base_helpers::errorText;
}   // namespace

// The name in the "name=value" line of the form settings. GetFormSettings and SaveFormSetings
// share it, so changing it makes widths already saved unreadable.
const char *const TfBaseEditGridFilterPanel::kFloatPanelKey = "FloatPanel";

// ---------------------------------------------------------------------------------------------------------------
// The floating panel

void TfBaseEditGridFilterPanel::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    try {
        pFloat->SetCollapsable(true);
        pFloat->OnCaptionClick = TNotifyEvent(this, &TfBaseEditGridFilterPanel::pFloatCaptionClick);
        // The check keeps a repeated call from building a second bar. The screen owns the bar,
        // while pFloat is only its visual parent.
        if (!ibFloat) {
            ibFloat = new TInspectorBar(this);
            ibFloat->SetName(QStringLiteral("ibFloat"));
            ibFloat->SetParent(pFloat);
            ibFloat->SetAlign(alClient);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilterPanel.FormCreate");
    }
}

void TfBaseEditGridFilterPanel::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfBaseEditGridFilter::cdsMasterAfterScroll(DataSet);
    GetPanelDetails();
}

void TfBaseEditGridFilterPanel::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGridFilter::cdsMasterAfterOpen(DataSet);
    // A dataset with records reaches the panel through its first scroll.
    if (cdsMaster && cdsMaster->IsEmpty()) GetPanelDetails();
}

// The panel is filled explicitly, so its details are renewed even when the refresh moves to no
// other record. GetPanelDetails must therefore tolerate being called again for the same record.
void TfBaseEditGridFilterPanel::acRefreshExecute(TObject *Sender)
{
    TfBaseEditGridFilter::acRefreshExecute(Sender);
    GetPanelDetails();
}

void TfBaseEditGridFilterPanel::pFloatCaptionClick(TObject *)
{
    pFloat->SetCollapsed(!pFloat->Collapsed());
}

// One integer holds both states of the panel: "-1" collapses it, "240" expands it and sets a
// width, and "0" expands it but keeps the width it has. A missing entry changes nothing, and "-5"
// or "abc" is reported and skipped.
void TfBaseEditGridFilterPanel::GetFormSettings()
{
    TfBaseEditGridFilter::GetFormSettings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml || !IniOptions.FormSize) return;
    TStringList list;
    GetNodeFromXml(xml, FormSettingsNodeName(), list, false);
    const QString text = list.Values(QString::fromLatin1(kFloatPanelKey)).trimmed();
    if (text.isEmpty()) return;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < -1) {
        // A damaged entry leaves the panel as designed; the other settings are read already.
        TELException(QStringLiteral("Екран %1: запазената ширина на панела \"%2\" не е цяло число и е пропусната.")
                         .arg(pblForm_Id)
                         .arg(text),
                     ClassName() + QStringLiteral(".GetFormSettings"));
        return;
    }
    if (value == -1) {
        pFloat->SetCollapsed(true);
        return;
    }
    // The stored width is in the scaling base's pixels (UnscaleInt): back to the screen's.
    const int width =
        ScalingBase() == ScreenPixelsPerInch() ? value : MulDiv(value, ScalingBase(), ScreenPixelsPerInch());
    pFloat->SetCollapsed(false);
    if (width > 0) pFloat->SetWidth(width);
}

void TfBaseEditGridFilterPanel::SaveFormSetings()
{
    TfBaseEditGridFilter::SaveFormSetings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    // A maximized window is skipped, so the width saved from its normal size stays in the
    // settings.
    if (!xml || pblForm_Id == 0 || !IniOptions.FormSize || WindowState() == wsMaximized) return;
    // Screens opened only to post a document, or not shown at all, must not overwrite the layout
    // the user chose.
    if (pblShowOption.ContainsAny({so_EditPostDocument, so_DoNotShow})) return;
    try {
        TStringList list;
        // For a collapsed panel -1 takes the place of the width, so the expanded width is not
        // stored with it.
        list.Add(QString::fromLatin1(kFloatPanelKey) + QLatin1Char('=') +
                 QString::number(pFloat->Collapsed() ? -1 : UnscaleInt(pFloat->Width())));
        SaveNodeToXml(xml, FormSettingsNodeName(), list, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + QStringLiteral(".SaveFormSetings"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The switchable query

void TfBaseEditGridFilterMultyQuery::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilterPanel::FormCreate(Sender);
    // -1 means that no query has been loaded yet; DoLoadGridView and DoSaveGridView do nothing
    // while the id is negative.
    pblUsedFormId = -1;
}

// The filter actions are switched off after the inherited update, which could otherwise enable
// them again. The filter of these screens comes in through ReloadQuery's Filter argument.
void TfBaseEditGridFilterMultyQuery::CustomUpdateActionState()
{
    TfBaseEditGridFilterPanel::CustomUpdateActionState();
    acTableFilter->SetEnabled(false);
    acFieldFilter->SetEnabled(false);
    acRemoveFilter->SetEnabled(false);
}

// Replaces the inherited handler without calling it: the arrival of records only restores the
// cursor here.
void TfBaseEditGridFilterMultyQuery::cdsMasterAfterGetRecords(TObject *, Variant &)
{
    Screen()->SetCursor(crDefault);
}

// Runs while the dataset still has its fields and pblUsedFormId still names the query being
// closed. When switching from form 10 to form 20, the layout is thus saved under 10.
void TfBaseEditGridFilterMultyQuery::cdsMasterBeforeClose(TDataSet *)
{
    if (dbgMaster) DoSaveGridView(dbgMaster);
}

// Drops what refers to fields of the closed query, since the next one may not have them. The
// grid's columns can be emptied here because cdsMasterBeforeClose has already saved them.
void TfBaseEditGridFilterMultyQuery::cdsMasterAfterClose(TDataSet *DataSet)
{
    try {
        if (dbgMaster) dbgMaster->SetSelected(QStringList());
        if (!pblUsedCDS.isEmpty())
            if (auto *first = dynamic_cast<TClientDataSet *>(pblUsedCDS[0].CDS)) {
                first->IndexDefs().Clear();
                first->SetIndexFieldNames(QString());
            }
        if (cdsMaster) cdsMaster->Aggregates().Clear();
        // The position is negative when the dataset is not among pblUsedCDS, and then there are no
        // change fields to clear.
        const int index = GetCdsOptPos(DataSet);
        if (index >= 0) pblUsedCDS[index].ChangeFields.clear();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilterMultyQuery.cdsMasterAfterClose");
    }
}

void TfBaseEditGridFilterMultyQuery::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGridFilterPanel::cdsMasterAfterOpen(DataSet);
    if (dbgMaster) dbgMaster->NotifyChanged(pcData);
}

// The layout is looked up by the loaded query's form id and dataset index, not by the screen's own
// id, so each query keeps its own columns. DoSaveGridView must use the same pair. A grid without
// fields is left alone.
void TfBaseEditGridFilterMultyQuery::DoLoadGridView(TwwDBGrid *Grid)
{
    if (!IniOptions.GridProperties || !DM || !DM->xmlSettings() || !Grid || pblUsedFormId < 0) return;
    if (!Grid->DataSet() || Grid->DataSet()->Fields().isEmpty()) return;
    LoadGridView(DM->xmlSettings(), pblUsedFormId, pblUsedCDSIndex, Grid, false);
}

void TfBaseEditGridFilterMultyQuery::DoSaveGridView(TwwDBGrid *Grid)
{
    if (!IniOptions.GridProperties || !DM || !DM->xmlSettings() || !Grid || pblUsedFormId < 0) return;
    SaveGridView(DM->xmlSettings(), pblUsedFormId, pblUsedCDSIndex, Grid);
}

// Captions get 85% of the bar, but at least 30 pixels stay for the values. A width of 240 gives
// min(204, 210) = 204, a width of 100 gives min(85, 70) = 70; the two limits meet at 200. A resize
// can come before FormCreate has made the bar, hence the null check.
void TfBaseEditGridFilterMultyQuery::pFloatResize(TObject *)
{
    if (!ibFloat) return;
    const int width = ibFloat->Width();
    const int caption = qMin(int(std::lround(0.85 * width)), width - 30);
    for (int i = 0; i < ibFloat->PanelCount(); ++i) ibFloat->Panels(i)->SetCaptionWidth(caption);
}

// Switches the grid to the query of FormId and DSIndex. The first entry of pblUsedCDS is reused:
// only its provider, fields and data change. On failure the error is reported and the earlier
// query is not restored, so the dataset can remain closed.
void TfBaseEditGridFilterMultyQuery::ReloadQuery(int FormId, const Variant &Filter, int DSIndex)
{
    if (pblUsedCDS.isEmpty() || !pblUsedCDS[0].CDS) return;
    TClientDataSet *d = pblUsedCDS[0].CDS;
    d->DisableControls();
    try {
        // Must precede the change of pblUsedFormId below, because the close handlers save the
        // layout under the id in force at that moment.
        d->Close();
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        // The old provider is released by its stored name before that name is overwritten with the
        // new one.
        server->DeleteDynamicProvider(pblUsedCDS[0].ProviderName);
        pblUsedFormId = FormId;
        pblUsedCDSIndex = DSIndex;
        d->IndexDefs().Clear();
        d->SetIndexFieldNames(QString());
        // The closed dataset's fields went with the close; the new query brings its own.
        d->FieldDefs().clear();
        // The selectors themselves belong to the screen (or to their controls) and go with it.
        for (TCDSOptions &used : pblUsedCDS) used.ChangeFields.clear();
        QString provider;
        server->CreateDynamicProvider(provider, true);
        pblUsedCDS[0].ProviderName = provider;
        d->SetProviderName(provider);
        d->SetFiltered(false);
        // Only a TIncClientDataSet fetches in portions; its progress through the old result must
        // not carry over to the new one.
        if (auto *inc = dynamic_cast<TIncClientDataSet *>(d)) inc->ResetIncrementalFetch();
        // No parameters: the server takes Null (an empty text is no parameter list).
        Variant descr = Variant::Null();
        // Any result other than 0 counts as a missing query and jumps to the catch, so Open is not
        // reached.
        if (server->RequestData(FormId, DSIndex, provider, Filter, QString(), Variant::Null(), descr, 1) != 0)
            throw Exception(base_helpers::messageText(
                "err_NoSQL_Found", QStringLiteral("В базата не е намерена SQL заявка за тази форма!")));
        pblUsedCDS[0].TagsFetched = false;
        pblUsedCDS[0].vFieldsDescr = descr;
        ClearPanelItemsFormat();
        d->Open();
        // With no records the scroll handler is called by hand, so whatever depends on it also
        // reacts to an empty result.
        if (d->AfterScroll && d->IsEmpty()) d->AfterScroll(d);
        // The show handler runs again after every successful switch, so code placed there must
        // bear repetition.
        if (OnShow) OnShow(this);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilterMultyQuery.ReloadQuery");
    }
    // Balances DisableControls on the failure path too, since the catch above does not return; an
    // early return inside the try would leave the grid frozen.
    d->EnableControls();
}

// Both classes are registered with a text saying why they cannot be opened as screens themselves.
static void Initialization()
{
    RegisterFormClass<TfBaseEditGridFilterPanel>(
        QStringLiteral("a base of grid screens with a quick-links panel: packages derive their screens from it, it is "
                       "no screen itself"));
    RegisterFormClass<TfBaseEditGridFilterMultyQuery>(
        QStringLiteral("a base of grid screens that switch their query: packages derive their screens from it, it is "
                       "no screen itself"));
}
static const TUnitSection unit("uBaseEditGridFilterPanel", Initialization);
