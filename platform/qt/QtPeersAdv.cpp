#include "platform/qt/QtPeersAdv.h"

#include "platform/ui/AdvGlowButton.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtPeersInternal.h"
#include "platform/qt/QtPeersStd.h"
#include "platform/qt/QtReportPreview.h"
#include "platform/qt/QtConvert.h"
#include "platform/ui/RichEdit.h"

#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include <algorithm>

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
        default:
            TQtButtonPeer::Apply(what);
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
    void SetWidgetText(const QString &text) override
    {
        textEdit()->setPlainText(text);
        applyColors();
    }
    void Apply(TPeerChange what) override
    {
        TQtMemoPeer::Apply(what);
        if (what == pcColor) applyColors();
    }
    // The model's runs count CR LF as two characters; the widget holds a line feed alone.
    void applyColors()
    {
        auto *rich = static_cast<TRichEdit *>(Control());
        const QString model = rich->Text();
        auto shownPos = [&model](int pos) {
            int crs = 0;
            for (int i = 0; i < pos && i < model.size(); ++i)
                if (model[i] == QLatin1Char('\r') && i + 1 < model.size() && model[i + 1] == QLatin1Char('\n')) ++crs;
            return pos - crs;
        };
        QTextEdit *e = textEdit();
        const int shownSize = int(e->toPlainText().size());
        QTextCursor all(e->document());
        all.select(QTextCursor::Document);
        all.setCharFormat(QTextCharFormat());
        for (const TTextColorRun &r : rich->ColorRuns()) {
            const int from = std::min(shownPos(r.Start), shownSize);
            const int to = std::min(shownPos(r.Start + r.Length), shownSize);
            if (to <= from) continue;
            QTextCursor cur(e->document());
            cur.setPosition(from);
            cur.setPosition(to, QTextCursor::KeepAnchor);
            QTextCharFormat f;
            f.setForeground(qtconv::ToQColor(r.Color));
            if (r.Bold) f.setFontWeight(QFont::Bold);
            cur.mergeCharFormat(f);
        }
    }
    void SetWidgetReadOnly(bool readOnly) override { textEdit()->setReadOnly(readOnly); }
    void SetWidgetWordWrap(bool wrap) override
    {
        textEdit()->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    }
};

}   // namespace

void RegisterAdvQtPeers()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQtPeer<TAdvGlowButton, TGlowButtonPeer>();
    RegisterQtPeer<TRichEdit, TRichEditPeer>();
    RegisterToolBarQtPeers();
    RegisterToolPanelQtPeers();
    RegisterReportPreviewQtPeer();
    InstallQtEditCommands();
}
