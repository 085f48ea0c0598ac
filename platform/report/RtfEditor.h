// The model of a rich-text editor: a formatted document with a caret and a selection, the formatting commands of
// an editor's tool bar, and the document exchanged as RTF (the 8-bit text callers store), HTML and plain text.
//
// It needs no widgets: the editor control of the screens shows its document and keeps the caret in step
// (platform/ui/RichTextEdit.h), and tests drive it headless. The header includes no Qt Gui header.
#pragma once

#include "platform/report/ReportExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QTextCursor;
class QTextDocument;

// The vertical position of characters.
enum class TRtfScript { Normal, Superscript, Subscript };
// Paragraph alignment, numbered as the editor's alignment buttons are tagged.
enum class TRtfAlign { Left = 0, Right = 1, Center = 2, Justify = 3 };

// The attributes of the current text: the selection's (those of its first character), or without a selection the
// ones the next typed text takes. Colours are 0xRRGGBB; HasColor / HasBackground false: the automatic colour.
struct TRtfAttributes {
    QString FontName;
    int FontSize = 0;   // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool HasColor = false;
    unsigned Color = 0;
    bool HasBackground = false;
    unsigned Background = 0;
    TRtfScript Script = TRtfScript::Normal;
    TRtfAlign Align = TRtfAlign::Left;
    bool Bullets = false;
};

class CORVAN_REPORT_API TRtfEditorModel {
public:
    TRtfEditorModel();
    ~TRtfEditorModel();
    TRtfEditorModel(const TRtfEditorModel &) = delete;
    TRtfEditorModel &operator=(const TRtfEditorModel &) = delete;

    // Loads an RTF text (a text that is not RTF as plain text). A text the reader refuses keeps the part read so
    // far; false then, with the reason in Error. Dropped receives what the reading left out (docs/rtf.md). The
    // undo history starts anew; the change notification does not run.
    bool SetRtf(const QByteArray &Rtf, QString *Error = nullptr, QStringList *Dropped = nullptr);
    // The document as RTF (an empty document gives an empty RTF document), as HTML, as plain text (lines joined
    // with CR LF; empty for an empty document).
    QByteArray Rtf() const;
    QString Html() const;
    QString PlainText() const;
    bool IsEmpty() const;

    // The caret and the selection: character positions from the document's start (a paragraph's end counts one).
    int SelStart() const;
    int SelLength() const;
    void SetSelection(int Anchor, int Position);
    void SelectAll();
    QString SelectedText() const;
    // Types text at the caret, replacing the selection, in the attributes typed text takes.
    void InsertText(const QString &Text);
    // Deletes the selection, else the character after the caret.
    void Delete();

    TRtfAttributes Attributes() const;
    // Formatting of the selection, or of the text typed next when nothing is selected; paragraph formatting of the
    // paragraphs the selection touches. A font size of 0 or less changes nothing.
    void SetBold(bool On);
    void SetItalic(bool On);
    void SetUnderline(bool On);
    void SetFontName(const QString &Name);
    void SetFontSize(int Points);
    void SetColor(bool Automatic, unsigned Rgb);
    void SetBackground(bool Automatic, unsigned Rgb);
    void SetScript(TRtfScript Script);
    void SetAlign(TRtfAlign Align);
    void SetBullets(bool On);

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    // The clipboard (the application's, when there is one): copy and cut work on the selection.
    void Copy();
    void Cut();
    void Paste();

    // Runs on every change of the document's content, except while SetRtf loads.
    std::function<void()> OnChange;
    // Runs when the caret, the selection or the attributes of the text typed next change.
    std::function<void()> OnSelectionChange;

    // For the editor control that shows the document: the document and the caret it shares with the model.
    QTextDocument *Document() const;
    const QTextCursor &Cursor() const;
    // The control's caret moved or selected (its cursor is one of the same document).
    void SetCursor(const QTextCursor &Cursor);

private:
    struct TData;
    std::unique_ptr<TData> d;
};
