// Delimited texts and variant arrays.
//
// A delimited list is a text of items separated by a delimiter of one or more characters; items are neither
// trimmed nor quoted and count from 0. An empty delimiter never occurs in a text, so such a list has one item.
// Counts, positions and indexes are full-size integers: lists are not limited to 65,535 items or characters.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/StringList.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <bitset>
#include <vector>

class Variant;

// Number of items: 1 plus each delimiter that is followed by a non-blank remainder ('a,b,' has 2, 'a,,b' has 3,
// the empty text 1).
STEMWERK_API int GetItemsCountInList(const QString &List, const QString &Delimiter);

// The item at Index, blanks kept; empty text when the list has fewer items (or Index is negative).
STEMWERK_API QString GetItemAtPos(const QString &List, const QString &Delimiter, int Index);

// A list of the items of S ('a;b;' gives 'a', 'b' and an empty line); empty for a blank S.
STEMWERK_API TStringList GetItemsFromString(const QString &S, const QString &Delimiter);

// Position of the first item equal to Item, both trimmed (case-sensitive), or -1.
STEMWERK_API int GetPosOfItem(const QString &List, const QString &Delimiter, const QString &Item);

// Replaces the item at Index by Item. List stays unchanged when it has fewer than Index items; Index equal to
// the item count of a list without trailing delimiter replaces the last item.
STEMWERK_API void SetItemAtPos(QString &List, const QString &Delimiter, const QString &Item, int Index);

// S with every OldSep replaced by NewSep (S unchanged for an empty OldSep).
STEMWERK_API QString ChangeSeparator(const QString &S, const QString &OldSep, const QString &NewSep);

// Removes Sub from S until none is left, also where a removal joins a new one ('aabb' without 'ab' is empty).
STEMWERK_API void RemoveAllSubString(QString &S, const QString &Sub);

// The text between the first OpenTag and the first CloseTag. A missing OpenTag counts as position 0; a missing
// CloseTag stops the result two characters before the end of Text.
STEMWERK_API QString GetTextInTags(const QString &Text, const QString &OpenTag, const QString &CloseTag);

// Content of the section Name marked "[NAME]" ... "[##NAME]" (markers found without regard to case), each
// CR LF replaced by one blank; empty when either marker is missing.
STEMWERK_API QString GetRefFieldsDescr(const QString &Text, const QString &Name);

// A, or B when A is empty.
STEMWERK_API QString Coalesce(const QString &A, const QString &B);

// Message + CR LF CR LF + Addition, or Addition alone when Message is empty.
STEMWERK_API QString AddMessageToString(const QString &Message, const QString &Addition);

// True when some element equals S exactly (case-sensitive).
STEMWERK_API bool StringInArray(const QString &S, const QStringList &Values);

// A set of the 256 ANSI (Windows-1251) byte values.
using TSysCharSet = std::bitset<256>;

// Every byte value of the Windows-1251 form of the items of S split at Delimiter (blanks do not separate; an
// item in double quotes loses its quotes).
STEMWERK_API TSysCharSet StrigToSysCharSet(const QString &S, QChar Delimiter);

// S padded with Ch to Len characters, in front when PadLeft; never cut.
STEMWERK_API QString FillWithChar(const QString &S, QChar Ch, int Len, bool PadLeft);

// One string list per element of a variant array: Null gives an empty list, a row one line per element
// (Null as empty text), any other value one line with its text. A value that is no array raises EVariantError.
using TStringListArray = std::vector<TStringList>;
STEMWERK_API TStringListArray VarArrayToList(const Variant &V);

// All rows as '[...], [...]' (each row the comma text of its list).
STEMWERK_API QString VarArrayToStr(const Variant &V);
// Row Row (counted from 0) as '[...]'. A Row outside the array raises EVariantError.
STEMWERK_API QString VarArrayToStr(const Variant &V, int Row);
// The text of element Col of row Row. A Row or Col outside the array raises EVariantError.
STEMWERK_API QString VarArrayToStr(const Variant &V, int Row, int Col);

// Params1 followed by the elements of Params2; Null when both are Null. An error is logged (TELException
// "CommonUtils.GetAllParams") and gives a copy of Params1.
STEMWERK_API Variant GetAllParams(const Variant &Params1, const Variant &Params2);
