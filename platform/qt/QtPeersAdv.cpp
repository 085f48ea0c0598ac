#include "qt/QtPeersAdv.h"

#include "ui/AdvGlowButton.h"
#include "qt/QtPeer.h"
#include "qt/QtPeersInternal.h"
#include "ui/RichEdit.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace {

class TGlowButtonPeer : public TQtPeer {
public:
    TGlowButtonPeer(TAdvGlowButton *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *b = new QPushButton(parent);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, this, [this] {
            if (Applying()) return;
            TControl *c = Control();
            Safe([c] { c->Click(); });
        });
        return b;
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TAdvGlowButton *>(Control());
        auto *b = static_cast<QPushButton *>(Widget());
        switch (what) {
        case pcCaption: b->setText(c->Caption()); break;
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
        default: TQtPeer::Apply(what);
        }
    }
};

class TRichEditPeer : public TQtPeer {
public:
    TRichEditPeer(TRichEdit *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *e = new QTextEdit(parent);
        e->setAcceptRichText(false);
        QObject::connect(e, &QTextEdit::textChanged, this, [this, e] {
            if (Applying()) return;
            TWeak<TControl> c(Control());
            QString t = e->toPlainText();
            t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            Safe([&] { static_cast<TRichEdit *>(c.get())->SetText(t); });
        });
        return e;
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TRichEdit *>(Control());
        auto *e = static_cast<QTextEdit *>(Widget());
        switch (what) {
        case pcCaption:
        case pcItems: {
            const QString t = MemoWidgetText(c->Text(), e->toPlainText());
            if (e->toPlainText() != t) e->setPlainText(t);
            break;
        }
        case pcReadOnly: e->setReadOnly(c->EffectiveReadOnly()); break;
        case pcLayout: e->setLineWrapMode(c->WordWrap() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); break;
        default: TQtPeer::Apply(what);
        }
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
