/*
 * Searches one field of a dataset for a text and leaves the cursor on the record found. A caller
 * comes in with a grid or with a dataset and field, and gets the last typed text back when the
 * modal dialog closes. Search, next and search-while-typing are three actions that share
 * acSearchExecute and are told apart by their Tag. That method walks the dataset record by record
 * and asks matches about each one it reaches. The direction, scope and comparison options are read
 * from the settings at construction and written back on closing.
 */
#include "base/forms/uSearch.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"

// The base dialog's own buttons are hidden and also lose Default and Cancel, so that Enter goes to
// the search button and Escape to the exit button.
static const TScreenDeclaration Declaration(typeid(TfSearch), R"~(
set self Caption="Corvan Client" Width=470 Height=290
object eSearchValue: TEdit in tsBaseSheet Left=10 Top=10 Width=440 Height=24
object rgDirection: TRadioGroup in tsBaseSheet Caption=" Посока " Left=10 Top=42 Width=210 Height=70
object rgScope: TRadioGroup in tsBaseSheet Caption=" Обхват " Left=240 Top=42 Width=210 Height=70
object cbCaseSensitive: TCheckBox in tsBaseSheet Caption="Чувствителност към големи/малки букви" Left=10 Top=120 \
    Width=440 Height=22
object cbWholeWords: TCheckBox in tsBaseSheet Caption="Цели думи" Left=10 Top=144 Width=440 Height=22
object cbEditOnTyping: TCheckBox in tsBaseSheet Caption="Търси, докато въвеждам" Left=10 Top=168 Width=440 Height=22
object acSearch: TAction in alBaseActions Caption="Търсене"
object acSearchNext: TAction in alBaseActions Caption="Следващ"
object acEditSearch: TAction in alBaseActions Caption="Търсене при въвеждане"
object btnSearch: TButton in pnlDialogButtons Action=acSearch Default=true Left=8 Top=6 Width=88 Height=24
object btnNext: TButton in pnlDialogButtons Action=acSearchNext Left=102 Top=6 Width=88 Height=24
object btnExit: TButton in pnlDialogButtons Caption="Изход" Cancel=true ModalResult=2 Left=196 Top=6 Width=88 Height=24
object btnStop: TButton in pnlDialogButtons Caption="Стоп" Left=290 Top=6 Width=88 Height=24
set btnOk Visible=false Default=false
set btnCancel Visible=false Cancel=false
set btnHelp Visible=false
on acSearch.OnExecute acSearchExecute
on acSearchNext.OnExecute acSearchExecute
on acEditSearch.OnExecute acSearchExecute
on eSearchValue.OnChange eSearchValueChange
on btnStop.OnClick btnStopClick
on self.OnShow FormShow
on self.OnClose FormClose
)~",
                                            {SCREEN_HANDLER(TfSearch, acSearchExecute),
                                             SCREEN_HANDLER(TfSearch, eSearchValueChange),
                                             SCREEN_HANDLER(TfSearch, btnStopClick), SCREEN_HANDLER(TfSearch, FormShow),
                                             SCREEN_HANDLER(TfSearch, FormClose)});

namespace {
using base_helpers::messageText;
using base_helpers::THourGlass;

const QString kNode = QStringLiteral("SearchOptions");
}

void TfSearch::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    tsBaseSheet->SetTabVisible(false);
    pblAddToadvActiveWinTab = false;
    // The tags steer acSearchExecute: 0 is a new search, 1 goes on to the next match and 2 is a
    // search started by typing, which shows no message and keeps the focus in the edit.
    acSearch->SetTag(0);
    acSearchNext->SetTag(1);
    acEditSearch->SetTag(2);
    // The positions matter, not the captions: index 1 means backward, and scope index 0 means from
    // the start. They are also what the settings store, so changing the order would change the
    // meaning of saved options.
    rgDirection->Items()->Assign(QStringList{QStringLiteral("Напред"), QStringLiteral("Назад")});
    rgScope->Items()->Assign(QStringList{QStringLiteral("От началото"), QStringLiteral("От текущата позиция")});
    SetHelpContext(2705);
    // Comes after the radio items are filled, since an index can be selected only among existing
    // items.
    readOptions();
}

void TfSearch::readOptions()
{
    TStringList opts;
    if (DM && DM->xmlSettings()) GetNodeFromXml(DM->xmlSettings(), kNode, opts);
    auto num = [&](const char *key) {
        return opts.Values(QString::fromLatin1(key)).trimmed().toInt();
    };   // 0 when missing
    // The bounds keep a damaged setting within the two items: 5 becomes 1 and -3 becomes 0. A
    // missing or non-numeric value reads as 0.
    rgDirection->SetItemIndex(qBound(0, num("Direction"), 1));
    rgScope->SetItemIndex(qBound(0, num("Scope"), 1));
    // The key must be spelled exactly as in writeOptions, or the option would no longer be read
    // back.
    cbCaseSensitive->SetChecked(num("CaseSentisive") == 1);
    cbWholeWords->SetChecked(num("WholeWords") == 1);
    cbEditOnTyping->SetChecked(num("EditOnTyping") == 1);
}

void TfSearch::writeOptions()
{
    if (!DM || !DM->xmlSettings()) return;
    TStringList opts;
    opts.Add(QStringLiteral("Direction=%1").arg(rgDirection->ItemIndex()));
    opts.Add(QStringLiteral("Scope=%1").arg(rgScope->ItemIndex()));
    opts.Add(QStringLiteral("CaseSentisive=%1").arg(cbCaseSensitive->Checked() ? 1 : 0));
    opts.Add(QStringLiteral("WholeWords=%1").arg(cbWholeWords->Checked() ? 1 : 0));
    opts.Add(QStringLiteral("EditOnTyping=%1").arg(cbEditOnTyping->Checked() ? 1 : 0));
    SaveNodeToXml(DM->xmlSettings(), kNode, opts, false);
}

// Remembers the grid so that it can be repainted after a match. A null grid passes on a null
// dataset and field, which ends in mrCancel without a window.
TModalResult TfSearch::ShowSearchForm(TwwDBGrid *Grid, QString &strValue)
{
    prvDbgSearch = Grid;
    return ShowSearchFormNoGrid(Grid ? Grid->DataSet() : nullptr, Grid ? Grid->SelectedField() : nullptr, strValue);
}

void TfSearch::PrepareSearch(TDataSet *DataSet, TField *SelectedField, const QString &strValue)
{
    // The dataset and field are set before the text, because a change of the text can start a
    // search at once through eSearchValueChange.
    prvCdsSearch = DataSet;
    prvSelectedField = SelectedField;
    eSearchValue->SetText(strValue);
}

// strValue goes both ways: it fills the edit and afterwards receives its text, whichever way the
// dialog was closed. If the dataset or field is missing, it stays unchanged.
TModalResult TfSearch::ShowSearchFormNoGrid(TDataSet *DataSet, TField *SelectedField, QString &strValue)
{
    PrepareSearch(DataSet, SelectedField, strValue);
    if (!prvCdsSearch || !prvSelectedField) return mrCancel;
    const TModalResult r = ShowModal();
    strValue = eSearchValue->Text();
    return r;
}

void TfSearch::FormShow(TObject *Sender)
{
    TfBaseDialog::FormShow(Sender);
    SetCaption(messageText("inf_SearchByField", "Tърсене в") + QStringLiteral(" [") +
               (prvSelectedField ? prvSelectedField->DisplayLabel() : QString()) + u']');
    // The key that opened the search is its first character: the next keys go on typing after it.
    SetActiveControl(eSearchValue);
    eSearchValue->SetSelStart(int(eSearchValue->Text().size()));
    eSearchValue->SetSelLength(0);
    Stopped = true;
}

void TfSearch::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseDialog::FormClose(Sender, Action);
    // The options are saved on every close, also after the exit button.
    writeOptions();
    Action = caHide;   // the caller frees the dialog
}

void TfSearch::eSearchValueChange(TObject *)
{
    if (cbEditOnTyping->Checked() && !eSearchValue->Text().isEmpty()) acEditSearch->Execute();
}

// With whole words, "car" matches "red car": it is found at 4, a blank stands at 3, and its end 7
// is the end of the value. It does not match "scar", nor "car," because only a blank counts as a
// border.
bool TfSearch::matches(const QString &value, const QString &searched) const
{
    if (searched.isEmpty()) return false;   // an empty text occurs nowhere
    const Qt::CaseSensitivity cs = cbCaseSensitive->Checked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype at = value.indexOf(searched, 0, cs);
    if (at < 0) return false;
    if (!cbWholeWords->Checked()) return true;
    // Only the first occurrence counts: it must stand between blanks or the ends of the value.
    const qsizetype end = at + searched.size();
    return (at == 0 || value[at - 1] == u' ') && (end == value.size() || value[end] == u' ');
}

// Moves the dataset to the first matching record in the chosen direction, or back to where it
// stood if there is none.
void TfSearch::acSearchExecute(TObject *Sender)
{
    auto *senderComponent = dynamic_cast<TComponent *>(Sender);
    const int kind = senderComponent ? int(senderComponent->Tag()) : 0;
    prvFound = false;
    if (!prvCdsSearch || !prvSelectedField || !prvCdsSearch->Active()) return;
    Stopped = false;
    TDataSet *ds = prvCdsSearch;
    const TBookmark start = ds->GetBookmark();
    const TDataSetNotifyEvent afterScroll = ds->AfterScroll;
    // Switched off during the walk so that the screen's handler does not run for each record
    // passed; it is put back and called once at the end.
    ds->AfterScroll = nullptr;
    const bool backward = rgDirection->ItemIndex() == 1;
    const QString searched = eSearchValue->Text();
    {
        THourGlass wait;
        ds->DisableControls();
        try {
            // With the scope "from the current position" a new search begins at the current record
            // and tests it too.
            if (kind != 1 && rgScope->ItemIndex() == 0) backward ? ds->Last() : ds->First();
            // Going on must first leave the current record, or the same match would be found
            // again. On the last record Next reaches Eof, so the loop does not run and the search
            // ends without a match.
            if (kind == 1) backward ? ds->Prior() : ds->Next();
            while (!(backward ? ds->Bof() : ds->Eof())) {
                if (matches(prvSelectedField->AsString(), searched)) {
                    prvFound = true;
                    break;
                }
                Application()->ProcessMessages();   // "Стоп" is heard here
                if (Stopped) break;
                backward ? ds->Prior() : ds->Next();
            }
            // Covers a stopped search as well as one that reached the end, so the user does not
            // lose the starting record.
            if (!prvFound) ds->GotoBookmark(start);
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), "TfSearch.acSearchExecute");
        }
        // The dataset fetches its further packets again when the user moves on.
        if (auto *cds = dynamic_cast<TClientDataSet *>(ds)) cds->SetFetchOnDemand(true);
        ds->EnableControls();
        ds->AfterScroll = afterScroll;
        // The screen catches up with the final record here, once the controls are enabled and the
        // handler is back in place.
        if (ds->AfterScroll) ds->AfterScroll(ds);
    }
    if (!prvFound && kind != 2) {
        QString msg = messageText("inf_NoMatchesFound", "Търсената стойност [%s] не е намерена!");
        msg.replace(QLatin1String("%s"), searched);
        MessageDlgEx(msg, mtInformation, MsgButtons({mbOK}), HelpContext());
    }
    if (prvFound && prvDbgSearch) prvDbgSearch->NotifyChanged(pcData);
    // After a search by button the focus goes to the next button, so the user can go straight on;
    // while typing it must stay in the edit.
    if (kind != 2) SetActiveControl(btnNext);
}
