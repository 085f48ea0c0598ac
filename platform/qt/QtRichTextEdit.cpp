// The rich-text editing control's peer (ui/RichTextEdit.h): a text edit showing the model's own document. The
// user's typing changes that document directly; the caret and the selection go to the model as they move, and
// the model's caret (moved or given a typing format by a command of the tool bar) comes back to the widget.
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtPeersAdv.h"
#include "platform/ui/RichTextEdit.h"

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QTextEdit>

namespace {

class TRichTextEditPeer : public TQtPeer {
public:
    TRichTextEditPeer(TRichTextEdit *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    TRichTextEdit *edit() const { return static_cast<TRichTextEdit *>(Control()); }
    QTextEdit *textEdit() const { return static_cast<QTextEdit *>(Widget()); }

    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *e = new QTextEdit(parent);
        e->setObjectName(QStringLiteral("corvanRichTextEdit"));
        e->setDocument(edit()->Model().Document());
        e->setTextCursor(edit()->Model().Cursor());
        e->setTabChangesFocus(true);
        auto toModel = [this] {
            if (m_syncing || !Control()) return;
            ++m_syncing;
            Safe([this] { edit()->Model().SetCursor(textEdit()->textCursor()); });
            --m_syncing;
        };
        QObject::connect(e, &QTextEdit::cursorPositionChanged, this, toModel);
        QObject::connect(e, &QTextEdit::selectionChanged, this, toModel);
        return e;
    }
    void Apply(TPeerChange what) override
    {
        switch (what) {
        case pcSelection:
            // The model's caret, with the format the next typed text takes.
            if (!m_syncing) {
                ++m_syncing;
                textEdit()->setTextCursor(edit()->Model().Cursor());
                --m_syncing;
            }
            break;
        case pcReadOnly:
            textEdit()->setReadOnly(edit()->EffectiveReadOnly());
            break;
        default:
            TQtPeer::Apply(what);
        }
    }

private:
    int m_syncing = 0;
};

}   // namespace

void RegisterRichTextEditQtPeer()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQtPeer<TRichTextEdit, TRichTextEditPeer>();
}
