// The screen self-test: every screen of every navigation tree (and its card) opened on a filter no row meets and
// closed again; whatever is logged meanwhile becomes a line of the log panel.
#include "shell/uMain.h"
#include "base/utils/CommonUtilsMessages.h"
#include "shell/SelfTest.h"

#include "base/connection/DataModule.h"
#include "base/connection/SessionState.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/Base.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/ScreenDecl.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/qt/QtWindowCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>

#include <cstdio>

namespace {
QString messageText(const QString &key, const QString &fallback)
{
    if (!DM) return fallback;
    const QString t = DM->GetMessageText(key, fallback);
    return t.isEmpty() || t == key ? fallback : t;
}

// A bound field of an opened screen whose caption is its raw column name, or whose declared kind its description
// contradicts, is a line of the log panel (and so fails the run).
void reportFieldFaults(TfMain &Main, TCustomForm *Screen)
{
    for (const QString &fault : DeclaredFieldFaults(dynamic_cast<TfBase *>(Screen)))
        Main.WriteToLog(QStringLiteral("field: ") + fault);
}

// The window check (CORVAN_WINDOW_CHECK=1, run under a window manager by scripts/windowcheck.sh): what a user would
// see wrong in the opened screen's window and in every shown window and pop-up, a line of the log panel each, with
// the screen's FormID and the control's name.
// Only the screens of the packages loaded (CORVAN_SELFTEST_LOADED=1, the run of a build folder that builds some of
// the packages, as the sanitizers' one does): a menu node whose screen no loaded package registers is passed over.
bool loadedOnlyAsked()
{
    static const bool asked = qEnvironmentVariable("CORVAN_SELFTEST_LOADED") == QLatin1String("1");
    return asked;
}

bool windowCheckAsked()
{
    static const bool asked = qEnvironmentVariable("CORVAN_WINDOW_CHECK") == QLatin1String("1");
    return asked;
}

void reportWindowFindings(TfMain &Main, int FormID, TCustomForm *Screen)
{
    if (!Screen) return;
    // Without a window manager: what does not depend on the display (names, empty windows, grids, labels, combo
    // boxes), in the screen's own window.
    if (!windowCheckAsked()) {
        for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindowContent(Screen))
            Main.WriteToLog(
                QStringLiteral("window: FormID %1 %2 %3: %4").arg(FormID).arg(Screen->ClassName(), f.Control, f.Text));
        return;
    }
    // The window manager places and sizes the windows a moment after they are shown.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The screen, and the windows it showed itself (a report's filter window, a dialog it opened).
    QList<TCustomForm *> windows{Screen};
    for (int i = 0; i < ::Screen()->FormCount(); ++i) {
        TCustomForm *f = ::Screen()->Forms(i);
        if (f != &Main && f != Screen && f->Visible() && f->FormStyle() != fsMDIChild) windows.append(f);
    }
    for (TCustomForm *w : windows) {
        for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(w))
            Main.WriteToLog(
                QStringLiteral("window: FormID %1 %2 %3: %4").arg(FormID).arg(w->ClassName(), f.Control, f.Text));
    }
    for (const qtcheck::TWindowFinding &f : qtcheck::CheckTopLevelPlacement())
        Main.WriteToLog(QStringLiteral("window: FormID %1 %2: %3").arg(FormID).arg(f.Control, f.Text));
}

// A report shows its table filter window first and itself only once its parameters are given: the shown window,
// owned by the screen of that FormID, stands for the screen.
TCustomForm *screenWaitingForItsFilter(int FormID)
{
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm *f = Screen()->Forms(i);
        if (!f->Visible() || !Supports<ITableFilterIntf>(f)) continue;
        auto *owner = dynamic_cast<TCustomForm *>(f->Owner());
        IBaseIntf *base = owner ? Supports<IBaseIntf>(owner) : nullptr;
        if (base && base->CheckQueryFormID(FormID)) return owner;
    }
    return nullptr;
}
}   // namespace

void TfMain::miTestFormsClick(TObject *)
{
    const bool on = miTestForms->Checked();
    pLogPanel->SetVisible(on);
    splLog->SetVisible(on);
    btnStartTest->SetCaption(Testing ? messageText(QStringLiteral("btnLabelStop"), QStringLiteral("Stop"))
                                     : messageText(QStringLiteral("btnLabelStart"), QStringLiteral("Start")));
}

void TfMain::DoTest()
{
    Testing = !Testing;
    if (!Testing) return;
    TestOpened = 0;
    TestOpenedIds.clear();
    TestCommandIds.clear();
    TestCommandOpened = 0;
    TestCommandKeys.clear();
    TestCommandsRun = 0;
    TestCommandsNotBuilt.clear();
    TestCommandsKnown.clear();
    try {
        mClientLog->Lines()->Clear();
        btnStartTest->SetCaption(messageText(QStringLiteral("btnLabelStop"), QStringLiteral("Stop")));
        CloseAllScreens();
        pgModuleProgress->SetMax(int(Areas.size()));
        pgModuleProgress->SetPosition(0);
        for (TNavArea &area : Areas) {
            if (!Testing) break;
            pgModuleProgress->StepBy(1);
            TestTree(area);
        }
    } catch (const std::exception &e) {
        WriteToLog(ErrorMessageOf(e));
    }
    btnStartTest->SetCaption(messageText(QStringLiteral("btnLabelStart"), QStringLiteral("Start")));
    pgModuleProgress->SetPosition(pgModuleProgress->Max());
    pgFormProggress->SetPosition(pgFormProggress->Max());
}

void TfMain::TestTree(TNavArea &Area)
{
    TestModule = Area.Shown ? Area.Caption : QString();
    TTreeView *tree = Area.Tree;
    pgFormProggress->SetMax(tree->Items()->Count());
    pgFormProggress->SetPosition(0);
    TestModule += QStringLiteral(" -> ");
    for (int i = 0; i < tree->Items()->Count() && Testing; ++i) {
        pgFormProggress->StepBy(1);
        TTreeNode *node = tree->Items()->Item(i);
        if (node->Count() > 0) continue;
        auto *d = dynamic_cast<TNodeFormID *>(node->Data());
        if (!d) continue;
        if (loadedOnlyAsked() && !ScreenClassRegistered(d->FormID)) continue;
        TestScreen(d->FormID, node->Text());
    }
}

bool ScreenClassRegistered(int FormID)
{
    Variant found;
    return DM &&
        DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("S_FormList"), QStringLiteral("FormClass"),
            VarArrayOf({FilterRow(QStringLiteral("Id"), QStringLiteral("="), Variant(FormID), QString())}), found,
            false) > 0 &&
        !found.IsNull() && !found.IsEmpty() && GetRegisterFormClass(VarToStr(found)) != nullptr;
}

namespace {

// The FormIDs the command rows of an opened screen open.
void addCommandTargets(TCustomForm *Screen, QList<int> &Targets)
{
    auto *declared = dynamic_cast<TScreenDeclared *>(Screen);
    if (!declared) return;
    for (const TCommandRow &row : declared->CommandRows())
        if (row.FormID > 0 && !Targets.contains(row.FormID)) Targets.append(row.FormID);
}
}   // namespace

void TfMain::TestScreen(int FormID, const QString &Caption)
{
    TestFormID = FormID;
    TestFormName = Caption;
    if (OnTestProgress) OnTestProgress(Caption + QStringLiteral(" (") + QString::number(FormID) + QLatin1Char(')'));
    Application()->ProcessMessages();
    if (FormID >= 60001 && FormID <= 69999) return;
    const Variant never = VarArrayOf({VarArrayOf({Variant(QStringLiteral("1")), Variant(QStringLiteral("=")),
                                                  Variant(QStringLiteral("2")), Variant(QString())})});
    // The screens the opened screen's command rows open are opened too, and their commands run.
    QList<int> commandTargets;
    try {
        RequestForm(FormID, {so_ShowMaximized}, never, Variant::Null(), Variant::Null(), nullptr, {}, this, this);
        Application()->ProcessMessages();
        TCustomForm *opened = FindOpenScreen(FormID);
        if (!opened) opened = screenWaitingForItsFilter(FormID);
        if (opened) {
            ++TestOpened;
            TestOpenedIds.append(FormID);
            reportFieldFaults(*this, opened);
            reportWindowFindings(*this, FormID, opened);
            addCommandTargets(opened, commandTargets);
            TestCommands(FormID, opened);
        }
        try {
            // The card (FormID + 1), when the catalogue has one whose class a package registers.
            if (ScreenClassRegistered(FormID + 1)) {
                TestFormID = FormID + 1;
                TestFormName = Caption + QStringLiteral(" (карта)");
                RequestForm(FormID + 1, {so_ShowMaximized}, never, Variant::Null(), Variant::Null(), nullptr, {}, this,
                            this);
                Application()->ProcessMessages();
                if (TCustomForm *card = FindOpenScreen(FormID + 1)) {
                    reportFieldFaults(*this, card);
                    reportWindowFindings(*this, FormID + 1, card);
                    addCommandTargets(card, commandTargets);
                    TestCommands(FormID + 1, card);
                }
            }
        } catch (const std::exception &e) {
            WriteToLog(ErrorMessageOf(e));
        }
        CloseAllScreens();
    } catch (const std::exception &e) {
        WriteToLog(ErrorMessageOf(e));
        try {
            CloseAllScreens();
        } catch (...) {}
    }
    // Each screen a command row opens, once per run, as its command opens it: over the main window, on a filter no
    // row meets (a command's own filter names the current record, which the run has none of).
    for (int target : commandTargets) {
        if (!Testing || TestCommandIds.contains(target) || target == FormID || target == FormID + 1) continue;
        TestCommandIds.append(target);
        try {
            if (!ScreenClassRegistered(target)) continue;
            TestFormID = target;
            TestFormName = Caption + QStringLiteral(" -> ") + QString::number(target);
            RequestForm(target, {so_ShowMaximized}, never, Variant::Null(), Variant::Null(), nullptr, {}, this, this);
            Application()->ProcessMessages();
            TCustomForm *shown = FindOpenScreen(target);
            if (!shown) shown = screenWaitingForItsFilter(target);
            if (shown) {
                ++TestCommandOpened;
                reportFieldFaults(*this, shown);
                reportWindowFindings(*this, target, shown);
                TestCommands(target, shown);
            }
            CloseAllScreens();
        } catch (const std::exception &e) {
            WriteToLog(ErrorMessageOf(e));
            try {
                CloseAllScreens();
            } catch (...) {}
        }
    }
}

// ---- the headless run ----

QList<TMenuScreen> MenuScreens()
{
    QList<TMenuScreen> list;
    TIncClientDataSet *ds = DM ? DM->cdsTreeView() : nullptr;
    if (!ds || !ds->Active()) return list;
    QSet<int> seen;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int formId = ds->FieldByName(QStringLiteral("FormID"))->AsInteger();
        if (formId == 0 || ds->FieldByName(QStringLiteral("Ds_Index"))->AsInteger() != 0) continue;
        // The favourites repeat screens; the rows of no tree (screens without a node) carry rights only.
        if (ds->FieldByName(QStringLiteral("TreeId"))->AsInteger() <= 0) continue;
        if ((formId >= 60001 && formId <= 69999) || seen.contains(formId)) continue;
        seen.insert(formId);
        TMenuScreen s;
        s.FormID = formId;
        s.Caption = ds->FieldByName(QStringLiteral("Caption"))->AsString();
        s.FormClass = ds->FieldByName(QStringLiteral("FormClass"))->AsString();
        s.Registered = !s.FormClass.isEmpty() && GetRegisterFormClass(s.FormClass) != nullptr;
        list.append(s);
    }
    return list;
}

TSelfTestResult RunScreenSelfTest(TfMain &Main, FILE *Out)
{
    TSelfTestResult r;
    QElapsedTimer timer;
    timer.start();
    const QList<TMenuScreen> menu = MenuScreens();
    QSet<int> expected;
    for (const TMenuScreen &s : menu) {
        if (s.Registered)
            expected.insert(s.FormID);
        else
            r.NotBuilt.append(s);
    }
    Main.miTestForms->SetChecked(true);
    Main.miTestFormsClick(&Main);
    if (Main.Testing) Main.DoTest();   // a finished run leaves the flag on: the next press clears it
    Main.DoTest();
    r.Seconds = timer.elapsed() / 1000.0;
    for (int i = 0; i < Main.mClientLog->Lines()->Count(); ++i) r.LogLines.append(Main.mClientLog->Lines()->Strings(i));
    QSet<int> opened(Main.TestOpenedIds.begin(), Main.TestOpenedIds.end());
    r.ScreensOpened = int(opened.size());
    r.CommandScreens = Main.TestCommandOpened;
    r.CommandsRun = Main.TestCommandsRun;
    r.CommandsNotBuilt = Main.TestCommandsNotBuilt;
    r.CommandsKnown = Main.TestCommandsKnown;
    r.MenuRows = int(menu.size());
    r.Expected = int(expected.size());
    for (int id : expected)
        if (!opened.contains(id)) r.Missing.append(id);
    std::sort(r.Missing.begin(), r.Missing.end());
    if (Out) {
        for (const QString &line : r.LogLines) std::fprintf(Out, "log: %s\n", line.toUtf8().constData());
        for (const TMenuScreen &s : r.NotBuilt)
            std::fprintf(Out, "not built yet: %d %s (%s)\n", s.FormID, s.Caption.toUtf8().constData(),
                         s.FormClass.isEmpty() ? "no class" : s.FormClass.toUtf8().constData());
        for (const QString &c : r.CommandsNotBuilt)
            std::fprintf(Out, "not built yet: command %s\n", c.toUtf8().constData());
        for (const QString &c : r.CommandsKnown) std::fprintf(Out, "known fault: command %s\n", c.toUtf8().constData());
        for (int id : r.Missing) std::fprintf(Out, "did not open: %d\n", id);
        std::fprintf(Out,
                     "screens opened: %d\ncatalogue rows with a menu node: %d (%d of them built)\ntotal time: %.2f s\n",
                     r.ScreensOpened, r.MenuRows, r.Expected, r.Seconds);
        if (r.CommandScreens > 0) std::fprintf(Out, "screens their commands open, looked at: %d\n", r.CommandScreens);
        if (r.CommandsRun > 0) std::fprintf(Out, "commands run: %d\n", r.CommandsRun);
    }
    // Every catalogue row the menu reaches must open: a menu node whose screen no package provides fails the run.
    // Only the loaded packages' screens: every one of them must open.
    r.ExitCode =
        r.LogLines.isEmpty() && r.ScreensOpened == (loadedOnlyAsked() ? r.Expected : r.MenuRows) && r.Missing.isEmpty()
        ? 0
        : 1;
    return r;
}
