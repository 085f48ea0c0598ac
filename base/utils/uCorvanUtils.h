// Free routines several packages share: the readable description of a screen's filter, small text and HTML
// helpers, the check and resolution of server addresses, a QR code picture for documents, copying a client
// dataset, appending to a variant array and the deletion of a screen's saved user settings.
//
// None of them shows a message: each reports its failures by its result (and the error log where it says so).
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

class QDomDocument;
class TClientDataSet;

// What the description of a filter needs from the session: the caption rows of the server's fn_GetFilterCation
// for the table text given (rows [FieldName, FilterCaption, FieldType]; Null when there are none or the request
// failed), the company and language ids and the message texts. The defaults ask the data module; tests replace
// members and restore them afterwards.
struct STEMWERK_API TCorvanUtilsDeps {
    std::function<Variant(const QString &tableText)> FilterCaptions;
    std::function<QString()> CompanyID;
    std::function<QString()> LanguageID;
    std::function<QString(const QString &key, const QString &defaultText)> MessageText;
};
STEMWERK_API TCorvanUtilsDeps &CorvanUtilsDeps();

// The filter rows ([Field, Operator, Value, ...], Field as "table.field") and parameter rows ([Name, Value]) of
// screen FormId as lines a user reads ("Дата >= "31.01.2024"", each line ended by CR LF). Technical fields
// (Comp_id, Master_id, sLevel, fComp_id, Batch_id, JournalBatch_Id), rows without a value and rows whose field
// has no caption are left out. Empty when there is nothing to describe.
STEMWERK_API QString TransformFilterToText(const Variant &Filter, const Variant &Params, int FormId);

// The text between the opening tag "<Tag" (with any attributes, up to its first ">") and the first "</Tag>";
// empty when either tag is missing or the opening tag is not closed by a ">" before the closing tag.
STEMWERK_API QString GetTextBetweenTags(const QString &Tag, const QString &Text);

// The time-outs of GetHTMLText: connecting, and a read that stands still this long (10000 ms each by default).
struct STEMWERK_API THttpTimeouts {
    int ConnectMs = 10000;
    int ReadMs = 10000;
};
STEMWERK_API void SetHttpTimeouts(const THttpTimeouts &Timeouts);
STEMWERK_API THttpTimeouts HttpTimeouts();

// An HTTP GET of URL through the outside-service layer (base/services/HttpService.h: http or https only,
// certificates verified against the authorities of the settings, the answer bounded by their size, redirects
// followed). True with Text = the response body (read as UTF-8) for a status below 400; otherwise False with
// Text = the response's status line, or, without one (no answer, time-out, bad address), the message
// err_Pelvadrum_GettingJsonString followed by 'URL'.
STEMWERK_API bool GetHTMLText(const QString &URL, QString &Text);

// S decoded as Base64 (RFC 4648; blanks and line breaks ignored) and read as UTF-8 text; empty for a text that
// is not Base64.
STEMWERK_API QString DecodeBase64ToUTF8(const QString &S);

// False only for a dotted IPv4 address: four non-empty runs of decimal digits, each at most 255.
STEMWERK_API bool IsWrongIP(const QString &S);
// The first IPv4 address Host resolves to in dotted form; Host unchanged when it does not resolve.
STEMWERK_API QString GetIP(const QString &Host);

// The QR code of Text (UTF-8 with a byte-order mark, error correction level L, the smallest version that holds
// it, no quiet zone) as a 24-bit BMP picture with 10 x 10 pixels per module, black on white. Empty when Text is
// empty or too long for a QR code.
STEMWERK_API QByteArray GenerateQRCodeToStream(const QString &Text);

// Target takes Source's field definitions and is opened; unless StructureOnly, every record of Source is
// appended to it. A null Target is made with Source's owner (and handed back). False, logged as "CloneCDS",
// on failure.
STEMWERK_API bool CloneCDS(TClientDataSet *Source, TClientDataSet *&Target, bool StructureOnly);

// Appends Value to the variant array Target; a Null (or unassigned) Target becomes the array [Value] 0..0.
STEMWERK_API void AddVarArrayToVariant(Variant &Target, const Variant &Value);

// The caption of the screen catalogue's entry at position Index of DM's Gl_FormData; empty without a data
// module, catalogue or entry there (an Index outside the list included).
STEMWERK_API QString GetFormCaption(int Index);

// Removes the saved settings of screen FormId from the settings document: with FilterAndSort the leaves Filter
// and SortOrder of the section "Form_Id<FormId>", with Size its FormWidth and FormHeight, with Grids every leaf
// of the sections whose name contains "Form_Id<FormId>Tag_Id" (the grid layouts). Failures are logged as
// "uCorvanUtils.DeleteIniInfo".
STEMWERK_API void DeleteUserSettings(QDomDocument *Settings, int FormId, bool Grids, bool FilterAndSort, bool Size);
// The same on the session's settings document.
STEMWERK_API void DeleteUserSettings(int FormId, bool Grids, bool FilterAndSort, bool Size);
