/*
 * Maps message-box buttons to modal results and converts shortcuts between a packed number, a key
 * with its shift state, and text. Both text directions take their key names from keyText, so a key
 * without a name there can be neither written nor parsed. In the packed form, 0 means no shortcut.
 */
#include "platform/ui/UiTypes.h"

#include <QtCore/QStringList>

TModalResult ModalResultOfButton(TMsgDlgBtn b)
{
    // Indexed by the button's number, so the order must follow TMsgDlgBtn: mbCancel is 3 and finds
    // mrCancel, whose value is 2.
    static const TModalResult results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                           mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrHelp,  mrClose};
    return results[int(b)];
}

TShortCut ShortCut(Word key, TShiftState shift)
{
    // A key above 0xFF would run into the bits that hold the modifiers.
    if (key & 0xFF00) return 0;
    TShortCut r = key;
    if (shift & ssShift) r |= scShift;
    if (shift & ssCtrl) r |= scCtrl;
    if (shift & ssAlt) r |= scAlt;
    return r;
}

void ShortCutToKey(TShortCut sc, Word &key, TShiftState &shift)
{
    key = sc & 0xFF;
    shift = 0;
    // The ss and sc flags have different values, so each is translated by itself.
    if (sc & scShift) shift |= ssShift;
    if (sc & scCtrl) shift |= ssCtrl;
    if (sc & scAlt) shift |= ssAlt;
}

namespace {
struct KeyName {
    Word key;
    const char *name;
};
const KeyName keyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_ESCAPE, "Esc"}, {VK_RETURN, "Enter"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},    {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

QString keyText(Word key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return QString(QChar(key));
    // F6 is key 117: 117 - 112 + 1 = 6.
    if (key >= VK_F1 && key <= VK_F12) return QStringLiteral("F%1").arg(key - VK_F1 + 1);
    for (const KeyName &k : keyNames)
        if (k.key == key) return QString::fromLatin1(k.name);
    return {};
}
}   // namespace

QString ShortCutToText(TShortCut sc)
{
    QString name = keyText(sc & 0xFF);
    if (name.isEmpty()) return {};
    // The prefix order is fixed, so "Ctrl+Shift+F6" comes back from its number as "Shift+Ctrl+F6".
    QString prefix;
    if (sc & scShift) prefix += QStringLiteral("Shift+");
    if (sc & scCtrl) prefix += QStringLiteral("Ctrl+");
    if (sc & scAlt) prefix += QStringLiteral("Alt+");
    return prefix + name;
}

TShortCut TextToShortCut(const QString &text)
{
    QString rest = text.trimmed();
    TShortCut mods = 0;
    // Strips one modifier per pass, so they may come in any order and case.
    for (;;) {
        if (rest.startsWith(QStringLiteral("Shift+"), Qt::CaseInsensitive)) {
            mods |= scShift;
            rest = rest.mid(6);
        } else if (rest.startsWith(QStringLiteral("Ctrl+"), Qt::CaseInsensitive)) {
            mods |= scCtrl;
            rest = rest.mid(5);
        } else if (rest.startsWith(QStringLiteral("Alt+"), Qt::CaseInsensitive)) {
            mods |= scAlt;
            rest = rest.mid(4);
        } else
            break;
    }
    if (rest.isEmpty()) return 0;
    // Searches by the names keyText writes: "ctrl+del" leaves "del", which matches key 46 and
    // gives 0x402E.
    for (int k = 1; k < 256; ++k) {
        QString n = keyText(Word(k));
        if (!n.isEmpty() && n.compare(rest, Qt::CaseInsensitive) == 0) return TShortCut(mods | k);
    }
    return 0;
}
