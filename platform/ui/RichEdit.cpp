/*
 * Keeps plain text, formatted text and colour runs in step: either way of setting text drops the
 * runs, and plain text also drops the formatting.
 */
#include "platform/ui/RichEdit.h"

#include "platform/report/RtfText.h"

#include <algorithm>

void TRichEdit::SetText(const QString &v)
{
    m_runs.clear();
    const bool wasRich = !m_rich.isEmpty();
    m_rich.clear();
    const QString before = Text();
    TCustomMemo::SetText(v);
    // The same text as the rich content's: the control still goes back to showing it plain.
    if (wasRich && Text() == before) Changed(pcValue);
}

void TRichEdit::SetRichText(const QString &Html)
{
    m_runs.clear();
    m_rich = Html;
    // An empty Html only drops the formatting and leaves the present text in place.
    if (!Html.isEmpty()) TCustomMemo::SetText(HtmlToPlainText(Html));
    Changed(pcValue);
}

void TRichEdit::LinkClick(const QString &Url)
{
    if (!OnLinkClick) return;
    TDispatchGuard g(this);
    OnLinkClick(this, Url);
}

void TRichEdit::ColorRange(int Start, int Length, TColor Color, bool Bold)
{
    const int size = int(Text().size());
    const int from = std::clamp(Start, 0, size);
    // In a text of 10 characters, Start 8 and Length 5 colour positions 8 to 10.
    const int to = std::clamp(Start + std::max(Length, 0), from, size);
    if (to == from) return;
    m_runs.append(TTextColorRun{from, to - from, Color, Bold});
    Changed(pcColor);
}
