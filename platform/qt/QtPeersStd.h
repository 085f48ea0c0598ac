// Base peers of the standard editable controls and the button, for a package's own control to extend instead of
// copying: a subclass overrides Apply for the properties its control adds (calling the base for the rest) and,
// when it shows its control in another widget, CreateWidget and the few widget accessors. The wiring that makes
// input reach the model (typed text, clicks) and the read-only rule (EffectiveReadOnly) stay in the base.
//
// A package registers its peer after the standard ones (RegisterQtPeer<TMyControl, TMyPeer>()), so it wins for
// its control.
#pragma once

#include "platform/qt/QtExport.h"
#include "platform/qt/QtPeer.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

class QLineEdit;
class QMimeData;
class QPushButton;
class QDateTimeEdit;

// A one-line edit (QLineEdit): text both ways, a refused change shows the model's text again, read-only, maximum
// length, password echo, selection.
class CORVAN_QT_API TQtEditPeer : public TQtPeer {
public:
    TQtEditPeer(TCustomEdit *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override;
    void Apply(TPeerChange what) override;
    TCustomEdit *Edit() const;
    QLineEdit *LineEdit() const;
};

// A memo: its lines both ways (CR LF in the model, LF in the widget), read-only, word wrap. The base shows it in
// a QPlainTextEdit; a peer that shows it in another text widget overrides CreateWidget (calling TextEdited when
// the user changed the text) and the widget accessors.
class CORVAN_QT_API TQtMemoPeer : public TQtPeer {
public:
    TQtMemoPeer(TCustomMemo *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override;
    void Apply(TPeerChange what) override;
    // The user changed the widget's text: the model takes it.
    void TextEdited();
    virtual QString WidgetText() const;
    virtual void SetWidgetText(const QString &text);
    virtual void SetWidgetReadOnly(bool readOnly);
    virtual void SetWidgetWordWrap(bool wrap);
    TCustomMemo *Memo() const;

private:
    // A read-only or disabled memo is a log: it keeps its last line in view as lines come, unless the user
    // scrolled away from the end. A disabled one still scrolls (only its text area is disabled).
    bool followsEnd() const;
    void keepEndInView();
    bool m_atEnd = true;
    bool m_scrollWatched = false;
};

// A caption broken into the lines a button of that inner width and height shows with the font: at the words (within
// a word too long for a line), as many lines as fit (at least one), the last one ending in "…" when text is left.
CORVAN_QT_API QStringList WrappedCaptionLines(const QString &text, const QFont &font, int width, int height);

// The width a push button's one-line caption takes in its font (mnemonic marks off, its picture and gap added), and
// the room the button has for it: its inner width, its frame and a small margin off. A caption wider than the
// style's own contents area but within this room is drawn in the room, so a designed width that leaves the style's
// padding too little still shows the caption whole; a wrapped caption (the model's WordWrap) has its lines instead.
CORVAN_QT_API int ButtonCaptionWidth(const QPushButton *button);
CORVAN_QT_API int ButtonCaptionRoom(const QPushButton *button);
// Whether a button shows its whole caption: one line in its room, or the wrapped lines with nothing left over.
CORVAN_QT_API bool ButtonCaptionWhole(const QPushButton *button, bool wrapped);

// A push button: caption, default mark, clicks (the model's Click, which sets the form's ModalResult).
class CORVAN_QT_API TQtButtonPeer : public TQtPeer {
public:
    TQtButtonPeer(TControl *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override;
    void Apply(TPeerChange what) override;
    QPushButton *Button() const;
};

// A date-time picker (QDateTimeEdit): the value both ways (the user's value through UserSetDateTime), format
// and kind, read-only by the control's rule (a data-aware picker over a read-only field cannot be changed). A digit
// typed into a part of the date (day, month, year, ...) the user has not typed into yet replaces that part, as a
// date edit takes a typed day: "05" typed where "17" stands gives the 5th, wherever in the part the cursor was.
class CORVAN_QT_API TQtDateTimePickerPeer : public TQtPeer {
public:
    TQtDateTimePickerPeer(TDateTimePicker *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override;
    void Apply(TPeerChange what) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    TDateTimePicker *Picker() const;
    QDateTimeEdit *DateTimeEdit() const;

private:
    int m_typedSection = 0;   // the part being typed into (a QDateTimeEdit::Section), none between typings
};

// Drags between controls of the program. A list box that lets its items be dragged starts one with the item under
// the mouse: BeginControlDrag makes the drag's data and marks the item as the list box's DraggedItem until
// EndControlDrag. A control that takes drops (a panel with OnDragDrop) finds the control the drag came from with
// ControlDragSource; data of any other drag (another program, an ended drag) gives none.
CORVAN_QT_API QMimeData *BeginControlDrag(TCustomListBox *Source, int Item);
CORVAN_QT_API void EndControlDrag();
CORVAN_QT_API TControl *ControlDragSource(const QMimeData *data);
