/*
 * Edits one rich text document without a widget. SetRtf fills a QTextDocument from RTF or plain
 * text, the editing methods change it through one shared cursor, and Rtf, Html and PlainText read
 * it back. The document's change signal drives OnChange, which is muted during a load, while
 * methods that move the cursor or edit through it call OnSelectionChange themselves. Formatting
 * applies to the selection, or to what is typed next when nothing is selected.
 */
#include "platform/report/RtfEditor.h"

#include "platform/report/RtfText.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextList>

#include <cmath>

// Cursor is bound to Doc, so it must stay declared after it: members are built in this order and
// destroyed in reverse.
struct TRtfEditorModel::TData {
    QTextDocument Doc;
    QTextCursor Cursor{&Doc};
    bool Loading = false;
};

namespace {

// A clipboard exists only under a QGuiApplication. In a console run this gives null, and Copy, Cut
// and Paste then do nothing.
QClipboard *appClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

unsigned rgbOf(const QColor &c)
{
    return unsigned(c.rgb() & 0xffffff);
}

}   // namespace

TRtfEditorModel::TRtfEditorModel() : d(std::make_unique<TData>())
{
    // The lambda keeps this, which is sound because the document belongs to the model and the
    // connection ends with it.
    QObject::connect(&d->Doc, &QTextDocument::contentsChanged, [this] {
        if (!d->Loading && OnChange) OnChange();
    });
}

TRtfEditorModel::~TRtfEditorModel()
{
    // The document is destroyed after this body. With the callbacks emptied first, a signal sent
    // during its teardown cannot reach the owner.
    OnChange = nullptr;
    OnSelectionChange = nullptr;
}

// Blank input empties the document, RTF goes through ReadRtf, and anything else is taken as plain
// text in the system's 8-bit encoding. Only ReadRtf can make the result false.
bool TRtfEditorModel::SetRtf(const QByteArray &Rtf, QString *Error, QStringList *Dropped)
{
    d->Loading = true;
    // Switching undo off clears the undo history, so Undo cannot bring back the previous document
    // or take the load apart.
    d->Doc.setUndoRedoEnabled(false);
    bool ok = true;
    QString error;
    QStringList dropped;
    if (Rtf.trimmed().isEmpty()) {
        d->Doc.clear();
    } else if (IsRtfText(Rtf)) {
        ok = ReadRtf(Rtf, d->Doc, &error, &dropped);
    } else {
        d->Doc.setPlainText(QString::fromLocal8Bit(Rtf));
    }
    d->Doc.setUndoRedoEnabled(true);
    d->Loading = false;
    // Drops the old position and selection, which belonged to the replaced text, and starts at the
    // top.
    d->Cursor = QTextCursor(&d->Doc);
    if (Error) *Error = error;
    if (Dropped) *Dropped = dropped;
    if (OnSelectionChange) OnSelectionChange();
    return ok;
}

QByteArray TRtfEditorModel::Rtf() const
{
    return WriteRtf(d->Doc);
}

QString TRtfEditorModel::Html() const
{
    return d->Doc.toHtml();
}

QString TRtfEditorModel::PlainText() const
{
    QString text = d->Doc.toPlainText();
    // Line breaks inside a paragraph become "\n" first, so that the next step turns both kinds of
    // break into exactly one "\r\n".
    text.replace(QChar(0x2028), u'\n');
    text.replace(u'\n', QLatin1String("\r\n"));
    return text;
}

bool TRtfEditorModel::IsEmpty() const
{
    return d->Doc.isEmpty();
}

// Positions count a paragraph break as one character, while PlainText writes two for it, so they
// are no indexes into that string.
int TRtfEditorModel::SelStart() const
{
    return d->Cursor.selectionStart();
}

int TRtfEditorModel::SelLength() const
{
    return d->Cursor.selectionEnd() - d->Cursor.selectionStart();
}

void TRtfEditorModel::SetSelection(int Anchor, int Position)
{
    // characterCount includes the closing paragraph mark: "abc" counts 4, so the last position is
    // 3, behind the c. An empty document counts 1 and leaves only position 0.
    const int last = d->Doc.characterCount() - 1;
    d->Cursor.setPosition(std::clamp(Anchor, 0, last));
    d->Cursor.setPosition(std::clamp(Position, 0, last), QTextCursor::KeepAnchor);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::SelectAll()
{
    d->Cursor.select(QTextCursor::Document);
    if (OnSelectionChange) OnSelectionChange();
}

QString TRtfEditorModel::SelectedText() const
{
    QString text = d->Cursor.selectedText();
    // Qt marks paragraph and line breaks in a selection with U+2029 and U+2028. Each becomes one
    // "\n", so the length does not change.
    text.replace(QChar(0x2029), u'\n').replace(QChar(0x2028), u'\n');
    return text;
}

void TRtfEditorModel::InsertText(const QString &Text)
{
    d->Cursor.insertText(Text);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::Delete()
{
    // Without a selection this acts like the Delete key and removes the character after the
    // cursor.
    if (d->Cursor.hasSelection())
        d->Cursor.removeSelectedText();
    else
        d->Cursor.deleteChar();
    if (OnSelectionChange) OnSelectionChange();
}

TRtfAttributes TRtfEditorModel::Attributes() const
{
    QTextCharFormat f;
    if (d->Cursor.hasSelection()) {
        QTextCursor first(&d->Doc);
        // charFormat describes the character before a position. For a selection from 4 to 9,
        // position 5 gives the format of character 4, the first one selected.
        first.setPosition(d->Cursor.selectionStart() + 1);
        f = first.charFormat();
    } else {
        f = d->Cursor.charFormat();
    }
    TRtfAttributes a;
    const QStringList families = f.fontFamilies().toStringList();
    a.FontName = families.isEmpty() ? d->Doc.defaultFont().family() : families.first();
    // Text without a size of its own shows the document's default font size. Fractions are
    // rounded, so 10.5 is reported as 11.
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : d->Doc.defaultFont().pointSizeF();
    a.FontSize = int(std::lround(points));
    a.Bold = f.fontWeight() > QFont::Medium;
    a.Italic = f.fontItalic();
    a.Underline = f.fontUnderline();
    // A missing property means the automatic colour, which is reported by HasColor staying false
    // rather than by a colour value.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        a.HasColor = true;
        a.Color = rgbOf(f.foreground().color());
    }
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
        a.HasBackground = true;
        a.Background = rgbOf(f.background().color());
    }
    a.Script = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? TRtfScript::Superscript
        : f.verticalAlignment() == QTextCharFormat::AlignSubScript        ? TRtfScript::Subscript
                                                                          : TRtfScript::Normal;
    // Alignment and bullets come from the paragraph that holds the cursor position, not from the
    // start of the selection.
    const Qt::Alignment align = d->Cursor.blockFormat().alignment();
    a.Align = align & Qt::AlignJustify ? TRtfAlign::Justify
        : align & Qt::AlignHCenter     ? TRtfAlign::Center
        : align & (Qt::AlignRight)     ? TRtfAlign::Right
                                       : TRtfAlign::Left;
    a.Bullets = d->Cursor.block().textList() != nullptr;
    return a;
}

namespace {

// Merging changes only the properties set in f, so making a mixed selection bold keeps its fonts
// and colours.
void mergeChar(QTextCursor &cursor, const QTextCharFormat &f)
{
    cursor.mergeCharFormat(f);
}

}   // namespace

void TRtfEditorModel::SetBold(bool On)
{
    QTextCharFormat f;
    f.setFontWeight(On ? QFont::Bold : QFont::Normal);
    mergeChar(d->Cursor, f);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::SetItalic(bool On)
{
    QTextCharFormat f;
    f.setFontItalic(On);
    mergeChar(d->Cursor, f);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::SetUnderline(bool On)
{
    QTextCharFormat f;
    f.setFontUnderline(On);
    mergeChar(d->Cursor, f);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::SetFontName(const QString &Name)
{
    if (Name.trimmed().isEmpty()) return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{Name.trimmed()});
    mergeChar(d->Cursor, f);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::SetFontSize(int Points)
{
    if (Points <= 0) return;
    QTextCharFormat f;
    // Sizes above 1638 are cut to it, so 2000 gives 1638. Zero and negative sizes have already
    // returned without any change.
    f.setFontPointSize(std::min(Points, 1638));
    mergeChar(d->Cursor, f);
    if (OnSelectionChange) OnSelectionChange();
}

namespace {

// The automatic colour is no colour property at all: cleared from the typing format, or from each character of
// the selection.
void clearProperty(QTextCursor &cursor, int property)
{
    // Merging can add or change a property but not remove one, so the format is copied, cleared
    // and set back whole.
    if (!cursor.hasSelection()) {
        QTextCharFormat f = cursor.charFormat();
        f.clearProperty(property);
        cursor.setCharFormat(f);
        return;
    }
    QTextDocument *doc = cursor.document();
    // The edit block makes all the single changes one undo step.
    cursor.beginEditBlock();
    // setCharFormat replaces the entire format, so each character starts from its own. One shared
    // format would spread the first character's font and weight over the selection.
    for (int pos = cursor.selectionStart(); pos < cursor.selectionEnd(); ++pos) {
        QTextCursor one(doc);
        one.setPosition(pos);
        one.setPosition(pos + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f = one.charFormat();
        if (!f.hasProperty(property)) continue;
        f.clearProperty(property);
        one.setCharFormat(f);
    }
    cursor.endEditBlock();
}

}   // namespace

void TRtfEditorModel::SetColor(bool Automatic, unsigned Rgb)
{
    if (Automatic) {
        clearProperty(d->Cursor, QTextFormat::ForegroundBrush);
    } else {
        QTextCharFormat f;
        f.setForeground(QColor::fromRgb(QRgb(Rgb | 0xff000000u)));
        mergeChar(d->Cursor, f);
    }
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::SetBackground(bool Automatic, unsigned Rgb)
{
    if (Automatic) {
        clearProperty(d->Cursor, QTextFormat::BackgroundBrush);
    } else {
        QTextCharFormat f;
        f.setBackground(QColor::fromRgb(QRgb(Rgb | 0xff000000u)));
        mergeChar(d->Cursor, f);
    }
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::SetScript(TRtfScript Script)
{
    QTextCharFormat f;
    f.setVerticalAlignment(Script == TRtfScript::Superscript     ? QTextCharFormat::AlignSuperScript
                               : Script == TRtfScript::Subscript ? QTextCharFormat::AlignSubScript
                                                                 : QTextCharFormat::AlignNormal);
    mergeChar(d->Cursor, f);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::SetAlign(TRtfAlign Align)
{
    QTextBlockFormat f;
    f.setAlignment(Align == TRtfAlign::Right         ? Qt::AlignRight
                       : Align == TRtfAlign::Center  ? Qt::AlignHCenter
                       : Align == TRtfAlign::Justify ? Qt::AlignJustify
                                                     : Qt::AlignLeft);
    // Applies to every paragraph the selection touches, or to the cursor's own, and leaves their
    // other settings alone.
    d->Cursor.mergeBlockFormat(f);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::SetBullets(bool On)
{
    QTextCursor &c = d->Cursor;
    c.beginEditBlock();
    if (On) {
        // A cursor already in a list is left as it is, so switching bullets on twice creates no
        // second list.
        if (!c.block().textList()) {
            QTextListFormat f;
            f.setStyle(QTextListFormat::ListDisc);
            c.createList(f);
        }
    } else {
        QTextBlock block = d->Doc.findBlock(c.selectionStart());
        const QTextBlock last = d->Doc.findBlock(c.selectionEnd());
        while (block.isValid()) {
            if (QTextList *list = block.textList()) {
                // The block leaves the list before its format is read. A format read earlier would
                // still name the list and put the block back into it. Removal also carries the
                // list's indent over to the block, hence the reset to 0.
                list->remove(block);
                QTextCursor bc(block);
                QTextBlockFormat bf = block.blockFormat();
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
            // Tested after the work, so the last selected paragraph is handled too.
            if (block == last) break;
            block = block.next();
        }
    }
    c.endEditBlock();
    if (OnSelectionChange) OnSelectionChange();
}

bool TRtfEditorModel::CanUndo() const
{
    return d->Doc.isUndoAvailable();
}

bool TRtfEditorModel::CanRedo() const
{
    return d->Doc.isRedoAvailable();
}

void TRtfEditorModel::Undo()
{
    if (!CanUndo()) return;
    // Passing the cursor lets Qt move it to the place of the undone change.
    d->Doc.undo(&d->Cursor);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::Redo()
{
    if (!CanRedo()) return;
    d->Doc.redo(&d->Cursor);
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::Copy()
{
    QClipboard *clip = appClipboard();
    if (!clip || !d->Cursor.hasSelection()) return;
    const QTextDocumentFragment fragment = d->Cursor.selection();
    auto *data = new QMimeData;
    // HTML carries the formatting for Paste, and the plain text serves programs that take nothing
    // else. The clipboard takes ownership of data in setMimeData.
    data->setHtml(fragment.toHtml());
    data->setText(fragment.toPlainText());
    clip->setMimeData(data);
}

void TRtfEditorModel::Cut()
{
    // Checked here as well as in Copy, so that text is not removed when there is no clipboard to
    // hold it.
    if (!appClipboard() || !d->Cursor.hasSelection()) return;
    Copy();
    d->Cursor.removeSelectedText();
    if (OnSelectionChange) OnSelectionChange();
}

void TRtfEditorModel::Paste()
{
    QClipboard *clip = appClipboard();
    if (!clip) return;
    const QMimeData *data = clip->mimeData();
    if (!data) return;
    // HTML is preferred because it keeps formatting. Either insertion replaces the selection, and
    // other content inserts nothing.
    if (data->hasHtml())
        d->Cursor.insertFragment(QTextDocumentFragment::fromHtml(data->html()));
    else if (data->hasText())
        d->Cursor.insertText(data->text());
    if (OnSelectionChange) OnSelectionChange();
}

// The model keeps ownership. Changes made directly to the document still reach OnChange through
// its signal.
QTextDocument *TRtfEditorModel::Document() const
{
    return &d->Doc;
}

const QTextCursor &TRtfEditorModel::Cursor() const
{
    return d->Cursor;
}

void TRtfEditorModel::SetCursor(const QTextCursor &Cursor)
{
    // A cursor of another document is ignored, since every later edit would go to that document
    // instead.
    if (Cursor.document() != &d->Doc) return;
    d->Cursor = Cursor;
    if (OnSelectionChange) OnSelectionChange();
}
