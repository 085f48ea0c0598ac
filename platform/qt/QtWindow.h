// A shown form's window: a top-level window, or a sub-window of the main form's MDI area for an MDI child.
// It holds the form's peer (whose widget is the client area), the menu bar and the registry of the peers made
// for the form's controls.
#pragma once

#include "platform/qt/QtExport.h"
#include "platform/rtl/Classes.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

class TCustomForm;
class TMenuItem;
class TQtPeer;
class TControl;

class CORVAN_QT_API TQtWindow : public QObject {
public:
    explicit TQtWindow(TCustomForm *form);
    ~TQtWindow() override;

    TCustomForm *Form() const { return m_form.get(); }
    // The window the user sees (top level or MDI sub-window); built on first use.
    QWidget *TopWidget();
    // The MDI sub-window of an MDI child (nullptr for a window of its own).
    QMdiSubWindow *SubWindow() const { return m_sub.data(); }
    // The form's client area (the form peer's widget).
    QWidget *Client() const;
    TQtPeer *FormPeer() const { return m_formPeer; }

    void Show(bool modal);
    void Hide();
    bool IsShown() const;
    // Raises the window and makes it the active one (an MDI child: the MDI area's active window in its main
    // window), unless it is in front already.
    void ToFront();
    // True when the window is the active one (an MDI child: the active window of its MDI area).
    bool InFront() const;
    // The user activated the window (a click on its frame or contents, keyboard switching, the MDI area): the
    // form becomes the model's active form.
    void ActivatedByUser();

    void AddPeer(TQtPeer *p);
    void RemovePeer(TQtPeer *p);
    // Drops every peer and widget (the form is going away).
    void Dismantle();

    // The main form's MDI area (nullptr for other forms).
    QMdiArea *MdiArea() const { return m_mdiArea; }
    void SetMdiArea(QMdiArea *a) { m_mdiArea = a; }

    // Model -> window.
    void UpdateTitle();
    void UpdateGeometry();
    void UpdateWindowState();
    void RebuildMenu();
    // The widgets' tab chain follows the model's tab order (depth first, each container's TabOrder); a control
    // that is no tab stop leaves the chain (it still takes the focus by click or from code).
    void UpdateTabChain();
    // A size the window system reported for the window just after the form asked for another one while it was being
    // mapped (the window manager answering with the size it mapped): the window asks for the form's size again and
    // the form keeps it. False for any other size, which the form takes over.
    bool SizeReportedStale();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    TWeak<TCustomForm> m_form;
    TQtPeer *m_formPeer = nullptr;
    QPointer<QWidget> m_top;   // the top-level window or the sub-window's frame content
    QPointer<QMdiSubWindow> m_sub;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QMdiArea> m_mdiArea;
    QList<TQtPeer *> m_peers;
    bool m_inMdi = false;
    bool m_placed = false;
    bool m_dismantled = false;
    bool m_stateFromWindow = false;    // the form takes over a state the window reported
    bool m_restoreMaximized = false;   // an MDI child minimised from the maximised state comes back maximised
    QSize m_askedSize;                 // the size last asked of a shown window, until the window has it
    int m_askAgain = 0;
    int m_placing = 0;   // inside Show, UpdateGeometry or UpdateWindowState: the window does as told
};

// Fills a Qt menu with the sub-items of a model menu item (sub-menus filled when they open).
CORVAN_QT_API void FillQMenu(QMenu *menu, TMenuItem *item);

// The window of a form, when it is shown (or built).
CORVAN_QT_API TQtWindow *WindowOfForm(const TCustomForm *form);
// The form whose window holds the widget (its top-level window, MDI sub-window or any widget inside), else null.
CORVAN_QT_API TCustomForm *FormOfWidget(const QWidget *widget);
CORVAN_QT_API TQtWindow *EnsureWindow(TCustomForm *form);
CORVAN_QT_API void DropWindow(TCustomForm *form);
