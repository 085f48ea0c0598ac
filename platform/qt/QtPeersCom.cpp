// Peers of the common controls: page controls and their sheets, tab sets, progress and status bars, list and
// tree views, the date-time picker, the spin edit, the string grid and the inspector bar.
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtPeersInternal.h"
#include "platform/qt/QtPeersStd.h"
#include "platform/qt/QtWindow.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/qt/QtCellButton.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtImages.h"
#include "platform/ui/ImgList.h"

#include <QtCore/QCoreApplication>
#include <utility>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// --- page control ---

class TPageControlPeer : public TQtPeer {
public:
    TPageControlPeer(TPageControl *c, TQtWindow *w) : TQtPeer(c, w) {}
    QRect AlignArea() const override
    {
        QRect r = Widget()->rect();
        r.setTop(m_tabs ? m_tabs->sizeHint().height() : 0);
        return r.adjusted(1, 1, -1, -1);
    }
    bool ChildShown(TControl *child) const override
    {
        auto *pc = static_cast<TPageControl *>(Control());
        if (auto sheet = dynamic_cast<TTabSheet *>(child)) return pc && pc->ActivePage() == sheet && sheet->Visible();
        return child->Visible();
    }
    bool ChildFillsArea(const TControl *child) const override { return dynamic_cast<const TTabSheet *>(child); }
    bool PlaceChild(TQtPeer *child, const QRect &area) override
    {
        if (!dynamic_cast<TTabSheet *>(child->Control())) return false;
        child->Widget()->setGeometry(area);
        TControl *c = child->Control();
        if (c->Width() != area.width() || c->Height() != area.height())
            child->Safe([&] { c->SetBounds(area.x(), area.y(), area.width(), area.height()); });
        return true;
    }
    void RebuildTabs()
    {
        auto *pc = static_cast<TPageControl *>(Control());
        if (!pc || !m_tabs) return;
        TQtApplying a(m_applying);
        while (m_tabs->count()) m_tabs->removeTab(0);
        m_pages.clear();
        for (int i = 0; i < pc->PageCount(); ++i) {
            TTabSheet *s = pc->Pages(i);
            if (!s->TabVisible()) continue;
            m_tabs->addTab(s->Caption());
            m_pages.append(s);
        }
        m_tabs->setCurrentIndex(int(m_pages.indexOf(pc->ActivePage())));
        LayoutChildren();
        // The pages need room of their own: another page shown, the window sizes its scrolled area again, so a
        // page taller or wider than the one before scrolls instead of being cut off at the other's size.
        TTabSheet *shown = pc->ActivePage() && pc->ActivePage()->Visible() ? pc->ActivePage() : nullptr;
        if (shown == m_shown) return;
        m_shown = shown;
        TQtPeer *form = Window() ? Window()->FormPeer() : nullptr;
        if (form && form != this) form->LayoutChildren();
    }

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *w = new QFrame(parent);
        m_tabs = new QTabBar(w);
        m_tabs->setDrawBase(true);
        m_tabs->setExpanding(false);
        QObject::connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
            if (Applying() || index < 0 || index >= m_pages.size()) return;
            TWeak<TControl> c(Control());
            TTabSheet *page = m_pages[index];
            Safe([&] { static_cast<TPageControl *>(c.get())->SelectPage(page); });
            if (c && PeerOf(c.get()) == this) RebuildTabs();   // a refused change shows the old page again
        });
        return w;
    }
    void Apply(TPeerChange what) override
    {
        switch (what) {
        case pcActivePage:
        case pcChildren:
        case pcCaption:
        case pcItems:
            if (what == pcChildren) TQtPeer::Apply(what);
            RebuildTabs();
            break;
        case pcBounds:
            TQtPeer::Apply(what);
            m_tabs->setGeometry(0, 0, Widget()->width(), m_tabs->sizeHint().height());
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == Widget() && event->type() == QEvent::Resize)
            m_tabs->setGeometry(0, 0, Widget()->width(), m_tabs->sizeHint().height());
        return TQtPeer::eventFilter(watched, event);
    }

private:
    QTabBar *m_tabs = nullptr;
    QList<TTabSheet *> m_pages;
    TTabSheet *m_shown = nullptr;   // the page the window's area was last sized for
};

// A tab sheet. The pages of a page control that stands beside a collapsable side panel (a card's quick links) scroll
// their own controls: on a window narrower than the fields and the panel together the panel keeps its width and
// its figures in view, and the page shows a scroll bar of its own instead of the window scrolling the panel away.
// So do the pages of a page control above a bottom part taller than a bar (a document card's header pages above its
// lines): on a window lower than the header and the lines together the lines keep their designed height in view,
// and the header page scrolls its fields, as long as it keeps a few rows of them. Either way the page wants room for
// all its fields: a window opens large enough for them where the room allows.
class TTabSheetPeer : public TQtPeer {
public:
    TTabSheetPeer(TTabSheet *c, TQtWindow *w) : TQtPeer(c, w) {}

    QWidget *ChildHost() const override { return m_content ? m_content.data() : Widget(); }
    // A page that scrolls its controls asks its container for their height only beside a side panel (its width is
    // what is left beside the panel), and for a few rows of them above the lines (the lines get their height first).
    QSize LeastSize() const override
    {
        const QSize least = TQtPeer::LeastSize();
        if (!m_content) return least;
        const int height = m_aboveLines ? qMin(least.height(), kLeastPageAboveLines) : least.height();
        return QSize(m_besidePanel ? 0 : least.width(), height);
    }
    // All its fields, with room for the scroll bars it shows when its window is given less than that.
    QSize WantedSize() const override
    {
        const QSize wanted = TQtPeer::WantedSize();
        auto *area = qobject_cast<QScrollArea *>(Widget());
        if (!m_content || !area || wanted.isEmpty()) return wanted;
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        return wanted + QSize(bar, bar);
    }

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        m_besidePanel = besideSidePanel();
        m_aboveLines = linesBelow();
        if (!m_besidePanel && !m_aboveLines) return new QWidget(parent);
        auto *area = new QScrollArea(parent);
        area->setWidgetResizable(false);
        area->setFrameShape(QFrame::NoFrame);
        m_content = new QWidget;
        area->setWidget(m_content);
        area->viewport()->installEventFilter(this);
        // A field the focus goes to, by a key or by the program, is scrolled into the page's view.
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            auto *shown = qobject_cast<QScrollArea *>(Widget());
            if (shown && now && m_content && m_content->isAncestorOf(now)) shown->ensureWidgetVisible(now, 8, 0);
        });
        return area;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *area = qobject_cast<QScrollArea *>(Widget());
        if (area && watched == area->viewport() && event->type() == QEvent::Resize) LayoutChildren();
        return TQtPeer::eventFilter(watched, event);
    }
    void LayoutRest(const QRect &) override
    {
        auto *area = qobject_cast<QScrollArea *>(Widget());
        if (!area || !m_content) return;
        const QSize view = area->viewport()->size();
        const QSize least = TQtPeer::LeastSize();
        const QSize wanted(qMax(view.width(), least.width()), qMax(view.height(), least.height()));
        if (m_content->size() == wanted) return;
        m_content->resize(wanted);
        LayoutChildren();   // the aligned controls take the new size
    }
    void Apply(TPeerChange what) override
    {
        auto *s = static_cast<TTabSheet *>(Control());
        if (what == pcCaption || what == pcVisible || what == pcState) {
            if (auto *pp = dynamic_cast<TPageControlPeer *>(PeerOf(s->PageControl()))) pp->RebuildTabs();
            if (what != pcVisible) return;
        }
        TQtPeer::Apply(what);
    }

private:
    // The least height of a header page above the lines: a few rows of fields.
    static constexpr int kLeastPageAboveLines = 120;
    // The height up to which a bottom part is a bar (a row of buttons, a strip of figures), not lines.
    static constexpr int kBarHeight = 64;

    // Whether the sheet's page control fills the room above a shown bottom-aligned part taller than a bar.
    bool linesBelow() const
    {
        auto *sheet = static_cast<TTabSheet *>(Control());
        TWinControl *pages = sheet ? sheet->PageControl() : nullptr;
        TWinControl *parent = pages ? pages->Parent() : nullptr;
        if (!parent || pages->Align() != alClient) return false;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl *c = parent->Controls(i);
            if (c != pages && c->Align() == alBottom && c->Visible() && c->Height() > kBarHeight) return true;
        }
        return false;
    }
    // Whether the sheet's page control has a collapsable panel at its left or right beside it.
    bool besideSidePanel() const
    {
        auto *sheet = static_cast<TTabSheet *>(Control());
        TWinControl *pages = sheet ? sheet->PageControl() : nullptr;
        TWinControl *parent = pages ? pages->Parent() : nullptr;
        if (!parent || pages->Align() != alClient) return false;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto *panel = dynamic_cast<TAdvPanel *>(parent->Controls(i));
            if (panel && panel->Collapsable() && (panel->Align() == alLeft || panel->Align() == alRight)) return true;
        }
        return false;
    }

    QPointer<QWidget> m_content;   // the scrolled controls' host, when the page scrolls them
    bool m_besidePanel = false;    // the page scrolls beside a side panel
    bool m_aboveLines = false;     // the page scrolls above a card's lines
};

class TTabSetPeer : public TQtPeer {
public:
    TTabSetPeer(TTabSet *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *t = new QTabBar(parent);
        t->setExpanding(false);
        t->setDrawBase(false);
        QObject::connect(t, &QTabBar::currentChanged, this, [this](int index) {
            if (Applying() || index < 0) return;
            TWeak<TControl> c(Control());
            Safe([&] { static_cast<TTabSet *>(c.get())->SelectTab(index); });
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcItemIndex);
        });
        // The close button asks the model; the tab stays until the model's list drops it.
        QObject::connect(t, &QTabBar::tabCloseRequested, this, [this](int index) {
            TWeak<TControl> c(Control());
            Safe([&] { static_cast<TTabSet *>(c.get())->UserCloseTab(index); });
        });
        return t;
    }
    // A middle-button press on a tab closes it as its close button would; on an empty part it does nothing.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == Widget() && event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton) {
            const int index =
                static_cast<QTabBar *>(Widget())->tabAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            TWeak<TControl> c(Control());
            if (index >= 0) Safe([&] { static_cast<TTabSet *>(c.get())->UserCloseTab(index); });
            return true;
        }
        return TQtPeer::eventFilter(watched, event);
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TTabSet *>(Control());
        auto *t = static_cast<QTabBar *>(Widget());
        switch (what) {
        case pcItems:
            while (t->count()) t->removeTab(0);
            for (int i = 0; i < c->Tabs()->Count(); ++i) t->addTab(c->Tabs()->Strings(i));
            t->setCurrentIndex(c->TabIndex());
            break;
        case pcItemIndex:
        case pcValue:
        case pcSelection:
            t->setCurrentIndex(c->TabIndex());
            break;
        case pcLayout:
            t->setTabsClosable(c->CloseButtons());
            TQtPeer::Apply(what);
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
};

// --- progress and status bars ---

class TProgressPeer : public TQtPeer {
public:
    TProgressPeer(TProgressBar *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new QProgressBar(parent); }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TProgressBar *>(Control());
        auto *p = static_cast<QProgressBar *>(Widget());
        if (what == pcValue || what == pcLayout || what == pcState) {
            p->setRange(c->Min(), c->Max());
            p->setValue(c->Position());
        } else {
            TQtPeer::Apply(what);
        }
    }
};

// The bar's panels stand side by side from its left edge, each as wide as the model says and the last one to the
// bar's end: where the bar is narrower than its panels, the ones past its edge are cut off there, as a classic
// status bar's are, and never laid over one another (a layout would squeeze their places but not their fixed
// widths). The panels' places are also what the model's owner works out a press's panel from.
class TStatusFrame : public QFrame {
public:
    using QFrame::QFrame;
    struct TPanelWidget {
        QPointer<QLabel> label;
        int width = 0;
    };
    QList<TPanelWidget> panels;
    void Place()
    {
        int x = 2;
        const int h = qMax(0, height() - 2);
        for (int i = 0; i < panels.size(); ++i) {
            QLabel *l = panels[i].label;
            if (!l) continue;
            const bool last = i == panels.size() - 1;
            const int w = last ? qMax(panels[i].width, width() - 2 - x) : panels[i].width;
            l->setGeometry(x, 1, qMax(0, w), h);
            x += w + 2;
        }
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QFrame::resizeEvent(e);
        Place();
    }
};

class TStatusBarPeer : public TQtPeer {
public:
    TStatusBarPeer(TStatusBar *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *f = new TStatusFrame(parent);
        f->setFrameShape(QFrame::StyledPanel);
        f->setMouseTracking(true);   // moves reach the model (a hand cursor over a panel that takes presses)
        return f;
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TStatusBar *>(Control());
        auto *f = static_cast<TStatusFrame *>(Widget());
        switch (what) {
        case pcCaption:
        case pcLayout:
        case pcItems:
        case pcState: {
            for (const TStatusFrame::TPanelWidget &p : std::exchange(f->panels, {})) delete p.label.data();
            auto panel = [&](const QString &text, int width, TAlignment al, TColor color = clWindowText,
                             int image = -1) {
                QLabel *l = nullptr;
                const QString imageFile = image >= 0 && c->Images() ? ImageFileName(*c->Images(), image) : QString();
                if (!imageFile.isEmpty()) {
                    // The picture 5 pixels from the edge, the text from 25.
                    l = new QLabel(f);
                    l->setText(QStringLiteral("<table cellspacing=0 cellpadding=0><tr><td width=20><img src=\"%1\" "
                                              "width=16 height=16></td><td>%2</td></tr></table>")
                                   .arg(imageFile, text.toHtmlEscaped()));
                    l->setTextFormat(Qt::RichText);
                    l->setIndent(3);
                } else {
                    l = new QLabel(text, f);
                }
                if (color != clWindowText) {
                    QPalette pal = l->palette();
                    pal.setColor(QPalette::WindowText, qtconv::ToQColor(color));
                    l->setPalette(pal);
                }
                l->setAttribute(Qt::WA_TransparentForMouseEvents);   // the bar takes the presses
                l->setFrameShape(QFrame::Panel);
                l->setFrameShadow(QFrame::Sunken);
                l->setAlignment(al == taCenter             ? Qt::AlignCenter
                                    : al == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
                l->show();
                f->panels.append({QPointer<QLabel>(l), width});
            };
            if (c->SimplePanel() || c->PanelCount() == 0) {
                panel(c->SimplePanel() ? c->SimpleText() : c->Caption(), 0, taLeftJustify);
            } else {
                for (int i = 0; i < c->PanelCount(); ++i)
                    panel(c->PanelText(i), c->PanelWidth(i), taLeftJustify, c->PanelFontColor(i),
                          c->PanelImageIndex(i));
            }
            f->Place();
            break;
        }
        default:
            TQtPeer::Apply(what);
        }
    }
    // A press on the bar is the control's mouse-down at the bar's own coordinates (which panel lies under it is the
    // form's business).
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == Widget() && event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            const TMouseButton b = me->button() == Qt::RightButton ? mbRight
                : me->button() == Qt::MiddleButton                 ? mbMiddle
                                                                   : mbLeft;
            const QPoint p = me->position().toPoint();
            const TShiftState shift = qtconv::ToShiftState(me->modifiers());
            TWeak<TControl> c(Control());
            Safe([&] { c->MouseDown(b, shift, p.x(), p.y()); });
        } else if (watched == Widget() && event->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint p = me->position().toPoint();
            TWeak<TControl> c(Control());
            Safe([&] { c->MouseMove(qtconv::ToShiftState(me->modifiers()), p.x(), p.y()); });
        }
        return TQtPeer::eventFilter(watched, event);
    }
};

// --- list and tree views ---

class TListViewPeer : public TQtPeer {
public:
    TListViewPeer(TListView *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *t = new QTreeWidget(parent);
        qtconv::KeepSelectionColours(t);
        t->setRootIsDecorated(false);
        QObject::connect(t, &QTreeWidget::itemClicked, this, [this, t](QTreeWidgetItem *item) {
            if (Applying()) return;
            const int row = t->indexOfTopLevelItem(item);
            TWeak<TControl> c(Control());
            Safe([&] { static_cast<TListView *>(c.get())->ClickItem(row); });
        });
        // A check box of an entry the user ticks or clears (mouse or Space) is the item's Checked.
        QObject::connect(t, &QTreeWidget::itemChanged, this, [this, t](QTreeWidgetItem *item, int column) {
            if (Applying() || !item || column != 0) return;
            auto *c = static_cast<TListView *>(Control());
            const int row = t->indexOfTopLevelItem(item);
            if (c->Checkboxes() && row >= 0 && row < c->Count())
                c->Items(row)->Checked = item->checkState(0) == Qt::Checked;
        });
        // The mouse reaches the list's viewport, not the list: its double click on an entry is the control's.
        QObject::connect(t, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
            if (Applying() || !item) return;
            TWeak<TControl> c(Control());
            Safe([&] { c->DblClick(); });
        });
        return t;
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TListView *>(Control());
        auto *t = static_cast<QTreeWidget *>(Widget());
        switch (what) {
        case pcItems:
        case pcColumns:
        case pcLayout:
        case pcSelection: {
            t->clear();
            QStringList headers;
            for (int i = 0; i < c->ColumnCount(); ++i) headers.append(c->Column(i).Caption);
            if (headers.isEmpty()) headers.append(QString());
            t->setColumnCount(int(headers.size()));
            t->setHeaderLabels(headers);
            t->setHeaderHidden(c->ViewStyle() != vsReport);
            for (int i = 0; i < c->ColumnCount(); ++i) t->setColumnWidth(i, c->Column(i).Width);
            for (int i = 0; i < c->Count(); ++i) {
                TListItem *li = c->Items(i);
                QStringList cells{li->Caption};
                cells += li->SubItems;
                auto *it = new QTreeWidgetItem(t, cells);
                if (TImageList *images = c->SmallImages(); images && images->HasImage(li->ImageIndex))
                    it->setIcon(0, ImageListIcon(*images, li->ImageIndex));
                if (c->Checkboxes()) it->setCheckState(0, li->Checked ? Qt::Checked : Qt::Unchecked);
                it->setSelected(li->Selected());
                // The item's own text colour (a row the list marks).
                TColor color = clWindowText;
                TWeak<TListView> alive(c);
                try {
                    color = c->ItemTextColor(li);
                } catch (...) {
                    Application()->HandleException(alive.get());
                }
                if (!alive) return;
                if (color != clWindowText)
                    for (int col = 0; col < int(cells.size()); ++col) it->setForeground(col, qtconv::ToQColor(color));
            }
            break;
        }
        default:
            TQtPeer::Apply(what);
        }
    }
};

class TTreeViewPeer : public TQtPeer {
public:
    TTreeViewPeer(TTreeView *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *t = new QTreeWidget(parent);
        qtconv::KeepSelectionColours(t);
        t->setHeaderHidden(true);
        QObject::connect(t, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
            if (Applying() || !item) return;
            TTreeNode *node = m_nodes.value(item);
            TWeak<TControl> c(Control());
            Safe([&] { static_cast<TTreeView *>(c.get())->SetSelected(node); });
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcSelection);
        });
        auto expand = [this](QTreeWidgetItem *item, bool on) {
            if (Applying()) return;
            TTreeNode *node = m_nodes.value(item);
            TWeak<TControl> c(Control());
            if (node) Safe([&] { node->SetExpanded(on); });
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcState);
            if (c && PeerOf(c.get()) == this && m_nodes.contains(item)) setIcon(item, m_nodes.value(item));
        };
        QObject::connect(t, &QTreeWidget::itemExpanded, this, [expand](QTreeWidgetItem *i) { expand(i, true); });
        QObject::connect(t, &QTreeWidget::itemCollapsed, this, [expand](QTreeWidgetItem *i) { expand(i, false); });
        // A click or double click on an item (the item is selected by then) is the control's click.
        QObject::connect(t, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
            if (Applying() || !item) return;
            TWeak<TControl> c(Control());
            Safe([&] { c->Click(); });
        });
        QObject::connect(t, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
            if (Applying() || !item) return;
            TWeak<TControl> c(Control());
            Safe([&] { c->DblClick(); });
        });
        t->viewport()->installEventFilter(this);
        return t;
    }
    TTreeNode *TreeNodeAt(const QPoint &at) const override
    {
        auto *t = qobject_cast<QTreeWidget *>(Widget());
        return t ? m_nodes.value(t->itemAt(at)) : nullptr;
    }
    // A press chooses the node under it at once for a drag: the view may leave its current item until the release.
    void DragStarting(const QPoint &PressAt) override
    {
        auto *t = qobject_cast<QTreeWidget *>(Widget());
        if (!t) return;
        QTreeWidgetItem *item = t->itemAt(t->viewport()->mapFromGlobal(PressAt));
        if (!item || item == t->currentItem()) return;
        t->setCurrentItem(item);
    }
    // Drags of nodes inside the tree: the dragged node is the current one, the target the item under the mouse;
    // the model decides (UserDragOver, UserDropNode) and moves the node itself, so the view only ever copies
    // (a move would let the view remove the dragged row).
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *t = qobject_cast<QTreeWidget *>(Widget());
        if (t && watched == t->viewport() &&
            (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
             event->type() == QEvent::Drop)) {
            auto *de = static_cast<QDropEvent *>(event);
            auto *c = static_cast<TTreeView *>(Control());
            TTreeNode *source = m_nodes.value(t->currentItem());
            TTreeNode *target = m_nodes.value(t->itemAt(de->position().toPoint()));
            bool accept = false;
            if (event->type() == QEvent::Drop) {
                const TShiftState shift = qtconv::ToShiftState(de->modifiers());
                TWeak<TControl> wc(c);
                Safe([&] { accept = static_cast<TTreeView *>(wc.get())->UserDropNode(source, target, shift); });
            } else {
                Safe([&] { accept = c->UserDragOver(source, target); });
                if (event->type() == QEvent::DragEnter) accept = accept || (c->DragNodes() && source);
            }
            de->setDropAction(Qt::CopyAction);
            if (accept)
                de->accept();
            else
                de->ignore();
            return true;
        }
        return TQtPeer::eventFilter(watched, event);
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TTreeView *>(Control());
        auto *t = static_cast<QTreeWidget *>(Widget());
        switch (what) {
        case pcItems:
            rebuild(c, t);
            break;
        case pcState:
            for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
                it.key()->setExpanded(it.value()->Expanded());
                setIcon(it.key(), it.value());
            }
            break;
        case pcSelection:
            t->setCurrentItem(m_items.value(c->Selected()));
            break;
        case pcLayout:
            t->setDragEnabled(c->DragNodes());
            t->viewport()->setAcceptDrops(c->DragNodes());
            t->setDragDropMode(c->DragNodes() ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
            t->setDefaultDropAction(Qt::CopyAction);
            TQtPeer::Apply(what);
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
    // The items of a node and everything below it, from a stack: a chain of nodes may be of any depth.
    void add(QTreeWidgetItem *parent, QTreeWidget *t, TTreeNode *root)
    {
        std::vector<std::pair<QTreeWidgetItem *, TTreeNode *>> pending{{parent, root}};
        while (!pending.empty()) {
            const auto [above, n] = pending.back();
            pending.pop_back();
            auto *it = above ? new QTreeWidgetItem(above, {n->Text()}) : new QTreeWidgetItem(t, {n->Text()});
            if (n->HasChildren() && n->Count() == 0) it->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            m_nodes.insert(it, n);
            m_items.insert(n, it);
            setIcon(it, n);
            for (int i = n->Count() - 1; i >= 0; --i) pending.push_back({it, n->Item(i)});
        }
    }
    // Frees every item with its children taken off first, so no item frees a deep chain below it recursively.
    static void clearItems(QTreeWidget *t)
    {
        QList<QTreeWidgetItem *> pending = t->invisibleRootItem()->takeChildren();
        while (!pending.isEmpty()) {
            QTreeWidgetItem *it = pending.takeLast();
            pending.append(it->takeChildren());
            delete it;
        }
    }
    void setIcon(QTreeWidgetItem *it, TTreeNode *n)
    {
        TImageList *images = static_cast<TTreeView *>(Control())->Images();
        if (!images) return;
        const int index =
            n->Expanded() && n->HasChildren() && n->SelectedIndex() >= 0 ? n->SelectedIndex() : n->ImageIndex();
        it->setIcon(0, images->HasImage(index) ? ImageListIcon(*images, index) : QIcon());
    }
    void rebuild(TTreeView *c, QTreeWidget *t)
    {
        clearItems(t);
        m_nodes.clear();
        m_items.clear();
        for (int i = 0; i < c->Items()->RootCount(); ++i) add(nullptr, t, c->Items()->Root(i));
        for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) it.key()->setExpanded(it.value()->Expanded());
        t->setCurrentItem(m_items.value(c->Selected()));
    }

private:
    QHash<QTreeWidgetItem *, TTreeNode *> m_nodes;
    QHash<TTreeNode *, QTreeWidgetItem *> m_items;
};

// --- date-time picker and spin edit ---

class TSpinEditPeer : public TQtPeer {
public:
    TSpinEditPeer(TSpinEdit *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *s = new QSpinBox(parent);
        QObject::connect(s, &QSpinBox::valueChanged, this, [this](int v) {
            if (Applying()) return;
            TWeak<TControl> c(Control());
            Safe([&] { static_cast<TSpinEdit *>(c.get())->SetValue(v); });
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcValue);
        });
        return s;
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TSpinEdit *>(Control());
        auto *s = static_cast<QSpinBox *>(Widget());
        switch (what) {
        case pcValue:
        case pcLayout:
        case pcReadOnly:
            if (c->MinValue() != c->MaxValue())
                s->setRange(c->MinValue(), c->MaxValue());
            else
                s->setRange(INT_MIN, INT_MAX);
            s->setSingleStep(c->Increment());
            s->setReadOnly(c->EffectiveReadOnly());
            s->setValue(c->Value());
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
};

// --- string grid ---

// The editor of a cell with a button: the cell's text (typed, unless the button stands alone) and a "..."
// button that runs the grid's cell-button handler.
class TCellButtonEditor : public QWidget {
public:
    TCellButtonEditor(QWidget *parent, bool withText) : QWidget(parent)
    {
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        if (withText) {
            edit = new QLineEdit(this);
            edit->setFrame(false);
            h->addWidget(edit, 1);
        } else {
            h->addStretch(1);
        }
        button = new QToolButton(this);
        button->setObjectName(QStringLiteral("cellButton"));
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        h->addWidget(button);
        setFocusProxy(edit ? static_cast<QWidget *>(edit) : button);
        setAutoFillBackground(true);
    }
    QLineEdit *edit = nullptr;
    QToolButton *button = nullptr;
};

// Up and Down on a closed drop-down move the grid's row, as they do in every other cell, instead of changing the
// cell's choice: the editor is closed with what it holds and the key goes to the grid. Alt+Down opens the list.
class TPickListRowKeys : public QObject {
public:
    TPickListRowKeys(QComboBox *box, QAbstractItemDelegate *delegate) : QObject(box), m_delegate(delegate) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto *k = static_cast<QKeyEvent *>(e);
        auto *box = qobject_cast<QComboBox *>(o);
        // A letter typed into the closed list searches it; the list then stays closed (see createEditor).
        if (box && !k->text().isEmpty() && k->text().at(0).isPrint()) box->setProperty("corvanTyped", true);
        if (!box || (k->key() != Qt::Key_Up && k->key() != Qt::Key_Down) || (k->modifiers() & Qt::AltModifier) ||
            box->view()->isVisible())
            return false;
        QWidget *viewport = box->parentWidget();
        QPointer<QWidget> grid = viewport ? viewport->parentWidget() : nullptr;
        if (!grid || !m_delegate) return false;
        QKeyEvent again(QEvent::KeyPress, k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
        emit m_delegate->commitData(box);
        emit m_delegate->closeEditor(box, QAbstractItemDelegate::NoHint);
        if (grid) QCoreApplication::sendEvent(grid, &again);
        return true;
    }

private:
    QPointer<QAbstractItemDelegate> m_delegate;
};

// The button a cell shows at rest (qtcell::TCellButton), kept on its item.
constexpr int kCellButtonRole = Qt::UserRole + 3;

// The in-place editors of a string grid, as the grid names them per cell: the plain text editor, a drop-down
// of items (dropped down as a click opens it; a choice is written at once), a text with a "..." button, a button
// alone.
class TStringGridDelegate : public QStyledItemDelegate {
public:
    TStringGridDelegate(QObject *parent, std::function<TCellEditor(int, int)> editorOf,
                        std::function<void(int, int)> buttonClicked)
        : QStyledItemDelegate(parent), m_editorOf(std::move(editorOf)), m_buttonClicked(std::move(buttonClicked))
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TCellEditor e = m_editorOf(index.column(), index.row());
        switch (e.Kind) {
        case TCellEditorKind::None:
        case TCellEditorKind::CheckBox:   // ticked by the view: no editor
            return nullptr;
        case TCellEditorKind::PickList: {
            auto *box = new QComboBox(parent);
            box->setEditable(!e.ListOnly);
            box->addItems(e.Items);
            auto *self = const_cast<TStringGridDelegate *>(this);
            QObject::connect(box, &QComboBox::activated, self, [self, box] {
                // A letter typed into the closed list activates the item it finds: the editor stays open for the
                // next letter of the same search, and Enter or leaving the cell writes the choice.
                if (!box->view()->isVisible() && box->property("corvanTyped").toBool()) return;
                emit self->commitData(box);
                emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
            });
            box->installEventFilter(new TPickListRowKeys(box, self));
            // Opened by the mouse or F2, the list drops down; opened by a typed letter (the view hands the letter
            // to the editor at once), the closed list searches what is typed, the following letters going on into
            // the same search, and Alt+Down drops it.
            dropDownWhenReleased(box, 50);
            return box;
        }
        case TCellEditorKind::Ellipsis:
        case TCellEditorKind::Button: {
            auto *editor = new TCellButtonEditor(parent, e.Kind == TCellEditorKind::Ellipsis);
            auto *self = const_cast<TStringGridDelegate *>(this);
            const QPersistentModelIndex at(index);
            QObject::connect(editor->button, &QToolButton::clicked, self, [self, editor, at] {
                // What was typed is written first; the handler then sees (and may change) the cell.
                emit self->commitData(editor);
                emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (at.isValid()) self->m_buttonClicked(at.column(), at.row());
            });
            return editor;
        }
        case TCellEditorKind::Text:
            break;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // The list drops down once the mouse button that opened the editor is up (its release would close it).
    static void dropDownWhenReleased(QComboBox *box, int tries)
    {
        QTimer::singleShot(tries == 50 ? 0 : 20, box, [box, tries] {
            if (QGuiApplication::mouseButtons() != Qt::NoButton && tries > 0) {
                dropDownWhenReleased(box, tries - 1);
                return;
            }
            if (box->isVisible() && !box->view()->isVisible() && !box->property("corvanTyped").toBool())
                box->showPopup();
        });
    }
    // A cell with a drop-down list or a button shows its button at rest too.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant look = index.data(kCellButtonRole);
        const auto kind = look.isValid() ? qtcell::TCellButton(look.toInt()) : qtcell::TCellButton::None;
        if (kind == qtcell::TCellButton::None) return QStyledItemDelegate::paint(painter, option, index);
        // The text keeps clear of the button; the cell's background goes on behind it.
        const QRect button = qtcell::ButtonRect(option.rect);
        QStyleOptionViewItem text(option);
        text.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionViewItem behind(option);
        initStyleOption(&behind, index);
        behind.rect = button;
        behind.text.clear();
        behind.icon = QIcon();
        behind.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &behind, painter, widget);
        qtcell::DrawButton(painter, option.rect, kind, widget);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const int i = box->findText(text);
            box->setCurrentIndex(i);
            if (i < 0 && box->isEditable()) box->setEditText(text);
            return;
        }
        if (auto *b = dynamic_cast<TCellButtonEditor *>(editor)) {
            if (b->edit) b->edit->setText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text;
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            if (!box->isEditable() && box->currentIndex() < 0) return;
            text = box->currentText();
        } else if (auto *b = dynamic_cast<TCellButtonEditor *>(editor)) {
            if (!b->edit) return;
            text = b->edit->text();
        } else {
            return QStyledItemDelegate::setModelData(editor, model, index);
        }
        if (text != index.data(Qt::EditRole).toString()) model->setData(index, text, Qt::EditRole);
    }

private:
    std::function<TCellEditor(int, int)> m_editorOf;
    std::function<void(int, int)> m_buttonClicked;
};

// The two texts of a check box cell, kept on its item.
constexpr int kCheckedText = Qt::UserRole + 1;
constexpr int kUncheckedText = Qt::UserRole + 2;

class TStringGridPeer : public TQtPeer {
public:
    TStringGridPeer(TStringGrid *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *t = new QTableWidget(parent);
        qtconv::KeepSelectionColours(t);
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
        t->setItemDelegate(new TStringGridDelegate(
            t,
            [this](int col, int row) {
                TCellEditor e;
                e.Kind = TCellEditorKind::None;
                TWeak<TControl> c(Control());
                Safe([&] { e = static_cast<TStringGrid *>(c.get())->CellEditor(col, row); });
                return e;
            },
            [this](int col, int row) {
                TWeak<TControl> c(Control());
                Safe([&] { static_cast<TStringGrid *>(c.get())->CellButtonClick(col, row); });
            }));
        // One click on a cell's button at rest opens the cell's list, or runs the grid's cell-button handler.
        t->viewport()->installEventFilter(this);
        // A right click is the grid's, with the cell under the mouse.
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(t, &QWidget::customContextMenuRequested, this, [this, t](const QPoint &pos) {
            const QModelIndex at = t->indexAt(pos);
            const QPoint screen = t->viewport()->mapToGlobal(pos);
            TWeak<TControl> c(Control());
            Safe([&] {
                static_cast<TStringGrid *>(c.get())->CellRightClick(
                    at.isValid() ? at.column() : -1, at.isValid() ? at.row() : -1, screen.x(), screen.y());
            });
        });
        QObject::connect(t, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
            if (Applying() || row < 0 || col < 0) return;
            TWeak<TControl> c(Control());
            Safe([&] { static_cast<TStringGrid *>(c.get())->SelectCell(col, row); });
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcSelection);
        });
        QObject::connect(t, &QTableWidget::cellChanged, this, [this, t](int row, int col) {
            if (Applying()) return;
            TWeak<TControl> c(Control());
            QTableWidgetItem *item = t->item(row, col);
            QString text = item ? item->text() : QString();
            // A check box cell carries its two texts; its tick is what changed.
            if (item && item->data(kCheckedText).isValid())
                text = item->data(item->checkState() == Qt::Checked ? kCheckedText : kUncheckedText).toString();
            Safe([&] { static_cast<TStringGrid *>(c.get())->EditCell(col, row, text); });
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcData);
        });
        return t;
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TStringGrid *>(Control());
        auto *t = static_cast<QTableWidget *>(Widget());
        switch (what) {
        case pcData:
        case pcItems:
        case pcLayout:
        case pcColumns:
        case pcState: {
            t->setRowCount(c->RowCount());
            t->setColumnCount(c->ColCount());
            const QColor fixed = t->palette().color(QPalette::Button);
            TWeak<TStringGrid> grid(c);
            for (int r = 0; r < c->RowCount() && grid; ++r) {
                t->setRowHeight(r, c->RowHeights(r));
                for (int col = 0; col < c->ColCount() && grid; ++col) {
                    auto *it = new QTableWidgetItem(c->Cells(col, r));
                    const bool isFixed = r < c->FixedRows() || col < c->FixedCols();
                    if (isFixed) {
                        it->setBackground(fixed);
                    } else {
                        // A cell the grid colours (a colour cell, a rule's colours) is drawn in them.
                        TColor brush = clWindow, font = clWindowText;
                        try {
                            c->CellColors(col, r, brush, font);
                        } catch (...) {
                            Application()->HandleException(grid.get());
                        }
                        if (!grid) break;
                        if (brush != clWindow) it->setBackground(qtconv::ToQColor(brush));
                        if (font != clWindowText) it->setForeground(qtconv::ToQColor(font));
                    }
                    if (isFixed || !(c->Options() & goEditing)) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
                    if (!isFixed) {
                        TCellEditor look;
                        try {
                            look = c->CellLook(col, r);
                        } catch (...) {
                            Application()->HandleException(grid.get());
                        }
                        if (!grid) break;
                        if ((c->Options() & goEditing) && (it->flags() & Qt::ItemIsEditable)) {
                            if (look.Kind == TCellEditorKind::PickList)
                                it->setData(kCellButtonRole, int(qtcell::TCellButton::List));
                            else if (look.Kind == TCellEditorKind::Ellipsis || look.Kind == TCellEditorKind::Button)
                                it->setData(kCellButtonRole, int(qtcell::TCellButton::Chooser));
                        }
                        if (look.Kind == TCellEditorKind::CheckBox) {
                            const bool ticked = it->text() == look.CheckedValue;
                            it->setText(QString());
                            it->setData(kCheckedText, look.CheckedValue);
                            it->setData(kUncheckedText, look.UncheckedValue);
                            it->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
                            Qt::ItemFlags f = it->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
                            if (c->Options() & goEditing) f |= Qt::ItemIsUserCheckable;
                            it->setFlags(f);
                        }
                    }
                    t->setItem(r, col, it);
                }
            }
            if (!grid) break;
            // A shown column is at least as wide as its titles (the fixed rows' texts), which it shows whole.
            for (int col = 0; col < c->ColCount(); ++col) {
                int width = c->ColWidths(col);
                for (int r = 0; width > 0 && r < c->FixedRows() && r < c->RowCount(); ++r)
                    width = qMax(width,
                                 t->fontMetrics().horizontalAdvance(c->Cells(col, r)) +
                                     2 * t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 6);
                t->setColumnWidth(col, width);
            }
            t->setSelectionBehavior(c->Options() & goRowSelect ? QAbstractItemView::SelectRows
                                                               : QAbstractItemView::SelectItems);
            t->setCurrentCell(c->Row(), c->Col());
            break;
        }
        case pcSelection:
            t->setCurrentCell(c->Row(), c->Col());
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *t = qobject_cast<QTableWidget *>(Widget());
        if (t && watched == t->viewport() &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint at = me->position().toPoint();
            const QModelIndex index = t->indexAt(at);
            const QVariant button = index.isValid() ? index.data(kCellButtonRole) : QVariant();
            const bool onButton = button.isValid() && me->button() == Qt::LeftButton &&
                qtcell::ButtonRect(t->visualRect(index)).contains(at);
            if (event->type() == QEvent::MouseButtonPress) {
                m_buttonPressed = onButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
            } else if (onButton && m_buttonPressed == index) {
                m_buttonPressed = QPersistentModelIndex();
                // The press made the cell the current one; the release on the same button is the click.
                if (qtcell::TCellButton(button.toInt()) == qtcell::TCellButton::List) {
                    t->edit(index);
                } else {
                    TWeak<TControl> c(Control());
                    const int col = index.column(), row = index.row();
                    Safe([&] { static_cast<TStringGrid *>(c.get())->CellButtonClick(col, row); });
                }
                return true;
            }
            return false;
        }
        return TQtPeer::eventFilter(watched, event);
    }

private:
    QPersistentModelIndex m_buttonPressed;   // the cell whose button the left button went down on
};

// --- inspector bar ---

// One item's row of the inspector bar: a left click anywhere on it reports the item.
class TInspectorRow : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> Clicked;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && Clicked) {
            Clicked();
            return;
        }
        QWidget::mouseReleaseEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
};

class TInspectorBarPeer : public TQtPeer {
public:
    TInspectorBarPeer(TInspectorBar *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *area = new QScrollArea(parent);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        return area;
    }
    void Apply(TPeerChange what) override
    {
        switch (what) {
        case pcItems:
        case pcLayout:
        case pcData:
        case pcFont:
        case pcColor:
            rebuild();
            if (what == pcColor) TQtPeer::Apply(what);
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
    static QString itemValue(TInspectorItem *it)
    {
        switch (it->PropertyType()) {
        case ptInteger:
            return QString::number(it->IntValue());
        case ptBoolean:
            return QString();
        default:
            return it->TextValue();
        }
    }
    void rebuild()
    {
        auto *bar = static_cast<TInspectorBar *>(Control());
        auto *area = static_cast<QScrollArea *>(Widget());
        auto *content = new QWidget;
        const QColor back = qtconv::ToQColor(bar->Color());
        if (back.isValid()) {
            QPalette pal = content->palette();
            pal.setColor(QPalette::Window, back);
            content->setPalette(pal);
            content->setAutoFillBackground(true);
        }
        auto *v = new QVBoxLayout(content);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        for (int p = 0; p < bar->PanelCount(); ++p) {
            TInspectorPanel *panel = bar->Panels(p);
            auto *cap = new QPushButton(panel->Caption(), content);
            cap->setFlat(true);
            cap->setFixedHeight(bar->CaptionHeight());
            cap->setFont(qtconv::ToQFont(bar->PanelCaptionFont(), content->font()));
            cap->setStyleSheet(
                QStringLiteral("text-align:left; padding-left:6px; font-weight:bold;"
                               "background:%1;")
                    .arg(qtconv::ToQColor(panel->CaptionColor() == clWhite ? clSilver : panel->CaptionColor()).name()));
            QObject::connect(cap, &QPushButton::clicked, this, [this, p] {
                auto *b = static_cast<TInspectorBar *>(Control());
                if (!b || p >= b->PanelCount()) return;
                TInspectorPanel *pn = b->Panels(p);
                Safe([pn] { pn->SetOpen(!pn->Open()); });
            });
            v->addWidget(cap);
            if (!panel->Open()) continue;
            for (int i = 0; i < panel->ItemCount(); ++i) {
                TInspectorItem *it = panel->Items(i);
                if (!it->Visible()) continue;
                auto *row = new TInspectorRow(content);
                row->setObjectName(QStringLiteral("item%1_%2").arg(p).arg(i));
                // Served after the mouse event: the handler usually changes the items, which rebuilds the rows.
                row->Clicked = [this, p, i] {
                    QMetaObject::invokeMethod(
                        this,
                        [this, p, i] {
                            auto *b = static_cast<TInspectorBar *>(Control());
                            if (!b || p >= b->PanelCount() || i >= b->Panels(p)->ItemCount()) return;
                            Safe([b, p, i] { b->ItemClick(b->Panels(p)->Items(i)); });
                        },
                        Qt::QueuedConnection);
                };
                row->setFixedHeight(panel->ItemHeight());
                if (!it->Hint().isEmpty()) row->setToolTip(it->Hint());
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(TInspectorBar::RowIndent, 0, TInspectorBar::RowEnd, 0);
                h->setSpacing(TInspectorBar::RowGap);
                auto *name = new QLabel(it->Caption(), row);
                name->setFixedWidth(qMax(20, panel->CaptionWidth()));
                name->setFont(qtconv::ToQFont(bar->ItemFont(), content->font()));
                h->addWidget(name);
                if (it->PropertyType() == ptBoolean) {
                    auto *cb = new QCheckBox(row);
                    cb->setChecked(it->BoolValue());
                    cb->setEnabled(false);
                    h->addWidget(cb, 1);
                } else {
                    auto *val = new QLabel(itemValue(it), row);
                    val->setFont(name->font());
                    val->setAlignment(it->PropertyType() == ptText ? Qt::AlignLeft | Qt::AlignVCenter
                                                                   : Qt::AlignRight | Qt::AlignVCenter);
                    h->addWidget(val, 1);
                }
                v->addWidget(row);
            }
        }
        v->addStretch(1);
        area->setWidget(content);   // the previous content goes
    }
};

}   // namespace

// --- date-time picker ---

TDateTimePicker *TQtDateTimePickerPeer::Picker() const
{
    return static_cast<TDateTimePicker *>(Control());
}
QDateTimeEdit *TQtDateTimePickerPeer::DateTimeEdit() const
{
    return static_cast<QDateTimeEdit *>(Widget());
}

QWidget *TQtDateTimePickerPeer::CreateWidget(QWidget *parent)
{
    auto *e = new QDateTimeEdit(parent);
    e->setTimeSpec(Qt::UTC);
    e->setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC));
    QObject::connect(e, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &d) {
        if (Applying()) return;
        TWeak<TControl> c(Control());
        const TDateTime v = qtconv::FromQDateTime(d);
        Safe([&] { static_cast<TDateTimePicker *>(c.get())->UserSetDateTime(v); });
    });
    // A click in the text (which its line edit takes) starts a new typing there.
    if (auto *line = e->findChild<QLineEdit *>()) line->installEventFilter(this);
    return e;
}

bool TQtDateTimePickerPeer::eventFilter(QObject *watched, QEvent *event)
{
    QDateTimeEdit *e = DateTimeEdit();
    if (e && watched != e && watched->parent() == e && event->type() == QEvent::MouseButtonPress)
        m_typedSection = QDateTimeEdit::NoSection;
    if (watched == e) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(event);
            const QString text = k->text();
            const bool digit = text.size() == 1 && text.at(0).isDigit() &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (!digit) {
                m_typedSection = QDateTimeEdit::NoSection;
                break;
            }
            const QDateTimeEdit::Section section = e->currentSection();
            auto *line = e->findChild<QLineEdit *>();
            // The first digit typed into a part takes the whole part's place; the next ones go on typing it.
            if (section != QDateTimeEdit::NoSection && int(section) != m_typedSection && line &&
                !line->hasSelectedText() && !e->isReadOnly())
                e->setSelectedSection(section);
            m_typedSection = int(section);
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            m_typedSection = QDateTimeEdit::NoSection;
            break;
        default:
            break;
        }
    }
    return TQtPeer::eventFilter(watched, event);
}

void TQtDateTimePickerPeer::Apply(TPeerChange what)
{
    TDateTimePicker *c = Picker();
    QDateTimeEdit *e = DateTimeEdit();
    switch (what) {
    case pcValue: {
        const QDateTime d = qtconv::ToQDateTime(c->DateTime());
        if (e->dateTime() != d) e->setDateTime(d);
        break;
    }
    case pcLayout: {
        QString fmt;
        if (!c->Format().isEmpty())
            fmt = qtconv::ToQtDateFormat(c->Format());
        else if (c->Kind() == dtkTime)
            fmt = QStringLiteral("HH:mm:ss");
        else
            fmt = c->DateFormat() == dfLong ? QStringLiteral("d MMMM yyyy") : QStringLiteral("dd.MM.yyyy");
        // Month and day names (the pop-up calendar's, "MMMM") in Bulgarian when the toolkit speaks it.
        if (QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"))
            e->setLocale(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
        e->setDisplayFormat(fmt);
        e->setCalendarPopup(c->Kind() == dtkDate);
        break;
    }
    case pcReadOnly:
        e->setReadOnly(c->EffectiveReadOnly());
        break;
    default:
        TQtPeer::Apply(what);
    }
}

void RegisterComQtPeers()
{
    RegisterQtPeer<TPageControl, TPageControlPeer>();
    RegisterQtPeer<TTabSheet, TTabSheetPeer>();
    RegisterQtPeer<TTabSet, TTabSetPeer>();
    RegisterQtPeer<TProgressBar, TProgressPeer>();
    RegisterQtPeer<TStatusBar, TStatusBarPeer>();
    RegisterQtPeer<TListView, TListViewPeer>();
    RegisterQtPeer<TTreeView, TTreeViewPeer>();
    RegisterQtPeer<TDateTimePicker, TQtDateTimePickerPeer>();
    RegisterQtPeer<TSpinEdit, TSpinEditPeer>();
    RegisterQtPeer<TStringGrid, TStringGridPeer>();
    RegisterQtPeer<TInspectorBar, TInspectorBarPeer>();
}
