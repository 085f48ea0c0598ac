// Small value types of the screen model: colours, keys, shift states, alignment, modal results, cursors,
// message-box kinds. Plain enums and integers with the classic names and values, so a handler that compares a
// key code, a modal result or a colour reads as it always has.
#pragma once

#include "platform/ui/UiExport.h"

#include <QtCore/QString>
#include <cstdint>
#include <initializer_list>

// Colours: 0x00BBGGRR for real colours; system colours have the high byte 0xFF.
using TColor = int32_t;
enum : int32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    clMoneyGreen = 0xC0DCC0,
    clSkyBlue = 0xF0CAA6,
    clCream = 0xF0FBFF,
    clMedGray = 0xA4A0A0,
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
    clScrollBar = int32_t(0xFF000000),
    clBackground = int32_t(0xFF000001),
    clActiveCaption = int32_t(0xFF000002),
    clMenu = int32_t(0xFF000004),
    clWindow = int32_t(0xFF000005),
    clWindowText = int32_t(0xFF000008),
    clHighlight = int32_t(0xFF00000D),
    clHighlightText = int32_t(0xFF00000E),
    clBtnFace = int32_t(0xFF00000F),
    clGrayText = int32_t(0xFF000011),
    clBtnText = int32_t(0xFF000012),
    clInfoBk = int32_t(0xFF000018),
    clMenuBar = int32_t(0xFF00001E),
};

// Shift state of a key or mouse event.
enum TShiftStateFlag : uint16_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
using TShiftState = uint16_t;

// Virtual key codes used by the screens.
enum : uint16_t {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_DECIMAL = 110,
    VK_OEM_PERIOD = 190,
    VK_F1 = 112,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
};
using Word = uint16_t;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Modal results of forms and message boxes.
using TModalResult = int;
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// Screen cursors.
using TCursor = int;
enum : int {
    crDefault = 0,
    crArrow = -2,
    crIBeam = -4,
    crDrag = -12,
    crNoDrop = -13,
    crSQLWait = -17,
    crHourGlass = -11,
    crHandPoint = -21
};

// Message boxes.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
// A set of message-box buttons: {mbOK}, {mbYes, mbNo}, MsgButtons({...}), a button alone, or the named sets below.
// Bit n of Bits() stands for button n. A class, so that a braced button ({mbOK}) is always the set of that button
// and never its number read as bits (mbOK is 2, which as bits is mbNo).
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> b)
    {
        for (auto x : b) m_bits = uint16_t(m_bits | (1u << x));
    }
    constexpr TMsgDlgButtons(TMsgDlgBtn b) : m_bits(uint16_t(1u << b)) {}
    static constexpr TMsgDlgButtons FromBits(uint16_t bits)
    {
        TMsgDlgButtons s;
        s.m_bits = bits;
        return s;
    }
    constexpr uint16_t Bits() const { return m_bits; }
    constexpr bool Contains(TMsgDlgBtn b) const { return (m_bits & (1u << b)) != 0; }
    constexpr bool Empty() const { return m_bits == 0; }
    // The bits, so that "buttons & (1u << mbYes)" reads as before.
    constexpr operator uint16_t() const { return m_bits; }
    constexpr bool operator==(const TMsgDlgButtons &o) const { return m_bits == o.m_bits; }

private:
    uint16_t m_bits = 0;
};
constexpr TMsgDlgButtons MsgButtons(std::initializer_list<TMsgDlgBtn> b)
{
    return TMsgDlgButtons(b);
}
constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
constexpr TMsgDlgButtons mbOKOnly{mbOK};
constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
static_assert(TMsgDlgButtons{mbOK}.Bits() == (1u << mbOK) && TMsgDlgButtons(mbOK) == mbOKOnly);
// The modal result a message-box button closes the box with.
CORVAN_UI_API TModalResult ModalResultOfButton(TMsgDlgBtn b);

// Keyboard shortcuts: the key code in the low byte, scShift/scCtrl/scAlt above it.
using TShortCut = uint16_t;
enum : uint16_t { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0 };
CORVAN_UI_API TShortCut ShortCut(Word key, TShiftState shift);
CORVAN_UI_API void ShortCutToKey(TShortCut sc, Word &key, TShiftState &shift);
// "Ctrl+Shift+F6", "F1", "Ctrl+L", "Del", ... (the English key names).
CORVAN_UI_API QString ShortCutToText(TShortCut sc);
CORVAN_UI_API TShortCut TextToShortCut(const QString &text);   // 0 for an unknown text

struct CORVAN_UI_API TPoint {
    int X = 0;
    int Y = 0;
};
struct CORVAN_UI_API TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};
