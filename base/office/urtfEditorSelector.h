// The rich-text editor (FormID 4610): a small word processor for formatted descriptions. Opened by FormID as a
// selector, with the RTF text as its first default value, its OK writes the RTF, HTML and plain-text forms into
// its record and hands the record to the caller; a card embeds it instead (Embed) and reads and writes the text
// through Set_RichText, Get_RichText and Get_htmltext.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/Base.h"

#include <memory>

class TButton;
class TPanel;
class TRichTextEdit;
class TRtfFormatBar;
class TWinControl;

// The 8-bit RTF text a field's value holds: a blob's bytes (one character a byte) as they are, a text with other
// characters in code page 1251.
STEMWERK_API QByteArray RtfBytesOf(const QString &Value);

class STEMWERK_API TfRTFEditorSelector : public TfBase {
public:
    using TfBase::TfBase;
    ~TfRTFEditorSelector() override;

    CORVAN_DECLARED(TAction, acOk);
    CORVAN_DECLARED(TAction, acExit);
    CORVAN_DECLARED(TPanel, pButtons);
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnClose);

    // The editor and its tool bar (made with the screen).
    TRichTextEdit *reDescription = nullptr;
    std::unique_ptr<TRtfFormatBar> FormatBar;

    // Loads an RTF text (its bytes as they are) unless a load is under way. A text the reader refuses keeps the
    // part read; what was left out is logged.
    void Set_RichText(const QByteArray &S);
    // The document as RTF (8-bit text), as HTML, as plain text; empty after an error (logged).
    QByteArray Get_RichText();
    QString Get_htmltext();
    QString Get_Text();
    // Runs when the document changes (not while Set_RichText loads).
    TNotifyEvent OnChange;
    // Embeds the editor into Holder for a card: its tool bars (without their first separator) and its text move
    // into the holder, filling it; no OK and close buttons. The editor's window is not shown and is no open screen
    // (Screen's forms leave it out); it stays the owner of those controls and of the text's logic.
    void Embed(TWinControl *Holder);
    bool Embedded() const;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) override;
    void FormKeyPress(TObject *Sender, QChar &Key) override;
    void acSelectExecute(TObject *Sender) override;
    virtual void acExitExecute(TObject *Sender);
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;

    // What the last Set_RichText left out or could not read (empty when it read all).
    QStringList LastLoadNotes;

private:
    bool fBlocked = false;
    TWinControl *m_holder = nullptr;
};
