// The main window's tool bars (four named bars in the top panel, their drop-down menus and the panel's pop-up),
// the tool-bar switches (large pictures, captions, shortcuts in the hints), the edit commands on the focused
// control, the Window menu's list of screens and the tab-list entries.
#include "shell/uMain.h"

#include "base/connection/DataModule.h"
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "shell/ShellWalk.h"
#include "shell/ShortcutEditor.h"
#include "shell/Watchdog.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/EditCommands.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ToolBar.h"
#include "base/utils/uCorvanActionImages.h"

#include <algorithm>

namespace {

// The picture of every command of the main window that has one.
const QList<QPair<const char *, int>> &actionImages()
{
    // Built on the first call and kept for the run. Two commands may share a picture, as
    // acSelectAll and acEditSelectAll share aiMarkAll.
    static const QList<QPair<const char *, int>> images = {
        {"acGlobalSave", aiSave},
        {"acSaveAndNew", aiSaveAndNew},
        {"acSaveAndExit", aiSaveAndClose},
        {"acGlobalCancel", aiCancel},
        {"acDeleteRecord", aiDelete},
        {"acEditDelete", aiDelete},
        {"acAddRecord", aiInsert},
        {"acCopyNewRecord", aiCopyNew},
        {"acDocumentEdit", aiEdit},
        {"acGlobalRefresh", aiRefresh},
        {"acFind", aiFind},
        {"acFieldFilter", aiFieldFilter},
        {"acTableFilter", aiTableFilter},
        {"acShowAll", aiRemoveFilter},
        {"acSort", aiSort},
        {"acPrint", aiPrint},
        {"acPreview", aiPreview},
        {"acSelectPrinter", aiSelectPrinter},
        {"acTextPrint", aiTextPrint},
        {"acPrintLabelSelect", aiLabelPrint},
        {"acExport", aiExport},
        {"acImport", aiImport},
        {"acFirst", aiFirst},
        {"acPrev", aiPrior},
        {"acNext", aiNext},
        {"acLast", aiLast},
        {"acSelectAll", aiMarkAll},
        {"acReCalcDoc", aiCalculate},
        {"acEditCut", aiCut},
        {"acEditCopy", aiCopy},
        {"acEditPaste", aiPaste},
        {"acEditSelectAll", aiMarkAll},
        {"acLogin", aiChangeUser},
        {"acSettings", aiSettings},
        {"acFileExit", aiExit},
        {"acShowpHolder", aiMenuPanel},
        {"acReports", aiReports},
        {"acAbout", aiInformation},
        {"acHelpContents", aiHelp},
        {"acSQLExecute", aiScript},
        {"acMenuOptions", aiShortCuts},
        {"acConfigToolBar", aiToolBars},
        {"acShowProjectsQuillaset", aiToTray},
        {"InfoImport", aiImport},
    };
    return images;
}

// The bars and their buttons: an action name, "-" for a separator; a drop-down names its menu after a "|".
struct TBarDef {
    // Becomes the component name of the bar, and CreateToolBars compares it with literals to
    // decide which member pointer the bar goes to.
    const char *Name;
    const char *Caption;
    QList<const char *> Buttons;
};

const QList<TBarDef> &barDefs()
{
    // The order must match the one in ToolBars(): the pop-up's items are added in this order, and
    // pmToolBarsPopup pairs item i with bar i.
    static const QList<TBarDef> bars = {
        {"tbEdit",
         "Печат и редакция",
         {"acPrint|pmPrint", "acPreview", "-", "acEditCut", "acEditCopy", "acEditPaste", "-", "acExport", "acImport"}},
        {"tbDs", "Навигация", {"acFirst", "acPrev", "acNext", "acLast"}},
        {"tbrSaveAndFilter",
         "Филтриране и подредба",
         {"acGlobalSave|pmSave", "-", "acFind|pupFilter", "acFieldFilter", "acTableFilter", "acShowAll", "acSort"}},
        {"tbDanni",
         "Операции с данни",
         {"acAddRecord", "acCopyNewRecord", "acDocumentEdit", "acDeleteRecord", "acGlobalCancel", "-",
          "acGlobalRefresh", "acReCalcDoc", "-", "acReports"}},
    };
    return bars;
}

}   // namespace

// Builds the panel, the menus, the bars and the picture lists, in an order that matters: a bar's
// drop-down is found by its component name, so the menus come before the bars, and the closing
// call needs both the bars and the picture lists.
void TfMain::CreateToolBars()
{
    cbrTop = new TPanel(this);
    cbrTop->SetName(QStringLiteral("cbrTop"));
    cbrTop->SetParent(this);
    cbrTop->SetAlign(alTop);
    cbrTop->SetCaption(QString());
    cbrTop->SetBevelOuter(bvNone);
    // The bars wrap into rows as the window's width changes.
    cbrTop->OnResize = [this](TObject *) { ArrangeToolBars(); };

    // The drop-downs of save, print and filter.
    auto menu = [&](const char *name, QList<QPair<const char *, const char *>> items) {
        auto *m = new TPopupMenu(this);
        m->SetName(QString::fromLatin1(name));
        for (const auto &it : items) {
            auto *mi = new TMenuItem(this);
            // The action is linked first, so that a caption given in the list is set last and
            // stays.
            mi->SetAction(Action(QString::fromLatin1(it.first)));
            // A caption of its own where the menu names the command otherwise.
            if (it.second) mi->SetCaption(QString::fromUtf8(it.second));
            m->Items()->Add(mi);
        }
        return m;
    };
    pmSave = menu("pmSave", {{"acGlobalSave", "Запази"}, {"acSaveAndNew", nullptr}, {"acSaveAndExit", nullptr}});
    pmPrint = menu("pmPrint",
                   {{"acPrint", "Печат"},
                    {"acPreview", nullptr},
                    {"acSelectPrinter", nullptr},
                    {"acTextPrint", nullptr},
                    {"acPrintLabelSelect", nullptr}});
    pupFilter = menu("pupFilter",
                     {{"acFind", "Търсене"},
                      {"acFieldFilter", nullptr},
                      {"acTableFilter", nullptr},
                      {"acShowAll", nullptr},
                      {"acSort", nullptr}});

    // A command without an action at this point is skipped; ExtensionsInstalled goes through the
    // same list again for those that come later.
    for (const auto &img : actionImages())
        if (TAction *a = Action(QString::fromLatin1(img.first))) a->SetImageIndex(img.second);

    pmToolBars = new TPopupMenu(this);
    pmToolBars->SetName(QStringLiteral("pmToolBars"));
    pmToolBars->OnPopup = TNotifyEvent(this, &TfMain::pmToolBarsPopup);
    cbrTop->SetPopupMenu(pmToolBars);

    for (const TBarDef &def : barDefs()) {
        auto *bar = new TToolBar(this);
        bar->SetName(QString::fromLatin1(def.Name));
        bar->SetCaption(QString::fromUtf8(def.Caption));
        bar->SetParent(cbrTop);
        bar->SetPopupMenu(pmToolBars);
        for (const char *button : def.Buttons) {
            const QString b = QString::fromLatin1(button);
            if (b == QLatin1String("-")) {
                bar->AddSeparator();
                continue;
            }
            // "acPrint|pmPrint" splits into the action acPrint and the menu pmPrint; "acPreview"
            // has no second section, so dropDown is empty and the button is a plain one.
            const QString name = b.section(QLatin1Char('|'), 0, 0), dropDown = b.section(QLatin1Char('|'), 1);
            // A menu name that finds no TPopupMenu leaves m null, and the button falls back to
            // tbsButton.
            TPopupMenu *m = dropDown.isEmpty() ? nullptr : dynamic_cast<TPopupMenu *>(FindComponent(dropDown));
            TToolButton *tb = bar->AddButton(Action(name), m ? tbsDropDown : tbsButton, m);
            // The first two letters of the action name are replaced: acPrint gives tbPrint.
            tb->SetName(QStringLiteral("tb") + name.mid(2));
            tb->SetShowHint(true);
        }
        // The last branch takes whatever name is left, so a further entry in barDefs() needs a
        // branch of its own here or it would replace the pointer in tbDanni.
        const QLatin1String name(def.Name);
        if (name == QLatin1String("tbDs"))
            tbDs = bar;
        else if (name == QLatin1String("tbEdit"))
            tbEdit = bar;
        else if (name == QLatin1String("tbrSaveAndFilter"))
            tbrSaveAndFilter = bar;
        else
            tbDanni = bar;
        auto *item = new TMenuItem(this);
        // Two letters are cut from the bar's name whatever its prefix: tbEdit gives miBarEdit, but
        // tbrSaveAndFilter gives miBarrSaveAndFilter.
        item->SetName(QStringLiteral("miBar") + bar->Name().mid(2));
        item->SetCaption(bar->Caption());
        // Toggling a bar leaves the caption switch as it is; acShowCaptionExecute is called
        // because it lays the bars out again, which closes the gap of a hidden bar or makes room
        // for a shown one.
        item->OnClick = [this, bar](TObject *) {
            bar->SetVisible(!bar->Visible());
            acShowCaptionExecute(this);
        };
        pmToolBars->Items()->Add(item);
    }
    ilToolSmall = CreateActionImageList(this, QStringLiteral("ilToolSmall"), 16, false);
    ilToolSmallDisabled = CreateActionImageList(this, QStringLiteral("ilToolSmallDisabled"), 16, true);
    ilToolLarge = CreateActionImageList(this, QStringLiteral("ilToolLarge"), 32, false);
    ilToolLargeDisabled = CreateActionImageList(this, QStringLiteral("ilToolLargeDisabled"), 32, true);
    // Gives the new bars their pictures and button size and, through acShowCaptionExecute, their
    // captions, first layout and hints.
    acChangeIconSizeExecute(this);
}

// Leaves out a bar whose pointer is null, so callers need no checks of their own. The user's own
// bar, MainToolBar, is not in the list; the methods that need it look it up by name.
QList<TToolBar *> TfMain::ToolBars() const
{
    QList<TToolBar *> bars;
    for (TToolBar *b : {tbEdit, tbDs, tbrSaveAndFilter, tbDanni})
        if (b) bars << b;
    return bars;
}

// Reads the state of the switch from the action and not from the sender, so start-up code can call
// it too. A missing action counts as small pictures.
void TfMain::acChangeIconSizeExecute(TObject *)
{
    const TAction *a = Action(QStringLiteral("acChangeIconSize"));
    const bool large = a && a->Checked();
    TImageList *images = large ? ilToolLarge : ilToolSmall,
               *disabled = large ? ilToolLargeDisabled : ilToolSmallDisabled;
    // The data module's pictures replace the window's own lists when it has both sizes; with just
    // one of them the switch would have nothing to change to.
    if (DM && DM->ilSmallIcons() && DM->ilLargeIcons()) {
        images = large ? DM->ilLargeIcons() : DM->ilSmallIcons();
        disabled = large ? DM->ilDisableLargeIcons() : DM->ilDisableSmallIcons();
    }
    QList<TToolBar *> bars = ToolBars();
    if (auto *user = dynamic_cast<TUserToolBar *>(FindComponent(QStringLiteral("MainToolBar"))))
        if (user->Bar()) bars << user->Bar();
    for (TToolBar *bar : bars) {
        bar->SetImages(images);
        bar->SetDisabledImages(disabled);
        // 16-pixel pictures on 23 x 22 buttons; the large ones with the same border around them.
        const int side = images ? images->Width() : 16;
        // With 32-pixel pictures this makes buttons of 39 x 38.
        bar->SetButtonSize(side + 7, side + 6);
    }
    // The new button size changes the width of the bars, so they have to be arranged again.
    acShowCaptionExecute(this);
}

void TfMain::ArrangeToolBars()
{
    // Setting the panel's height below can raise OnResize, which calls this method again; the flag
    // ends that inner call at once.
    if (FArrangingToolBars || !cbrTop) return;
    FArrangingToolBars = true;
    // Side by side in the panel, in the order of the bars; a bar that would pass the window's edge starts a new
    // row, so no button lies outside the window whatever the captions and the pictures' size.
    const int room = cbrTop->Width() > 0 ? cbrTop->Width() : Width();
    int left = 0, top = 0, rowHeight = 0;
    for (TToolBar *bar : ToolBars()) {
        if (!bar->Visible()) continue;
        // The test on left keeps a bar wider than the window from leaving an empty row above it.
        // Example with a room of 800 and bars 500 and 350 wide: after the first, left is 506, and
        // 506 + 350 = 856 passes 800, so the second starts a new row at 0.
        if (left > 0 && left + bar->RowWidth() > room) {
            top += rowHeight + 2;
            left = 0;
            rowHeight = 0;
        }
        bar->SetBounds(left, top, bar->RowWidth(), bar->Height());
        left += bar->RowWidth() + 6;
        // The tallest bar sets the height of the row, so the next row clears all bars above it.
        rowHeight = std::max(rowHeight, bar->Height());
    }
    // With no visible bar this leaves a strip 2 pixels high.
    cbrTop->SetHeight(top + rowHeight + 2);
    FArrangingToolBars = false;
}

// The common refresh after a change to captions, picture size or visibility. Captions come before
// the layout because they change the widths ArrangeToolBars measures.
void TfMain::acShowCaptionExecute(TObject *)
{
    const TAction *a = Action(QStringLiteral("acShowCaption"));
    const bool captions = a && a->Checked();
    for (TToolBar *bar : ToolBars()) bar->SetShowCaptions(captions);
    ArrangeToolBars();
    if (auto *user = dynamic_cast<TUserToolBar *>(FindComponent(QStringLiteral("MainToolBar")))) {
        // The flag must be set before Rebuild, which remakes the user's bar with it.
        user->ShowCaptions = captions;
        user->Rebuild();
    }
    UpdateToolBarHints();
}

void TfMain::acEnableShortCutsExecute(TObject *)
{
    UpdateToolBarHints();
}

// Applies the switch to the four named bars; without the action the shortcuts are left out of the
// hints.
void TfMain::UpdateToolBarHints()
{
    const TAction *a = Action(QStringLiteral("acEnableShortCuts"));
    for (TToolBar *bar : ToolBars()) bar->SetShowShortCutHints(a && a->Checked());
}

// Brings captions and check marks up to date each time the menu opens, so a bar shown or hidden by
// other means is still marked correctly.
void TfMain::pmToolBarsPopup(TObject *)
{
    const QList<TToolBar *> bars = ToolBars();
    for (int i = 0; i < pmToolBars->Items()->Count(); ++i) {
        TMenuItem *mi = pmToolBars->Items()->Items(i);
        // Items after those of the bars have no bar to mirror and stay as they are.
        if (i >= bars.size()) continue;
        mi->SetCaption(bars.at(i)->Caption());
        mi->SetChecked(bars.at(i)->Visible());
    }
}

// One handler for four commands, told apart by the sender's component name. The sender must
// therefore be the action itself; a component with another name does nothing.
void TfMain::acEditExecute(TObject *Sender)
{
    auto *a = dynamic_cast<TComponent *>(Sender);
    if (!a) return;
    const QString n = a->Name();
    if (n == QLatin1String("acEditCut"))
        PerformEditCommand(ecCut);
    else if (n == QLatin1String("acEditCopy"))
        PerformEditCommand(ecCopy);
    else if (n == QLatin1String("acEditPaste"))
        PerformEditCommand(ecPaste);
    else if (n == QLatin1String("acEditSelectAll"))
        PerformEditCommand(ecSelectAll);
}

void TfMain::miProjectsClick(TObject *)
{
    // From the notification area the window comes back first, so the screen has its owner on the desktop.
    if (TTrayIcon *t = TrayIconOf(*this); t && t->bTrayStatusMinimize) t->TrayOut();
    RequestForm(3290, {so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this, this);
}

void TfMain::UpdateWindowMenu()
{
    // The old items go before the early return below, so closing the last screen also removes the
    // separator.
    for (TMenuItem *mi : WindowMenuItems) FreeComponentNow(mi);
    WindowMenuItems.clear();
    if (!mnuWindow || WindowList.isEmpty()) return;
    auto *line = new TMenuItem(this);
    line->SetCaption(QStringLiteral("-"));
    mnuWindow->Add(line);
    WindowMenuItems << line;
    for (int i = 0; i < WindowList.size(); ++i) {
        auto *mi = new TMenuItem(this);
        // The third screen, titled Orders, becomes "&3 Orders" with 3 as its access key. The tab
        // captions are read by the same index, so the tabs must stand in the order of WindowList.
        mi->SetCaption(QStringLiteral("&%1 %2").arg(i + 1).arg(advActiveWinTab ? advActiveWinTab->Tabs()->Strings(i)
                                                                               : WindowList.at(i)->Caption()));
        mi->SetRadioItem(true);
        mi->SetChecked(advActiveWinTab && advActiveWinTab->TabIndex() == i);
        // The item may outlive its screen, so it holds a weak pointer, which reads null once the
        // screen is gone.
        TWeak<TCustomForm> screen(WindowList.at(i));
        mi->OnClick = [this, screen](TObject *) {
            TCustomForm *f = screen.get();
            // The position is looked up at the click, since it shifts when an earlier screen
            // closes: the item built for index 2 may by then have to select index 1.
            const int index = f ? int(WindowList.indexOf(f)) : -1;
            if (index < 0) return;
            advActiveWinTab->SetTabIndex(index);
            // Called directly, so the switch does not depend on SetTabIndex raising the event.
            advActiveWinTabChange(advActiveWinTab);
        };
        mnuWindow->Add(mi);
        WindowMenuItems << mi;
    }
}

// Completes the bars with what the extensions bring. It must run after CreateToolBars, which makes
// tbDs, and once only, as a further call would add another separator and button.
void TfMain::ExtensionsInstalled()
{
    // Only an action still without a picture gets one, so a picture an extension has set stays.
    for (const auto &img : actionImages())
        if (TAction *a = Action(QString::fromLatin1(img.first)); a && a->ImageIndex() < 0) a->SetImageIndex(img.second);
    if (TAction *tray = Action(QStringLiteral("acShowProjectsQuillaset")); tray && tbDs) {
        tbDs->AddSeparator();
        TToolButton *b = tbDs->AddButton(tray);
        b->SetName(QStringLiteral("tbShowProjectsQuillaset"));
        b->SetShowHint(true);
    }
    if (TTrayIcon *t = TrayIconOf(*this))
        if (auto *mi = dynamic_cast<TMenuItem *>(t->FindComponent(QStringLiteral("miShowProjects"))))
            mi->OnClick = TNotifyEvent(this, &TfMain::miProjectsClick);
    // The added button needs the picture lists and size too, and the wider bar may now wrap.
    acChangeIconSizeExecute(this);
    StartShellWalkIfAsked(*this);
}

// Works one way: with a screen open it changes nothing, and it does not enable the actions again.
void TfMain::DisableDataActionsWithoutScreen()
{
    if (OpenScreens().isEmpty()) SetGlobalActionsEnabled(false);
}
