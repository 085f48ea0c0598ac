/*
 * Keeps a user's tool bar, a dialog that fills it and changes commands' shortcuts, and the bar's
 * storage in the client's ini file. The bar holds a list of actions, where a null pointer is a
 * separator, and makes its buttons anew from that list after a change. ShowShortcutEditor suspends
 * the actions, puts the bar in design mode and runs the dialog modally; commands reach the bar by
 * the add button or by dragging. Closing the dialog stores the bar first, then returns the actions
 * and the bar to normal use. LoadUserToolBar turns stored names back into actions through the
 * caller's lookup.
 */
#include "shell/ShortcutEditor.h"
#include "base/forms/HelpTopics.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/connection/MultiLangCaptions.h"
#include "base/forms/Base.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"

#include <algorithm>

// ---- the tool bar ------------------------------------------------------------------------------------------

TUserToolBar::TUserToolBar(TComponent *AOwner) : TPanel(AOwner)
{
    SetName(QStringLiteral("MainToolBar"));
    SetCaption(QString());
    SetHeight(30);
    Rebuild();
}

// Null answers false even when the bar has separators, since those are the null entries of
// m_items.
bool TUserToolBar::HasAction(const TCustomAction *a) const
{
    return a && m_items.contains(const_cast<TCustomAction *>(a));
}

// An Index outside 0 to the item count appends, so the -1 that ItemAt gives for a drop past the
// last button puts the item at the end. Duplicates are not refused here: callers ask HasAction
// first.
void TUserToolBar::InsertItem(TCustomAction *a, int Index)
{
    // Asks to be told when the action is destroyed; otherwise m_items could keep a dangling
    // pointer.
    if (a) a->FreeNotification(this);
    if (Index < 0 || Index > m_items.size())
        m_items.append(a);
    else
        m_items.insert(Index, a);
    Rebuild();
}

void TUserToolBar::Clear()
{
    m_items.clear();
    Rebuild();
}

void TUserToolBar::Notification(TComponent *component, TOperation operation)
{
    TPanel::Notification(component, operation);
    // Has to come before the next test: once the inner bar is going, its pointer is null and no
    // Rebuild runs, which would create a new bar in the middle of the destruction.
    if (operation == opRemove && component == m_bar) m_bar = nullptr;
    // The component may be of another kind or half destroyed, so the cast pointer is only compared
    // with the entries, not used.
    if (operation == opRemove && m_bar && m_items.removeAll(static_cast<TCustomAction *>(component)) > 0) Rebuild();
}

// Gives the index of the first button whose middle lies to the right of X, which is where a
// dropped item goes. For a button at 0 with width 24, X = 11 gives its index and X = 12 goes on to
// the next one; -1 means past them all.
int TUserToolBar::ItemAt(int X) const
{
    if (!m_bar) return -1;
    for (int i = 0; i < m_items.size() && i < m_bar->ButtonCount(); ++i) {
        const TToolButton *b = m_bar->Buttons(i);
        if (X < b->Left() + b->Width() / 2) return i;
    }
    return -1;
}

// Replaces all buttons with new ones in the order of m_items, separators included, so that a
// button's index is also its item's index, as ItemAt needs. The inner bar is made on the first
// call.
void TUserToolBar::Rebuild()
{
    if (!m_bar) {
        m_bar = new TToolBar(this);
        m_bar->SetName(QStringLiteral("MainToolBarButtons"));
        m_bar->SetParent(this);
        m_bar->SetAlign(alClient);
    }
    while (m_bar->ButtonCount() > 0) FreeComponentNow(m_bar->Buttons(m_bar->ButtonCount() - 1));
    m_bar->SetShowCaptions(ShowCaptions);
    for (TCustomAction *a : m_items) {
        if (!a) {
            m_bar->AddSeparator();
            continue;
        }
        TToolButton *b = m_bar->AddButton(a);
        b->SetShowHint(ShowHints);
        // An action without a hint shows its caption instead, so the button can still be told
        // apart when captions are off.
        if (ShowHints && b->Hint().isEmpty()) b->SetHint(a->Caption());
    }
    SetHeight(m_bar->Height() + 2);
}

// ---- the editor --------------------------------------------------------------------------------------------

QString TfMenuOption::SeparatorText()
{
    return QStringLiteral("--- Разделител ---");
}
QString TfMenuOption::AllCategories()
{
    return QStringLiteral("B") + QStringLiteral("сички");
}

// The list starts with an empty text and leaves out F5 in every combination, and F1 on its own; F1
// with Ctrl, Shift or both is offered.
QStringList TfMenuOption::ShortCutTexts()
{
    QStringList t{QString()};
    for (char c = 'A'; c <= 'Z'; ++c) t << QStringLiteral("Ctrl+") + QLatin1Char(c);
    for (char c = 'A'; c <= 'Z'; ++c) t << QStringLiteral("Ctrl+Alt+") + QLatin1Char(c);
    t << QStringLiteral("F2") << QStringLiteral("F3") << QStringLiteral("F4");
    for (int f = 6; f <= 12; ++f) t << QStringLiteral("F%1").arg(f);
    for (const char *prefix : {"Ctrl+", "Shift+", "Shift+Ctrl+"}) {
        for (int f = 1; f <= 4; ++f) t << QString::fromLatin1(prefix) + QStringLiteral("F%1").arg(f);
        for (int f = 6; f <= 12; ++f) t << QString::fromLatin1(prefix) + QStringLiteral("F%1").arg(f);
    }
    t << QStringLiteral("Ins") << QStringLiteral("Shift+Ins") << QStringLiteral("Ctrl+Ins") << QStringLiteral("Del")
      << QStringLiteral("Ctrl+Del") << QStringLiteral("Alt+BkSp") << QStringLiteral("Shift+Alt+BkSp")
      << QStringLiteral("Shift+Ctrl+Alt+F12");
    return t;
}

TfMenuOption::TfMenuOption(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fMenuOption"));
    SetCaption(QStringLiteral("MenuOption"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 420, 265);

    pcOptions = new TPageControl(this);
    pcOptions->SetName(QStringLiteral("pcOptions"));
    pcOptions->SetParent(this);
    pcOptions->SetBounds(4, 4, 404, 190);
    tsCommands = new TTabSheet(this);
    tsCommands->SetName(QStringLiteral("tsCommands"));
    tsCommands->SetPageControl(pcOptions);
    tsCommands->SetCaption(QStringLiteral("Команди"));
    pcOptions->SetActivePage(tsCommands);

    auto label = [&](const char *caption, int left, int top) {
        auto *l = new TLabel(this);
        l->SetParent(tsCommands);
        l->SetCaption(QString::fromUtf8(caption));
        l->SetBounds(left, top, 150, 16);
    };
    label("Категории:", 6, 4);
    label("Команди:", 150, 4);
    lbCategories = new TListBox(this);
    lbCategories->SetName(QStringLiteral("lbCategories"));
    lbCategories->SetParent(tsCommands);
    lbCategories->SetBounds(6, 22, 136, 134);
    lbCategories->OnClick = TNotifyEvent(this, &TfMenuOption::lbCategoriesClick);
    lbAvailActions = new TListBox(this);
    lbAvailActions->SetName(QStringLiteral("lbAvailActions"));
    lbAvailActions->SetParent(tsCommands);
    lbAvailActions->SetBounds(150, 22, 242, 134);
    lbAvailActions->OnClick = TNotifyEvent(this, &TfMenuOption::lbAvailActionsClick);

    edShortCut = new TComboBox(this);
    edShortCut->SetName(QStringLiteral("edShortCut"));
    edShortCut->SetParent(this);
    edShortCut->SetBounds(8, 202, 150, 22);
    for (const QString &s : ShortCutTexts()) edShortCut->Items()->Add(s);

    auto button = [&](const char *name, const char *caption, int left, void (TfMenuOption::*handler)(TObject *)) {
        auto *b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(this);
        b->SetCaption(QString::fromUtf8(caption));
        b->SetBounds(left, 200, 58, 25);
        b->OnClick = TNotifyEvent(this, handler);
        return b;
    };
    btnChange = button("btnChange", "Смени ", 164, &TfMenuOption::btnChangeClick);
    btnAdd = button("btnAdd", "Добави ", 226, &TfMenuOption::btnAddClick);
    btnExit = button("btnExit", "Изход", 288, &TfMenuOption::btnExitClick);
    // Esc works as this button too.
    btnExit->SetCancel(true);
    btnHelp = button("btnHelp", "Помощ", 350, &TfMenuOption::btnHelpClick);

    OnShow = TNotifyEvent(this, &TfMenuOption::FormShow);
    OnClose = TCloseEvent(this, &TfMenuOption::FormClose);
}

// Needs amOptions and ToolBar set beforehand. The category is selected before the commands are
// filled, because FillCommands reads the selection.
void TfMenuOption::FormShow(TObject *)
{
    FillCategories();
    if (lbCategories->Items()->Count() > 0) lbCategories->SetItemIndex(0);
    FillCommands();
    // Commands and the separator are dragged out of the list onto the tool bar.
    lbAvailActions->SetDragItems(true);
    hookToolBar(true);
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfMenuOption::FillCategories()
{
    lbCategories->Items()->Clear();
    lbCategories->Items()->Add(AllCategories());
    if (!amOptions) return;
    for (int i = 0; i < amOptions->ActionCount(); ++i) {
        const QString c = amOptions->Actions(i)->Category().trimmed();
        if (!c.isEmpty() && lbCategories->Items()->IndexOf(c) < 0) lbCategories->Items()->Add(c);
    }
}

// Index 0 (all categories) and no selection both list every action that has a caption; from index
// 1 on the trimmed category must match. Each row carries its action as the object, null for the
// separator.
void TfMenuOption::FillCommands()
{
    QList<QPair<QString, TObject *>> rows;
    rows.append({SeparatorText(), nullptr});
    const int cat = lbCategories->ItemIndex();
    const QString category = cat > 0 ? lbCategories->Items()->Strings(cat) : QString();
    if (amOptions)
        for (int i = 0; i < amOptions->ActionCount(); ++i) {
            TCustomAction *a = amOptions->Actions(i);
            if (a->Caption().trimmed().isEmpty()) continue;
            if (cat > 0 && a->Category().trimmed() != category) continue;
            rows.append({a->Caption(), a});
        }
    // Compares character codes, so the separator's leading "-" puts it before letters and digits,
    // but after a caption starting with "&". Equal captions keep the order of the action list.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    lbAvailActions->Items()->Clear();
    for (const auto &r : rows) lbAvailActions->Items()->AddObject(r.first, r.second);
}

void TfMenuOption::lbCategoriesClick(TObject *)
{
    FillCommands();
}

// Null means either no selection or the separator row, so the add button cannot insert a
// separator; only dragging can.
TCustomAction *TfMenuOption::SelectedAction() const
{
    const int i = lbAvailActions->ItemIndex();
    return i < 0 ? nullptr : static_cast<TCustomAction *>(lbAvailActions->Items()->Objects(i));
}

void TfMenuOption::lbAvailActionsClick(TObject *)
{
    TCustomAction *a = SelectedAction();
    edShortCut->SetText(a ? ShortCutToText(a->ShortCut()) : QString());
}

void TfMenuOption::btnChangeClick(TObject *)
{
    TCustomAction *a = SelectedAction();
    // An empty text leaves the shortcut as it is.
    if (!a || edShortCut->Text().isEmpty()) return;
    a->SetShortCut(TextToShortCut(edShortCut->Text()));
}

void TfMenuOption::btnAddClick(TObject *)
{
    TCustomAction *a = SelectedAction();
    if (!a || !ToolBar || ToolBar->HasAction(a)) return;
    ToolBar->InsertItem(a);
}

// An action may be on the bar once, while the separator, a null object, can be dropped any number
// of times.
bool TfMenuOption::canDrop(int CommandIndex) const
{
    if (!ToolBar || !ToolBar->DesignMode || CommandIndex < 0 || CommandIndex >= lbAvailActions->Items()->Count())
        return false;
    auto *a = static_cast<TCustomAction *>(lbAvailActions->Items()->Objects(CommandIndex));
    return !(a && ToolBar->HasAction(a));
}

bool TfMenuOption::DropOnToolBar(int CommandIndex, int Position)
{
    if (!canDrop(CommandIndex)) return false;
    ToolBar->InsertItem(static_cast<TCustomAction *>(lbAvailActions->Items()->Objects(CommandIndex)), Position);
    return true;
}

void TfMenuOption::ToolBarDragOver(TObject *, TObject *Source, int, int, TDragState, bool &Accept)
{
    // Decides only whether the drop is offered; DropOnToolBar tests canDrop again before it
    // inserts.
    Accept = Source == lbAvailActions && canDrop(lbAvailActions->DraggedItem());
}

void TfMenuOption::ToolBarDragDrop(TObject *, TObject *Source, int X, int)
{
    if (Source == lbAvailActions && ToolBar) DropOnToolBar(lbAvailActions->DraggedItem(), ToolBar->ItemAt(X));
}

// Unhooks only while the drop handler is still this editor's own, so handlers set by someone else
// in the meantime stay. A second call to unhook therefore does nothing.
void TfMenuOption::hookToolBar(bool on)
{
    if (!ToolBar) return;
    if (on) {
        ToolBar->OnDragOver = TDragOverEvent(this, &TfMenuOption::ToolBarDragOver);
        ToolBar->OnDragDrop = TDragDropEvent(this, &TfMenuOption::ToolBarDragDrop);
    } else if (ToolBar->OnDragDrop == TDragDropEvent(this, &TfMenuOption::ToolBarDragDrop)) {
        ToolBar->OnDragOver = nullptr;
        ToolBar->OnDragDrop = nullptr;
    }
}

TfMenuOption::~TfMenuOption()
{
    // Covers an editor freed without its close event, for example after ShowModal raised; the bar
    // must not call a destroyed form.
    hookToolBar(false);
}

void TfMenuOption::btnExitClick(TObject *)
{
    Close();
}

void TfMenuOption::btnHelpClick(TObject *)
{
    // The editor is no screen of the catalogue: it has no topic of its own and opens the help's contents.
    ShowHelpContents(QStringLiteral("TfMenuOption.btnHelpClick"));
}

void TfMenuOption::FormClose(TObject *, TCloseAction &)
{
    // Runs while the bar is still in design mode; the steps after it end the editing state.
    if (FOnClose) FOnClose(this);
    if (amOptions) amOptions->SetState(asNormal);
    hookToolBar(false);
    if (ToolBar) ToolBar->DesignMode = false;
}

// Sets how the bar looks after editing and writes nothing to disk. An empty bar is hidden.
void SaveActionManager(TUserToolBar *Bar)
{
    if (!Bar) return;
    if (Bar->ItemCount() == 0) {
        Bar->Hide();
        return;
    }
    // Both flags must be set before Rebuild, which reads them while making the buttons.
    Bar->ShowCaptions = false;
    Bar->ShowHints = true;
    Bar->Rebuild();
    Bar->Show();
}

namespace {
const QString kToolBarSection = QStringLiteral("MainToolBar");
const QString kSeparatorName = QStringLiteral("-");
}   // namespace

// Writes one line per item, numbered from 1: an action, a separator and another action become keys
// 1, 2 and 3, with "-" as the value of 2.
void SaveUserToolBar(const TUserToolBar *Bar)
{
    if (!Bar) return;
    TMemIniFile ini(GetInitialDir() + CorvanClientINIFileName);
    ini.EraseSection(kToolBarSection);
    int n = 0;
    for (TCustomAction *a : Bar->Items())
        ini.WriteString(kToolBarSection, QString::number(++n), a ? a->Name() : kSeparatorName);
    // The changes are held in memory until this call.
    ini.UpdateFile();
}

// Adds to what the bar already holds, without clearing it. Returns how many lines were skipped:
// empty names, names the lookup does not know, and actions already on the bar.
int LoadUserToolBar(TUserToolBar *Bar, const std::function<TCustomAction *(const QString &Name)> &find)
{
    if (!Bar) return 0;
    TStringList lines;
    GetSectionFromIni(CorvanClientINIFileName, kToolBarSection, lines);
    int skipped = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        // A line "2=-" gives "-", and a line without a key is taken whole as the name.
        const QString name = (lines.Names(i).isEmpty() ? lines.Strings(i) : lines.ValueFromIndex(i)).trimmed();
        if (name == kSeparatorName) {
            Bar->InsertItem(nullptr);
            continue;
        }
        TCustomAction *a = name.isEmpty() || !find ? nullptr : find(name);
        if (!a || Bar->HasAction(a)) {
            ++skipped;
            continue;
        }
        Bar->InsertItem(a);
    }
    return skipped;
}

namespace {
// The close event of the editor: the tool bar it edited, shown as edited and kept for the next session.
class TEditorClose : public TComponent {
public:
    TEditorClose(TComponent *owner, TUserToolBar *bar) : TComponent(owner), m_bar(bar) {}
    void Run(TObject *)
    {
        SaveActionManager(m_bar.get());
        // A failed write is logged and goes no further, so FormClose still gets to restore the
        // actions and the bar.
        try {
            SaveUserToolBar(m_bar.get());
        } catch (const std::exception &e) {
            TELException(ErrorMessageOf(e), QStringLiteral("TfMain.acSaveActionManager"));
        }
    }

private:
    TWeak<TUserToolBar> m_bar;
};
}   // namespace

void ShowShortcutEditor(TComponent *Owner, TActionList *Actions, TUserToolBar *Bar)
{
    auto *editor = New<TfMenuOption>(Owner);
    // The editor may be destroyed while it runs modally, so it is freed afterwards only if it
    // still exists.
    TWeak<TfMenuOption> weak(editor);
    if (Bar) {
        // SaveActionManager hides an empty bar, and a hidden bar could not take a drop.
        Bar->Show();
        Bar->DesignMode = true;
    }
    // Suspended actions look enabled but do not execute, so clicking a button during editing runs
    // no command.
    if (Actions) Actions->SetState(asSuspendedEnabled);
    editor->amOptions = Actions;
    editor->ToolBar = Bar;
    editor->SetFormStyle(fsStayOnTop);
    // Owned by the editor, so it lives as long as the event that points to it.
    auto *close = new TEditorClose(editor, Bar);
    editor->FOnClose = TNotifyEvent(close, &TEditorClose::Run);
    try {
        editor->ShowModal();
    } catch (...) {
        if (TfMenuOption *e = weak.get()) FreeComponentNow(e);
        throw;
    }
    if (TfMenuOption *e = weak.get()) FreeComponentNow(e);
}
