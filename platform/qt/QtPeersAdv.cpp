#include "qt/QtPeersAdv.h"

#include "ui/AdvGlowButton.h"
#include "qt/QtPeer.h"
#include "qt/QtPeersInternal.h"
#include "qt/QtPeersStd.h"
#include "ui/RichEdit.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace {

// The glow button is a push button with a picture and a flat look: the button peer with those two added.
class TGlowButtonPeer : public TQtButtonPeer {
public:
    TGlowButtonPeer(TAdvGlowButton *c, TQtWindow *w) : TQtButtonPeer(c, w) {}

protected:
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TAdvGlowButton *>(Control());
        QPushButton *b = Button();
        switch (what) {
        case pcState:
            b->setDefault(c->Default());
            b->setFlat(c->BorderStyle() == bsNone);
            break;
        case pcImage: {
            QPixmap pm;
            // Picture bytes that are not an image show no picture.
            if (!c->PictureData().isEmpty() && pm.loadFromData(c->PictureData())) {
                b->setIcon(QIcon(pm));
                b->setIconSize(pm.size().boundedTo(QSize(32, 32)));
            } else {
                b->setIcon(QIcon());
            }
            break;
        }
        default: TQtButtonPeer::Apply(what);
        }
    }
};

// The rich edit is a memo shown in a rich text widget (its text kept plain): the memo peer over a QTextEdit.
class TRichEditPeer : public TQtMemoPeer {
public:
    TRichEditPeer(TRichEdit *c, TQtWindow *w) : TQtMemoPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *e = new QTextEdit(parent);
        e->setAcceptRichText(false);
        QObject::connect(e, &QTextEdit::textChanged, this, [this] { TextEdited(); });
        return e;
    }
    QTextEdit *textEdit() const { return static_cast<QTextEdit *>(Widget()); }
    QString WidgetText() const override { return textEdit()->toPlainText(); }
    void SetWidgetText(const QString &text) override { textEdit()->setPlainText(text); }
    void SetWidgetReadOnly(bool readOnly) override { textEdit()->setReadOnly(readOnly); }
    void SetWidgetWordWrap(bool wrap) override
    {
        textEdit()->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    }
};

} // namespace

void RegisterAdvQtPeers()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQtPeer<TAdvGlowButton, TGlowButtonPeer>();
    RegisterQtPeer<TRichEdit, TRichEditPeer>();
}
