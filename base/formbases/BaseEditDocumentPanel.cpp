/*
 * Adds a collapsible side panel to the document card and keeps its figures in step with the
 * current header and line. FormCreate builds the delay timer and the inspector bar, and FormShow
 * then fits the width and wires the link labels. A header move calls GetPanelDetailsMaster at
 * once, while a line move only restarts the timer, whose tick calls GetPanelDetailsDetail. An
 * explicit refresh goes through GetPanelDetails, which runs both parts without the delay. The
 * figures themselves come from descendants overriding those two hooks. GetFormSettings and
 * SaveFormSetings carry the collapsed state or the width between sessions.
 */
#include "base/formbases/BaseEditDocumentPanel.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"

// The quick-links panel at the right of the card, with its splitter; a separator closes the document menu.
static const TScreenDeclaration EditDocumentPanelDeclaration(typeid(TfBaseEditDocumentPanel), R"~(
object pFloat: TAdvPanel Align=alRight Width=164 Caption="Бързи връзки"
object sFloat: TSplitter Align=alRight Width=4
object Separator2: TMenuItem in pmDocument Caption="-"
on cdsMaster.AfterOpen cdsMasterAfterOpen
)~",
                                                             {
#define H(m) SCREEN_HANDLER(TfBaseEditDocumentPanel, m)
                                                                 H(FormCreate),
                                                                 H(FormShow),
                                                                 H(cdsMasterAfterScroll),
                                                                 H(cdsMasterAfterOpen),
                                                                 H(cdsDetailAfterScroll),
                                                                 H(acRefreshExecute),
                                                                 H(tmrGetPanelDetailsDelayTimer),
                                                                 H(pFloatCaptionClick),
#undef H
                                                             });

namespace {
using base_helpers::errorText;
}   // namespace

// SaveFormSetings writes under this key and GetFormSettings looks it up, so renaming it makes the
// widths users have already stored unreachable.
const char *const TfBaseEditDocumentPanel::kFloatPanelKey = "FloatPanel";

// An exception here is caught and passed to TELException, so the timer or the bar can still be
// null afterwards; the other methods test both pointers for that reason.
void TfBaseEditDocumentPanel::FormCreate(TObject *Sender)
{
    TfBaseEditDocument::FormCreate(Sender);
    try {
        if (!tmrGetPanelDetailsDelay) {
            tmrGetPanelDetailsDelay = new TTimer(this);
            tmrGetPanelDetailsDelay->SetName(QStringLiteral("tmrGetPanelDetailsDelay"));
            // The timer stays off until cdsDetailAfterScroll starts it, so creating the screen
            // triggers no line refresh by itself.
            tmrGetPanelDetailsDelay->SetEnabled(false);
            tmrGetPanelDetailsDelay->SetInterval(500);
            tmrGetPanelDetailsDelay->OnTimer =
                TNotifyEvent(this, &TfBaseEditDocumentPanel::tmrGetPanelDetailsDelayTimer);
        }
        pFloat->SetCollapsable(true);
        pFloat->OnCaptionClick = TNotifyEvent(this, &TfBaseEditDocumentPanel::pFloatCaptionClick);
        if (!ibFloat) {
            ibFloat = new TInspectorBar(this);
            ibFloat->SetName(QStringLiteral("ibFloat"));
            ibFloat->SetParent(pFloat);
            ibFloat->SetAlign(alClient);
            ibFloat->SetMode(imMultiPanelActive);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditDocumentPanel.FormCreate");
    }
}

void TfBaseEditDocumentPanel::FormShow(TObject *Sender)
{
    TfBaseEditDocument::FormShow(Sender);
    if (!pFloat) return;
    fitFloatPanel();
    // Only the labels the panel owns are links; a label merely lying on it keeps its look.
    for (int i = 0; i < pFloat->ComponentCount(); ++i)
        if (auto *label = dynamic_cast<TCustomLabel *>(pFloat->Components(i))) {
            // The assignment replaces a handler the label already had for this event, and it is
            // repeated each time the screen is shown.
            label->OnMouseEnter = TNotifyEvent(this, &TfBaseEditDocumentPanel::ShortCutLabelOnEnter);
            label->OnMouseLeave = TNotifyEvent(this, &TfBaseEditDocumentPanel::ShortCutLabelOnLeave);
        }
}

// Widens the panel when needed and never narrows it. With a bar of 180 the need is 184: a full
// width of 164 grows to 184, while one of 250 stays.
void TfBaseEditDocumentPanel::fitFloatPanel()
{
    if (!ibFloat) return;
    // The widest figure the panels show: an amount in the millions with its sign and cents. The captions' column is
    // fitted every time, a stored width or not.
    const int bar = ibFloat->FitCaptions(QStringLiteral("-9999999.99"));
    // What the panel keeps around the bar: its frame (the caption bar lies above it).
    constexpr int frame = 4;
    const int width = bar + frame;
    // The user's stored width stays unless it is narrower than the captions and a figure need (a width stored while
    // the card was shown small would cut them the next time).
    if (pFloat->FullWidth() < width) pFloat->SetFullWidth(width);
}

// Only the underline bit is added, so bold or italic set on the label survives;
// ShortCutLabelOnLeave removes the same bit.
void TfBaseEditDocumentPanel::ShortCutLabelOnEnter(TObject *Sender)
{
    if (auto *label = dynamic_cast<TControl *>(Sender))
        label->Font()->SetStyle(TFontStyles(label->Font()->Style() | fsUnderline));
}

void TfBaseEditDocumentPanel::ShortCutLabelOnLeave(TObject *Sender)
{
    if (auto *label = dynamic_cast<TControl *>(Sender))
        label->Font()->SetStyle(TFontStyles(label->Font()->Style() & ~fsUnderline));
}

// The inherited step runs first. The so_ImportData test sits in GetPanelDetails and not here, so
// an override of GetPanelDetailsMaster is also called for header moves during an import.
void TfBaseEditDocumentPanel::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsMasterAfterScroll(DataSet);
    GetPanelDetailsMaster();
}

// One empty dataset is enough to reset the whole bar, header items included, so that figures of a
// document shown earlier do not remain.
void TfBaseEditDocumentPanel::cdsMasterAfterOpen(TDataSet *)
{
    if ((cdsMaster && cdsMaster->IsEmpty()) || (cdsDetail && cdsDetail->IsEmpty())) ClearPanel();
}

void TfBaseEditDocumentPanel::cdsDetailAfterScroll(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterScroll(DataSet);
    // Every move restarts the delay: the line part is refreshed once the user stops.
    if (tmrGetPanelDetailsDelay) {
        // Switching off and on starts the full interval again: moves at 0, 200 and 400 ms give a
        // single tick at about 900 ms.
        tmrGetPanelDetailsDelay->SetEnabled(false);
        tmrGetPanelDetailsDelay->SetEnabled(true);
    }
}

void TfBaseEditDocumentPanel::tmrGetPanelDetailsDelayTimer(TObject *)
{
    GetPanelDetailsDetail();
}

// Stopping the timer makes it fire once per pause. An override that leaves out this inherited call
// would be run again every 500 ms after the first line move.
void TfBaseEditDocumentPanel::GetPanelDetailsDetail()
{
    if (tmrGetPanelDetailsDelay) tmrGetPanelDetailsDelay->SetEnabled(false);
}

// The line part is called directly, and its inherited step also cancels a pending tick, so the
// same line is not refreshed a second time by the timer.
void TfBaseEditDocumentPanel::GetPanelDetails()
{
    if (pblShowOption.Contains(so_ImportData)) return;
    GetPanelDetailsMaster();
    GetPanelDetailsDetail();
}

// The inherited refresh comes first so that the panel is filled from the datasets as they stand
// after it.
void TfBaseEditDocumentPanel::acRefreshExecute(TObject *Sender)
{
    TfBaseEditDocument::acRefreshExecute(Sender);
    GetPanelDetails();
}

void TfBaseEditDocumentPanel::pFloatCaptionClick(TObject *)
{
    if (pFloat) pFloat->SetCollapsed(!pFloat->Collapsed());
}

void TfBaseEditDocumentPanel::ClearPanel()
{
    if (!ibFloat) return;
    for (int p = 0; p < ibFloat->PanelCount(); ++p) ClearPanelItems(p);
}

// Valid positions run from 0 to PanelCount() - 1; with two panels, 2 or -1 is ignored. The
// property type decides the empty value, and a float item receives its zero as ready text with two
// decimals.
void TfBaseEditDocumentPanel::ClearPanelItems(int Panel)
{
    if (!ibFloat || Panel < 0 || Panel >= ibFloat->PanelCount()) return;
    TInspectorPanel *panel = ibFloat->Panels(Panel);
    for (int i = 0; i < panel->ItemCount(); ++i) {
        TInspectorItem *item = panel->Items(i);
        switch (item->PropertyType()) {
        case ptInteger:
            item->SetIntValue(0);
            break;
        case ptFloat:
            item->SetTextValue(QStringLiteral("0.00"));
            break;
        case ptText:
            item->SetTextValue(QString());
            break;
        default:
            break;
        }
    }
}

void TfBaseEditDocumentPanel::GetFormSettings()
{
    TfBaseEditDocument::GetFormSettings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml || !IniOptions.FormSize || !pFloat) return;
    TStringList list;
    GetNodeFromXml(xml, FormSettingsNodeName(), list, false);
    // A missing or blank entry yields an empty text, and the panel then keeps its current state
    // and width.
    const QString text = list.Values(QString::fromLatin1(kFloatPanelKey)).trimmed();
    if (text.isEmpty()) return;
    bool ok = false;
    const int value = text.toInt(&ok);
    // -1 is the collapsed marker, so it must pass; "abc" fails the conversion and -2 fails the
    // range, and both are reported and skipped.
    if (!ok || value < -1) {
        // A damaged entry leaves the panel as designed; the screen still opens with its other settings.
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
    // The stored width went through UnscaleInt: back to the screen's pixels.
    const int width =
        ScalingBase() == ScreenPixelsPerInch() ? value : MulDiv(value, ScalingBase(), ScreenPixelsPerInch());
    // The panel is opened before its width is set, so the width applies to the expanded state. A
    // stored 0 passes the check above and only expands the panel.
    pFloat->SetCollapsed(false);
    if (width > 0) pFloat->SetWidth(width);
}

// Works under the same conditions as GetFormSettings. The entry reads "FloatPanel=-1" for a
// collapsed panel, where the marker takes the place of the width, so the open width is not kept in
// that case. The try covers only this entry; an exception from the inherited save goes on to the
// caller.
void TfBaseEditDocumentPanel::SaveFormSetings()
{
    TfBaseEditDocument::SaveFormSetings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml || !IniOptions.FormSize || !pFloat) return;
    try {
        TStringList list;
        list.Add(QString::fromLatin1(kFloatPanelKey) + QLatin1Char('=') +
                 QString::number(pFloat->Collapsed() ? -1 : UnscaleInt(pFloat->Width())));
        SaveNodeToXml(xml, FormSettingsNodeName(), list, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + QStringLiteral(".SaveFormSetings"));
    }
}

// Registers the class together with a text saying why it is not a screen to open; descendants
// supply the actual documents.
static void Initialization()
{
    RegisterFormClass<TfBaseEditDocumentPanel>(
        QStringLiteral("the base of the document screens with a quick-links panel: packages derive their documents "
                       "from it, it is no screen itself"));
}
static const TUnitSection unit("uBaseEditDocumentPanel", Initialization);
