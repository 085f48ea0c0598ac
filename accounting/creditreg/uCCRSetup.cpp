/*
 * Runs the setup screen of the credit register and the lists in which its records are marked as
 * received. Server procedures fill the register tables; the export then reads the rows that are
 * due, turns them into text by the column layout stored as XML in ExportColSettings, packs each
 * register into its own archive and updates the flags of the written rows. The two radio groups
 * steer both steps, from the procedures and filters to the dates and counters saved at the end.
 * FormCreate must have built the layout grids before the show, save and row handlers run.
 */
#include "accounting/creditreg/uCCRSetup.h"

#include "accounting/creditreg/CCRExport.h"
#include "base/exchange/ExportProgress.h"
#include "accounting/vat/ColumnLayoutGrids.h"
#include "accounting/ledger/ControlClasses.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenDecl.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/uSelectDirectory.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDir>

#include <memory>

namespace {

// The constructor of this namespace-scope object registers the control classes during program
// start, before any screen can be opened. The object holds no data and is not used again.
struct TControlClasses {
    TControlClasses() { ledger::RegisterControlClasses(); }
} const controlClasses;

// The platform's own exceptions carry their text as a QString and give it back unchanged; the text
// of other exceptions is taken as UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Tied to the scope, so the hourglass goes away on every early return and on an exception too. The
// end sets crDefault and not the cursor found at the start.
struct TWaitCursor {
    TWaitCursor() { Screen()->SetCursor(crHourGlass); }
    ~TWaitCursor() { Screen()->SetCursor(crDefault); }
};

// 31 March 2024 becomes 20240331. A Null date becomes an empty string, which setDate in the export
// takes as no date and leaves the stored one alone.
QString day(TField *Field)
{
    return Field->IsNull() ? QString() : FormatDateTime(QStringLiteral("yyyymmdd"), Field->AsDateTime());
}

}   // namespace

// Handlers are bound by name: a method named in an "on" line must also stand in the SCREEN_HANDLER
// list at the end. The code relies on two more things in this text. The tabs tsBORR, tsCRED,
// tsCUCR and tsCREV must keep the order of the register numbers, because the index of the active
// page is used as the register. The row buttons must stay direct children of pExportButtons,
// because focusedGrid() recognises them by that parent.
CORVAN_SCREEN(TfCCRSetup, R"~(
set self Caption="Централен кредитен регистър" Width=760 Height=520
dataset cdsMaster
tab pcMaster tsMainData "Настройки"
section "Отчетна единица"
field BAE "Код на деклариращата отч. единица" edit
field Little_BAE "Код на деклариращата отч. единица" edit
field BORRFile "Директория за експорт на BORR" edit Width=320
field LastExportDate "Последен експорт на текущ отчет" date ReadOnly=true
field LastMonthExportDate "Последен експорт на месечен отчет" date ReadOnly=true
field NumOfCurr "Брой коригиращи текущи отчети" number
field NumOfMonthCurr "Брой коригиращи месечни отчети" number
object pExport: TPanel in tsMainData Align=alBottom Height=120
object rgFileType: TRadioGroup in pExport Caption="Тип на файла" Left=8 Top=6 Width=200 Height=76
object rgReportType: TRadioGroup in pExport Caption="Тип на отчета" Left=216 Top=6 Width=200 Height=76
object btnGenerate: TButton in pExport Caption="Генериране" Left=428 Top=14 Width=110 Height=28
object btnExport: TButton in pExport Caption="Експорт" Left=428 Top=50 Width=110 Height=28
object btnSelectDir: TButton in pExport Caption="..." Left=548 Top=14 Width=32 Height=28 \
    Hint="Директория за експорт на BORR" ShowHint=true
object pmView: TPopupMenu
object btnView: TAdvGlowButton in pMainHolder Caption="Преглед" Align=alLeft Width=100 PopupMenu=pmView
on btnView.OnClick btnViewClick
command acViewBORR "Преглед на кредитополучатели" form=4010 options=so_Normal in=pmView \
    filter="G_BORR.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command acViewCRED "Преглед на договори" form=4020 options=so_Normal in=pmView \
    filter="G_CRED.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command acViewCUCR "Преглед на месечен отчет" form=4030 options=so_Normal in=pmView \
    filter="G_CUCR.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command acViewCREV "Преглед на корекция на месечен отчет" form=4040 options=so_Normal in=pmView \
    filter="G_CREV.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
on btnGenerate.OnClick miGenerateClick
on btnExport.OnClick miExportToCCRClick
on btnSelectDir.OnClick btnSelectDirClick
object acLevelUp: TAction in AcListBase Caption="Нагоре" Hint="Премести реда нагоре"
object acLevelDown: TAction in AcListBase Caption="Надолу" Hint="Премести реда надолу"
object acDeleteColorRow: TAction in AcListBase Caption="Изтрий ред" Hint="Изтрий реда"
on acLevelUp.OnExecute acLevelUpExecute
on acLevelDown.OnExecute acLevelDownExecute
on acDeleteColorRow.OnExecute acDeleteColorRowExecute
tab pcMaster tsExportSettings "Експорт настройка"
object pExportButtons: TPanel in tsExportSettings Align=alRight Width=110
object btnLevelUp: TButton in pExportButtons Action=acLevelUp Left=5 Top=30 Width=100 Height=26
object btnLevelDown: TButton in pExportButtons Action=acLevelDown Left=5 Top=62 Width=100 Height=26
object btnDeleteRow: TButton in pExportButtons Action=acDeleteColorRow Left=5 Top=94 Width=100 Height=26
object tsRegisters: TPageControl in tsExportSettings Align=alClient
object tsBORR: TTabSheet in tsRegisters Caption="BORR"
object tsCRED: TTabSheet in tsRegisters Caption="CRED"
object tsCUCR: TTabSheet in tsRegisters Caption="CUCR"
object tsCREV: TTabSheet in tsRegisters Caption="CREV"
on tsRegisters.OnChange tsRegistersChange
)~",
              {SCREEN_HANDLER(TfCCRSetup, FormCreate), SCREEN_HANDLER(TfCCRSetup, miGenerateClick),
               SCREEN_HANDLER(TfCCRSetup, miExportToCCRClick), SCREEN_HANDLER(TfCCRSetup, btnSelectDirClick),
               SCREEN_HANDLER(TfCCRSetup, btnViewClick), SCREEN_HANDLER(TfCCRSetup, tsRegistersChange),
               SCREEN_HANDLER(TfCCRSetup, acLevelUpExecute), SCREEN_HANDLER(TfCCRSetup, acLevelDownExecute),
               SCREEN_HANDLER(TfCCRSetup, acDeleteColorRowExecute)});

int TfCCRSetup::SetSelectorFieldsProp(TComponent *Component)
{
    const int result = TfBaseEditMaster::SetSelectorFieldsProp(Component);
    // Both codes have the same label on the screen, so the hint is what tells the user which one
    // goes into the file names. A field without a line or an editor is skipped.
    for (auto [field, hint] : {std::pair<const char *, const char *>{"BAE", "Код на деклариращата отчетна единица"},
                               {"Little_BAE",
                                "Кратък код на отчетната единица: в имената на файловете, "
                                "задължителен за експорта"}})
        if (const TFieldLine *line = FieldLine(QString::fromLatin1(field)); line && line->Editor)
            static_cast<TControl *>(line->Editor)->SetHint(QString::fromUtf8(hint));
    return result;
}

void TfCCRSetup::btnViewClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Defined here, where TColumnLayoutGrids is a complete type, as deleting the grids through
// m_layout requires.
TfCCRSetup::~TfCCRSetup() = default;

void TfCCRSetup::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    // The handlers read these groups by index, so the order of the captions matters: index 1 means
    // corrective in rgFileType and monthly in rgReportType. The captions are split at commas and
    // cannot contain one themselves. Both groups start at index 0, the main current report.
    for (auto [group, items] : {std::pair<TRadioGroup *, const char *>{rgFileType, "Основен,Корегиращ"},
                                {rgReportType, "Текущ отчет,Месечен отчет"}}) {
        group->Items()->Clear();
        for (const QString &item : QString::fromUtf8(items).split(u',')) group->Items()->Add(item);
        group->SetItemIndex(0);
    }
    // The files' columns: one grid per register, titles fixed, the field column 250 wide.
    m_layout = std::make_unique<TColumnLayoutGrids>(
        this, QList<TWinControl *>{tsBORR, tsCRED, tsCUCR, tsCREV},
        QStringList{QStringLiteral("Поле"), QStringLiteral("Размер"), QStringLiteral("Позициониране")}, 250);
    // The loop runs to Count(), so there must be at least as many names as tabs in the list above.
    const char *names[] = {"asgBORR", "asgCRED", "asgCUCR", "asgCREV"};
    for (int i = 0; i < m_layout->Count(); ++i) m_layout->Grid(i)->SetName(QString::fromLatin1(names[i]));
    // The export hands the text of c_LeftBG to ReadLayoutXml as the word for left. Key and
    // fallback must stay the same in both places, or columns set to the left here would not be
    // recognised there.
    m_layout->SetPositions({MessageTextOr(QStringLiteral("c_LeftBG"), QStringLiteral("Ляво")),
                            MessageTextOr(QStringLiteral("c_RightBG"), QStringLiteral("Дясно"))});
    m_layout->SetOnChanged(TNotifyEvent(this, &TfCCRSetup::layoutChanged));
    m_layout->SetOnEnterKey(TNotifyEvent(this, &TfCCRSetup::layoutEnter));
    m_layout->SetOnEscapeKey(TNotifyEvent(this, &TfCCRSetup::layoutEscape));
}

// Fills the grids once the base form has been shown: first the fields each register offers, then
// the stored layout. An exception is only logged, so the screen stays open for the other settings.
void TfCCRSetup::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    try {
        // The numbers 1 to 4 follow the reg + 1 that the export passes to CreateCDS. If the lists
        // cannot be loaded, the user gets a message and the stored layout is not loaded either.
        if (!m_layout->LoadFieldLists(pblForm_Id, {1, 2, 3, 4})) {
            const QString message = MessageTextOr(QStringLiteral("err_NoRegisteredForm"),
                                                  QStringLiteral("Формата не е регистрирана в базата данни"));
            TELException(message, "TfCCRSetup.FormShow");
            MessageDlgEx(message, mtError, MsgButtons({mbOK}), 0);
            return;
        }
        // A closed dataset, a missing field and a Null all lead to an empty layout text.
        TField *settings = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("ExportColSettings")) : nullptr;
        m_layout->LoadLayout(settings && !settings->IsNull() ? settings->AsString() : QString());
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfCCRSetup.FormShow");
    }
}

// Null until FormCreate has built the grids, so callers test the result.
TColumnLayoutGrid *TfCCRSetup::LayoutGrid(int Register) const
{
    return m_layout ? m_layout->Grid(Register) : nullptr;
}

// Carries the layout from the grids into ExportColSettings before the base class saves, since the
// grids are not bound to the dataset and their changes would otherwise be lost. If that fails, the
// error is logged and the base save is not called.
void TfCCRSetup::acSaveExecute(TObject *Sender)
{
    try {
        const QString layout = m_layout->LayoutText();
        TField *settings = cdsMaster->FieldByName(QStringLiteral("ExportColSettings"));
        // Compared first, so that saving with an unchanged layout does not put the dataset into
        // edit state.
        if (settings->AsString() != layout) {
            if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
            // An empty layout is stored as Null, one of the two conditions under which the export
            // stops before writing.
            if (layout.isEmpty())
                settings->Clear();
            else
                settings->SetAsString(layout);
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfCCRSetup.acSaveExecute");
        return;
    }
    TfBaseEditMaster::acSaveExecute(Sender);
}

// The grids keep their changes outside the dataset. Switching it to edit state lets the form know
// that something is waiting to be saved; a dataset already in edit or insert state is left as it
// is.
void TfCCRSetup::layoutChanged(TObject *)
{
    if (cdsMaster->Active() && cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
}

void TfCCRSetup::layoutEnter(TObject *)
{
    if (btnOk && btnOk->CanFocus()) SetActiveControl(btnOk);
}

void TfCCRSetup::layoutEscape(TObject *)
{
    Close();
}

// The page index serves as the register number. Moving the focus into the grid also gives the row
// commands their target right after a change of page.
void TfCCRSetup::tsRegistersChange(TObject *)
{
    TColumnLayoutGrid *grid = LayoutGrid(tsRegisters->ActivePageIndex());
    if (grid && grid->CanFocus()) grid->SetFocus();
}

// Finds the grid the row commands act on. With the focus in a grid it is that one; after a click
// on btnLevelUp the focus is on a child of pExportButtons, so the grid of the open page is taken.
// With the focus anywhere else the result is null and the commands do nothing, which keeps a
// shortcut pressed in another field from moving or deleting rows.
TColumnLayoutGrid *TfCCRSetup::focusedGrid() const
{
    if (TColumnLayoutGrid *grid = m_layout->FocusedGrid()) return grid;
    // A row button of the page took the focus from its grid: the grid of the chosen register.
    auto *panel = dynamic_cast<TWinControl *>(FindComponent(QStringLiteral("pExportButtons")));
    TWinControl *active = ActiveControl();
    if (panel && active && active->Parent() == panel) return LayoutGrid(tsRegisters->ActivePageIndex());
    return nullptr;
}

void TfCCRSetup::acLevelUpExecute(TObject *)
{
    if (TColumnLayoutGrid *grid = focusedGrid()) grid->MoveCurrentRow(-1);
}

void TfCCRSetup::acLevelDownExecute(TObject *)
{
    if (TColumnLayoutGrid *grid = focusedGrid()) grid->MoveCurrentRow(1);
}

void TfCCRSetup::acDeleteColorRowExecute(TObject *)
{
    if (TColumnLayoutGrid *grid = focusedGrid()) grid->DeleteCurrentRow();
}

void TfCCRSetup::btnSelectDirClick(TObject *)
{
    TField *folder = cdsMaster->FindField(QStringLiteral("BORRFile"));
    if (!folder) return;
    // PickFolder, when set, answers in place of the dialog, so the choice can be made without a
    // user.
    const QString chosen = PickFolder ? PickFolder(folder->AsString()) : SelectDirecoryDlg(folder->AsString());
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
    if (chosen.isEmpty()) return;
    // The closing slash is needed because the export cuts the path after its last slash: /data/ccr
    // would lead to files in /data/, while /data/ccr/ keeps the whole folder.
    folder->SetAsString(chosen.endsWith(u'/') || chosen.endsWith(u'\\') ? chosen : chosen + u'/');
}

// Lets the server fill the register tables for the current company, with procedures chosen by the
// two radio groups. Nothing is written to files here; the export reads the tables later.
void TfCCRSetup::miGenerateClick(TObject *)
{
    TWaitCursor wait;
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        const Variant company = Variant(LocalData.CompanyID);
        // Only 0 is success: a procedure the server does not have is a failure too.
        auto run = [&](const char *procedure, const Variant &params) {
            return server->ExecuteStoredProcedure(QString::fromLatin1(procedure), params) == 0;
        };
        const bool monthly = rgReportType->ItemIndex() == 1, corrective = rgFileType->ItemIndex() == 1;
        bool ok = false;
        // The && stops at the first failure, so the second call of a pair runs only after the
        // first has succeeded. The corrective current report has no procedure and returns without
        // a message: the export selects its rows by flags that are already in the tables.
        if (!monthly && !corrective)
            ok = run("usp_AddContractsForCCR", VarArrayOf({company})) &&
                run("usp_AddCreditForCCR", VarArrayOf({company}));
        else if (monthly && !corrective)
            ok = run("usp_AddMonthReportCCR", VarArrayOf({company, Variant(0)})) &&
                run("usp_AddMonthReportCCR", VarArrayOf({company, Variant(1)}));
        else if (monthly && corrective)
            ok = run("usp_AddCorrMonthReportCCR", VarArrayOf({company}));
        else
            return;
        if (ok)
            MessageDlgEx(
                MessageTextOr(QStringLiteral("inf_OperationSuccess"), QStringLiteral("Операцията приключи успешно.")),
                mtInformation, MsgButtons({mbOK}), 0);
        else
            MessageDlgEx(MessageTextOr(QStringLiteral("msg_AddInBORR"),
                                       QStringLiteral("Грешка при генериране на данните за ЦКР.")),
                         mtError, MsgButtons({mbOK}), 0);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfCCRSetup.miGenerateClick");
        MessageDlgEx(
            MessageTextOr(QStringLiteral("msg_AddInBORR"), QStringLiteral("Грешка при генериране на данните за ЦКР.")),
            mtError, MsgButtons({mbOK}), 0);
    }
}

// Works in two phases. First each register is read, written and packed on its own, with dates and
// row ids collected on the way; then flags, dates and counters are updated for what was really
// written. Flags are touched only after the loop, so rows whose archive could not be made stay due
// for the next export.
void TfCCRSetup::miExportToCCRClick(TObject *)
{
    TWaitCursor wait;
    // Cleared before any check, so a run that ends early or finds nothing to send does not leave
    // the archives of the run before in the list.
    m_archives.clear();
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server || !cdsMaster->Active() || cdsMaster->RecordCount() == 0) return;
        // The code becomes part of every file name, so the export stops without it; a value of
        // blanks counts as empty.
        const QString littleBAE = cdsMaster->FieldByName(QStringLiteral("Little_BAE"))->AsString().trimmed();
        if (littleBAE.isEmpty()) {
            MessageDlgEx(MessageTextOr(QStringLiteral("err_NoLittleBAE"),
                                       QStringLiteral("Няма въведен код на отчетната единица!")),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        }
        QString folder = cdsMaster->FieldByName(QStringLiteral("BORRFile"))->AsString();
        folder.replace(u'\\', u'/');
        const qsizetype slash = folder.lastIndexOf(u'/');
        if (folder.isEmpty() || slash < 0 || !QDir().mkpath(folder.left(slash + 1))) {
            const QString why =
                MessageTextOr(QStringLiteral("err_NoExistingDirForFile"),
                              QStringLiteral("Не е въведен коректен път за файл : %s"))
                    .replace(QStringLiteral("%s"),
                             MessageTextOr(QStringLiteral("str_CCRBORRFileName"), QStringLiteral("BORR.txt")));
            TELException(why, "TfCCRSetup.miExportToCCRClick");
            // Nothing is written: the user is told so, not left to guess.
            MessageDlgEx(why, mtError, MsgButtons({mbOK}), 0);
            return;
        }
        const bool monthly = rgReportType->ItemIndex() == 1, corrective = rgFileType->ItemIndex() == 1;
        // The current report consists of two registers and so of two archives, the monthly report
        // of a single one.
        QList<int> registers;
        if (!monthly)
            registers = {ccr::rBORR, ccr::rCRED};
        else
            registers = {corrective ? ccr::rCREV : ccr::rCUCR};
        const TField *settings = cdsMaster->FieldByName(QStringLiteral("ExportColSettings"));
        const QString left = MessageTextOr(QStringLiteral("c_LeftBG"), QStringLiteral("Ляво"));
        const QList<ccr::TColumn> layout = ccr::ReadLayoutXml(settings->AsString(), left);
        // The number read here goes into the names of all corrective files of this run, and the
        // field is raised by one only after success: with 3 stored, the files carry 3 and the
        // field then holds 4.
        const int counter =
            cdsMaster->FieldByName(monthly ? QStringLiteral("NumOfMonthCurr") : QStringLiteral("NumOfCurr"))
                ->AsInteger();
        // A register gets its entries only once its archive is written, so the presence of a key,
        // and not its value, tells the later steps that the register went out. The value can be
        // empty when the first row has no date.
        QHash<int, QString> exportedDates;
        QHash<int, QStringList> writtenIds;
        QStringList written;
        for (int reg : registers) {
            const QString table = ccr::RegisterTable(reg);
            FilterRows filter;
            // A corrective current report takes rows already sent that have both ChangeLeasing and
            // ReceivedInCCR set; the other reports take rows not sent yet. The updates after the
            // loop change these same flags, so a written row drops out of the next selection.
            if (!monthly && corrective)
                filter.Where(table + QStringLiteral(".SentToCCR"), QStringLiteral("="), Variant(1))
                    .And(table + QStringLiteral(".ChangeLeasing"), QStringLiteral("="), Variant(1))
                    .And(table + QStringLiteral(".ReceivedInCCR"), QStringLiteral("="), Variant(1));
            else
                filter.Where(table + QStringLiteral(".SentToCCR"), QStringLiteral("="), Variant(0));
            // Register numbers start at 0, the last argument at 1. The unique_ptr frees the
            // dataset at the end of each pass, also when a continue leaves it early.
            std::unique_ptr<TIncClientDataSet> ds(DM->CreateCDS(4060, filter, Variant::Null(), true, reg + 1));
            if (!ds || !ds->Active()) continue;
            ds->First();
            // The register's test field of its first row: Null when the register has no row.
            TField *test =
                ds->FindField(!monthly && corrective ? QStringLiteral("ChangeLeasing") : QStringLiteral("SentToCCR"));
            if (ds->Eof() || !test || test->IsNull()) {
                MessageDlgEx(
                    MessageTextOr(QStringLiteral("msg_NoExportRecord"), QStringLiteral("Няма записи за експорт.")) +
                        QStringLiteral(" (") + ccr::RegisterPrefix(reg) + u')',
                    mtInformation, MsgButtons({mbOK}), 0);
                // Only this register is passed over, so contracts can still go out when there are
                // no new borrowers.
                continue;
            }
            // The layout is the same for the whole run, so this return is taken at the first
            // register with rows or not at all. No archive has been written by then.
            if (settings->IsNull() || layout.isEmpty()) return;
            QList<ccr::TColumn> columns;
            for (const ccr::TColumn &c : layout)
                if (c.FieldType == reg) columns << c;
            ds->First();
            TField *date = ds->FindField(ccr::RegisterDateField(reg));
            // The file name carries one date, that of the first row, or today's if it has none.
            // The rows below may belong to several days, so this date cannot be used to find them
            // again for marking.
            const TDateTime when = date && !date->IsNull() ? date->AsDateTime() : Date();
            const QString stem = ccr::FileStem(reg, littleBAE, when, corrective, counter);
            QByteArray text;
            QStringList ids;
            try {
                // Lives only inside the try block, so the progress window is destroyed before the
                // handler below shows its message.
                TExportProgressWindow progress(ds->RecordCount(),
                                               folder.left(slash + 1) + stem + QStringLiteral(".txt"));
                // Fills ids with the rows that went into the text; the marking further down works
                // from this list alone and does not repeat the filter.
                text = ccr::RegisterText(ds.get(), columns, &ids, [&progress] { progress.Step(); });
            } catch (const std::exception &e) {
                // A record the file cannot hold: nothing of this register is written, the message names it.
                TELException(errorTextOf(e), "TfCCRSetup.miExportToCCRClick");
                MessageDlgEx(MessageTextOr(QStringLiteral("inf_OperationError"),
                                           QStringLiteral("Операцията приключи с грешки.")) +
                                 QStringLiteral("\r\n") + errorTextOf(e),
                             mtError, MsgButtons({mbOK}), 0);
                continue;
            }
            // Outside the inner try on purpose or not, the effect matters: a failure here goes to
            // the outer handler and ends the export before any flag is changed, so a register
            // packed earlier in the same run stays due as well.
            m_archives << ccr::WriteAndPack(folder.left(slash + 1), stem, text);
            exportedDates.insert(reg, date ? day(date) : QString());
            writtenIds.insert(reg, ids);
            written << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(m_archives.last())).arg(ids.size());
        }
        // The reasons were already shown register by register. Returning before Edit() leaves the
        // settings record untouched.
        if (exportedDates.isEmpty()) return;
        // The marks name the company: the register dates alone would reach other companies' rows.
        const QString company = QStringLiteral(" AND Comp_Id = ") + QuotedStr(LocalData.CompanyID);
        // Exactly the rows written are marked, by their ids: the register's rows carry dates of their own.
        auto update = [&](int reg, const QString &set) {
            const QStringList &ids = writtenIds[reg];
            // Batches keep the single statements short: 450 ids make three updates with 200, 200
            // and 50 ids. An empty list sends none.
            for (qsizetype at = 0; at < ids.size(); at += 200) {
                QStringList quoted;
                for (const QString &id : ids.mid(at, 200)) quoted << QuotedStr(id);
                server->ExecuteSQLScript(QStringLiteral("UPDATE ") + ccr::RegisterTable(reg) + QStringLiteral(" SET ") +
                                         set + QStringLiteral(" WHERE Id IN (") + quoted.join(u',') + u')' + company);
            }
        };
        auto mark = [&](int reg) { update(reg, QStringLiteral("SentToCCR = 1")); };
        // The date and counter fields below can only be set in edit state; a record the user is
        // already editing is used as it is.
        if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
        // Takes the yyyymmdd text made by day(). An empty or impossible date changes nothing, so
        // the last known export date survives.
        auto setDate = [&](const char *field, const QString &yyyymmdd) {
            const QDate d = QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd"));
            if (d.isValid())
                cdsMaster->FieldByName(QString::fromLatin1(field))
                    ->SetAsDateTime(EncodeDate(d.year(), d.month(), d.day()));
        };
        // The two registers are independent here: one may have gone out without the other, and
        // each is marked only if it has an archive. LastExportDate follows the contracts, so an
        // export of borrowers alone does not move it.
        if (!monthly && !corrective) {
            if (exportedDates.contains(ccr::rCRED)) setDate("LastExportDate", exportedDates.value(ccr::rCRED));
            for (int reg : {ccr::rBORR, ccr::rCRED})
                if (exportedDates.contains(reg)) mark(reg);
        } else if (!monthly && corrective) {
            // A corrective current report counts only as a pair. If one archive is missing,
            // Cancel() takes back the edit state, the counter stays and the flags are not cleared,
            // so the next run selects the same rows under the same number.
            if (!exportedDates.contains(ccr::rBORR) || !exportedDates.contains(ccr::rCRED)) {
                cdsMaster->Cancel();
                return;
            }
            setDate("LastExportDate", exportedDates.value(ccr::rCRED));
            cdsMaster->FieldByName(QStringLiteral("NumOfCurr"))->SetAsInteger(counter + 1);
            // SentToCCR stays 1, as these rows had been sent before. With both flags cleared, a
            // row comes up for another correction only when both have been set again.
            for (int reg : {ccr::rBORR, ccr::rCRED})
                update(reg, QStringLiteral("ReceivedInCCR = 0, ChangeLeasing = 0"));
        } else {
            // The monthly report has a single register and an empty result has returned above, so
            // this one was written for certain.
            const int reg = corrective ? ccr::rCREV : ccr::rCUCR;
            setDate("LastMonthExportDate", exportedDates.value(reg));
            if (corrective) cdsMaster->FieldByName(QStringLiteral("NumOfMonthCurr"))->SetAsInteger(counter + 1);
            mark(reg);
        }
        // The flags went straight to the server, while the date and the counter are still only in
        // cdsMaster. This save stores them, so it has to come after the branches above.
        acSave->Execute();
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_CCRExported"), QStringLiteral("Записани архиви:")) +
                         QStringLiteral("\r\n") + written.join(QStringLiteral("\r\n")),
                     mtInformation, MsgButtons({mbOK}), 0);
    } catch (const std::exception &e) {
        // Reached by errors outside the text writing, such as packing, marking or saving; the user
        // sees the text of the error itself.
        TELException(errorTextOf(e), "TfCCRSetup.miExportToCCRClick");
        MessageDlgEx(errorTextOf(e), mtError, MsgButtons({mbOK}), 0);
    }
}

// ---- the register lists -------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfBrCCRCheck, R"~(
set self Caption="ЦКР" Width=900 Height=520
object pmRow: TPopupMenu
object btnRow: TAdvGlowButton in pMainHolder Caption="Ред" Align=alLeft Width=100 PopupMenu=pmRow
object miReceivedInCCR: TMenuItem in pmRow Caption="Получени в ЦКР"
on btnRow.OnClick btnRowClick
on miReceivedInCCR.OnClick miReceivedInCCRClick
)~",
              {SCREEN_HANDLER(TfBrCCRCheck, miReceivedInCCRClick), SCREEN_HANDLER(TfBrCCRCheck, btnRowClick)});

TfBrCCRCheck::~TfBrCCRCheck() = default;

void TfBrCCRCheck::btnRowClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfBrCCRCheck::miReceivedInCCRClick(TObject *)
{
    // Where the list's dataset has no such field the command does nothing. The flag set here is
    // one of the three that the corrective current report asks for, so a sent row has to be marked
    // as received before a change to it can be exported.
    if (!cdsMaster->FindField(QStringLiteral("ReceivedInCCR"))) return;
    MarkRecords(cdsMaster, 0, QStringLiteral("ReceivedInCCR"));
}
