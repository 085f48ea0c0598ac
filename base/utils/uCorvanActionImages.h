// The pictures of the shared action image lists of the data module (ilSmallIcons 16 x 16, ilLargeIcons
// 32 x 32 and their greyed twins ilDisableSmallIcons, ilDisableLargeIcons): one table gives, for every index
// the screens use, what it shows and the icon of the icon theme that draws it. Screens name the indexes by
// these constants; the four lists hold the same names, so an index means the same picture in each.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

class TComponent;
class TImageList;

// Indexes of the shared image lists.
enum TActionImage : int {
    aiInsert = 0,           // new record (acInsertRecord)
    aiEdit = 1,             // edit the record (acEditRecord)
    aiDelete = 2,           // delete the record (acDeleteRecord, acDeleteLinesFromDocs)
    aiSave = 3,             // save (acSave)
    aiCancel = 4,           // cancel the changes (acCancel)
    aiRefresh = 5,          // refresh (acRefresh)
    aiPrint = 6,            // print (acPrint, acPrintSelect, acPrintGrid)
    aiPreview = 7,          // print preview (acPreview)
    aiPost = 8,             // post the document (acPostDocument)
    aiPostAndPrint = 9,     // post and print (acPostAndPrintDocument)
    aiAnnul = 10,           // annul the document (acAnnulDocument, acAnnulAndNew)
    aiTableFilter = 11,     // filter dialog (acTableFilter)
    aiFieldFilter = 12,     // filter by the current field (acFieldFilter)
    aiRemoveFilter = 13,    // remove the filter (acRemoveFilter)
    aiFind = 14,            // search
    aiExport = 15,          // export (acExport)
    aiImport = 16,          // import (acImport)
    aiCopyNew = 17,         // copy into a new record (acCopyNew)
    aiSelect = 18,          // hand the chosen record back (acSelect)
    aiMarkAll = 19,         // mark all (acMarkAll)
    aiUnmarkAll = 20,       // unmark all (acUnmarkAll)
    aiInverseMark = 21,     // invert the marks (acInverseMark)
    aiAttachFile = 22,      // attached files (acAttachFile)
    aiHelp = 23,            // help (acHelp)
    aiClose = 24,           // close the screen
    aiFirst = 25,           // first record
    aiPrior = 26,           // previous record
    aiNext = 27,            // next record
    aiLast = 28,            // last record
    aiCard = 29,            // open the card (acShowCard, acItemCard, acGetDetails)
    aiHistory = 30,         // history (acItemHistory, acVehicleHistory)
    aiSendMessage = 31,     // send by mail or SMS (acSendSMS)
    aiSettings = 32,        // settings
    aiCalculate = 33,       // calculate (acCalcPrice, acReCalcDocument)
    aiAddLine = 34,         // add a line or function (acAddPackage)
    aiRemoveLine = 35,      // remove a line or function (acRemoveFunc)
    aiRemoveAll = 36,       // remove all (acRemoveAllFunc)
    aiGenerate = 37,        // generate a document from this one (acGenerate...)
    aiInformation = 38,     // notice: information
    aiWarning = 39,         // notice: warning
    aiError = 40,           // notice: error
    aiCut = 41,             // cut to the clipboard
    aiCopy = 42,            // copy to the clipboard
    aiPaste = 43,           // paste from the clipboard
    aiSort = 44,            // sort
    aiSaveAndNew = 45,      // save and start a new record
    aiSaveAndClose = 46,    // save and close the screen
    aiTextPrint = 47,       // text print
    aiLabelPrint = 48,      // label print
    aiSelectPrinter = 49,   // choose the print form
    aiChangeUser = 50,      // change of user
    aiExit = 51,            // leave the program
    aiScript = 52,          // run a script
    aiShortCuts = 53,       // shortcuts and the user's tool bar
    aiToolBars = 54,        // tool-bar options
    aiReports = 55,         // web reports
    aiToTray = 56,          // hide in the notification area
    aiMenuPanel = 57,       // the menu panel
    aiCount = 58
};

struct STEMWERK_API TActionImageEntry {
    int Index;
    const char *Shows;      // what the picture stands for
    const char *IconName;   // the icon theme's name of the picture
};

// The table, one entry per index from 0 to aiCount - 1, in index order.
STEMWERK_API const QList<TActionImageEntry> &ActionImageTable();
// Fills a list with the pictures of the table (the list's size and greying are left as they are).
STEMWERK_API void FillActionImages(TImageList &list);
// A new list owned by AOwner, named Name, of the given size, greyed or not, filled from the table.
STEMWERK_API TImageList *CreateActionImageList(TComponent *AOwner, const QString &Name, int Size, bool Grayed);
