// The doors of every import: SelectDataFile asks the user for the data file, RequestImport hands the file and a
// chosen import definition to the import loop of the target screen (TfBase::ImportData). The callers bracket
// both with the import logs (ImportInitLog / ImportCloseLog).
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

class TComponent;
class TImportFilter;
class TShowOption;

// Imports FileName under ImpFilter into the screen FormId: a new instance of the screen, or Owner itself when the
// definition's ONLY_LINES is "1" and an Owner is given (lines into the open screen, without showing it anew).
// MasterOrigin and MasterId name the open screen's current document, which records without master cells add
// their lines to. True when the import loop reports success; never raises (failures in ErrMsg and the log).
STEMWERK_API bool RequestImport(int FormId, TImportFilter *ImpFilter, const QString &FileName,
                                const QString &MasterOrigin, const QString &MasterId, QString &ErrMsg,
                                const TShowOption &Options, bool Silent, TComponent *Owner);

// Asks for a data file (workbooks, text and XML files); empty when cancelled.
STEMWERK_API QString SelectDataFile();
