// Peers of the standard controls and the panels: labels, edits, memos, buttons, check boxes, radio buttons,
// combo boxes, list boxes, group boxes, radio groups, panels, the collapsible captioned panel, splitters,
// images and bevels, plus the generic peer of any other control.
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtPeersInternal.h"
#include "platform/qt/QtPeersStd.h"
#include "platform/qt/QtImages.h"
#include "platform/ui/ImgList.h"

#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Forms.h"
#include "platform/qt/QtConvert.h"
#include "platform/ui/StdCtrls.h"

#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStylePainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolButton>

// Each peer joins one model control to one Qt widget: CreateWidget builds the widget and connects
// its signals, and Apply writes one kind of model change into it. User actions go the other way,
// through Safe into the control. Signal handlers leave at once while Applying() holds, so a peer's
// own writes to its widget do not come back as user input. Code that goes on after calling the
// control holds it in a TWeak, and checks it and PeerOf again before a refresh. Drags between
// controls share one record, which BeginControlDrag fills, ControlDragSource reads and
// EndControlDrag clears. RegisterStdQtPeers ties the control classes to their peers.
QString MemoWidgetText(const QString &modelText, const QString &shown)
{
    QString t = modelText;
    // The widget's text has LF breaks, so the model's text must be brought to the same form before
    // the two are compared.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The line break the user just typed at the end stays; one the lines' text ends with is not shown.
    if (t == shown) return t;
    // One break goes, not all of them: "a\r\nb\r\n" shows as "a\nb", while "a\n\n" keeps its blank
    // last line as "a\n".
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t;
}

QStringList ComboItemTexts(TCustomComboBox *c)
{
    auto *db = dynamic_cast<TDBComboBox *>(c);
    // Any other combo box has no separate texts, so its items are shown as they stand.
    if (!db) return c->Items()->ToStringList();
    QStringList texts;
    // One text per item, in item order, so a row of the list is also the index that SelectItem and
    // ItemIndex work with.
    for (int i = 0; i < c->Items()->Count(); ++i) texts.append(db->ItemText(i));
    return texts;
}

namespace {

// Gives a horizontal side together with vertical centring. A caller that wants another vertical
// place has to mask that part off, as the label peer does. Values other than right and centre fall
// to the left.
Qt::Alignment toQtAlign(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// --- generic ---

class TGenericPeer : public TQtPeer {
public:
    using TQtPeer::TQtPeer;
    bool TakesMouseClicks() const override { return true; }

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new QWidget(parent); }
};

// --- label ---

class TLabelPeer : public TQtPeer {
public:
    TLabelPeer(TCustomLabel *c, TQtWindow *w) : TQtPeer(c, w) {}
    bool TakesMouseClicks() const override { return true; }
    // A one-line label set to the left needs its width only as far as its text reaches: a wide label under a short
    // text (an information line filled in later) makes no window wider.
    QSize LeastExtent() const override
    {
        // The base extent is the upper limit and the text can just lower it: a base width of 300
        // with a text of 80 gives 80, a base width of 60 with the same text stays 60. A wrapping
        // label keeps the base width, since its height depends on the width it gets.
        QSize extent = TQtPeer::LeastExtent();
        auto *l = qobject_cast<QLabel *>(Widget());
        if (l && !l->wordWrap() && (l->alignment() & Qt::AlignLeft))
            extent.setWidth(qMin(extent.width(), l->sizeHint().width()));
        return extent;
    }

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new QLabel(parent); }
    // Both a new caption and new bounds can leave a label that has text but no size, so both end
    // in fitUnsized. The base sets the bounds first, so that the fitting works on the widget as
    // the model last placed it.
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TCustomLabel *>(Control());
        auto *l = static_cast<QLabel *>(Widget());
        switch (what) {
        case pcCaption:
            l->setText(StripMnemonic(c->Caption()));
            fitUnsized();
            break;
        case pcLayout:
            l->setWordWrap(c->WordWrap());
            // Takes the horizontal half of toQtAlign and sets its own vertical half: wrapped text
            // begins at the top, a single line sits in the middle.
            l->setAlignment((toQtAlign(c->Alignment()) & Qt::AlignHorizontal_Mask) |
                            (c->WordWrap() ? Qt::AlignTop : Qt::AlignVCenter));
            break;
        case pcColor:
            // For a transparent label the colour stops here and is not handed to the base.
            if (!c->Transparent()) TQtPeer::Apply(what);
            break;
        case pcBounds:
            TQtPeer::Apply(what);
            fitUnsized();
            break;
        default:
            TQtPeer::Apply(what);
        }
    }

private:
    // A label that sizes itself (AutoSize, as labels are unless told) and was given a text but no width or height
    // takes its text's size in that direction: a label declared with a caption alone is seen.
    void fitUnsized()
    {
        auto *c = static_cast<TCustomLabel *>(Control());
        auto *l = static_cast<QLabel *>(Widget());
        // The guard comes first because SetBounds below may lead back here through pcBounds. A
        // blank caption is not fitted, so an empty label keeps its zero size until a text arrives.
        if (m_fitting || !c->AutoSize() || l->text().trimmed().isEmpty()) return;
        // Once both sides are set, by the program or by an earlier fit, later captions no longer
        // change the size here.
        if (c->Width() > 0 && c->Height() > 0) return;
        const QSize hint = l->sizeHint();
        m_fitting = true;
        // Just the missing side is filled in: a label 0 wide and 17 high whose text needs 80 by 13
        // becomes 80 by 17.
        c->SetBounds(c->Left(), c->Top(), c->Width() > 0 ? c->Width() : hint.width(),
                     c->Height() > 0 ? c->Height() : hint.height());
        m_fitting = false;
    }
    // True while fitUnsized is setting the control's bounds, so that a nested call returns at
    // once.
    bool m_fitting = false;
};

// The click goes to the model's Click, and the resulting State is then written back over whatever
// Qt has already switched the box to. The model thus decides the new state, also when it turns the
// click down.
class TCheckBoxPeer : public TQtPeer {
public:
    TCheckBoxPeer(TCustomCheckBox *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *b = new QCheckBox(parent);
        // Needed to show cbGrayed. It also lets a user's click step Qt into the partial state,
        // which the handler below then overwrites with the model's state.
        b->setTristate(true);
        QObject::connect(b, &QCheckBox::clicked, this, [this] {
            if (Applying()) return;
            // Click can run program code that destroys the control or gives it another peer, so
            // the refresh afterwards depends on this weak reference.
            TWeak<TControl> c(Control());
            Safe([&] { c->Click(); });
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcChecked);   // the model's state, not Qt's
        });
        return b;
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TCustomCheckBox *>(Control());
        auto *b = static_cast<QCheckBox *>(Widget());
        switch (what) {
        case pcCaption:
            b->setText(c->Caption());
            break;
        // The three changes end in the same step, which reads State() because a checked flag alone
        // could not tell grayed from unchecked.
        case pcChecked:
        case pcState:
        case pcValue:
            b->setCheckState(c->State() == cbChecked      ? Qt::Checked
                                 : c->State() == cbGrayed ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
};

class TRadioButtonPeer : public TQtPeer {
public:
    TRadioButtonPeer(TRadioButton *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *b = new QRadioButton(parent);
        b->setAutoExclusive(false);   // the model unchecks the siblings
        QObject::connect(b, &QRadioButton::clicked, this, [this] {
            if (Applying()) return;
            TWeak<TControl> c(Control());
            Safe([&] { c->Click(); });
            // Without Qt's auto-exclusion, a click on a button that is already checked unchecks it
            // in the widget. Writing the model's Checked back sets it on again.
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcChecked);
        });
        return b;
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TRadioButton *>(Control());
        auto *b = static_cast<QRadioButton *>(Widget());
        switch (what) {
        case pcCaption:
            b->setText(c->Caption());
            break;
        case pcChecked:
            b->setChecked(c->Checked());
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
};

// --- combo box ---

class TModelComboBox : public QComboBox {
public:
    TModelComboBox(QWidget *parent, TQtPeer *peer) : QComboBox(parent), m_peer(peer) {}
    // DropDown runs before the list opens, so items it adds or changes are there when the list
    // appears. If it destroyed the control or gave it another peer, the popup stays closed.
    void showPopup() override
    {
        TWeak<TControl> c(m_peer->Control());
        if (c) m_peer->Safe([&] { static_cast<TCustomComboBox *>(c.get())->DropDown(); });
        if (c && PeerOf(c.get()) == m_peer) QComboBox::showPopup();
    }
    // The list is closed first, so CloseUp runs with the popup already gone.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // A peer going away hides its box as its window or control is destroyed: the control is told nothing.
        TControl *control = m_peer->Control();
        if (!control || PeerOf(control) != m_peer) return;
        TWeak<TControl> c(control);
        if (c) m_peer->Safe([&] { static_cast<TCustomComboBox *>(c.get())->CloseUp(); });
    }

private:
    // Borrowed, not owned. The control is looked up through it each time instead of being kept
    // here.
    TQtPeer *m_peer;
};

class TComboPeer : public TQtPeer {
public:
    TComboPeer(TCustomComboBox *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *b = new TModelComboBox(parent, this);
        // Qt sends activated for a choice by the user, also when the same item is chosen again,
        // and not for setCurrentIndex. Choosing the current item anew therefore still reaches
        // SelectItem.
        QObject::connect(b, &QComboBox::activated, this, [this](int index) {
            if (Applying()) return;
            TWeak<TControl> c(Control());
            Safe([&] { static_cast<TCustomComboBox *>(c.get())->SelectItem(index); });
            // The model may have kept another item than the one clicked, so its own index is shown
            // again.
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcItemIndex);
        });
        return b;
    }
    // A combo box has a line edit just while it is editable, and gets a new one when it becomes
    // editable again. The property marks a line edit that is already connected: pcState and
    // pcReadOnly come here repeatedly, and a second connection would send each typed text to
    // TypeText twice.
    void connectTyping(QComboBox *b)
    {
        if (!b->lineEdit() || b->lineEdit()->property("corvanTyping").toBool()) return;
        b->lineEdit()->setProperty("corvanTyping", true);
        QObject::connect(b->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
            if (Applying()) return;
            TControl *c = Control();
            Safe([&] { static_cast<TCustomComboBox *>(c)->TypeText(t); });
        });
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TCustomComboBox *>(Control());
        auto *b = static_cast<QComboBox *>(Widget());
        switch (what) {
        case pcItems: {
            b->clear();
            b->addItems(ComboItemTexts(c));
            // Filling an empty box makes Qt choose the first item, so the model's index is set
            // after the items, with -1 for none. The text comes last of all, because setting the
            // index overwrites the edit field, and the model's text need not be one of the items.
            b->setCurrentIndex(c->ItemIndex());
            if (b->isEditable()) b->setEditText(c->Text());
            break;
        }
        case pcState:
        case pcReadOnly: {
            // Just these two styles let the user type; in the others the box is a pure choice
            // list.
            const bool editable = c->Style() == csDropDown || c->Style() == csSimple;
            b->setEditable(editable);
            if (editable) {
                connectTyping(b);
                // The line edit exists only after setEditable(true), so connecting it and setting
                // it read-only have to follow that call.
                b->lineEdit()->setReadOnly(c->EffectiveReadOnly());
                b->setEditText(c->Text());
            }
            break;
        }
        case pcItemIndex:
        case pcCaption:
            b->setCurrentIndex(c->ItemIndex());
            // The text is written just when it differs, because setEditText would move the cursor
            // to the end while the user is typing in the middle.
            if (b->isEditable() && b->currentText() != c->Text()) b->setEditText(c->Text());
            break;
        case pcSelection:
            // A box that is not editable has no line edit and so no selection to show.
            if (b->lineEdit()) b->lineEdit()->setSelection(c->SelStart(), c->SelLength());
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
};

// --- list boxes ---

// A list whose items the model lets be dragged: the drag carries the item for the drop target (ControlDragSource).
// A list that reorders by dragging follows the mouse itself: each item the mouse reaches with its button down
// after a press on an item goes to the model's ItemDragOver, until the model ends the drag or the button is let go.
class TDragListWidget : public QListWidget {
public:
    TDragListWidget(QWidget *parent, TQtPeer *peer) : QListWidget(parent), m_peer(peer) {}

protected:
    // Null when the control is gone or is no list box; the handlers below test for that.
    TCustomListBox *listBox() const { return dynamic_cast<TCustomListBox *>(m_peer->Control()); }
    void startDrag(Qt::DropActions) override
    {
        auto *lb = listBox();
        const int row = currentRow();
        // Without a current row there is nothing to carry, and a list that does not allow
        // DragItems starts no drag even if Qt asks for one.
        if (!lb || !lb->DragItems() || row < 0) return;
        auto *drag = new QDrag(this);
        drag->setMimeData(BeginControlDrag(lb, row));
        // exec returns when the drag is over, dropped or given up. During it the target can find
        // the source through ControlDragSource, and EndControlDrag clears the record only after
        // the drop has been handled.
        drag->exec(Qt::CopyAction);
        EndControlDrag();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        auto *lb = listBox();
        // A press beside the items gives an invalid index, whose row is -1, so it starts no
        // reordering; nor does another button, or a list without DragReorder.
        m_reorderFrom =
            lb && lb->DragReorder() && e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()).row() : -1;
        QListWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        auto *lb = listBox();
        if (!lb || !lb->DragReorder() || !(e->buttons() & Qt::LeftButton)) {
            QListWidget::mouseMoveEvent(e);
            return;
        }
        // The view's own selection by dragging stays off: the model says where the dragged item stands.
        if (m_reorderFrom < 0) return;
        const int to = indexAt(e->position().toPoint()).row();
        // Moves within the same item are not reported, so the model hears of each change of row
        // once.
        if (to == m_reorderFrom) return;
        const int from = m_reorderFrom;
        bool going = false;
        // Past the last item the row is -1, and the model is told that too.
        m_peer->Safe([&] { going = lb->ItemDragOver(from, to); });
        // The item is taken to stand where the model let it go: pressed on row 2 and moved to row
        // 3 it reports (2, 3), and the next step is (3, 4). A false answer ends the reordering
        // until the next press.
        m_reorderFrom = going ? to : -1;
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_reorderFrom = -1;
        QListWidget::mouseReleaseEvent(e);
    }

private:
    TQtPeer *m_peer;
    int m_reorderFrom = -1;   // the dragged item's row, -1 outside a reordering drag
};

// Draws the items as the model's OnGetItemLook says: on their own background, or as a separator line.
class TListItemDelegate : public QStyledItemDelegate {
public:
    TListItemDelegate(QObject *parent, TQtPeer *peer) : QStyledItemDelegate(parent), m_peer(peer) {}
    // Separators are drawn by hand here. Other items go to the base, whose paint calls
    // initStyleOption below, and there they get their colour and picture.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TListItemLook look = lookOf(index.row());
        if (!look.Separator) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The view draws its items with one painter, so the pen set here must not reach the next
        // item.
        painter->save();
        if (look.Color != clDefault) painter->fillRect(option.rect, qtconv::ToQColor(look.Color));
        painter->setPen(QPen(Qt::black, 1));
        // The line runs through the middle of the row, 14 pixels in from both ends: a row with its
        // top at 40 and a height of 20 has it at 50.
        const int y = option.rect.top() + option.rect.height() / 2;
        painter->drawLine(option.rect.left() + 14, y, option.rect.right() - 14, y);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base fills in the option from the item first; the model's look then replaces parts
        // of it, which the base would otherwise overwrite.
        QStyledItemDelegate::initStyleOption(option, index);
        const TListItemLook look = lookOf(index.row());
        if (look.Color != clDefault) option->backgroundBrush = qtconv::ToQColor(look.Color);
        // The item's picture beside its text.
        if (look.Images && look.Images->HasImage(look.ImageIndex)) {
            const QPixmap picture = ImageListPixmap(*look.Images, look.ImageIndex);
            option->icon = QIcon(picture);
            // The picture's own size is given, so the style does not squeeze it into its usual
            // icon size.
            option->decorationSize = picture.size();
            // Without this flag the style neither leaves room for the icon nor draws it.
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }

private:
    // Asked anew on each painting, and for an ordinary item both by paint and by initStyleOption.
    // ItemLook should therefore be quick and give the same answer each time.
    TListItemLook lookOf(int row) const
    {
        auto *lb = dynamic_cast<TCustomListBox *>(m_peer->Control());
        if (!lb) return TListItemLook();
        try {
            return lb->ItemLook(row);
        } catch (const std::exception &) {
            return TListItemLook();   // a failing event draws the item plainly: painting raises nothing
        }
    }
    TQtPeer *m_peer;
};

class TListBoxPeer : public TQtPeer {
public:
    TListBoxPeer(TCustomListBox *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *l = new TDragListWidget(parent, this);
        // The list is the delegate's parent and so deletes it; setItemDelegate itself takes no
        // ownership.
        l->setItemDelegate(new TListItemDelegate(l, this));
        qtconv::KeepSelectionColours(l);
        QObject::connect(l, &QListWidget::itemClicked, this, [this, l](QListWidgetItem *item) {
            if (Applying()) return;
            // The row is read before the model is called, since ClickItem may lead to a refill
            // that deletes this item.
            const int row = l->row(item);
            TWeak<TControl> c(Control());
            Safe([&] { static_cast<TCustomListBox *>(c.get())->ClickItem(row); });
        });
        // The mouse reaches the list's viewport, not the list: its double click on an item is the control's.
        QObject::connect(l, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
            if (Applying() || !item) return;
            TWeak<TControl> c(Control());
            Safe([&] { c->DblClick(); });
        });
        // An item chosen by the keyboard (arrows, Home, End, typed letters) is chosen in the model as a click
        // chooses it; a press of the mouse is left to the click that follows it.
        QObject::connect(l, &QListWidget::currentRowChanged, this, [this](int row) {
            if (Applying() || row < 0 || QGuiApplication::mouseButtons() != Qt::NoButton) return;
            auto *lb = static_cast<TCustomListBox *>(Control());
            // A row the model already has is no new choice, so it raises no second click. With
            // MultiSelect, moving the current row is not the same as choosing an item.
            if (lb->MultiSelect() || row == lb->ItemIndex()) return;
            TWeak<TControl> c(lb);
            Safe([&] { static_cast<TCustomListBox *>(c.get())->ClickItem(row); });
        });
        // Qt sends this for any change to an item, its flags and selection data included, and so
        // also while Apply fills the list. The Applying() test keeps those changes from being
        // taken for ticks by the user.
        QObject::connect(l, &QListWidget::itemChanged, this, [this, l](QListWidgetItem *item) {
            if (Applying()) return;
            auto *clb = dynamic_cast<TCheckListBox *>(Control());
            if (!clb) return;
            const int row = l->row(item);
            TWeak<TControl> c(clb);
            Safe([&] { clb->ClickCheck(row); });
            // Qt has already switched the tick by itself. Refilling from the model shows the state
            // that ClickCheck really left.
            if (c && PeerOf(c.get()) == this) Changed(c.get(), pcItems);
        });
        return l;
    }
    // A press chooses the item at once for a drag (the click that would choose it never comes).
    void DragStarting(const QPoint &) override
    {
        auto *lb = static_cast<TCustomListBox *>(Control());
        auto *l = static_cast<QListWidget *>(Widget());
        const int row = l ? l->currentRow() : -1;
        // The press has already moved the widget's current row. If that row is the model's item as
        // well, dragging it raises no extra click.
        if (!lb || !l || row < 0 || lb->MultiSelect() || row == lb->ItemIndex()) return;
        TWeak<TControl> c(lb);
        Safe([&] { static_cast<TCustomListBox *>(c.get())->ClickItem(row); });
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TCustomListBox *>(Control());
        auto *l = static_cast<QListWidget *>(Widget());
        switch (what) {
        case pcItems:
        case pcChecked:
        case pcSelection:
        case pcItemIndex: {
            auto *clb = dynamic_cast<TCheckListBox *>(c);
            // The items are made anew when they changed or when the counts no longer agree.
            // Otherwise the existing rows are updated in place, which keeps the scroll position.
            if (l->count() != c->Items()->Count() || what == pcItems) {
                l->clear();
                for (int i = 0; i < c->Items()->Count(); ++i) l->addItem(c->Items()->Strings(i));
            }
            // This has to precede the loop: in single selection, selecting a row clears the
            // others, so of several selected items just the last would remain.
            l->setSelectionMode(c->MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
            for (int i = 0; i < l->count(); ++i) {
                QListWidgetItem *it = l->item(i);
                if (clb) {
                    // Without this flag the row would show its box but the user could not tick it.
                    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                    if (!clb->ItemEnabled(i)) it->setFlags(it->flags() & ~Qt::ItemIsEnabled);
                    const TCheckBoxState s = clb->State(i);
                    it->setCheckState(s == cbChecked      ? Qt::Checked
                                          : s == cbGrayed ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
                }
                // In single selection an ItemIndex of -1 matches no row, which deselects them all.
                it->setSelected(c->MultiSelect() ? c->Selected(i) : i == c->ItemIndex());
            }
            // NoUpdate moves the current row, where the keyboard goes on from, without touching
            // the selection just made. The range test keeps out -1 and an index the list does not
            // have.
            if (c->ItemIndex() >= 0 && c->ItemIndex() < l->count())
                l->setCurrentRow(c->ItemIndex(), QItemSelectionModel::NoUpdate);
            break;
        }
        case pcData:
            // The rows are painted on the viewport, not on the list itself. The repaint makes the
            // delegate ask for each visible item's look again.
            l->viewport()->update();
            break;
        case pcLayout:
            l->setDragEnabled(c->DragItems());
            // DragOnly lets items leave the list but takes no drop in it. Reordering does not need
            // Qt's dragging, since TDragListWidget follows the mouse for that.
            l->setDragDropMode(c->DragItems() ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
            TQtPeer::Apply(what);
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
};

// --- group boxes ---

class TGroupBoxPeer : public TQtPeer {
public:
    TGroupBoxPeer(TCustomControl *c, TQtWindow *w) : TQtPeer(c, w) {}
    // The area left for aligned children, below the caption line and 4 pixels in from the other
    // edges. With a font 16 high, a box of 200 by 100 gives an area of 192 by 76 starting at (4,
    // 20).
    QRect AlignArea() const override
    {
        QWidget *w = Widget();
        const int top = w->fontMetrics().height() + 4;
        return w->rect().adjusted(4, top, -4, -4);
    }

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new QGroupBox(parent); }
    void Apply(TPeerChange what) override
    {
        if (what == pcCaption)
            static_cast<QGroupBox *>(Widget())->setTitle(Control()->Caption());
        else
            TQtPeer::Apply(what);
    }
};

// Keeps one button per item, so a button's place in m_buttons is the item's index. New items or a
// new layout rebuild all the buttons; a new ItemIndex just sets their checks.
class TRadioGroupPeer : public TGroupBoxPeer {
public:
    TRadioGroupPeer(TCustomRadioGroup *c, TQtWindow *w) : TGroupBoxPeer(c, w) {}

protected:
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TCustomRadioGroup *>(Control());
        auto *g = static_cast<QGroupBox *>(Widget());
        switch (what) {
        case pcItems:
        case pcLayout:
            rebuild(c, g);
            break;
        case pcItemIndex:
        case pcValue:
            // The buttons do not exclude each other, so each is set explicitly. setChecked sends
            // no clicked signal, and nothing goes back to the model.
            for (int i = 0; i < m_buttons.size(); ++i) m_buttons[i]->setChecked(i == c->ItemIndex());
            break;
        default:
            TGroupBoxPeer::Apply(what);
        }
    }
    void rebuild(TCustomRadioGroup *c, QGroupBox *g)
    {
        // The old layout has to go first, as a widget that still has one does not accept another.
        // Deleting it leaves the buttons alive, since they are children of the group box, so they
        // are deleted one by one.
        delete g->layout();
        for (QRadioButton *b : std::as_const(m_buttons)) delete b;
        m_buttons.clear();
        auto *grid = new QGridLayout(g);
        // The group box keeps its caption's room out of its contents itself: the buttons take the rest.
        grid->setContentsMargins(8, 2, 8, 2);
        const int n = c->Items()->Count();
        const int cols = qMax(1, c->Columns());
        // Rounded up, so that the columns have room for all items: 7 items in 3 columns need (7 +
        // 2) / 3 = 3 rows.
        const int rows = (n + cols - 1) / cols;
        for (int i = 0; i < n; ++i) {
            auto *b = new QRadioButton(c->Items()->Strings(i), g);
            b->setAutoExclusive(false);
            b->setChecked(i == c->ItemIndex());
            // The index can be captured by value because new items bring new buttons, so an old
            // index does not outlive its list.
            QObject::connect(b, &QRadioButton::clicked, this, [this, i] {
                if (Applying()) return;
                TWeak<TControl> ctl(Control());
                Safe([&] { static_cast<TCustomRadioGroup *>(ctl.get())->SetItemIndex(i); });
                // The click has already switched this one button in Qt. Showing the model's index
                // again checks the right button and unchecks the rest, also when the model kept
                // its old item.
                if (ctl && PeerOf(ctl.get()) == this) Changed(ctl.get(), pcItemIndex);
            });
            // The columns are filled from top to bottom: with 3 rows, item 5 goes to row 5 % 3 = 2
            // and column 5 / 3 = 1.
            grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
            m_buttons.append(b);
        }
    }
    // The buttons belong to the group box as its children; rebuild must empty this list whenever
    // it deletes them.
    QList<QRadioButton *> m_buttons;
};

// --- panels ---

class TPanelFrame : public QFrame {
public:
    // Without accepting drops, the frame would get none of the drag events handled below.
    TPanelFrame(QWidget *parent, TQtPeer *peer) : QFrame(parent), m_peer(peer) { setAcceptDrops(true); }
    QString caption;
    Qt::Alignment align = Qt::AlignCenter;

protected:
    // A drag of the program's own over the panel: the model says whether it takes it there.
    bool takes(QDropEvent *e)
    {
        auto *panel = dynamic_cast<TCustomPanel *>(m_peer->Control());
        TControl *source = ControlDragSource(e->mimeData());
        // A drag that did not begin in BeginControlDrag, such as a file from the desktop, has no
        // source control and is refused.
        if (!panel || !source) return false;
        const QPoint at = e->position().toPoint();
        // Starts as a refusal, so a TakesDrop that does not finish leaves the drag refused.
        bool ok = false;
        m_peer->Safe([&] { ok = panel->TakesDrop(source, at.x(), at.y()); });
        return ok;
    }
    void dragEnterEvent(QDragEnterEvent *e) override { takes(e) ? e->acceptProposedAction() : e->ignore(); }
    // Asked again on each move, since the answer may depend on the position in the panel.
    void dragMoveEvent(QDragMoveEvent *e) override { takes(e) ? e->acceptProposedAction() : e->ignore(); }
    void dropEvent(QDropEvent *e) override
    {
        auto *panel = dynamic_cast<TCustomPanel *>(m_peer->Control());
        TControl *source = ControlDragSource(e->mimeData());
        if (!panel || !source) {
            e->ignore();
            return;
        }
        const QPoint at = e->position().toPoint();
        TWeak<TControl> c(panel);
        // The source still has its dragged item set at this point, because EndControlDrag runs
        // only after the drag's exec returns. The coordinates are relative to the panel's widget.
        m_peer->Safe([&] { static_cast<TCustomPanel *>(c.get())->DropFrom(source, at.x(), at.y()); });
        e->acceptProposedAction();
    }
    void paintEvent(QPaintEvent *e) override
    {
        // The frame is painted first so that the caption lies on top of it.
        QFrame::paintEvent(e);
        if (caption.isEmpty()) return;
        QPainter p(this);
        p.drawText(contentsRect().adjusted(4, 0, -4, 0), int(align), caption);
    }

private:
    TQtPeer *m_peer;
};

class TPanelPeer : public TQtPeer {
public:
    TPanelPeer(TCustomPanel *c, TQtWindow *w) : TQtPeer(c, w) {}
    bool TakesMouseClicks() const override { return true; }

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new TPanelFrame(parent, this); }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TCustomPanel *>(Control());
        auto *f = static_cast<TPanelFrame *>(Widget());
        switch (what) {
        case pcCaption:
            f->caption = c->Caption();
            f->update();
            break;
        case pcLayout:
            // One Qt frame stands for both bevels: it is drawn when either is set, and its shadow
            // follows the outer one.
            f->setFrameShape(c->BevelOuter() == bvNone && c->BevelInner() == bvNone ? QFrame::NoFrame : QFrame::Panel);
            f->setFrameShadow(c->BevelOuter() == bvLowered ? QFrame::Sunken : QFrame::Raised);
            f->align = toQtAlign(c->Alignment());
            f->update();
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
};

// A scroll box: a scroll area whose inner widget holds the children's widgets. The inner widget is as wide as the
// visible area (wider when the horizontal bar is allowed and the children reach further) and as high as the
// children reach, at least the visible height.
class TScrollBoxPeer : public TQtPeer {
public:
    TScrollBoxPeer(TScrollBox *c, TQtWindow *w) : TQtPeer(c, w) {}

    // The children's widgets go into the inner widget, not the scroll area, so that they move with
    // the scrolling.
    QWidget *ChildHost() const override { return m_content.data(); }
    // The box scrolls its own children: its container needs no room for them.
    QSize LeastSize() const override { return QSize(); }
    QSize WantedSize() const override { return QSize(); }

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *area = new QScrollArea(parent);
        // LayoutRest sets the inner widget's size itself; a resizable content would be fitted to
        // the view by Qt and work against it.
        area->setWidgetResizable(false);
        m_content = new QWidget;
        // The scroll area now owns the inner widget and deletes it, which is why m_content is a
        // QPointer that turns null by itself.
        area->setWidget(m_content);
        // The viewport also changes size when a scroll bar appears or goes, without the box itself
        // being resized. The filter catches this too and lays the children out again.
        area->viewport()->installEventFilter(this);
        // A control the focus goes to, by a key or by the program, is scrolled into the box's view.
        // (The box's widgets, not the peer, which may be gone before them.)
        QPointer<QScrollArea> shown(area);
        QPointer<QWidget> content(m_content);
        QObject::connect(qApp, &QApplication::focusChanged, area, [shown, content](QWidget *, QWidget *now) {
            // The signal comes for the whole application, so focus outside this box is ignored.
            // The control is shown with a margin of 8 pixels around it.
            if (shown && content && now && content->isAncestorOf(now)) shown->ensureWidgetVisible(now, 8, 8);
        });
        return area;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *area = static_cast<QScrollArea *>(Widget());
        if (area && watched == area->viewport() && event->type() == QEvent::Resize) LayoutChildren();
        return TQtPeer::eventFilter(watched, event);
    }
    void LayoutRest(const QRect &) override
    {
        auto *area = static_cast<QScrollArea *>(Widget());
        auto *box = static_cast<TScrollBox *>(Control());
        if (!area || !box || !m_content) return;
        const QSize view = area->viewport()->size();
        const int width = box->HorzScrollBarVisible() ? qMax(view.width(), box->ContentWidth()) : view.width();
        // With a view of 300 by 200 and children reaching to 450 by 120, the inner widget is 450
        // by 200 if the horizontal bar is allowed and 300 by 200 if not.
        const QSize wanted(width, qMax(view.height(), box->ContentHeight()));
        // Laying out the children below may lead back here; with the size already right, this
        // return ends the round.
        if (m_content->size() == wanted) return;
        m_content->resize(wanted);
        LayoutChildren();   // the aligned children take the new size
    }
    void Apply(TPeerChange what) override
    {
        auto *area = static_cast<QScrollArea *>(Widget());
        auto *box = static_cast<TScrollBox *>(Control());
        switch (what) {
        case pcLayout:
            area->setFrameShape(box->Bordered() ? QFrame::StyledPanel : QFrame::NoFrame);
            area->setHorizontalScrollBarPolicy(box->HorzScrollBarVisible() ? Qt::ScrollBarAsNeeded
                                                                           : Qt::ScrollBarAlwaysOff);
            LayoutChildren();
            TQtPeer::Apply(what);
            break;
        default:
            TQtPeer::Apply(what);
        }
    }

private:
    QPointer<QWidget> m_content;
};

// The captioned panel: a caption bar with the min/max button; collapsed across a left/right alignment it
// shows its caption upright on its left side.
class TAdvPanelFrame : public QFrame {
public:
    TAdvPanelFrame(QWidget *parent, TQtPeer *peer) : QFrame(parent), m_peer(peer)
    {
        setFrameShape(QFrame::StyledPanel);
        button = new QToolButton(this);
        button->setAutoRaise(true);
        // The button just changes the model's Collapsed. The frame's look follows when the change
        // comes back through Apply as pcCollapsed.
        QObject::connect(button, &QToolButton::clicked, this, [this] {
            TWeak<TControl> c(m_peer->Control());
            if (auto *p = dynamic_cast<TAdvPanel *>(c.get())) m_peer->Safe([p] { p->SetCollapsed(!p->Collapsed()); });
        });
    }
    QString caption;
    int captionHeight = 20;
    bool captionVisible = true;
    bool vertical = false;
    QColor captionColor;
    QFont captionFont;
    QToolButton *button;

    // The one place that says where the bar lies: painting, clicks and the button's position all
    // use it. It is empty when the bar is hidden, so no click can hit it. Upright, captionHeight
    // is the bar's width.
    QRect captionRect() const
    {
        if (!captionVisible) return QRect();
        return vertical ? QRect(0, 0, captionHeight, height()) : QRect(0, 0, width(), captionHeight);
    }
    void relayout()
    {
        const QRect r = captionRect();
        button->setVisible(captionVisible);
        // The button is a square a little smaller than the bar, but at least 12 pixels: a bar 20
        // high gives 16. In a panel 200 wide it then stands at x = 199 - 16 - 2 = 181 and y = 2.
        const int s = qMax(12, captionHeight - 4);
        if (vertical)
            button->setGeometry(r.left() + (r.width() - s) / 2, 2, s, s);
        else
            button->setGeometry(r.right() - s - 2, r.top() + (r.height() - s) / 2, s, s);
        update();
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QFrame::paintEvent(e);
        if (!captionVisible) return;
        QPainter p(this);
        const QRect r = captionRect();
        // While no valid captionColor is set, the palette's highlight colour is used.
        p.fillRect(r, captionColor.isValid() ? captionColor : palette().color(QPalette::Highlight));
        p.setPen(Qt::white);
        p.setFont(captionFont);
        if (vertical) {
            p.save();
            // The origin moves to where the text's baseline begins, near the foot of the bar, and
            // the turn by -90 degrees makes the text run upwards. Half the ascent is added to
            // centre the letters: a bar 20 wide with an ascent of 12 puts the baseline at x = 10 +
            // 6 - 1 = 15.
            p.translate(r.left() + r.width() / 2 + p.fontMetrics().ascent() / 2 - 1, r.bottom() - 4);
            p.rotate(-90);
            p.drawText(QPoint(0, 0), caption);
            p.restore();
        } else {
            // The right end stays free over the width of captionHeight, where relayout puts the
            // button.
            p.drawText(r.adjusted(6, 0, -captionHeight, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // A press on the bar ends here as a CaptionClick; presses elsewhere get the frame's usual
        // handling.
        if (captionRect().contains(e->position().toPoint())) {
            TWeak<TControl> c(m_peer->Control());
            if (auto *p = dynamic_cast<TAdvPanel *>(c.get())) m_peer->Safe([p] { p->CaptionClick(); });
            return;
        }
        QFrame::mousePressEvent(e);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QFrame::resizeEvent(e);
        // The button's place depends on the panel's width, so it is worked out again on each
        // resize.
        relayout();
    }

private:
    TQtPeer *m_peer;
};

// Simple HTML of a caption bar as plain text.
QString plainCaption(const QString &html)
{
    QString s = html;
    // Whatever stands between "<" and the next ">" is removed: "<b>Filter</b> " becomes "Filter".
    // Entities such as "&amp;" stay as they are written. Being static, the expression is compiled
    // once.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    s.remove(tags);
    return s.trimmed();
}

class TAdvPanelPeer : public TQtPeer {
public:
    TAdvPanelPeer(TAdvPanel *c, TQtWindow *w) : TQtPeer(c, w) {}
    // The area for aligned children: none while collapsed, otherwise the frame's contents below
    // the caption bar. Moving the top leaves the bottom in place, so a contents top of 1 with a
    // bar of 20 starts the children at 21.
    QRect AlignArea() const override
    {
        auto *f = static_cast<TAdvPanelFrame *>(Widget());
        auto *c = static_cast<TAdvPanel *>(Control());
        if (c && c->Collapsed()) return QRect();
        QRect r = f->contentsRect();
        if (f->captionVisible) r.setTop(r.top() + f->captionHeight);
        return r;
    }
    // Collapsing hides the children's widgets but leaves their own Visible alone, so expanding
    // brings back just those that were visible before.
    bool ChildShown(TControl *child) const override
    {
        auto *c = static_cast<TAdvPanel *>(Control());
        return child->Visible() && !(c && c->Collapsed());
    }

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new TAdvPanelFrame(parent, this); }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TAdvPanel *>(Control());
        auto *f = static_cast<TAdvPanelFrame *>(Widget());
        switch (what) {
        // These changes share one branch because the bar's look mixes them: whether it stands
        // upright, for example, depends on both Collapsed and Align.
        case pcCaption:
        case pcLayout:
        case pcCollapsed:
        case pcFont:
        case pcAlign:
            // CaptionText goes before the plain Caption, which is used when CaptionText is empty.
            f->caption = plainCaption(c->CaptionText().isEmpty() ? c->Caption() : c->CaptionText());
            f->captionHeight = c->CaptionHeight();
            f->captionVisible = c->CaptionVisible();
            f->vertical = c->Collapsed() && (c->Align() == alLeft || c->Align() == alRight);
            f->captionFont = qtconv::ToQFont(c->CaptionFont(), f->font());
            f->button->setText(c->Collapsed() ? QStringLiteral("+") : QStringLiteral("−"));
            f->button->setVisible(c->CaptionVisible() && c->MinMaxButton());
            f->relayout();
            if (what == pcFont || what == pcAlign) TQtPeer::Apply(what);
            // AlignArea and ChildShown give other answers now, so the children have to be placed
            // again. The frame's fields must be up to date before this, as AlignArea reads them.
            if (what == pcCollapsed || what == pcLayout) LayoutChildren();
            break;
        case pcColor: {
            TQtPeer::Apply(what);
            break;
        }
        default:
            TQtPeer::Apply(what);
        }
    }
};

// --- splitter ---

class TSplitterWidget : public QWidget {
public:
    TSplitterWidget(QWidget *parent, TQtPeer *peer) : QWidget(parent), m_peer(peer) {}

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Screen coordinates, because the splitter itself moves while it is dragged; positions
        // relative to the widget would shift along with it.
        m_last = e->globalPosition().toPoint();
        m_down = true;
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_down = false; }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!m_down) return;
        auto *s = dynamic_cast<TSplitter *>(m_peer->Control());
        if (!s) return;
        const QPoint p = e->globalPosition().toPoint();
        // A splitter aligned to the top or bottom is a horizontal bar and moves up and down;
        // others move sideways.
        const bool horizontal = s->Align() == alTop || s->Align() == alBottom;
        const int delta = horizontal ? p.y() - m_last.y() : p.x() - m_last.x();
        // Moved on before the model is told, so each Drag gets the step since the last event and
        // not the whole way: positions 100, 104 and 110 give 4 and then 6.
        m_last = p;
        if (delta) m_peer->Safe([s, delta] { s->Drag(delta); });
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Mid));
    }

private:
    TQtPeer *m_peer;
    QPoint m_last;
    bool m_down = false;
};

class TSplitterPeer : public TQtPeer {
public:
    TSplitterPeer(TSplitter *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new TSplitterWidget(parent, this); }
    void Apply(TPeerChange what) override
    {
        if (what == pcAlign || what == pcCaption) {
            const TAlign a = Control()->Align();
            // The cursor shows the direction in which mouseMoveEvent measures the drag, so the two
            // tests of the alignment must agree.
            Widget()->setCursor(a == alTop || a == alBottom ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        }
        TQtPeer::Apply(what);
    }
};

// --- image and bevel ---

class TImagePeer : public TQtPeer {
public:
    TImagePeer(TImage *c, TQtWindow *w) : TQtPeer(c, w) {}
    bool TakesMouseClicks() const override { return true; }

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new QLabel(parent); }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TImage *>(Control());
        auto *l = static_cast<QLabel *>(Widget());
        switch (what) {
        case pcImage:
        case pcLayout: {
            QPixmap px;
            // The picture held by the control goes first; the file is read just when that data is
            // empty or cannot be decoded.
            if (!px.loadFromData(c->PictureData()) && !c->PictureFile().isEmpty()) px.load(c->PictureFile());
            // The label stretches a picture without regard to its proportions, so this is left on
            // only when they need not be kept.
            l->setScaledContents(c->Stretch() && !c->Proportional());
            // To keep the proportions, the picture is scaled here: one of 400 by 200 in a control
            // of 100 by 100 becomes 100 by 50. An empty picture or a control without a size has
            // nothing to scale.
            if (c->Stretch() && c->Proportional() && !px.isNull() && c->Width() > 0 && c->Height() > 0)
                px = px.scaled(c->Width(), c->Height(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            l->setPixmap(px);
            l->setAlignment(c->Center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
            break;
        }
        default:
            TQtPeer::Apply(what);
        }
    }
};

// A shape draws itself from the model's properties.
class TShapeWidget : public QWidget {
public:
    TShapeWidget(QWidget *parent, TQtPeer *peer) : QWidget(parent), m_peer(peer) {}

protected:
    // Reads the model's properties at each painting and stores none of them, so for a changed
    // property the peer just has to ask for a repaint.
    void paintEvent(QPaintEvent *) override
    {
        auto *c = dynamic_cast<TShape *>(m_peer->Control());
        if (!c) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int pw = c->PenWidth();
        // In Qt a pen of width 0 still draws a line one pixel wide, so no outline needs NoPen.
        p.setPen(pw > 0 ? QPen(qtconv::ToQColor(c->PenColor()), pw) : QPen(Qt::NoPen));
        p.setBrush(qtconv::ToQColor(c->BrushColor()));
        // A pen is drawn centred on the outline, so half its width is taken off each side to keep
        // it within the widget: a pen of 4 on 100 by 60 leaves 96 by 56 at (2, 2).
        QRectF r = QRectF(rect()).adjusted(pw / 2.0, pw / 2.0, -pw / 2.0, -pw / 2.0);
        const TShapeType kind = c->Shape();
        if (kind == stSquare || kind == stRoundSquare || kind == stCircle) {
            const qreal side = qMin(r.width(), r.height());
            // The largest square that fits, centred: from 96 by 56 at (2, 2) comes a square of 56
            // at (22, 2).
            r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        }
        switch (kind) {
        case stRoundRect:
        case stRoundSquare: {
            // A quarter of the shorter side, so the corners grow with the shape: a side of 56
            // gives a radius of 14.
            const qreal radius = qMin(r.width(), r.height()) / 4;
            p.drawRoundedRect(r, radius, radius);
            break;
        }
        case stEllipse:
        case stCircle:
            p.drawEllipse(r);
            break;
        default:
            p.drawRect(r);
            break;
        }
    }

private:
    TQtPeer *m_peer;
};

class TShapePeer : public TQtPeer {
public:
    TShapePeer(TShape *c, TQtWindow *w) : TQtPeer(c, w) {}
    bool TakesMouseClicks() const override { return true; }

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new TShapeWidget(parent, this); }
    void Apply(TPeerChange what) override
    {
        if (what == pcLayout)
            Widget()->update();
        else
            TQtPeer::Apply(what);
    }
};

class TBevelPeer : public TQtPeer {
public:
    TBevelPeer(TBevel *c, TQtWindow *w) : TQtPeer(c, w) {}
    bool TakesMouseClicks() const override { return true; }

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *f = new QFrame(parent);
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
};

}   // namespace

// --- edits ---

TCustomEdit *TQtEditPeer::Edit() const
{
    return static_cast<TCustomEdit *>(Control());
}
QLineEdit *TQtEditPeer::LineEdit() const
{
    return static_cast<QLineEdit *>(Widget());
}

QWidget *TQtEditPeer::CreateWidget(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    // textEdited comes for the user's changes and not for setText, so writing the model's text
    // into the field does not send it back.
    QObject::connect(e, &QLineEdit::textEdited, this, [this, e](const QString &t) {
        if (Applying()) return;
        TWeak<TControl> c(Control());
        Safe([&] { static_cast<TCustomEdit *>(c.get())->SetText(t); });
        // A refused change (a dataset that cannot be edited) shows the model's text again.
        if (c && PeerOf(c.get()) == this && static_cast<TCustomEdit *>(c.get())->Text() != e->text()) {
            // Marks the write as the peer's own while the refused text is replaced.
            TQtApplying a(m_applying);
            e->setText(static_cast<TCustomEdit *>(c.get())->Text());
        }
    });
    return e;
}

void TQtEditPeer::Apply(TPeerChange what)
{
    TCustomEdit *c = Edit();
    QLineEdit *e = LineEdit();
    switch (what) {
    case pcCaption:
        // An equal text is left alone: setText would move the cursor to the end, which would
        // disturb typing in the middle when the model's change comes back here.
        if (e->text() != c->Text()) e->setText(c->Text());
        break;
    case pcReadOnly:
    case pcState:
        e->setReadOnly(c->EffectiveReadOnly());
        // A MaxLength of 0 or less means no limit in the model; 32767 is the limit a QLineEdit has
        // by default.
        e->setMaxLength(c->MaxLength() > 0 ? c->MaxLength() : 32767);
        // Any PasswordChar turns masking on. Which character is shown is up to Qt's style.
        e->setEchoMode(c->PasswordChar().isNull() ? QLineEdit::Normal : QLineEdit::Password);
        break;
    case pcSelection:
        e->setSelection(c->SelStart(), c->SelLength());
        break;
    default:
        TQtPeer::Apply(what);
    }
}

TCustomMemo *TQtMemoPeer::Memo() const
{
    return static_cast<TCustomMemo *>(Control());
}

QWidget *TQtMemoPeer::CreateWidget(QWidget *parent)
{
    auto *e = new QPlainTextEdit(parent);
    // Unlike a line edit's textEdited, textChanged also comes after setPlainText. The Applying()
    // test in TextEdited is thus what keeps the model's own text from being written back to it.
    QObject::connect(e, &QPlainTextEdit::textChanged, this, [this] { TextEdited(); });
    return e;
}

void TQtMemoPeer::TextEdited()
{
    if (Applying()) return;
    TWeak<TControl> c(Control());
    QString t = WidgetText();
    // The reverse of what MemoWidgetText does: the model gets CRLF breaks, so "a\nb" is stored as
    // "a\r\nb".
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    Safe([&] { static_cast<TCustomMemo *>(c.get())->SetText(t); });
}

// Apply and TextEdited reach the editor through this method and the three setters below, which
// rely on the QPlainTextEdit made by CreateWidget. The scrolling code needs no more than a
// QAbstractScrollArea.
QString TQtMemoPeer::WidgetText() const
{
    return static_cast<QPlainTextEdit *>(Widget())->toPlainText();
}
void TQtMemoPeer::SetWidgetText(const QString &text)
{
    static_cast<QPlainTextEdit *>(Widget())->setPlainText(text);
}
void TQtMemoPeer::SetWidgetReadOnly(bool readOnly)
{
    static_cast<QPlainTextEdit *>(Widget())->setReadOnly(readOnly);
}
void TQtMemoPeer::SetWidgetWordWrap(bool wrap)
{
    static_cast<QPlainTextEdit *>(Widget())->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth
                                                                  : QPlainTextEdit::NoWrap);
}

// A memo the user cannot type in is treated as a log that stays at its newest line. In one that
// can be edited, new text must not pull the view away from where the user is working.
bool TQtMemoPeer::followsEnd() const
{
    TCustomMemo *c = Memo();
    return c && (c->EffectiveReadOnly() || !c->Enabled());
}

void TQtMemoPeer::keepEndInView()
{
    auto *area = qobject_cast<QAbstractScrollArea *>(Widget());
    if (!area) return;
    QScrollBar *bar = area->verticalScrollBar();
    // The signals are connected on the first call only; this method runs after each new text, and
    // repeated connections would pile up.
    if (!m_scrollWatched) {
        m_scrollWatched = true;
        // The text is laid out later than it is set: the end is taken again whenever the range grows.
        QObject::connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
            if (m_atEnd && followsEnd()) bar->setValue(max);
        });
        QObject::connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int) {
            // The user scrolls: the log follows again once the user is back at the end.
            QTimer::singleShot(0, this, [this, bar] { m_atEnd = bar->value() >= bar->maximum(); });
        });
    }
    // Covers the range as it is now; if the layout makes it grow later, the connection above moves
    // the bar again.
    if (m_atEnd && followsEnd()) bar->setValue(bar->maximum());
}

void TQtMemoPeer::Apply(TPeerChange what)
{
    TCustomMemo *c = Memo();
    switch (what) {
    case pcCaption:
    case pcItems: {
        const QString shown = WidgetText();
        const QString t = MemoWidgetText(c->Text(), shown);
        // An unchanged text is not set again, as that would lose the cursor and the undo steps.
        // When the user types a break after "a", the model holds "a\r\n", MemoWidgetText gives
        // back "a\n" as shown, and nothing is written.
        if (shown != t) {
            SetWidgetText(t);
            keepEndInView();
        }
        break;
    }
    case pcEnabled: {
        // Disabled, the text cannot be edited or clicked; the scroll bars still move it.
        auto *area = qobject_cast<QAbstractScrollArea *>(Widget());
        if (!area) {
            TQtPeer::Apply(what);
            break;
        }
        // The base is left out here: disabling the whole area would disable its scroll bars too.
        // As the area stays enabled and can still get keys, the text also has to be made
        // read-only.
        area->setEnabled(true);
        area->viewport()->setEnabled(c->Enabled());
        SetWidgetReadOnly(c->EffectiveReadOnly() || !c->Enabled());
        keepEndInView();
        break;
    }
    case pcReadOnly:
        // The same condition as for pcEnabled, so that neither change undoes the other: a disabled
        // memo stays read-only when just its ReadOnly is switched off.
        SetWidgetReadOnly(c->EffectiveReadOnly() || !c->Enabled());
        break;
    case pcLayout:
        SetWidgetWordWrap(c->WordWrap());
        break;
    default:
        TQtPeer::Apply(what);
    }
}

// --- buttons ---

QPushButton *TQtButtonPeer::Button() const
{
    return static_cast<QPushButton *>(Widget());
}

namespace {
// A push button whose caption may take several lines (the model's WordWrap): broken at the words (within a word
// too long for a line), and the last line that fits ends in "…" when the caption needs more lines than the button
// has room for.
class TWrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    bool wrap = false;
    // The caption without mnemonic marks, set by TQtButtonPeer::Apply and used for wrapped
    // painting; one-line painting uses the widget's own text.
    QString caption;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        if (!wrap) return paintOneLine(e);
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The style draws the button without its text, and the lines are drawn over it afterwards.
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 2, -2, -2);
        const QStringList text = WrappedCaptionLines(caption, font(), area.width(), area.height());
        p.setFont(font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // The lines are already broken to fit, so they are drawn with no further wrapping.
        p.drawText(area, Qt::AlignCenter, text.join(QLatin1Char('\n')));
    }

private:
    // A caption the style's padding leaves too little room for is drawn over the padding, picture first.
    void paintOneLine(QPaintEvent *e)
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        // A caption that fits within the style's padding is left to Qt, which gives the native
        // look. The drawing by hand below is for captions that do not.
        if (option.text.isEmpty() || ButtonCaptionWidth(this) <= contents.width()) return QPushButton::paintEvent(e);
        QStylePainter p(this);
        option.text.clear();
        option.icon = QIcon();
        p.drawControl(QStyle::CE_PushButton, option);
        // The 3 pixels at each side make this area as wide as ButtonCaptionRoom says; the two must
        // be changed together.
        QRect area = rect().adjusted(3, 1, -3, -1);
        const int room = ButtonCaptionRoom(this);
        const int need = ButtonCaptionWidth(this);
        // The caption and its picture centred together in the room.
        if (need < room) area.adjust((room - need) / 2, 0, -(room - need) / 2, 0);
        if (!icon().isNull()) {
            const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
            const QPixmap pm = icon().pixmap(iconSize(), devicePixelRatio(), mode);
            p.drawPixmap(area.left(), area.top() + (area.height() - iconSize().height()) / 2, pm);
            // The gap of 4 pixels is the one that ButtonCaptionWidth counts for a picture.
            area.setLeft(area.left() + iconSize().width() + 4);
        }
        p.setFont(font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(area, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
};
}   // namespace

int ButtonCaptionWidth(const QPushButton *button)
{
    QString text = button->text();
    // A doubled "&" is a real ampersand and a single one just marks the mnemonic. The real ones
    // are hidden behind a control character while the marks are removed: "Save && &Exit" is
    // measured as "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    int width = button->fontMetrics().horizontalAdvance(text);
    if (!button->icon().isNull()) width += button->iconSize().width() + 4;
    return width;
}

int ButtonCaptionRoom(const QPushButton *button)
{
    // The width less the 3 pixels that paintOneLine leaves free at each side.
    return button->width() - 6;
}

// Tells whether the caption can be read in full at the button's present size; a blank one can. The
// wrapped case works out the same area, with the same inset of 2 pixels, as TWrapButton's
// painting, so a change to one has to be made in the other.
bool ButtonCaptionWhole(const QPushButton *button, bool wrapped)
{
    if (button->text().trimmed().isEmpty()) return true;
    if (!wrapped) return ButtonCaptionWidth(button) <= ButtonCaptionRoom(button);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text.clear();
    const QRect area =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).adjusted(2, 2, -2, -2);
    const QStringList lines =
        WrappedCaptionLines(StripMnemonic(button->text()), button->font(), area.width(), area.height());
    return !lines.isEmpty() && !lines.last().endsWith(QChar(0x2026));
}

QStringList WrappedCaptionLines(const QString &text, const QFont &font, int width, int height)
{
    QStringList out;
    if (width <= 0) return out;
    const QFontMetrics metrics(font);
    // At least one line is given even if the height is too small for it: a height of 40 with a
    // line spacing of 15 gives 2 lines, a height of 10 still gives 1.
    const int maxLines = qMax(1, height / qMax(1, metrics.lineSpacing()));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // All lines are laid out, also those beyond maxLines, because the last line shown has to know
    // whether more text follows.
    QList<QPair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, as it decides where
        // the line breaks.
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    for (int i = 0; i < spans.size() && i < maxLines; ++i) {
        QString part = text.mid(spans[i].first, spans[i].second).trimmed();
        if (i == maxLines - 1 && i + 1 < spans.size())
            part = metrics.elidedText(text.mid(spans[i].first).simplified(), Qt::ElideRight, width);
        out << part;
    }
    return out;
}

QWidget *TQtButtonPeer::CreateWidget(QWidget *parent)
{
    auto *b = new TWrapButton(parent);
    // In a dialog, Qt would otherwise let a button with the focus become the default one. Here the
    // default comes from the model alone, through pcState.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, this, [this] {
        if (Applying()) return;
        // No weak reference is needed, as neither the control nor the peer is used after Click,
        // which may destroy them.
        TControl *c = Control();
        Safe([c] { c->Click(); });
    });
    return b;
}

void TQtButtonPeer::Apply(TPeerChange what)
{
    TControl *c = Control();
    QPushButton *b = Button();
    switch (what) {
    case pcCaption:
    case pcLayout:
        if (auto *wb = dynamic_cast<TWrapButton *>(b)) {
            auto *button = dynamic_cast<TButton *>(c);
            // Wrapping is a property of TButton; any other control with this peer gets the
            // one-line painting.
            wb->wrap = button && button->WordWrap();
            wb->caption = StripMnemonic(c->Caption());
            wb->update();
            // A wrapped caption is painted by the button itself; the widget's own text stays for the toolkit's
            // mnemonic and accessibility.
        }
        if (what == pcCaption) b->setText(c->Caption());
        if (what == pcLayout) TQtPeer::Apply(what);
        break;
    case pcState:
        if (auto *button = dynamic_cast<TButton *>(c)) b->setDefault(button->Default());
        break;
    default:
        TQtPeer::Apply(what);
    }
}

// ---- drags between controls of the program ----------------------------------------------------------------------

namespace {
// Marks the drags that BeginControlDrag started; the data under this name is the drag's number as
// text.
const QString kControlDragFormat = QStringLiteral("application/x-corvan-control-drag");
struct TControlDrag {
    // Weak, so that a source destroyed during the drag reads as no source.
    TWeak<TControl> source;
    quint64 id = 0;
};
// The one record of the drag under way, made on first use, so there can be just one drag at a
// time.
TControlDrag &currentDrag()
{
    static TControlDrag d;
    return d;
}
}   // namespace

// The caller gets a new QMimeData to own, which TDragListWidget hands on to its QDrag. Each call
// should be followed by EndControlDrag when the drag is over.
QMimeData *BeginControlDrag(TCustomListBox *Source, int Item)
{
    TControlDrag &d = currentDrag();
    // If an earlier drag was not ended, its list gives up its dragged item before the record is
    // taken over.
    if (auto *old = dynamic_cast<TCustomListBox *>(d.source.get())) old->SetDraggedItem(-1);
    d.source = TWeak<TControl>(Source);
    // A new number for each drag makes older data worthless: data holding 2 no longer finds a
    // source once drag 3 has begun.
    ++d.id;
    if (Source) Source->SetDraggedItem(Item);
    auto *data = new QMimeData;
    data->setData(kControlDragFormat, QByteArray::number(d.id));
    // The item's text goes along as plain text for targets that know nothing of the control. An
    // index outside the list adds none.
    if (Source && Item >= 0 && Item < Source->Items()->Count()) data->setText(Source->Items()->Strings(Item));
    return data;
}

void EndControlDrag()
{
    TControlDrag &d = currentDrag();
    if (auto *lb = dynamic_cast<TCustomListBox *>(d.source.get())) lb->SetDraggedItem(-1);
    // The number stays as it is. Data of the finished drag may still match it, but now leads to no
    // control.
    d.source = TWeak<TControl>();
}

// Gives the control a drag came from, or null if the data has no such mark, carries an older
// number, or belongs to a drag that has ended or whose source is destroyed.
TControl *ControlDragSource(const QMimeData *data)
{
    const TControlDrag &d = currentDrag();
    if (!data || !data->hasFormat(kControlDragFormat) || data->data(kControlDragFormat).toULongLong() != d.id)
        return nullptr;
    return d.source.get();
}

// Apply and the signal handlers cast the control to the peer's type without checking, so each
// control class here must be, or derive from, the type its peer casts to. The entry for TControl
// gives the plain widget for controls with no peer of their own.
void RegisterStdQtPeers()
{
    RegisterQtPeer<TControl, TGenericPeer>();
    RegisterQtPeer<TCustomLabel, TLabelPeer>();
    RegisterQtPeer<TCustomEdit, TQtEditPeer>();
    RegisterQtPeer<TCustomMemo, TQtMemoPeer>();
    RegisterQtPeer<TButton, TQtButtonPeer>();
    RegisterQtPeer<TCustomCheckBox, TCheckBoxPeer>();
    RegisterQtPeer<TRadioButton, TRadioButtonPeer>();
    RegisterQtPeer<TCustomComboBox, TComboPeer>();
    RegisterQtPeer<TCustomListBox, TListBoxPeer>();
    RegisterQtPeer<TGroupBox, TGroupBoxPeer>();
    RegisterQtPeer<TCustomRadioGroup, TRadioGroupPeer>();
    RegisterQtPeer<TCustomPanel, TPanelPeer>();
    RegisterQtPeer<TScrollBox, TScrollBoxPeer>();
    RegisterQtPeer<TAdvPanel, TAdvPanelPeer>();
    RegisterQtPeer<TSplitter, TSplitterPeer>();
    RegisterQtPeer<TImage, TImagePeer>();
    RegisterQtPeer<TBevel, TBevelPeer>();
    RegisterQtPeer<TShape, TShapePeer>();
}
