#include "platform/qt/QtPeersAdv.h"
#include "platform/qt/QtScheduler.h"

#include "platform/ui/AdvGlowButton.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtPeersInternal.h"
#include "platform/qt/QtPeersStd.h"
#include "platform/qt/QtReportPreview.h"
#include "platform/qt/QtConvert.h"
#include "platform/ui/RichEdit.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFont>
#include <QtGui/QMouseEvent>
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
    QWidget *CreateWidget(QWidget *parent) override
    {
        QWidget *w = TQtButtonPeer::CreateWidget(parent);
        // A click toggles a checkable push button: it shows its action's state again afterwards.
        if (auto *b = qobject_cast<QPushButton *>(w))
            QObject::connect(b, &QPushButton::clicked, this, [this] {
                if (Control()) showChecked();
            });
        return w;
    }
    void showChecked()
    {
        const bool checked = static_cast<TAdvGlowButton *>(Control())->ActionChecked();
        Button()->setCheckable(checked);
        Button()->setChecked(checked);
    }
    void Apply(TPeerChange what) override
    {
        auto *c = static_cast<TAdvGlowButton *>(Control());
        QPushButton *b = Button();
        switch (what) {
        case pcState:
            b->setDefault(c->Default());
            b->setFlat(c->BorderStyle() == bsNone);
            showChecked();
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

// The rich edit is a memo shown in a rich text widget: the memo peer over a QTextEdit. Plain text carries the
// model's coloured runs; formatted content (the model's RichText) is shown as its HTML. Web addresses become links
// when the model asks for it, and a left click on a link runs the model's LinkClick.
class TRichEditPeer : public TQtMemoPeer {
public:
    TRichEditPeer(TRichEdit *c, TQtWindow *w) : TQtMemoPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *e = new QTextEdit(parent);
        e->setAcceptRichText(false);
        QObject::connect(e, &QTextEdit::textChanged, this, [this] { TextEdited(); });
        e->viewport()->installEventFilter(this);
        return e;
    }
    QTextEdit *textEdit() const { return static_cast<QTextEdit *>(Widget()); }
    TRichEdit *rich() const { return static_cast<TRichEdit *>(Control()); }
    QString WidgetText() const override { return textEdit()->toPlainText(); }
    void SetWidgetText(const QString &text) override
    {
        if (!rich()->RichText().isEmpty()) {
            showContent();
            return;
        }
        textEdit()->setPlainText(text);
        applyColors();
        detectUrls();
    }
    void Apply(TPeerChange what) override
    {
        TQtMemoPeer::Apply(what);
        if (what == pcColor && rich()->RichText().isEmpty()) applyColors();
        if (what == pcValue) showContent();
    }
    // The formatted content, or the plain text with its runs.
    void showContent()
    {
        QTextEdit *e = textEdit();
        if (rich()->RichText().isEmpty()) {
            e->setPlainText(MemoWidgetText(rich()->Text(), QString()));
            applyColors();
        } else {
            e->setHtml(rich()->RichText());
        }
        detectUrls();
    }
    // Bare web addresses (with a scheme or starting "www.") not already in a link become links.
    void detectUrls()
    {
        if (!rich()->AutoUrlDetect) return;
        static const QRegularExpression url(
            QStringLiteral("\\b(?:(?:https?|ftp)://|www\\.)[^\\s<>\"]*[^\\s<>\".,;:!?)\\]'}]"),
            QRegularExpression::CaseInsensitiveOption);
        QTextDocument *doc = textEdit()->document();
        QTextCursor found(doc);
        while (!(found = doc->find(url, found)).isNull()) {
            QTextCursor first(doc);
            first.setPosition(found.selectionStart() + 1);
            if (first.charFormat().isAnchor()) continue;
            QString href = found.selectedText();
            if (href.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) href.prepend(QLatin1String("http://"));
            QTextCharFormat f;
            f.setAnchor(true);
            f.setAnchorHref(href);
            f.setFontUnderline(true);
            f.setForeground(textEdit()->palette().link());
            found.mergeCharFormat(f);
        }
    }
    // The model's runs count CR LF as two characters; the widget holds a line feed alone.
    void applyColors()
    {
        const QString model = rich()->Text();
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
        for (const TTextColorRun &r : rich()->ColorRuns()) {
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
    // Links show the pointing hand in both modes; the widget itself opens none.
    void SetWidgetReadOnly(bool readOnly) override
    {
        textEdit()->setReadOnly(readOnly);
        textEdit()->setTextInteractionFlags(
            (readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::TextEditorInteraction) |
            Qt::LinksAccessibleByMouse);
    }
    void SetWidgetWordWrap(bool wrap) override
    {
        textEdit()->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    }
    // A left press and release on the same link is a click on it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (Widget() && watched == textEdit()->viewport()) {
            if (event->type() == QEvent::MouseButtonPress) {
                auto *m = static_cast<QMouseEvent *>(event);
                m_pressedLink =
                    m->button() == Qt::LeftButton ? textEdit()->anchorAt(m->position().toPoint()) : QString();
            } else if (event->type() == QEvent::MouseButtonRelease) {
                auto *m = static_cast<QMouseEvent *>(event);
                const QString link =
                    m->button() == Qt::LeftButton ? textEdit()->anchorAt(m->position().toPoint()) : QString();
                const QString pressed = std::exchange(m_pressedLink, QString());
                if (!link.isEmpty() && link == pressed && !textEdit()->textCursor().hasSelection()) {
                    TWeak<TControl> c(Control());
                    Safe([&] {
                        if (c) static_cast<TRichEdit *>(c.get())->LinkClick(link);
                    });
                }
            }
            return false;
        }
        return TQtMemoPeer::eventFilter(watched, event);
    }

private:
    QString m_pressedLink;
};

}   // namespace

void RegisterAdvQtPeers()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQtPeer<TAdvGlowButton, TGlowButtonPeer>();
    RegisterQtPeer<TRichEdit, TRichEditPeer>();
    RegisterRichTextEditQtPeer();
    RegisterToolBarQtPeers();
    RegisterToolPanelQtPeers();
    RegisterSchedulerQtPeer();
    RegisterReportPreviewQtPeer();
    InstallQtEditCommands();
}
