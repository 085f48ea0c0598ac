// The rich edit: a memo whose text may carry coloured runs. The model keeps the text and the runs; the renderer
// shows the text and colours each run.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QList>

// A run of the text (in a colour, bold or not) (character positions in the text as Text() gives it, CR LF counted as two) in one colour.
struct TTextColorRun {
    int Start = 0;
    int Length = 0;
    TColor Color = clWindowText;
    bool Bold = false;
    bool operator==(const TTextColorRun &) const = default;
};

class CORVAN_UI_API TRichEdit : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
    // New text drops the runs, as loading plain text into the control does.
    void SetText(const QString &v) override;
    // Colours Length characters from Start (the selection's attributes); a range outside the text is cut to it.
    void ColorRange(int Start, int Length, TColor Color, bool Bold = false);
    const QList<TTextColorRun> &ColorRuns() const { return m_runs; }

    // Formatted content: an HTML text (as RtfToHtml of platform/report/RtfText.h gives it) shown with its
    // formatting, Text() being its plain text (lines joined with CR LF); an empty one goes back to the plain text.
    // SetText drops it, as do the user's edits.
    void SetRichText(const QString &Html);
    const QString &RichText() const { return m_rich; }
    // Web addresses of the text are shown as links (bare addresses too) and a click on one runs OnLinkClick.
    bool AutoUrlDetect = false;
    TEvent<void(TObject *Sender, const QString &Url)> OnLinkClick;
    // A link was clicked: runs OnLinkClick with its address (nothing when none is set).
    void LinkClick(const QString &Url);

private:
    QList<TTextColorRun> m_runs;
    QString m_rich;
};
