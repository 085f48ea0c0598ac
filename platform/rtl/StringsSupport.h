#pragma once
// Helpers shared by the string list and the ini file code (not for use outside platform/rtl).

#include <QtCore/QString>

// Runs change inside a BeginUpdate/EndUpdate bracket of strings. EndUpdate runs also when change throws; the
// exception then goes on to the caller.
template <typename Strings, typename Change> void WithinUpdate(Strings &strings, Change &&change)
{
    strings.BeginUpdate();
    try {
        change();
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

// The line of text that starts at pos, up to CR LF, a lone CR or a lone LF; pos moves past that line break.
inline QString TakeLine(const QString &text, qsizetype &pos)
{
    const qsizetype n = text.size();
    qsizetype j = pos;
    while (j < n && text[j] != u'\r' && text[j] != u'\n') ++j;
    QString line = text.mid(pos, j - pos);
    if (j < n && text[j] == u'\r') ++j;
    if (j < n && text[j] == u'\n') ++j;
    pos = j;
    return line;
}
