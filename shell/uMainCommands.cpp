// The global commands routed to the active screen, the frame commands, the window tabs, the status bar and the
// persisted action states.
#include "shell/uMain.h"
#include "base/forms/HelpTopics.h"

#include "base/office/uRemoteSupport.h"
#include "base/update/uChangesLog.h"
#include "base/forms/DeviceFactories.h"
#include "base/utils/CommonUtilsMessages.h"
#include "shell/ServerCommands.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ToolPanel.h"
#include "platform/ui/UIService.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/ueDocumentFactory.h"
#include "base/utils/CommonUtilsSystem.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "shell/ActionsState.h"
#include "base/connection/uServerMethods.h"
#include "platform/rtl/StringList.h"
#include "base/connection/uLogin.h"
#include "base/utils/AsksBeforeDelete.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace {
// The web address of the maker, opened by "За фирмата..." and the splash link.
const char kMakerSite[] = "https://corvan.example.bg";
// The data-protection authority's public page, when "c_GDPRInfoLink" has no text.
const char kGdprPage[] = "https://www.cpdp.bg";

// Every failure ends here: an exception, the refusal below included, goes to TELException under
// procName, so a menu handler can call this without a try block of its own.
void openAddress(const QString &address, const QString &procName)
{
    try {
        // The address is placed between double quotes in the command line, so a quote inside it
        // would end the argument early and the rest would be read as further words. Such an
        // address is refused before any command is built.
        if (address.contains(QLatin1Char('"')))
            throw Exception(QStringLiteral("Адресът не може да се отвори: ") + address);
        ExecuteShellCommand(QStringLiteral("xdg-open \"") + address + QLatin1Char('"'), true);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), procName);
    }
}
}   // namespace

TCustomForm *TfMain::FrontScreen() const
{
    // The z-order is walked again on every call and nothing is cached. The answer can therefore
    // change across a dialog or a Close, and a caller that has let messages run should ask again.
    // The frame is in the same list and is skipped explicitly.
    for (TCustomForm *f : Screen()->ZOrder())
        if (f != this && f->FormStyle() == fsMDIChild && f->Visible() && f->WindowState() != wsMinimized) return f;
    return nullptr;
}

IBaseIntf *TfMain::ActiveScreen() const
{
    TCustomForm *child = FrontScreen();
    // Null covers two cases, no screen in front and a front screen that does not implement
    // IBaseIntf, so callers need a single test before they use the result.
    return child ? Supports<IBaseIntf>(child) : nullptr;
}

// The sender's component name picks the call, so one handler serves all these actions:
// acSaveAndExit ends in SaveAndClose, for example. Renaming an action without changing its string
// here disconnects it silently, because an unmatched name falls through the chain and does
// nothing. Cancel and delete have handlers of their own because they ask first.
void TfMain::RouteCommand(TObject *Sender)
{
    auto *a = dynamic_cast<TComponent *>(Sender);
    IBaseIntf *s = ActiveScreen();
    if (!a || !s) return;
    const QString n = a->Name();
    if (n == QLatin1String("acGlobalSave"))
        s->SaveDocument();
    else if (n == QLatin1String("acSaveAndNew"))
        s->SaveAndNew();
    else if (n == QLatin1String("acSaveAndExit"))
        s->SaveAndClose();
    else if (n == QLatin1String("acAddRecord"))
        s->InsertRecord(0);
    else if (n == QLatin1String("acCopyNewRecord"))
        s->CopyNew();
    else if (n == QLatin1String("acDocumentEdit"))
        s->EditRecord();
    else if (n == QLatin1String("acGlobalRefresh"))
        s->Refresh();
    else if (n == QLatin1String("acFind"))
        s->Find();
    else if (n == QLatin1String("acFieldFilter"))
        s->FieldFilter();
    else if (n == QLatin1String("acTableFilter"))
        s->TableFilter();
    else if (n == QLatin1String("acShowAll"))
        s->RemoveFilter();
    else if (n == QLatin1String("acSort"))
        s->Sort();
    else if (n == QLatin1String("acPrint"))
        s->Print();
    else if (n == QLatin1String("acPreview"))
        s->Preview();
    else if (n == QLatin1String("acSelectPrinter"))
        s->PrintSelect();
    else if (n == QLatin1String("acTextPrint"))
        s->PrintTXT();
    else if (n == QLatin1String("acPrintLabelSelect"))
        s->PrintLabelSelect();
    else if (n == QLatin1String("acExport"))
        s->ExportCDS();
    else if (n == QLatin1String("acImport"))
        s->ImportCDS();
    else if (n == QLatin1String("acFirst"))
        s->FirstRecord();
    else if (n == QLatin1String("acPrev"))
        s->PrevRecord();
    else if (n == QLatin1String("acNext"))
        s->NextRecord();
    else if (n == QLatin1String("acLast"))
        s->LastRecord();
    else if (n == QLatin1String("acSelectAll"))
        s->SelectAll();
    else if (n == QLatin1String("acReCalcDoc"))
        s->ReCalcDocument();
}

void TfMain::acGlobalCancelExecute(TObject *)
{
    IBaseIntf *s = ActiveScreen();
    // Without a screen the handler leaves before the question, so the user is not asked about
    // changes that nothing could cancel.
    if (!s) return;
    const QString text =
        MessageTextOr(QStringLiteral("queConfirmCancelUpdates"), QStringLiteral("Отказ от промените?"));
    if (MessageDlg(text, mtConfirmation, mbYesNo, 0) == mrYes) s->CancelChanges();
}

void TfMain::acDeleteRecordExecute(TObject *)
{
    IBaseIntf *screen = ActiveScreen();
    // A screen that implements AsksBeforeDelete puts the question itself. The frame goes straight
    // to DeleteRecord, otherwise the user would have to confirm the same deletion twice.
    if (dynamic_cast<AsksBeforeDelete *>(screen)) {
        screen->DeleteRecord();
        BringToFront();
        return;
    }
    const QString text = MessageTextOr(QStringLiteral("que_ConfirmDelete"), QStringLiteral("Изтриване на записа?"));
    // The screen is looked up again after the answer instead of reusing the pointer from above,
    // because messages run while the dialog is open and the front screen may have changed or gone.
    // If none is left, nothing is deleted.
    if (MessageDlg(text, mtConfirmation, mbYesNo, HelpContext()) == mrYes)
        if (IBaseIntf *s = ActiveScreen()) s->DeleteRecord();
    BringToFront();
}

void TfMain::CloseAllScreens()
{
    // The loop works on its own copy of the list, since closing a screen changes the set of open
    // screens while it runs.
    QList<TCustomForm *> screens = OpenScreens();
    for (int i = int(screens.size()) - 1; i >= 0; --i) {
        // Closing one screen, or the messages processed afterwards, may free another that is still
        // waiting in the copy. The weak reference turns such an entry into null, and it is
        // skipped.
        TWeak<TCustomForm> f(screens.at(i));
        if (!f) continue;
        f->Close();
        Application()->ProcessMessages();
    }
}

void TfMain::acLoginExecute(TObject *)
{
    TCursor old = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    // The destructor puts the old cursor back on every way out: the early returns, the normal end
    // and an exception.
    struct Restore {
        TCursor c;
        ~Restore() { Screen()->SetCursor(c); }
    } restore{old};
    if (!DM) return;
    // The identity of the session is copied before the log-off, because the new login writes to
    // the same LocalData fields and the comparison further down needs the old values.
    const QString user = LocalData.UserId, bg = LocalData.BGId, company = LocalData.CompanyID,
                  con = LocalData.ConString;
    DM->UserLogOff();
    // A login that fails or is given up ends the program, since the old session has already been
    // logged off. The screens are closed while the connection is still there, and only then is it
    // dropped.
    if (!DM->ManualServerLogin()) {
        CloseAllScreens();
        DM->ConBroker().Disconnect();
        Application()->SetExitCode(-1);
        Application()->Terminate();
        // The exit call is queued, so it runs from the event loop after this handler has returned
        // and not in the middle of it. It carries the same code, -1, as the one set on
        // Application.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(-1); }, Qt::QueuedConnection);
        return;
    }
    // When user, BGId, company and connection string are all unchanged, the open screens and the
    // trees stay as they are. A difference in one of them, such as the same user choosing another
    // company, is enough for the full rebuild below.
    if (user == LocalData.UserId && bg == LocalData.BGId && company == LocalData.CompanyID &&
        con == LocalData.ConString)
        return;
    // The order matters from here. Screens of the old session close first, the data of the old
    // tree nodes is released before the trees are filled again, and LoadLogInData runs before
    // FillNavigationTrees so that the trees are built for the new login.
    CloseAllScreens();
    DisableDataActionsWithoutScreen();
    FreeTreeDataInInsBar();
    SetCaption(LocalData.CompanyName);
    DM->LoadLogInData();
    FillNavigationTrees();
    miTestForms->SetVisible(LocalData.UserId == QLatin1String("SYSADMIN"));
    UpdateStatusPanels();
    // False leaves the window placement out: the new user's options are read, but the frame is not
    // moved while it is in use.
    ReadIniOptions(false);
    // Reporting the client to the server is the last step and its failure is only logged; the new
    // login stays in force.
    try {
        QString message;
        DM->GetServerMethods()->UpdateClientInterface(TCorvanClientIntf::InterfaceValue(), ClientVersionText(),
                                                      message);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("fMain.acLoginExecute"));
    }
}

void TfMain::acSettingsExecute(TObject *)
{
    RequestForm(2680, {so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this, this);
}

void TfMain::acFileExitExecute(TObject *)
{
    Close();
}

void TfMain::acShowpHolderExecute(TObject *)
{
    AdvTPMainMenu->RollOut();
}

void TfMain::acReportsExecute(TObject *)
{
    TDialogParams params;
    RequestForm(99, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this, this, &params);
}

void TfMain::acAboutExecute(TObject *)
{
    RequestForm(11990, {so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, nullptr, this);
}

void TfMain::acContactUsExecute(TObject *)
{
    openAddress(QString::fromLatin1(kMakerSite), QStringLiteral("fMain.acContactUsExecute"));
}

void TfMain::miGDPRClick(TObject *)
{
    QString link = MessageTextOr(QStringLiteral("c_GDPRInfoLink"), QString());
    // A text equal to its own key counts as missing, just like a blank one. In both cases the
    // public page is opened, so the key itself is never handed over as an address.
    if (link.trimmed().isEmpty() || link == QLatin1String("c_GDPRInfoLink")) link = QString::fromLatin1(kGdprPage);
    openAddress(link, QStringLiteral("fMain.miGDPRClick"));
}

void TfMain::acHelpContentsExecute(TObject *)
{
    ShowHelpContents(QStringLiteral("TfMain.acHelpContentsExecute"));
}

void TfMain::acChangesLogExecute(TObject *)
{
    auto *changes = new TfChangesLog(this);
    changes->Construct();
    // The window is owned by the frame and would otherwise stay until the frame goes. The guard
    // frees it as soon as ShowModal returns or throws.
    struct Free {
        TfChangesLog *w;
        ~Free() { FreeComponentNow(w); }
    } freeWindow{changes};
    changes->ShowModal();
}

void TfMain::acRemoteSupportExecute(TObject *)
{
    try {
        ShowRemoteSupport(this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfMain.acRemoteSupportExecute"));
    }
}

void TfMain::InfoImportExecute(TObject *)
{
    QString file;
    // A chooser that has been set replaces the file dialog completely. Both report a cancelled
    // choice as an empty name, and then no transfer starts.
    if (ChooseTransferFile) {
        file = ChooseTransferFile();
    } else {
        TFileDialogRequest r;
        r.Filter = QStringLiteral("Info.xml|*.xml");
        if (UIService()->OpenFileDialog(r)) file = r.FileName;
    }
    if (!file.isEmpty() && DM) DM->DoXmlTransfer(file);
}

void TfMain::acWindowExecute(TObject *Sender)
{
    auto *a = dynamic_cast<TComponent *>(Sender);
    if (!a) return;
    const QList<TCustomForm *> screens = OpenScreens();
    const QString n = a->Name();
    if (n == QLatin1String("acWindowMinimizeAll")) {
        for (TCustomForm *f : screens) f->SetWindowState(wsMinimized);
        return;
    }
    // Cascade and tiles: the screens are placed in the frame's client area.
    const int w = std::max(200, Width() - pMenuHolder->Width() - 20), h = std::max(150, Height() - 160);
    // With a frame of 1280 by 800 and a menu 260 wide, w is 1000 and h is 640. Three screens in
    // cascade are 666 by 426, each 24 further right and down. Tiled horizontally they are 1000 by
    // 213 at heights 0, 213 and 426, the odd pixel staying free. A name matching neither test
    // gives columns, here 333 wide.
    for (int i = 0; i < screens.size(); ++i) {
        TCustomForm *f = screens.at(i);
        // The screen is restored and given a designed position before SetBounds, so that neither a
        // minimised or maximised state nor automatic placement overrides the bounds set below.
        f->SetWindowState(wsNormal);
        f->SetPosition(poDesigned);
        const int k = int(screens.size());
        if (n == QLatin1String("acWindowCascade"))
            f->SetBounds(i * 24, i * 24, w * 2 / 3, h * 2 / 3);
        else if (n == QLatin1String("acWindowTileHorizontal"))
            f->SetBounds(0, i * (h / k), w, h / k);
        else
            f->SetBounds(i * (w / k), 0, w / k, h);
    }
}

void TfMain::btnToggleFullscreenClick(TObject *)
{
    // The status bar's visibility doubles as the mode flag, and the menu always switches with it.
    // Code that hid the bar for another reason would reverse what the next click does.
    if (statBar->Visible()) {
        SetMenu(nullptr);
        statBar->SetVisible(false);
    } else {
        SetMenu(AdvMainMenu1);
        statBar->SetVisible(true);
    }
}

void TfMain::acSaveActionsStateExecute(TObject *)
{
    try {
        QStringList on;
        for (int i = 0; i < amMain->ActionCount(); ++i)
            if (amMain->Actions(i)->Checked()) on << amMain->Actions(i)->Name();
        SaveActionsState(on);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("uMain.acSaveActionsStateExecute"));
    }
}

void TfMain::acLoadActionsStateExecute(TObject *)
{
    try {
        // Loading only switches actions on. An action that is checked now but absent from the
        // stored names stays checked, and a stored name that matches no action is passed over.
        for (const QString &name : LoadActionsState()) {
            for (int j = 0; j < amMain->ActionCount(); ++j)
                if (amMain->Actions(j)->Name() == name) {
                    amMain->Actions(j)->SetChecked(true);
                    break;
                }
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("uMain.acLoadActionsStateExecute"));
    }
}

void TfMain::advActiveWinTabChange(TObject *)
{
    // Changes made by code while it rebuilds or moves tabs raise this event too. Without the flag
    // they would bring screens to the front that the user did not choose.
    if (FChangingTabs) return;
    const int i = advActiveWinTab->TabIndex();
    // Tab positions and WindowList run in parallel, so the tab index is used directly as the list
    // index. The range test covers the moment when no tab is selected.
    if (i < 0 || i >= WindowList.size()) return;
    TCustomForm *screen = WindowList.at(i);
    if (IBaseIntf *b = Supports<IBaseIntf>(screen)) {
        // A screen can name a selector form that stands in for it at the moment, and that form is
        // raised instead of the screen. If it is already the active form, it only goes through
        // AddMdiChildInTV again. With no selector the screen itself is raised at the end.
        if (TCustomForm *selector = b->GetActiveSelectorForm()) {
            if (selector == Screen()->ActiveForm())
                AddMdiChildInTV(selector);
            else
                selector->BringToFront();
            b->UpdateActionState();
            return;
        }
    }
    screen->BringToFront();
}

void TfMain::CloseTab(int Index)
{
    if (Index < 0 || Index >= WindowList.size()) return;
    // Close may free the screen at once, so it is held weakly and tested again before it is
    // touched below.
    TWeak<TCustomForm> screen(WindowList.at(Index));
    // The flag has to be cleared on the exception path as well. If it stayed set, the removal
    // requests of screens closed later would be ignored too and their tabs would remain.
    FClosingTab = true;
    try {
        screen->Close();
    } catch (...) {
        FClosingTab = false;
        throw;
    }
    FClosingTab = false;
    // A screen that went at once leaves its entry behind: the tab goes with it.
    if (!screen || !screen->Visible()) {
        const int i = screen ? int(WindowList.indexOf(screen.get())) : Index;
        if (i >= 0 && i < WindowList.size() && (!screen || WindowList.at(i) == screen.get())) DeleteWindowTab(i);
    }
}

void TfMain::miCloseTabClick(TObject *)
{
    CloseTab(advActiveWinTab->TabIndex());
}

int TfMain::PanelAt(int X) const
{
    if (statBar->SimplePanel() || statBar->PanelCount() == 0) return -1;
    int right = 0;
    // With widths 100, 50 and 80 the right edges are 100, 150 and 230. X = 120 gives panel 1, and
    // so does X = 100, because an edge belongs to the next panel. X = 500 passes them all and
    // gives the last panel, 2.
    for (int i = 0; i < statBar->PanelCount(); ++i) {
        right += statBar->PanelWidth(i);
        if (right > X) return i;
    }
    return statBar->PanelCount() - 1;
}

bool TfMain::IsMouseOverPanel(int X, int Panel) const
{
    int left = 0;
    for (int i = 0; i < Panel && i < statBar->PanelCount(); ++i) left += statBar->PanelWidth(i);
    // Unlike PanelAt, there is no fallback to the last panel: with widths 100, 50 and 80, X = 500
    // is over none of them. Both edges count, so panel 1 reaches from 100 to 150 inclusive.
    return X >= left && X <= left + statBar->PanelWidth(Panel);
}

void TfMain::statBarClick(int X)
{
    const int panel = PanelAt(X);
    // A panel reacts only while it has something to offer: the offline state for 2, waiting orders
    // for 6 and 7. StatusBarMouseMove tests the same conditions for the hand cursor, so a change
    // here belongs there too.
    if (panel == 2 && FOffline) {
        if (DM) DM->TryReconnect();
    } else if (panel == 6 && FeShopOrdersCount > 0) {
        if (OnToggleOrdersPanel) OnToggleOrdersPanel(6);
    } else if (panel == 7 && FeShopSecondOrdersCount > 0) {
        if (OnToggleOrdersPanel) OnToggleOrdersPanel(7);
    }
}

void TfMain::StatusBarMouseMove(int X)
{
    const bool live = (FeShopOrdersCount > 0 && IsMouseOverPanel(X, 6)) ||
        (FeShopSecondOrdersCount > 0 && IsMouseOverPanel(X, 7)) || (FOffline && IsMouseOverPanel(X, 2));
    statBar->SetCursor(live ? crHandPoint : crDefault);
}

void TfMain::FormShortCut(Word Key, TShiftState Shift, bool &Handled)
{
    // The mask compares only Shift, Alt and Ctrl, so Ctrl must be the single one held:
    // Ctrl+Shift+F4 is not taken. The key counts as handled even when there is no screen to close.
    if (Key == VK_F4 && (Shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl) {
        Handled = true;
        if (TCustomForm *front = FrontScreen()) {
            const int i = int(WindowList.indexOf(front));
            // A screen with a tab is closed through CloseTab, which also clears up its entry. One
            // that is not in WindowList has no tab to remove and is closed directly.
            if (i >= 0)
                CloseTab(i);
            else
                front->Close();
        }
        return;
    }
    if (Key != VK_DECIMAL) return;
    // Whatever the locale's decimal separator, the keypad's key types a full stop where the focus is.
    Handled = true;
    TCustomForm *form = Screen()->ActiveForm();
    if (!form) form = this;
    TWinControl *target = form->ActiveControl();
    // When the frame is the active form but has no focused control of its own, the focus is taken
    // from the screen in front. If no control is found there either, the key is swallowed without
    // typing anything.
    if (!target && form == this)
        if (TCustomForm *child = FrontScreen()) target = child->ActiveControl();
    if (target) target->TypeChar(QLatin1Char('.'));
    (void)Shift;
}

void TfMain::CreateDeviceObjects()
{
    // Slot 0 from the plain keys; any line at all lets the numbered keys 1 to 3 fill slots 0 to 2.
    TStringList devices;
    GetSectionFromIni(CorvanClientINIFileName, CorvanIni::sec_Devices, devices);
    TFiscalPrinerData *fp = LocalData.FiscalPrinters;
    if (devices.Values(CorvanIni::key_FiscalPrinterDublicate) == QLatin1String("1")) fp[0].FPDublicate = true;
    fp[0].FPName = devices.Values(CorvanIni::key_FPName);
    fp[0].FPType = devices.Values(CorvanIni::key_FPType);
    if (devices.Count() > 0) {
        // The numbered keys count from 1 and the slots from 0, so the name under suffix 2 goes to
        // fp[1]. FPMethods is read only from numbered keys.
        for (int i = 1; i <= 3; ++i) {
            const QString d = QString::number(i);
            fp[i - 1].FPDublicate = devices.Values(CorvanIni::key_FiscalPrinterDublicate + d) == QLatin1String("1");
            fp[i - 1].FPName = devices.Values(CorvanIni::key_FPName + d);
            fp[i - 1].FPType = devices.Values(CorvanIni::key_FPType + d);
            fp[i - 1].FPMethods = devices.Values(CorvanIni::key_FPMeth + d);
        }
    }
    // A section with lines asks for a driver object, made by the device factories from the class a package
    // registered; a driver no loaded package provides is said once and the device is not used.
    auto wanted = [&](const QString &section, const QString &what,
                      const std::function<bool(const QStringList &)> &create) {
        // A blank section name means that the device is not configured, and a section without
        // lines asks for nothing. Both end quietly; only a section with lines whose driver cannot
        // be made reaches the message and DevicesNotAvailable.
        if (section.trimmed().isEmpty()) return;
        TStringList lines;
        GetSectionFromIni(CorvanClientINIFileName, section, lines);
        if (lines.Count() == 0) return;
        QStringList params;
        for (int i = 0; i < lines.Count(); ++i) params << lines.Strings(i);
        if (create && create(params)) return;
        const QString text = what + QStringLiteral(" \"") + section +
            QStringLiteral("\": драйверът още не е наличен в тази версия; устройството не се използва.");
        DevicesNotAvailable << text;
        TELException(text, QStringLiteral("fMain.FormCreate"));
    };
    auto printer = [](const QString &type, int slot) {
        // Type and slot are captured by value, because the parameters of the outer lambda are gone
        // by the time the returned one is called.
        return [type, slot](const QStringList &params) { return CreateFiscalPrinterObject(type, params, slot); };
    };
    wanted(fp[0].FPType, QStringLiteral("Фискален принтер 1"), printer(fp[0].FPType, 1));
    // The plain call above reads the section named after the type alone; this loop reads type,
    // underscore and number, so a type X in fp[1] looks for section X_2. An empty type is tested
    // here because the added suffix would keep the name from ever being blank for the check inside
    // wanted. The factory receives the number counted from 1.
    for (int i = 1; i <= 3; ++i)
        if (!fp[i - 1].FPType.isEmpty())
            wanted(fp[i - 1].FPType + QLatin1Char('_') + QString::number(i),
                   QStringLiteral("Фискален принтер ") + QString::number(i), printer(fp[i - 1].FPType, i));
    const QString mix = LocalData.PaintMIXType;
    // The configured type serves twice, as the name of the ini section to read and as the type
    // handed to the factory. The e-document provider below works the same way.
    wanted(mix, QStringLiteral("Смесване на бои"),
           [mix](const QStringList &params) { return CreatePaintsMIXObject(mix, params); });
    const QString provider = LocalData.eDocClassProvider;
    wanted(provider, QStringLiteral("Електронни документи"),
           [provider](const QStringList &params) { return CreateeDocumentObject(provider, params); });
}

void TfMain::LoadBackgroundPicture(const QString &ExecutablePath)
{
    if (ExecutablePath.isEmpty()) return;
    const QFileInfo exe(ExecutablePath);
    // Only the last suffix of the executable's name is dropped: app.exe looks for app.jpg,
    // app.v2.exe for app.v2.jpg, and a name without a suffix is used whole.
    const QString base = exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName();
    for (const char *ext : {".jpg", ".bmp", ".wmf", ".gif"}) {
        const QString file = base + QString::fromLatin1(ext);
        // The first file that exists decides, in the order of the list. If it cannot be loaded,
        // the error is logged and the later extensions are not tried.
        if (!QFileInfo(file).isFile()) continue;
        try {
            // The image is created on first need and used again by later calls, so repeated
            // loading does not stack pictures in the frame.
            if (!imgBackground) {
                imgBackground = new TImage(this);
                imgBackground->SetName(QStringLiteral("imgBackground"));
                imgBackground->SetParent(this);
                imgBackground->SetAlign(alClient);
                imgBackground->SetStretch(true);
            }
            imgBackground->LoadFromFile(file);
        } catch (const std::exception &e) {
            const QString key =
                MessageTextOr(QStringLiteral("err_CantLoadPicture"), QStringLiteral("Картината не може да се зареди"));
            TELException(ErrorMessageOf(e), key);
        }
        return;
    }
}
