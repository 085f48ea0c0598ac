// Actions and action lists.
//
// Execute of a disabled action does nothing and answers false; otherwise the list's OnExecute may handle it,
// else the action's OnExecute runs. Update runs the list's OnUpdate and the action's OnUpdate (the idle step of
// the application calls it for the actions of visible forms). Controls and menu items linked to an action take
// its caption, hint, enabled, visible, checked and shortcut and run it when clicked.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/UiTypes.h"

class TActionList;
class TControl;
class TMenuItem;

class CORVAN_UI_API TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent *AOwner);
    ~TBasicAction() override;
    virtual bool Execute();
    virtual bool Update();
    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    // Internal: the controls and menu items linked to the action.
    void AddClient(TComponent *c);
    void RemoveClient(TComponent *c);

protected:
    void NotifyClients();

private:
    QList<TComponent *> m_clients;
};

class CORVAN_UI_API TCustomAction : public TBasicAction {
public:
    explicit TCustomAction(TComponent *AOwner);
    ~TCustomAction() override;

    TActionList *ActionList() const { return m_list; }
    void SetActionList(TActionList *list);
    int Index() const;
    const QString &Category() const { return m_category; }
    void SetCategory(const QString &c) { m_category = c; }

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &v);
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &v);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    bool Checked() const { return m_checked; }
    void SetChecked(bool v);
    bool AutoCheck() const { return m_autoCheck; }
    void SetAutoCheck(bool v) { m_autoCheck = v; }
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int g) { m_groupIndex = g; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int i);
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int h) { m_helpContext = h; }
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut s);
    QList<TShortCut> SecondaryShortCuts() const { return m_secondary; }
    void SetSecondaryShortCuts(const QList<TShortCut> &s) { m_secondary = s; }
    bool Suspended() const;

    bool Execute() override;
    bool Update() override;
    bool HandlesShortCut(TShortCut sc) const;
    // Internal: the list is going away.
    void DetachList() { m_list = nullptr; }

private:
    TActionList *m_list = nullptr;
    QString m_category;
    QString m_caption;
    QString m_hint;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checked = false;
    bool m_autoCheck = false;
    int m_groupIndex = 0;
    int m_imageIndex = -1;
    int m_helpContext = 0;
    TShortCut m_shortCut = 0;
    QList<TShortCut> m_secondary;
};

class CORVAN_UI_API TAction : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
};

using TActionEvent = TEvent<void(TBasicAction *Action, bool &Handled)>;
enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };

class CORVAN_UI_API TActionList : public TComponent {
public:
    explicit TActionList(TComponent *AOwner);
    ~TActionList() override;

    int ActionCount() const { return int(m_actions.size()); }
    TCustomAction *Actions(int index) const { return m_actions.value(index); }
    TCustomAction *FindAction(const QString &name) const;
    TActionListState State() const { return m_state; }
    void SetState(TActionListState s) { m_state = s; }
    // Executes the first action whose shortcut matches and that runs; true when one did.
    bool IsShortCut(Word key, TShiftState shift);
    void UpdateActions();

    TActionEvent OnExecute;
    TActionEvent OnUpdate;

    // Internal: kept in step by TCustomAction::SetActionList.
    void AddAction(TCustomAction *a);
    void RemoveAction(TCustomAction *a);

private:
    QList<TCustomAction *> m_actions;
    TActionListState m_state = asNormal;
};
