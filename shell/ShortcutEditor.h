// The shortcut editor: the main window's commands by category, each command's shortcut changed from a fixed list,
// and the commands (and separators) put on the main window's own tool bar.
#pragma once

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

#include <functional>

class TAction;
class TActionList;
class TButton;
class TComboBox;
class TCustomAction;
class TLabel;
class TListBox;
class TPageControl;
class TTabSheet;
class TToolBar;

// The main window's own tool bar (MainToolBar): a row of the commands the user put there, separators between
// them, each command with its picture. An item is an action, or none for a separator.
class TUserToolBar : public TPanel {
public:
    explicit TUserToolBar(TComponent *AOwner);
    const QList<TCustomAction *> &Items() const { return m_items; }
    int ItemCount() const { return int(m_items.size()); }
    bool HasAction(const TCustomAction *a) const;
    // Inserts an item at Index (-1: at the end); a null action is a separator.
    void InsertItem(TCustomAction *a, int Index = -1);
    void Clear();
    bool DesignMode = false;
    bool ShowCaptions = true;
    bool ShowHints = false;
    // Lays the buttons out again from the items.
    void Rebuild();
    // The row of buttons inside the panel (its pictures are the main window's choice).
    TToolBar *Bar() const { return m_bar; }
    // Where a drop at X goes: before the first item whose middle is right of X, or -1 (at the end).
    int ItemAt(int X) const;

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    QList<TCustomAction *> m_items;
    TToolBar *m_bar = nullptr;
};

class TfMenuOption : public TForm {
public:
    explicit TfMenuOption(TComponent *AOwner);
    ~TfMenuOption() override;

    TPageControl *pcOptions = nullptr;
    TTabSheet *tsCommands = nullptr;
    TListBox *lbCategories = nullptr;
    TListBox *lbAvailActions = nullptr;
    TComboBox *edShortCut = nullptr;
    TButton *btnChange = nullptr, *btnAdd = nullptr, *btnExit = nullptr, *btnHelp = nullptr;

    TActionList *amOptions = nullptr;   // the main window's commands while the editor is open
    TUserToolBar *ToolBar = nullptr;    // the tool bar commands are put on
    TNotifyEvent FOnClose;

    // The texts the shortcut box offers, in order (an empty one first).
    static QStringList ShortCutTexts();
    static QString SeparatorText();   // "--- Разделител ---"
    static QString AllCategories();   // "Bсички" (with a Latin B)

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FillCategories();
    void FillCommands();
    void lbCategoriesClick(TObject *Sender);
    void lbAvailActionsClick(TObject *Sender);
    void btnChangeClick(TObject *Sender);
    void btnAddClick(TObject *Sender);
    void btnExitClick(TObject *Sender);
    void btnHelpClick(TObject *Sender);
    // A command of the list (the separator included) dragged onto the tool bar and dropped before item Position
    // (-1: at the end); only while the tool bar is in design mode.
    bool DropOnToolBar(int CommandIndex, int Position);
    // The tool bar's drop events while the editor is open: a command dragged out of the list (DraggedItem) is
    // taken where DropOnToolBar would take it, and goes before the item under the mouse.
    void ToolBarDragOver(TObject *Sender, TObject *Source, int X, int Y, TDragState State, bool &Accept);
    void ToolBarDragDrop(TObject *Sender, TObject *Source, int X, int Y);
    // The selected command; none for the separator or no selection.
    TCustomAction *SelectedAction() const;

private:
    bool canDrop(int CommandIndex) const;
    void hookToolBar(bool on);
};

// The user's tool bar between sessions: the section "MainToolBar" of the client ini file, one line per item in
// order ("<n>=<action name>", "-" for a separator). Saving replaces the section (raises what writing the file
// raises). Loading appends the items read to the bar; a name no action of find carries and a second line of the
// same action are left out; answers the number of lines left out.
void SaveUserToolBar(const TUserToolBar *Bar);
int LoadUserToolBar(TUserToolBar *Bar, const std::function<TCustomAction *(const QString &Name)> &find);

// acSaveActionManager, the editor's close event: an empty tool bar is hidden; otherwise its items show without
// captions, with hints.
void SaveActionManager(TUserToolBar *Bar);
// acMenuOptions: the editor, modal, on the actions of the main window and its tool bar (shown, in design mode and
// the actions suspended while it is open).
void ShowShortcutEditor(TComponent *Owner, TActionList *Actions, TUserToolBar *Bar);
