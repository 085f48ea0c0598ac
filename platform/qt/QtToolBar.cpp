// The tool bar's peers: the bar is a plain widget whose buttons the model places; a button is a QToolButton with
// the picture of its image index (the bar's list, the greyed list while disabled), its caption under the picture
// when the bar shows captions, and for a drop-down button the menu beside it. A button whose action is checked is
// drawn pressed (a checked QToolButton) until the action is unchecked; a click never changes that state by itself.
#include "platform/qt/QtPeersAdv.h"

#include "platform/qt/QtImages.h"
#include "platform/qt/QtPeer.h"
#include "platform/ui/Forms.h"
#include "platform/qt/QtWindow.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ToolBar.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

namespace {

// The button shows its action's checked state: pressed while checked.
void showChecked(QToolButton *b, const TToolButton *c)
{
    const auto *a = dynamic_cast<const TCustomAction *>(c->Action());
    const bool checked = a && a->Checked();
    b->setCheckable(checked);
    b->setChecked(checked);
}

class TToolBarPeer : public TQtPeer {
public:
    TToolBarPeer(TToolBar *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *f = new QFrame(parent);
        f->setFrameShape(QFrame::NoFrame);
        return f;
    }
};

class TToolButtonPeer : public TQtPeer {
public:
    TToolButtonPeer(TToolButton *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *c = static_cast<TToolButton *>(Control());
        if (c->Style() == tbsSeparator) {
            auto *line = new QFrame(parent);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            return line;
        }
        auto *b = new QToolButton(parent);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, this, [this, b = QPointer<QToolButton>(b)] {
            if (Applying()) return;
            TWeak<TToolButton> ctl(static_cast<TToolButton *>(Control()));
            Safe([&ctl] { ctl->Click(); });
            // Qt toggled a checked button on the press; the action's state is what it shows.
            if (b && ctl) showChecked(b, ctl.get());
        });
        return b;
    }

    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TToolButton *>(Control());
        auto *b = qobject_cast<QToolButton *>(Widget());
        if (!b) {
            TQtPeer::Apply(what);
            return;
        }
        switch (what) {
        case pcCaption:
        case pcHint: {
            b->setText(StripMnemonic(c->Caption()).trimmed());
            b->setToolTip(c->ToolBar() ? c->ToolBar()->ButtonTip(c) : c->Hint());
            break;
        }
        case pcImage:
        case pcEnabled:
        case pcLayout: {
            TToolBar *bar = c->ToolBar();
            const int index = c->ImageIndex();
            QIcon icon;
            if (bar && bar->Images() && bar->Images()->HasImage(index)) {
                icon.addPixmap(ImageListPixmap(*bar->Images(), index), QIcon::Normal);
                if (bar->DisabledImages() && bar->DisabledImages()->HasImage(index))
                    icon.addPixmap(ImageListPixmap(*bar->DisabledImages(), index), QIcon::Disabled);
                b->setIconSize(QSize(bar->Images()->Width(), bar->Images()->Height()));
            }
            b->setIcon(icon);
            showChecked(b, c);
            const bool captions = bar && bar->ShowCaptions();
            b->setToolButtonStyle(icon.isNull()  ? Qt::ToolButtonTextOnly
                                      : captions ? Qt::ToolButtonTextUnderIcon
                                                 : Qt::ToolButtonIconOnly);
            if (what == pcEnabled) TQtPeer::Apply(what);
            break;
        }
        case pcPopupMenu:
        case pcState: {
            TPopupMenu *menu = c->DropdownMenu();
            if (c->Style() == tbsDropDown && menu) {
                QMenu *m = b->menu();
                if (!m) {
                    m = new QMenu(b);
                    // Filled from the model's menu each time it opens (after its OnPopup).
                    TWeak<TToolButton> weak(c);
                    QObject::connect(m, &QMenu::aboutToShow, m, [m, weak] {
                        TToolButton *button = weak.get();
                        if (!button || !button->DropdownMenu()) return;
                        TPopupMenu *pm = button->DropdownMenu();
                        if (pm->OnPopup) pm->OnPopup(pm);
                        FillQMenu(m, pm->Items());
                    });
                    b->setMenu(m);
                }
                // Filled now too, so the menu's entries are there before it first opens.
                FillQMenu(m, menu->Items());
                b->setPopupMode(QToolButton::MenuButtonPopup);
            } else {
                b->setMenu(nullptr);
                b->setPopupMode(QToolButton::DelayedPopup);
            }
            if (what == pcPopupMenu) TQtPeer::Apply(what);
            break;
        }
        default:
            TQtPeer::Apply(what);
        }
    }
};

}   // namespace

void RegisterToolBarQtPeers()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQtPeer<TToolBar, TToolBarPeer>();
    RegisterQtPeer<TToolButton, TToolButtonPeer>();
}
