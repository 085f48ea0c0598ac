// The renderer's peers: one per control of a shown window, owning the Qt widget that shows the control.
//
// A peer is attached to its control (TComponent::SetPeer) and re-reads a property when the model reports it
// changed. User input on the widget goes back to the model through the control's public entry points, inside
// Safe(): exceptions reach the application's handler, and a control freed by its own handler is never touched
// again. Children of a windowed control are laid out by the classic alignment rules (top, bottom, left,
// right, then client fills the rest; others keep their bounds); aligned bounds are written back to the model.
#pragma once

#include "platform/qt/QtExport.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Controls.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <functional>
#include <typeinfo>

class QWidget;
class QPoint;
class TQtWindow;
class TTreeNode;
class TWinControl;

class CORVAN_QT_API TQtPeer : public QObject, public IComponentPeer {
public:
    TQtPeer(TControl *control, TQtWindow *window);
    ~TQtPeer() override;

    // Builds the widget under parentHost, shows the model's state and builds the children's peers.
    void Build(QWidget *parentHost);

    TControl *Control() const { return m_control.get(); }
    QWidget *Widget() const { return m_widget.data(); }
    TQtWindow *Window() const { return m_window; }

    // Where the children's widgets live, and the part of it they are aligned in.
    virtual QWidget *ChildHost() const { return m_widget.data(); }
    // The widget the control's focus puts the keyboard into (a data grid: its view, not the box around it).
    virtual QWidget *FocusTarget() const { return m_widget.data(); }
    virtual QRect AlignArea() const;
    // Lays out the children (alignment), then the peer's own extras (an MDI area fills what is left). Asked again
    // while it runs (a child it places tells its parent), it lays out once more when done, never in the middle.
    void LayoutChildren();
    virtual void LayoutRest(const QRect &rest) {}
    // Places a child that is not aligned; true when done (a page control puts its sheets over its page area).
    virtual bool PlaceChild(TQtPeer *child, const QRect &area) { return false; }
    // Whether the child's widget is shown (tab sheets show only the active page).
    virtual bool ChildShown(TControl *child) const;
    // Whether the child fills the peer's whole area for its children whatever its own bounds (tab sheets).
    virtual bool ChildFillsArea(const TControl *child) const { return false; }
    // Whether the child lies out of view by design, so the least size leaves it out (a form's part below or right
    // of its designed size, which the window shows when it is made larger).
    virtual bool ChildOutOfView(const TControl *child) const { return false; }
    // The least size of the widget for its children as they are designed: the heights of the top and bottom
    // aligned children (see StackedHeight) and the widths of the left and right ones (the layout never changes
    // them), what the client-aligned children (and those that fill the area) need for their own children, and the
    // right and bottom edges of the children that are not aligned, with the right and bottom aligned children beside
    // and below them (a right-hand panel follows the edge, the fields keep their place). It never depends on the
    // widget's own size, so laying out again never makes it grow. A widget that scrolls its own contents needs none.
    virtual QSize LeastSize() const;
    // The size at which every control inside shows whole without a scroll bar of its own: the least size, with each
    // widget that scrolls its contents asking for all of them. A window opens this large where the room allows;
    // below it, down to the least size, those widgets scroll instead of the window.
    virtual QSize WantedSize() const;
    // The height the layout gives the control when it is aligned to the top or the bottom: its designed height, or
    // what its own children need when that is more (a filter panel whose page holds a second row, a bottom panel
    // whose group box is taller than the panel was declared), so none of them is cut off.
    int StackedHeight() const;
    // The part of the control's designed size that its contents need, from its top left corner, when it is not
    // aligned: all of it (a label: as far as its text reaches).
    virtual QSize LeastExtent() const;
    // Whether the mouse's presses on the widget are the control's mouse-down, mouse-up, click and double click
    // (the controls whose widget has no click of its own: labels, pictures, panels, bevels, the generic peer).
    // A press such a control takes does not go on to its container.
    virtual bool TakesMouseClicks() const { return false; }
    // A drag of the control is about to start after a press on it: what the press chose in the widget (a list's
    // item, a tree's node) goes to the model first. PressAt: the press, in global coordinates.
    virtual void DragStarting(const QPoint &PressAt) { (void)PressAt; }
    // The tree node shown at a point of the view's visible area (a tree's peer; others have none).
    virtual TTreeNode *TreeNodeAt(const QPoint &) const { return nullptr; }

    void Changed(TComponent *component, TPeerChange what) override;
    void Destroying(TComponent *component) override;

    // Runs f (a call into the model) with exceptions handed to the application.
    void Safe(const std::function<void()> &f);
    bool Applying() const { return m_applying > 0; }

    // Internal: the children's peers were made or dropped.
    void SyncChildren();
    void Detach();

protected:
    virtual QWidget *CreateWidget(QWidget *parent) = 0;
    // Re-reads one property; the base handles visibility, enabled state, hint, colour, font, cursor, bounds.
    virtual void Apply(TPeerChange what);
    // Runs first in LayoutChildren (a form's window sizes its scrolled client area there).
    virtual void BeforeLayout() {}
    void ApplyAll();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void relayoutParent();
    // One pass of LayoutChildren.
    void layoutOnce();
    // The least size (or the wanted size) the children ask for, as LeastSize describes.
    QSize measure(bool wanted) const;
    int stackedHeight(bool wanted) const;

    TWeak<TControl> m_control;
    QPointer<QWidget> m_widget;
    TQtWindow *m_window;
    int m_applying = 0;
    bool m_layingOut = false;     // LayoutChildren runs
    bool m_layoutAgain = false;   // and was asked again meanwhile
    bool m_leftPressed = false;   // a left press on the widget waits for its release (a click)
    QList<TQtPeer *> m_children;
    TQtPeer *m_parentPeer = nullptr;
};

// Registers the peers of the screen model's own control kinds (once).
CORVAN_QT_API void RegisterStandardQtPeers();

// Text conversions shared by the peers: "&&" stays one "&", a single "&" (a mnemonic mark) is dropped.
CORVAN_QT_API QString StripMnemonic(const QString &caption);

// Creates the peer of a control (nullptr: not this factory's kind).
using TQtPeerFactory = std::function<TQtPeer *(TControl *control, TQtWindow *window)>;
// Factories are asked from the last registered to the first, so a more specific kind registered later wins.
CORVAN_QT_API void RegisterQtPeerFactory(const TQtPeerFactory &factory);
CORVAN_QT_API TQtPeer *CreateQtPeer(TControl *control, TQtWindow *window);
// Registers a factory for controls of class T made by Make(T*, window).
template <class T, class P> void RegisterQtPeer()
{
    RegisterQtPeerFactory([](TControl *c, TQtWindow *w) -> TQtPeer * {
        if (auto t = dynamic_cast<T *>(c)) return new P(t, w);
        return nullptr;
    });
}

// The peer of a control, when its window is shown.
CORVAN_QT_API TQtPeer *PeerOf(const TControl *control);

// Marks a scope in which model-to-widget updates are applied (widget signals are ignored meanwhile).
class CORVAN_QT_API TQtApplying {
public:
    explicit TQtApplying(int &counter) : m_c(counter) { ++m_c; }
    ~TQtApplying() { --m_c; }

private:
    int &m_c;
};
